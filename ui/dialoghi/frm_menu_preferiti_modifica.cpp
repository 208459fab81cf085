/*
 * A dialog that edits, deletes or creates a folder or a favourite of the favourites tree. Carica
 * joins the node's tag and the menu index into Codice, for example "C1" for deleting a folder. It
 * then lays out either the one-field folder form or the title, link and year form.
 * cmdAggiorna_Click reads Codice again to apply the change to disk, to the favourite's ini file
 * and to the tree. Form_Unload puts the pointer back and re-enables the favourites window that the
 * menu left disabled.
 */
#include "ui/dialoghi/frm_menu_preferiti_modifica.h"

#include <QDate>
#include <algorithm>

#include "common/impostazioni.h"
#include "common/stato.h"
#include "layouts/preferiti.h"
#include "platform/files/files.h"
#include "platform/host/host.h"
#include "platform/ini/ini_file.h"
#include "platform/ui/keyed_tree.h"
#include "platform/ui/pointer.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/units.h"
#include "platform/vb/vb.h"
#include "ui/dialoghi/frm_menu_preferiti.h"
#include "ui/finestre.h"
#include "ui/frm_base.h"

namespace kyx {
namespace {

constexpr uint32_t kSolaLettura = 0x80000000;
const char kNomePresente[] = "una cartella con questo nome \xE8 gi\xE0 presente";

// Strings of different length never match; otherwise each pair of characters is compared after
// upper-casing them with vb::UCase.
bool Uguali_Senza_Maiuscole(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return vb::UCase(std::string(1, x)) == vb::UCase(std::string(1, y));
         });
}

// Used for the delete modes: the values stay visible for confirmation but cannot be edited.
void Sola_Lettura(ui::TextBox& t) {
  t.SetLocked(true);
  t.SetBackColor(kSolaLettura);
}

}  // namespace

// Enter applies the change and Esc cancels, just like the two buttons.
FrmMenuPreferitiModifica::FrmMenuPreferitiModifica() : ui::KyForm("frmMenuPreferitiModifica") {
  DefaultAction = [this] { cmdAggiorna_Click(); };
  CancelAction = [this] { cmdEsci_Click(); };
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  lbl1 = new ui::Label(this, "Titolo");
  txt1 = new ui::TextBox(this);
  lbl2 = new ui::Label(this, "Link");
  txt2 = new ui::TextBox(this);
  lbl_Anno_Corrente = new ui::Label(this, "Anno");
  Anno_Corrente = new ui::ComboBox(this, true);
  cmdAggiorna = new ui::CommandButton(this, "Aggiorna");
  cmdEsci = new ui::CommandButton(this, "Annulla");
  cmdEsci->setToolTip(ui::Q("Esci senza aggiornare"));
  lbl1->setGeometry(8, 10, 48, 16);
  txt1->setGeometry(60, 6, 220, 22);
  lbl2->setGeometry(8, 38, 48, 16);
  txt2->setGeometry(60, 34, 220, 22);
  lbl_Anno_Corrente->setGeometry(8, 66, 48, 16);
  Anno_Corrente->setGeometry(60, 62, 80, 22);
  cmdAggiorna->setGeometry(290, 6, 84, 24);
  cmdEsci->setGeometry(290, 34, 84, 24);
  cmdAggiorna->Click = [this] { cmdAggiorna_Click(); };
  cmdEsci->Click = [this] { cmdEsci_Click(); };
}

void FrmMenuPreferitiModifica::Carica(int Index) {
  host::host().SetPointer(host::vbDefault);
  host::DoEvents();
  Imposta_Sfondo_Finestra(*this, Colore_Sfondo);
  ui::GetCursorPos(Mouse_X, Mouse_Y);
  // Cornice is the outer height minus the inner height minus half the side borders, roughly the
  // title bar plus one border, in twips. Content heights are added to it: 915 for the folder form,
  // and 1260 when the year row is shown.
  Cornice = (Height() - ScaleHeight() * ui::Twips_Pixel_Y()) - (Width() - ScaleWidth() * ui::Twips_Pixel_X()) / 2;
  // The pointer's pixel position is saved in Mouse_X and Mouse_Y so that Form_Unload can put the
  // pointer back there.
  Move((Mouse_X - 14) * ui::Twips_Pixel_X(), (Mouse_Y - 14) * ui::Twips_Pixel_Y(), 5760, Cornice + 915);

  // Tag plus index, e.g. "R2" for a new folder under the root or "A0" for editing via a
  // favourite's year node. Any other code leaves the controls as built.
  Codice = frmMenuPreferiti->Nodo().Tag() + std::to_string(Index);
  if (Codice == "C0" || Codice == "C1" || Codice == "C2" || Codice == "R2") {
    Imposta_Cartella();
  } else if (Codice == "F0" || Codice == "L0" || Codice == "A0" || Codice == "R3" || Codice == "C3" ||
             Codice == "F1" || Codice == "L1" || Codice == "A1") {
    Imposta_Elaborazione();
  }
  Show(ui::vbModeless);
  Imposta_Finestra_Dialogo(hWnd());
}

void FrmMenuPreferitiModifica::Imposta_Cartella() {
  ui::TreeNode& n = frmMenuPreferiti->Nodo();
  lbl1->SetCaption("Nome");
  // The folder form uses a single field, moved down to sit in the middle of the shorter window.
  lbl2->setVisible(false);
  txt2->setVisible(false);
  lbl_Anno_Corrente->setVisible(false);
  Anno_Corrente->setVisible(false);
  lbl1->move(lbl1->x(), 24);
  txt1->move(txt1->x(), 20);
  // C2 and R2 both reach the last branch and start from a default name.
  if (Codice == "C0") {
    SetCaption("  Modifica cartella");
    txt1->SetText(n.Text());
  } else if (Codice == "C1") {
    SetCaption("  Elimina cartella");
    txt1->SetText(n.Text());
    Sola_Lettura(*txt1);
  } else {
    SetCaption("  Aggiunta cartella");
    txt1->SetText("nuova cartella");
  }
}

void FrmMenuPreferitiModifica::Imposta_Elaborazione() {
  lbl1->SetCaption("Titolo");
  lbl2->SetCaption("Link");
  // R3 and C3 add the current elaboration under a folder; every other code reaches an existing
  // favourite.
  const bool nuovo = Codice == "R3" || Codice == "C3";
  // Codes are two characters, so the second character is the menu index; '1' is Elimina.
  const bool elimina = Codice.size() == 2 && Codice[1] == '1';
  SetCaption(nuovo ? "  Aggiunta elaborazione" : elimina ? "  Elimina elaborazione" : "  Modifica elaborazione");
  if (nuovo) {
    // A new favourite takes its title from the main window's first label and a placeholder link.
    txt1->SetText(vb::Trim(ui::Cp(frmBase->lbl_twE[0]->text())));
    txt2->SetText("[Link]");
  } else {
    // File_Preferito is only set on this path, and cmdAggiorna_Click reuses it for the F, L and A
    // codes.
    File_Preferito = FrmMenuPreferiti::File_Del_Nodo(frmMenuPreferiti->Nodo());
    txt1->SetText(Valore_Preferito(File_Preferito, "_Elab____"));
    txt2->SetText(Valore_Preferito(File_Preferito, "_Link____"));
  }
  if (elimina) {
    Sola_Lettura(*txt1);
    Sola_Lettura(*txt2);
  }
  Anno_Corrente->Clear();
  lbl_Anno_Corrente->setVisible(Anno_In_Uso);
  Anno_Corrente->setVisible(Anno_In_Uso);
  if (!Anno_In_Uso) return;
  // The window grows to make room for the year row.
  SetHeight(Cornice + 1260);
  const int Y = QDate::currentDate().year();
  // For a current year Y the list runs from Y+2 down to Y−8, eleven entries with the newest first.
  for (int k = 0; k <= 10; ++k) Anno_Corrente->AddItem(Numero_Cifre(Y + 2 - k, 4));
  if (nuovo) {
    // A reference year outside the eleven listed leaves the box without a choice.
    const int i = Y + 2 - Anno_Riferimento;
    // Index = Y+2 − Anno_Riferimento: a reference year of Y−1 gives index 3, and Y+3 gives −1,
    // which selects nothing.
    if (i >= 0 && i <= 10) Anno_Corrente->SetListIndex(i);
    Anno_Corrente->setEnabled(false);
  } else {
    // The stored year is offered even outside the eleven listed, so that the favourite keeps it
    // when it is saved with its other changes.
    const std::string anno = Valore_Preferito(File_Preferito, "_Anno____");
    Anno_Corrente->SetText(anno);
    if (Anno_Corrente->ListIndex() < 0 && !vb::Trim(anno).empty()) {
      Anno_Corrente->AddItem(anno);
      Anno_Corrente->SetListIndex(Anno_Corrente->NewIndex());
    }
    // When adding, the year is fixed to the reference year; when deleting, it is shown only.
    Anno_Corrente->setEnabled(!elimina);
  }
}

bool FrmMenuPreferitiModifica::Nome_Libero(const std::string& Padre, const std::string& Nome,
                                           const std::string& Escluso) {
  std::string messaggio;
  // Every refusal reports, puts the focus back on the name box and returns false, leaving the
  // dialog open.
  if (!Nome_Cartella_Valido(Nome, messaggio)) {
    host::MsgBox(messaggio, host::vbCritical, Titolo_Programma);
    txt1->setFocus();
    return false;
  }
  // Folders come from Windows, where names differ only beyond letter case: a name that matches
  // a file or folder there in any case is taken.
  std::vector<std::string> nomi = files::list_folders(Padre);
  for (const std::string& f : files::list_files(Padre, "*")) nomi.push_back(f);
  // Escluso lets a caller exempt one existing name; both callers here pass an empty string.
  for (const std::string& presente : nomi) {
    if (presente != Escluso && Uguali_Senza_Maiuscole(presente, Nome)) {
      host::MsgBox(kNomePresente, host::vbCritical, Titolo_Programma);
      txt1->setFocus();
      return false;
    }
  }
  // A final existence check on the full path catches entries not returned by the listings.
  if (files::exists(Padre + "\\" + Nome)) {
    host::MsgBox(kNomePresente, host::vbCritical, Titolo_Programma);
    txt1->setFocus();
    return false;
  }
  return true;
}

bool FrmMenuPreferitiModifica::Testi_Validi() {
  std::string messaggio;
  // Checks the title first, then the link; the message belongs to whichever failed first, but the
  // focus always goes to the title box.
  if (Testo_Preferito_Valido(txt1->Text(), messaggio) && Testo_Preferito_Valido(txt2->Text(), messaggio)) return true;
  host::MsgBox(messaggio, host::vbCritical, Titolo_Programma);
  txt1->setFocus();
  return false;
}

void FrmMenuPreferitiModifica::cmdAggiorna_Click() {
  ui::KeyedTree& albero = *frmMenuPreferiti->twP;
  ui::TreeNode& nodo = frmMenuPreferiti->Nodo();
  const std::string& c = Codice;
  // The favourite's tree node is keyed by its file path, so it is removed only when the file was
  // deleted and the key is still present. The selection then falls back to the tree's first node.
  if (c == "F1" || c == "L1" || c == "A1") {
    if (Elimina_Preferito(File_Preferito) && albero.Exists(File_Preferito)) {
      albero.Remove(File_Preferito);
      Nodo_Preferito = albero.Nodes(1).Key();
    }
  } else if (c == "R3" || c == "C3") {
    if (!Testi_Validi()) return;
    // A number no file of the folder carries, so that nothing already there is replaced.
    const std::string cartella = nodo.Key();
    // The number comes from Numero_Libero on the folder's key; Copia_Preferito returns the path of
    // the copy in nuovo.
    const int32_t numero = Numero_Libero(cartella);
    std::string nuovo;
    // A failed copy leaves the dialog open and adds nothing to the tree.
    if (!Copia_Preferito(Elaborazione_Corrente, cartella, numero, nuovo)) {
      host::MsgBox("Impossibile copiare l'elaborazione nei preferiti", host::vbCritical, Titolo_Programma);
      return;
    }
    Ultimo_Preferito = numero;
    ini::IniFile f(nuovo);
    const std::string titolo = vb::RTrim(txt1->Text());
    const std::string link = vb::RTrim(txt2->Text());
    f.Write("Q-KRE", "_Elab____", titolo);
    nodo.SetExpanded(true);
    // The new node's key is the file path, and its link and year children take that path plus
    // "LNK" and "ANN". The F0/L0/A0 branch relies on these keys to find the nodes it retitles.
    ui::TreeNode& fav = albero.Add(cartella, ui::tvwChild, nuovo, titolo, "Esegui");
    fav.SetTag("F");
    fav.EnsureVisible();
    f.Write("Q-KRE", "_Link____", link);
    albero.Add(nuovo, ui::tvwChild, nuovo + "LNK", link, "Link").SetTag("L");
    if (Anno_In_Uso) {
      const std::string anno = Anno_Corrente->Text();
      f.Write("Q-KRE", "_Anno____", anno);
      albero.Add(nuovo, ui::tvwChild, nuovo + "ANN", anno, "AnnoRiferimento").SetTag("A");
    }
  } else if (c == "F0" || c == "L0" || c == "A0") {
    // Each value is written to the ini file first, and the matching tree node is retitled only if
    // it exists.
    if (!Testi_Validi()) return;
    ini::IniFile f(File_Preferito);
    const std::string titolo = vb::RTrim(txt1->Text());
    const std::string link = vb::RTrim(txt2->Text());
    f.Write("Q-KRE", "_Elab____", titolo);
    if (albero.Exists(File_Preferito)) albero.Nodes(File_Preferito).SetText(titolo);
    f.Write("Q-KRE", "_Link____", link);
    if (albero.Exists(File_Preferito + "LNK")) albero.Nodes(File_Preferito + "LNK").SetText(link);
    if (Anno_In_Uso) {
      const std::string anno = Anno_Corrente->Text();
      f.Write("Q-KRE", "_Anno____", anno);
      if (albero.Exists(File_Preferito + "ANN")) albero.Nodes(File_Preferito + "ANN").SetText(anno);
    }
  } else if (c == "C1") {
    // The tree node is removed only after the folder was deleted from disk.
    if (files::remove_folder(nodo.Key())) {
      albero.Remove(nodo.Key());
      Nodo_Preferito = albero.Nodes(1).Key();
    }
  } else if (c == "C2" || c == "R2") {
    const std::string nome = vb::Trim(txt1->Text());
    nodo.SetExpanded(true);
    // The name is trimmed before checking. Its node key becomes the full path, parent key plus
    // backslash plus name, the same form that the rename branch rebuilds.
    if (!Nome_Libero(nodo.Key(), nome, "")) return;
    const std::string percorso = nodo.Key() + "\\" + nome;
    if (!files::make_folder(percorso)) {
      host::MsgBox("Impossibile creare la cartella", host::vbCritical, Titolo_Programma);
      return;
    }
    ui::TreeNode& n = albero.Add(nodo.Key(), ui::tvwChild, percorso, nome, "Chiavi", "Chiavi1");
    n.SetTag("C");
    n.SetSelected(true);
    n.EnsureVisible();
  } else if (c == "C0") {
    const std::string nome = vb::Trim(txt1->Text());
    const std::string vecchio = nodo.Key();
    // A node without a parent uses its own key as the parent path.
    const std::string padre = nodo.Parent() ? nodo.Parent()->Key() : vecchio;
    const std::string nuovo = padre + "\\" + nome;
    // An unchanged path skips everything and simply closes.
    if (nuovo != vecchio) {
      if (!Nome_Libero(padre, nome, "")) return;
      if (!Rinomina_Cartella(vecchio, nuovo)) {
        host::MsgBox(kNomePresente, host::vbCritical, Titolo_Programma);
        txt1->setFocus();
        return;
      }
      nodo.SetText(nome);
      // Every key below the folder names the new path.
      std::vector<std::string> chiavi;
      for (int i = 1; i <= albero.Count(); ++i) {
        const std::string& k = albero.Nodes(i).Key();
        // The trailing backslash keeps siblings apart: renaming "P\A" to "P\B" turns "P\A\x" into
        // "P\B\x" but leaves "P\AB" untouched. Keys are gathered first and rewritten afterwards.
        if (k == vecchio || k.rfind(vecchio + "\\", 0) == 0) chiavi.push_back(k);
      }
      for (const std::string& k : chiavi) albero.SetKey(k, nuovo + k.substr(vecchio.size()));
      if (Nodo_Preferito.rfind(vecchio, 0) == 0) Nodo_Preferito = nuovo + Nodo_Preferito.substr(vecchio.size());
    }
  }
  // Reached after every change that did not return early, including a delete that failed on disk.
  Unload();
}

void FrmMenuPreferitiModifica::cmdEsci_Click() { Unload(); }

void FrmMenuPreferitiModifica::Form_Unload(int16_t&) {
  // The pointer goes back to where it was when Carica opened the dialog.
  ui::SetCursorPos(Mouse_X, Mouse_Y);
  host::host().SetPointer(host::vbDefault);
  // The favourites window is re-enabled and shown only if it is still loaded.
  if (FrmMenuPreferiti* f = frmMenuPreferiti.peek()) {
    f->SetEnabled(true);
    f->Show();
  }
}

}  // namespace kyx
