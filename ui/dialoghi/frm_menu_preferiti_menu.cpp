/*
 * A frameless tool window that acts as the context menu of the selected node in the favourites
 * tree. Each of its seven items is a bar label with a caption label on top, and both feed the same
 * index into Item_MouseMove and Item_Click. Carica disables the favourites window, places the menu
 * at the pointer and enables items by the node's tag. Hover, the Up/Down keys and Timer1 share the
 * state Evidenziato, Tastiera and Fuori. Item_Click hands items 0–3 to the edit dialog, opens or
 * refreshes a favourite for items 4–5, and refreshes all favourites for item 6.
 */
#include "ui/dialoghi/frm_menu_preferiti_menu.h"

#include <QEvent>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/modello.h"
#include "common/stato.h"
#include "layouts/preferiti.h"
#include "platform/host/host.h"
#include "platform/ui/keyed_tree.h"
#include "platform/ui/pointer.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/units.h"
#include "platform/ui/vb_events.h"
#include "ui/dialoghi/frm_menu_preferiti.h"
#include "ui/dialoghi/frm_menu_preferiti_modifica.h"
#include "ui/agganci_base.h"
#include "ui/finestre.h"
#include "ui/frm_base.h"
#include "ui/voci_intere.h"

namespace kyx {
namespace {

constexpr const char* kVoci[7] = {"Modifica", "Elimina", "Nuova cartella", "Aggiunta elaborazione",
                                  "Visualizza elaborazione", "Aggiorna elaborazione", "Aggiorna tutti"};
constexpr uint32_t kTestoNormale = 0x80000012;
constexpr uint32_t kSfondoAcceso = 0x8000000D;
constexpr uint32_t kTestoAcceso = 0x8000000E;

// Takes twips, the unit used by every layout figure in this file, and converts each axis to pixels
// separately.
void Colloca(QWidget& w, double left, double top, double width, double height) {
  w.setGeometry(ui::twips_to_px_x(left), ui::twips_to_px_y(top), ui::twips_to_px_x(width), ui::twips_to_px_y(height));
}

}  // namespace

FrmMenuPreferitiMenu::FrmMenuPreferitiMenu() : ui::KyForm("frmMenuPreferitiMenu") {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  setFixedSize(ui::twips_to_px_x(1905), ui::twips_to_px_y(2100));
  setMouseTracking(true);
  SetKeyPreview(true);
  // Bar i starts at 300·i twips and is 285 high, so the seven bars fill the fixed 2100-twip
  // height; the caption sits 60 in and 45 down on its bar.
  for (int i = 0; i < 7; ++i) {
    Item[i] = new ui::Label(this);
    Colloca(*Item[i], 0, 300.0 * i, 3915, 285);
    ItemX[i] = new ui::Label(this, kVoci[i]);
    Colloca(*ItemX[i], 60, 300.0 * i + 45, 3675, 195);
    for (ui::Label* l : {Item[i], ItemX[i]}) {
      l->setMouseTracking(true);
      l->installEventFilter(this);
      l->Click = [this, i] { Item_Click(i); };
    }
  }
  // Wide enough for every caption an item can take in the window's font.
  std::vector<std::string> Testi(std::begin(kVoci), std::end(kVoci));
  for (const char* t : {"Modifica cartella", "Modifica elaborazione", "Elimina cartella", "Elimina elaborazione"}) {
    Testi.push_back(t);
  }
  setFixedSize(Adatta_Voci(Item, ItemX, Testi, width()), height());
  // Timer1_Timer turns the timer off on entry and re-arms it on every path except the one that
  // closes the menu.
  Timer1.SetInterval(120);
  Timer1.Timer = [this] { Timer1_Timer(); };
  // Esc leaves the menu as the pointer's staying away does, giving the favourites window back.
  CancelAction = [this] { Chiudi(); };
}

// The favourites window is enabled again before the menu unloads, so that it can take the
// activation when it is still loaded.
void FrmMenuPreferitiMenu::Chiudi() {
  host::host().SetPointer(host::vbDefault);
  frmMenuPreferiti->SetEnabled(true);
  Unload();
  // The keys go back to the favourites window, where a second Esc closes it.
  if (frmMenuPreferiti.Loaded()) frmMenuPreferiti->activateWindow();
}

bool FrmMenuPreferitiMenu::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    // Any event filtered here comes from one of the fourteen labels, so at most one index matches;
    // a disabled item swallows the move without being lit.
    for (int i = 0; i < 7; ++i) {
      if ((watched == Item[i] || watched == ItemX[i]) && static_cast<QWidget*>(watched)->isEnabled()) {
        Item_MouseMove(i);
      }
      // The move stays with the item: the window's background handler would put it out again.
      if (watched == Item[i] || watched == ItemX[i]) return true;
    }
  }
  return ui::KyForm::eventFilter(watched, event);
}

void FrmMenuPreferitiMenu::mouseMoveEvent(QMouseEvent*) { Form_MouseMove(); }

void FrmMenuPreferitiMenu::Colora(int Index, bool Acceso) {
  for (ui::Label* l : {Item[Index], ItemX[Index]}) {
    l->SetBackColor(Acceso ? kSfondoAcceso : static_cast<uint32_t>(Colore_Sfondo));
    l->SetForeColor(Acceso ? kTestoAcceso : kTestoNormale);
  }
}

// Must be called before each showing: it resets the hover, keyboard and outside-count state left
// over from the previous use.
void FrmMenuPreferitiMenu::Carica() {
  frmMenuPreferiti->SetEnabled(false);
  host::host().SetPointer(host::vbDefault);
  host::DoEvents();
  Imposta_Sfondo_Finestra(*this, Colore_Sfondo);
  for (int i = 0; i < 7; ++i) Colora(i, false);
  int x = 0, y = 0;
  ui::GetCursorPos(x, y);
  // Placing the corner 8 pixels up and left of the pointer leaves the pointer over the first bar,
  // inside the frame.
  Move((x - 8) * ui::Twips_Pixel_X(), (y - 8) * ui::Twips_Pixel_Y());
  Evidenziato = -1;
  Tastiera = -1;
  Fuori = 0;

  ui::TreeNode& n = frmMenuPreferiti->Nodo();
  const std::string& t = n.Tag();
  // R and C are folder nodes; F, L and A belong to a favourite. Any other tag enables only
  // "Aggiorna tutti" and keeps the "elaborazione" captions.
  const bool cartella = t == "R" || t == "C";
  const bool preferito = t == "F" || t == "L" || t == "A";
  ItemX[0]->SetCaption(cartella ? "Modifica cartella" : "Modifica elaborazione");
  ItemX[1]->SetCaption(cartella ? "Elimina cartella" : "Elimina elaborazione");
  // Only an empty C folder can be deleted. Adding an elaboration also needs Elaborazione_Corrente
  // above zero.
  const bool abilitato[7] = {t == "C" || preferito,
                             (t == "C" && n.Children() == 0) || preferito,
                             cartella,
                             cartella && Elaborazione_Corrente > 0,
                             preferito,
                             preferito,
                             true};
  for (int i = 0; i < 7; ++i) {
    Item[i]->setEnabled(abilitato[i]);
    ItemX[i]->setEnabled(Item[i]->isEnabled());
  }
  Show(ui::vbModeless);
}

void FrmMenuPreferitiMenu::Item_MouseMove(int Index) {
  // Relighting happens only on a change of item, so repeated moves over the same bar do not redraw
  // it.
  if (Index != Evidenziato) {
    if (Evidenziato >= 0) Colora(Evidenziato, false);
    Colora(Index, true);
    Evidenziato = Index;
  }
  // The keyboard continues from whichever item the pointer last lit.
  Tastiera = Index;
}

void FrmMenuPreferitiMenu::Form_MouseMove() {
  if (Evidenziato >= 0) Colora(Evidenziato, false);
  Evidenziato = -1;
}

void FrmMenuPreferitiMenu::Form_KeyDown(int& KeyCode, int) {
  if (KeyCode == ui::vbKeyUp || KeyCode == ui::vbKeyDown) {
    // Wraps both ways: from -1 (nothing chosen), Up gives -2 and then 6, and Down gives 0; from 6,
    // Down gives 7 and then 0.
    Tastiera += KeyCode == ui::vbKeyUp ? -1 : 1;
    if (Tastiera < 0) Tastiera = 6;
    if (Tastiera > 6) Tastiera = 0;
    // The pointer goes to the middle of the item's bar; the move lights the item, as the
    // pointer's own move over it would.
    const double Esterno_Alto = Top() + Height() - ScaleHeight() * ui::Twips_Pixel_Y() -
                                (Width() - ScaleWidth() * ui::Twips_Pixel_X()) / 2;
    // Esterno_Alto is the top of the client area in twips: the outer height minus the inner height
    // minus half the side borders. Item 2's centre lies 600 + 142.5 twips below it, and that
    // figure is converted to a pixel row.
    const double y = Esterno_Alto + 300.0 * Tastiera + 285.0 / 2;
    int px = 0, py = 0;
    ui::GetCursorPos(px, py);
    ui::SetCursorPos(px, static_cast<int>(std::lround(y / ui::Twips_Pixel_Y())));
    const int scelto = Tastiera;
    if (Item[scelto]->isEnabled()) Item_MouseMove(scelto);
  } else if (KeyCode == ui::vbKeyReturn) {
    // Enter does nothing until an item has been chosen by key or by hover.
    if (Tastiera != -1 && Item[Tastiera]->isEnabled()) Item_Click(Tastiera);
  }
}

void FrmMenuPreferitiMenu::Timer1_Timer() {
  Timer1.SetEnabled(false);
  const QRect r = frameGeometry();
  int x = 0, y = 0;
  ui::GetCursorPos(x, y);
  // The frame rectangle includes the title and borders, so its edges count as inside.
  if (x >= r.left() && x <= r.left() + r.width() && y >= r.top() && y <= r.top() + r.height()) {
    Fuori = 0;
    Timer1.SetEnabled(true);
  } else if (Fuori <= 10) {
    ++Fuori;
    Timer1.SetEnabled(true);
  } else {
    Chiudi();
  }
}

void FrmMenuPreferitiMenu::Item_Click(int Index) {
  // SetEnabled(false) just below makes a second click during a long command return here.
  if (!Enabled() || !Item[Index]->isEnabled()) return;
  SetEnabled(false);
  Timer1.SetEnabled(false);
  // The edit dialog builds its mode from the node's tag and this index. The favourites window
  // stays disabled until that dialog unloads.
  if (Index <= 3) {
    frmMenuPreferitiModifica->Carica(Index);
  } else if (Index <= 5) {
    // Index 5 is the refresh item, and that is passed as the second argument.
    const std::string file = FrmMenuPreferiti::File_Del_Nodo(frmMenuPreferiti->Nodo());
    Apri_Preferito(file, Index == 5, true);
    host::host().SetPointer(host::vbDefault);
    frmMenuPreferiti->SetEnabled(true);
  } else {
    // Every favourite of the tree in turn. One whose refresh does not go through keeps its saved
    // result and date; the others go on, and the user is told which ones failed.
    ui::KeyedTree& albero = *frmMenuPreferiti->twP;
    std::vector<std::string> elenco;
    std::map<std::string, std::string> titoli;
    // The tree's nodes are numbered from 1 to Count; only tag F nodes, the favourites themselves,
    // are refreshed.
    for (int i = 1; i <= albero.Count(); ++i) {
      ui::TreeNode& n = albero.Nodes(i);
      if (n.Tag() != "F") continue;
      elenco.push_back(n.Key());
      titoli[n.Key()] = n.Text();
    }
    Falliti.clear();
    std::vector<std::string> storico;
    for (const std::string& f : Aggiorna_Preferiti(
             elenco,
             [] {
               // Passed to Aggiorna_Preferiti; it resets the grid's first row and column markers
               // and disables the main window.
               Prima_Riga = -1;
               Scorrimento_Colonne = -1;
               Prima_Colonna = -1;
               if (agganci_base::Visualizza_Griglia) agganci_base::Visualizza_Griglia();
               frmBase->SetEnabled(false);
             },
             &storico)) {
      // The failed key is looked up by operator[], which yields an empty title for an unknown key,
      // so the key itself is reported instead.
      Falliti.push_back(titoli[f].empty() ? f : titoli[f]);
    }
    // No message is shown when Testo_Aggiorna_Tutti returns empty text.
    if (const std::string testo = Testo_Aggiorna_Tutti(Falliti, storico); !testo.empty())
      host::MsgBox(testo, host::vbExclamation, Titolo_Programma);
    host::host().SetPointer(host::vbDefault);
    frmMenuPreferiti->SetEnabled(true);
  }
  // Reached on every branch, so the menu closes whichever command ran.
  Unload();
}

}  // namespace kyx
