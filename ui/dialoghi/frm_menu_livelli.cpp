/*
 * Runs the levels dialog, which picks the row and column keys of each of nine levels and fills the
 * parameters before an elaboration. Carica_Livelli asks livelli::Prepara what the layout needs. It
 * then either runs Esegui at once or lays out the panels through Disponi and shows the dialog
 * modeless. Carica_Chiavi fills each tree from AREE and CHIAVI. A click goes through tw_NodeClick
 * into Liv_Riga_Chiave or Liv_Colonna_Chiave, and Abilita_Elabora checks the choices again after
 * each change. The main window stays disabled from the open until a run ends or the user leaves.
 */
#include "ui/dialoghi/frm_menu_livelli.h"

#include <QFont>
#include <algorithm>
#include <memory>

#include "common/formatta_valore.h"
#include "common/modello.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "engine/stato_motore.h"
#include "layouts/stato_layout.h"
#include "platform/data/forward_recordset.h"
#include "platform/host/host.h"
#include "platform/ui/key_error.h"
#include "platform/ui/pointer.h"
#include "platform/ui/units.h"
#include "platform/ui/vb_events.h"
#include "platform/vb/vb.h"
#include "ui/agganci_base.h"
#include "ui/finestre.h"
#include "ui/frm_base.h"
#include "ui/mappa_aiuto.h"
#include "ui/stato_finestra.h"

namespace kyx {
namespace {

// Colour of the level nodes that the check leaves unmarked.
constexpr uint32_t kTesto_Finestra = 0x80000008;
// Colour of the level nodes that the check marks.
constexpr uint32_t kRosso = 0xFF;
constexpr int kIntestazione = 30;      // the header band with the toolbar and the definitions
// Height of the panel band when any panel shows; Disponi uses 0 when none shows.
constexpr int kAltezza_Pannelli = 210;
// Width of each tree panel; the context-help right edges are also derived from it.
constexpr int kLarghezza_Albero = 180;
constexpr int kPopup_Livelli = 3;     // the dialog's open flag in Form_Aperto

// A null field gives an empty string; a text field is returned as it is, and any other kind is
// converted through AsText.
std::string Testo_Campo(const data::Value& v) {
  if (v.is_null()) return "";
  return v.kind() == data::Value::Kind::Text ? v.text() : v.AsText();
}

// Clears the status panels at each open, so the elapsed time and record count shown afterwards
// come only from this run.
void Pannelli_Vuoti(FrmBase& f) {
  f.StatusBar1->Panels("Stato").SetText("");
  f.StatusBar1->Panels("Progress").SetText("");
  f.StatusBar1->Panels("Numero").SetText("");
}

}  // namespace

// Builds the controls once. Their places and visibility are set on each open by Disponi.
FrmMenuLivelli::FrmMenuLivelli() : ui::KyForm("frmMenuLivelli") {
  // Enter runs the elaboration once the levels allow it, as its lightning button; Esc leaves.
  DefaultAction = [this] {
    // Enter does nothing while Abilita_Elabora keeps "Elabora" disabled, that is while a level is
    // marked.
    ui::ToolbarButton& b = Toolbar1->Buttons("Elabora");
    if (b.Enabled() && b.Visible()) Toolbar1_ButtonClick(b);
  };
  CancelAction = [this] { Toolbar1_ButtonClick(Toolbar1->Buttons("Uscita")); };
  QFont f("Arial");
  f.setPointSizeF(8);
  setFont(f);
  resize(360, kIntestazione + 4);

  Toolbar1 = new ui::KeyedToolbar(this);
  Toolbar1->Add("Uscita").SetToolTipText(" Esce dalla scelta dei livelli / in colonna ");
  Toolbar1->Add("Elabora").SetToolTipText(" Esecuzione ");
  Toolbar1->Add("Separatore", ui::tbrSeparator);
  Toolbar1->Add("Drill").SetToolTipText(" Scelta dettaglio - imposta predefinito ");
  // Mouse-up is hit-tested by hand. X and Y come in twips and are turned into pixels for ButtonAt;
  // separators and hidden or disabled buttons are ignored.
  Toolbar1->MouseUp = [this](int Button, int, float X, float Y) {
    if (Button != ui::vbLeftButton) return;
    const QPoint p(ui::twips_to_px_x(X), ui::twips_to_px_y(Y));
    ui::ToolbarButton* b = Toolbar1->ButtonAt(p);
    if (b && b->Enabled() && b->Visible() && b->Style() != ui::tbrSeparator) Toolbar1_ButtonClick(*b);
  };
  cmbLayout = new ui::ComboBox(this, true);
  cmbLayout->Click = [this] { cmbLayout_Click(); };

  for (auto*& l : L_tw) {
    l = new ui::LineControl(this);
    l->SetBorderColor(0x80000010);  // the 3-D shadow
  }
  // Each panel n has two labels, lbl_tw[2n] and lbl_tw[2n+1], with the same title. Disponi places
  // the second one pixel right of and below the first.
  static const char* const Titoli[3] = {"Livelli", "In colonna", "Parametri"};
  for (int i = 0; i < 6; ++i) {
    lbl_tw[i] = new ui::Label(this, Titoli[i / 2]);
    lbl_tw[i]->SetForeColor(i % 2 == 0 ? 0x80000014 : 0x80000012);  // highlight under the text
  }
  for (int i = 0; i < 2; ++i) {
    tw[i] = new ui::KeyedTree(this);
    tw[i]->NodeClick = [this, i](ui::TreeNode& Node) { tw_NodeClick(i, Node); };
  }
  pa = new QWidget(this);
  // The field arrays are used from 1 to 9. Row i sits 20 pixels below row i-1, so row 9 starts at
  // 4+8*20 = 164.
  for (int i = 1; i <= 9; ++i) {
    pa_descr[i] = new ui::Label(pa, "");
    pa_descr[i]->Move(4, 4 + (i - 1) * 20, 150, 18);
    pa_Valore[i] = new ui::TextBox(pa);
    pa_Valore[i]->Move(158, 3 + (i - 1) * 20, 170, 19);
  }
}

// Keeps the pointer position in twips, moved 14 pixels up and left, for Disponi to place the
// dialog. At 15 twips a pixel, a pointer at (500,300) gives (7290,4290).
void FrmMenuLivelli::Posizione_Puntatore() {
  int x = 0, y = 0;
  ui::GetCursorPos(x, y);
  Pos_Left_ = (x - 14) * ui::Twips_Pixel_X();
  Pos_Top_ = (y - 14) * ui::Twips_Pixel_Y();
}

// Modo 4 is the drill entry. It always shows the dialog, with the definitions list, even when
// nothing is left to choose.
void FrmMenuLivelli::Carica_Livelli(const std::string& Nodo, uint8_t Modo) {
  FrmBase& base = *frmBase;
  base.SetEnabled(false);
  Imposta_Puntatore(0);
  // Lets the disabled main window and the pointer repaint before the preparation reads the
  // database.
  host::DoEvents();
  SetBackColor(static_cast<uint32_t>(Colore_Sfondo));
  for (int i : {1, 2, 9, 10, 17, 18}) L_tw[i]->SetBorderColor(static_cast<uint32_t>(Colore_Bordo));
  // Start of the timed span. This covers the immediate run; "Elabora" takes the time again so the
  // time spent choosing is not counted.
  Tempo_Inizio = static_cast<float>(agganci_base::Orologio());
  Pannelli_Vuoti(base);

  Eseguito_ = false;
  // A zero index means no tree node. Abilita_Elabora then skips that level until Carica_Chiavi
  // sets it.
  Indici_Riga_.fill(0);
  Indici_Colonna_.fill(0);
  const livelli::Preparazione P = livelli::Prepara(Modo);
  // Hidden first, so an early return leaves no field showing from an earlier open.
  for (int i = 1; i <= 9; ++i) {
    pa_descr[i]->SetVisible(false);
    pa_Valore[i]->SetVisible(false);
  }
  if (!P.Trovato) {
    // A layout that LAYOUT lacks: nothing to prepare; the main window is given back.
    Imposta_Puntatore(0);
    base.SetEnabled(true);
    Unload();
    return;
  }
  for (int i = 1; i <= 9; ++i) {
    // Parametri_Descrizione is indexed from 0, while P.Valore and P.Mostra_Parametro are indexed
    // from 1.
    pa_descr[i]->SetCaption(Parametri_Descrizione[i - 1]);
    pa_Valore[i]->SetText(P.Valore[i]);
    pa_descr[i]->SetVisible(P.Mostra_Parametro[i]);
    pa_Valore[i]->SetVisible(P.Mostra_Parametro[i]);
  }

  Nodo_Livelli_ = Nodo;
  if (Modo != 4 && !P.Da_Scegliere_Righe && !P.Da_Scegliere_Colonne && !P.Da_Compilare_Parametri) {
    // Nothing to choose: the elaboration runs at once and the dialog is never shown. A drill
    // that ran is settled like one run through "Elabora": closing must not bring the source
    // layout back over the elaboration just shown.
    Esegui();
    Drill_Chiave_ = -1;
    Unload();
    return;
  }
  Disponi(Modo, P);
  Show(ui::vbModeless);
  // Focus goes to the first visible panel, in the order rows, columns, parameters.
  if (tw[0]->Visible()) {
    tw[0]->SetFocus();
  } else if (tw[1]->Visible()) {
    tw[1]->SetFocus();
  } else {
    for (int i = 1; i <= 9; ++i) {
      if (pa_Valore[i]->Visible()) {
        pa_Valore[i]->SetFocus();
        break;
      }
    }
  }
  // Nodes(1) is always a level node. Its key fails the "L#K###" test in tw_NodeClick, so the call
  // only clears the selection the tree gives its first node.
  for (int i = 0; i < 2; ++i) {
    if (tw[i]->isVisibleTo(this) && tw[i]->Count() > 0) tw_NodeClick(i, tw[i]->Nodes(1));
  }
  Imposta_Finestra_Dialogo(hWnd());
  Form_Aperto[kPopup_Livelli] = true;
}

void FrmMenuLivelli::Disponi(uint8_t Modo, const livelli::Preparazione& P) {
  SetCaption("  " + (frmBase->twL->Exists(Nodo_Livelli_) ? frmBase->twL->Nodes(Nodo_Livelli_).Text() : std::string()));
  const bool Righe = P.Da_Scegliere_Righe, Colonne = P.Da_Scegliere_Colonne, Parametri = P.Da_Compilare_Parametri;
  // With no panel, as a mode 4 drill with nothing to choose, the window keeps only the header
  // band.
  const int H = Righe || Colonne || Parametri ? kAltezza_Pannelli : 0;
  Altezza_Pannelli_ = H;
  // The parameters panel is 5085 twips wide, which is 339 pixels at 15 twips a pixel.
  const int Larghezza_Parametri = ui::twips_to_px_x(5085);
  const int Pannelli = int{Righe} + int{Colonne} + int{Parametri};
  // Margins grow by 6 per extra panel. Rows plus parameters give 180 + 339 + 21 = 540.
  int W = (Righe ? kLarghezza_Albero : 0) + (Colonne ? kLarghezza_Albero : 0) + (Parametri ? Larghezza_Parametri : 0) +
          (Pannelli <= 1 ? 15 : Pannelli == 2 ? 21 : 27);
  // In mode 4 the width never falls below 360, which leaves room for the definitions combo in the
  // header.
  if (Modo == 4) W = std::max(W, 360);
  const int Bordo_X = std::max(0, (frameGeometry().width() - width()) / 2);
  // W is the outer width, so the frame on both sides is taken off before resizing.
  resize(W - 2 * Bordo_X, H + kIntestazione + 4);

  // One panel: frame lines (outer rectangle, inner one pixel inside), title twice one pixel
  // apart, and its tree or the parameter fields.
  auto Pannello = [this, H](int n, bool Visibile, int Left, int Larghezza, QWidget* Contenuto) {
    const int Top = kIntestazione;
    // Panel n owns frame lines L_tw[n*8] to L_tw[n*8+7]. Carica_Livelli gives the second and third
    // of each the border colour.
    ui::LineControl** l = &L_tw[static_cast<size_t>(n * 8)];
    Posiziona_Cornice(Left, Top, Larghezza, H, *l[0], *l[1], *l[2], *l[3]);
    Posiziona_Cornice(Left + 1, Top + 1, Larghezza - 2, H - 2, *l[4], *l[5], *l[6], *l[7]);
    lbl_tw[n * 2]->Move(Left + 1, Top + 4, Larghezza, 16);
    lbl_tw[n * 2 + 1]->Move(Left + 2, Top + 5, Larghezza, 16);
    Contenuto->setGeometry(Left + 2, Top + 22, Larghezza - 3, H - 24);
    for (int i = 0; i < 8; ++i) l[i]->SetVisible(Visibile);
    lbl_tw[n * 2]->SetVisible(Visibile);
    lbl_tw[n * 2 + 1]->SetVisible(Visibile);
    Contenuto->setVisible(Visibile);
  };
  if (Righe) Carica_Chiavi(0, P.Proposta_Riga);
  Pannello(0, Righe, 4, kLarghezza_Albero, tw[0]);
  if (Colonne) Carica_Chiavi(1, P.Proposta_Colonna);
  // Panels sit 186 pixels apart: at 4, then at 190 = 4+180+6, then at 376.
  Pannello(1, Colonne, Righe ? 190 : 4, kLarghezza_Albero, tw[1]);
  Pannello(2, Parametri, Righe && Colonne ? 376 : (Righe || Colonne) ? 190 : 4, Larghezza_Parametri, pa);

  // Context help: no panel has an area until it is shown. The lookup takes the first row that
  // holds the pointer, so the rows panel (reaching to its right edge), then the columns panel,
  // then the parameters panel (the rest of the window) nest.
  Mappa_Aiuto[54] = "9999,9999,9999,9999,21000";
  // The 9999 edges give a panel no help area until it is shown.
  Mappa_Aiuto[55] = "9999,9999,9999,9999,22000";
  Mappa_Aiuto[56] = "9999,9999,9999,9999,23000";
  auto Bordo_Destro = [Bordo_X](int Left) {
    // The panel's right edge in pixels is changed to twips through Twips_Pixel_X/15, rounded half
    // to even, and written as four digits. With Left 4, Bordo_X 4 and Twips_Pixel_X 15 this gives
    // (4+180+4+4)*15/15 = 192, written "0192".
    const auto Destra = static_cast<int64_t>(ui::round_even((Left + kLarghezza_Albero + Bordo_X + 4) * Twips_Pixel_X / 15));
    return vb::Format(Destra, "0000");
  };
  if (Righe) Mappa_Aiuto[54] = "   1,   1," + Bordo_Destro(4) + ",9999,21000";
  if (Colonne) Mappa_Aiuto[55] = "   1,   1," + Bordo_Destro(Righe ? 190 : 4) + ",9999,22000";
  if (Parametri) Mappa_Aiuto[56] = "   1,   1,9999,9999,23000";

  // Header band: the toolbar, and in mode 4 the list of drill definitions beside it.
  Toolbar1->SetImageList(&frmBase->ImageList1);
  // Each button's image has the same name as the button's key.
  for (const char* k : {"Uscita", "Elabora", "Drill"}) Toolbar1->Buttons(k).SetImage(k);
  // Disabled here; Abilita_Elabora then decides from the levels.
  Toolbar1->Buttons("Elabora").SetEnabled(false);
  Toolbar1->Buttons("Separatore").SetVisible(Modo == 4);
  Toolbar1->Buttons("Drill").SetVisible(Modo == 4);
  int Larghezza_Barra = 0;
  for (int i = 1; i <= Toolbar1->Count(); ++i) {
    const ui::ToolbarButton& b = Toolbar1->Buttons(i);
    // In mode 4 the bar is three buttons plus an 8-pixel separator wide.
    if (b.Visible()) Larghezza_Barra += b.Style() == ui::tbrSeparator ? 8 : Toolbar1->ButtonWidth();
  }
  Toolbar1->Move(2, 2, Larghezza_Barra + 2, kIntestazione - 4);
  // The combo takes the rest of the header, 4 pixels short of the right edge; the width is never
  // negative.
  cmbLayout->Move(Toolbar1->x() + Toolbar1->width(), 4, std::max(0, width() - Toolbar1->x() - Toolbar1->width() - 4), 21);
  cmbLayout->SetVisible(Modo == 4);

  Abilita_Elabora();

  // Placed at the pointer, kept on the screen.
  double Schermo_L = 0, Schermo_A = 0;
  agganci_base::Schermo_Twips(Schermo_L, Schermo_A);
  // Clamped at the top and left edges, then pulled back where the dialog would pass the bottom or
  // right edge.
  double Left_ = std::max(0.0, Pos_Left_), Top_ = std::max(0.0, Pos_Top_);
  if (Top_ + Height() > Schermo_A) Top_ = Schermo_A - Height();
  if (Left_ + Width() > Schermo_L) Left_ = Schermo_L - Width();
  Move(Left_, Top_);
}

// Each level i follows its key. A key of -1 means the level is absent and gets no node. A positive
// key is fixed and shown as a node with no children, so it cannot be picked. A key of 0 means the
// user chooses: the tree shows "...", a "<nessuno>" child and one child per key. Indici[i] keeps
// the level node's index for colouring.
void FrmMenuLivelli::Carica_Chiavi(int Albero, const std::array<int16_t, 10>& Proposte) {
  ui::KeyedTree& t = *tw[static_cast<size_t>(Albero)];
  auto& Chiavi = Albero == 0 ? Liv_Riga_Chiave : Liv_Colonna_Chiave;
  auto& Testi = Albero == 0 ? Liv_Riga_Testo : Liv_Colonna_Testo;
  auto& Indici = Albero == 0 ? Indici_Riga_ : Indici_Colonna_;
  const std::string Prefisso = Albero == 0 ? "L" : "C";
  t.SetVisible(false);
  t.SetImageList(&frmBase->ImageList1);
  t.Clear();
  for (int i = 1; i <= 9; ++i) {
    const std::string Livello = "L" + std::to_string(i);
    int16_t& Chiave = Chiavi[static_cast<size_t>(i - 1)];
    std::string& Testo = Testi[static_cast<size_t>(i - 1)];
    if (Chiave == -1) continue;
    if (Chiave > 0) {
      Testo = Leggi_Descrizione(Sistema_Informativo, Chiave);
      Indici[static_cast<size_t>(i)] = t.Add("", ui::tvwLast, Livello, Testo, Prefisso + std::to_string(i)).Index();
      continue;
    }
    Testo = "...";
    Indici[static_cast<size_t>(i)] = t.Add("", ui::tvwLast, Livello, Testo, Prefisso + std::to_string(i)).Index();
    // K999 stands for "no key". tw_NodeClick turns it back into key 0.
    t.Add(Livello, ui::tvwChild, Livello + "K999", "<nessuno>", Prefisso + "Key");
    data::ForwardRecordset Rs;
    // The system name has its quotes doubled inside the SQL literal. Only visible keys of this
    // system are listed, excluding kinds G and D, in area order and then key order.
    const std::string Sql = "select K.IDX as K_IDX,K.TESTO as K_TESTO,A.ORDINA,K.ORDINA "
                            "from (AREE A left join CHIAVI K on A.AREA=K.AREA_1) "
                            "where (K.VIS='V') and (K.SINF='" + vb::Replace(Sistema_Informativo, "'", "''") +
                            "') and (K.KINDB<>'G') and (K.KINDB<>'D') "
                            "order by A.ORDINA,K.ORDINA,K.IDX ";
    // With no connection, or a failed query, the level offers only "<nessuno>".
    if (Cn_MDB0 && Rs.Open(*Cn_MDB0, Sql).ok()) {
      while (!Rs.AfterLast()) {
        const data::Value& Idx = Rs.Field("K_IDX");
        if (!Idx.is_null()) {
          try {
            // Child keys are the level plus the key in three digits, so key 42 on level 3 becomes
            // "L3K042".
            t.Add(Livello, ui::tvwChild, Livello + vb::Format(Idx.AsInteger(), "\\K000"),
                  vb::RTrim(Testo_Campo(Rs.Field("K_TESTO"))), Prefisso + "Key");
          } catch (const ui::KeyError&) {
            // A key listed twice (shared by two areas) is offered once.
          }
        }
        if (!Rs.MoveNext().ok()) break;
      }
    }
    // The proposal (the key of the run before, or the drill's) becomes the choice only when the
    // level lists it: a key the list leaves out (a period, which the run could not group by, a key
    // hidden or of another system) is one the user could not pick here; the level stays "...".
    const int16_t Proposta = Proposte[static_cast<size_t>(i)];
    if (Proposta >= 1 && t.Exists(Livello + vb::Format(int64_t{Proposta}, "\\K000"))) {
      Chiave = Proposta;
      Testo = Leggi_Descrizione(Sistema_Informativo, Chiave);
      t.Nodes(Livello).SetText(Testo);
    }
  }
  t.SetVisible(true);
}

// Only key children match "L#K###": the second character is the level and the fourth to sixth are
// the key. "L3K042" sets level 3 to key 42 and shows its text on the parent. "L3K999" sets the key
// to 0, clears the text and puts "..." back.
void FrmMenuLivelli::tw_NodeClick(int Index, ui::TreeNode& Node) {
  Node.SetSelected(false);
  const std::string& k = Node.Key();
  if (!vb::Like(k, "L#K###")) return;
  const int n = static_cast<int>(vb::Val(vb::Mid(k, 2, 1)));
  const int c = static_cast<int>(vb::Val(vb::Mid(k, 4, 3)));
  if (ui::TreeNode* Padre = Node.Parent()) {
    Padre->SetText(c == 999 ? std::string("...") : vb::RTrim(Node.Text()));
    Padre->SetExpanded(false);
    Padre->SetSelected(false);
  }
  // Tree 0 is the rows tree; any other index is the columns tree.
  auto& Chiavi = Index != 0 ? Liv_Colonna_Chiave : Liv_Riga_Chiave;
  auto& Testi = Index != 0 ? Liv_Colonna_Testo : Liv_Riga_Testo;
  Chiavi[static_cast<size_t>(n - 1)] = static_cast<int16_t>(c == 999 ? 0 : c);
  Testi[static_cast<size_t>(n - 1)] = c == 999 ? std::string() : vb::RTrim(Node.Text());
  Abilita_Elabora();
}

// Verifica_Livelli returns whether a run is allowed and which levels to mark. A level without a
// valid node index in this open's tree is skipped.
void FrmMenuLivelli::Abilita_Elabora() {
  const livelli::Verifica v = livelli::Verifica_Livelli();
  Toolbar1->Buttons("Elabora").SetEnabled(v.Abilita);
  for (int Albero = 0; Albero < 2; ++Albero) {
    const auto& Indici = Albero == 0 ? Indici_Riga_ : Indici_Colonna_;
    const auto& Rossi = Albero == 0 ? v.Riga_Rossa : v.Colonna_Rossa;
    ui::KeyedTree& t = *tw[static_cast<size_t>(Albero)];
    for (int i = 1; i <= 9; ++i) {
      const int Indice = Indici[static_cast<size_t>(i)];
      if (Indice <= 0 || Indice > t.Count()) continue;
      t.Nodes(Indice).SetForeColor(Rossi[static_cast<size_t>(i - 1)] ? kRosso : kTesto_Finestra);
    }
  }
}

void FrmMenuLivelli::Esegui() {
  FrmBase& base = *frmBase;
  Eseguito_ = true;
  Imposta_Puntatore(ui::vbHourglass);
  host::DoEvents();
  std::array<std::string, 10> Valori;
  // Valori[0] stays empty; the parameters are indexed from 1 to 9.
  for (int i = 1; i <= 9; ++i) Valori[i] = pa_Valore[i]->Text();
  livelli::Salva_Parametri(Valori);

  // A node gone from the tree meanwhile (a layout dropped since) is not marked, and the
  // elaboration runs all the same.
  base.Segna_Nodo_Layout(Nodo_Livelli_);

  if (agganci_base::Esegui_Elaborazione) agganci_base::Esegui_Elaborazione();
  // The -1 values make the grid start again from its first row and column.
  Prima_Riga = -1;
  Scorrimento_Colonne = -1;
  Prima_Colonna = -1;
  if (agganci_base::Visualizza_Griglia) agganci_base::Visualizza_Griglia();
  if (Grafico_Visibile && agganci_base::Visualizza_Grafico) agganci_base::Visualizza_Grafico();

  Tempo_Fine = static_cast<float>(agganci_base::Orologio());
  double Trascorso = double{Tempo_Fine} - double{Tempo_Inizio};
  if (Trascorso < 0) Trascorso += 86400.0;  // across midnight the clock starts again from 0
  base.StatusBar1->Panels("Progress").SetText(vb::Format(Trascorso, "\\ ###,###,##0.000\\ "));
  const int32_t Record = agganci_base::Record_Risultato ? agganci_base::Record_Risultato() : -1;
  // The record count is shown only when an elaboration is current and the hook returned a count.
  if (Elaborazione_Corrente > 0 && Record >= 0) {
    base.StatusBar1->Panels("Numero").SetText(vb::Format(int64_t{Record}, "\\ ###,###,###,##0\\ "));
  }
  Imposta_Puntatore(0);
  base.SetEnabled(true);
}

void FrmMenuLivelli::Toolbar1_ButtonClick(ui::ToolbarButton& Button) {
  const std::string& k = Button.Key();
  if (k == "Uscita") {
    Imposta_Puntatore(0);
    frmBase->SetEnabled(true);
    Unload();
  } else if (k == "Drill") {
    // Picks the first entry whose item data is 1, the definition marked as the default.
    for (int i = 0; i < cmbLayout->ListCount(); ++i) {
      if (cmbLayout->ItemData(i) == 1) {
        cmbLayout->SetListIndex(i);
        break;
      }
    }
  } else if (k == "Elabora") {
    // The time is taken again so the span shown covers only the run, not the choosing.
    Tempo_Inizio = static_cast<float>(agganci_base::Orologio());
    Esegui();
    // Clearing the drill key tells Form_QueryUnload not to bring the source layout back over the
    // result.
    Drill_Chiave_ = -1;
    Unload();
  }
}

}  // namespace kyx
