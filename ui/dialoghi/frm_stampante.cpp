/*
 * Builds the printer setup dialog and lets the user edit the print settings held in the Stampa_*
 * values, either storing them or storing them and printing at once. The constructor only lays out
 * and wires the controls; Carica must then be called to fill them, disable the main window, place
 * the dialog and show it modeless. Confirm and Print both write every box to the "Stampante"
 * section through Salva_Impostazioni and then call Carica_Impostazioni_Stampa. Every exit goes
 * through Unload, so Form_Unload is where the main window is enabled again.
 */
#include "ui/dialoghi/frm_stampante.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>

#include "common/impostazioni.h"
#include "common/modello.h"
#include "common/opzioni.h"
#include "common/stato.h"
#include "platform/gdi/gdi.h"
#include "platform/host/host.h"
#include "platform/ui/vb_events.h"
#include "platform/vb/try_val.h"
#include "platform/vb/vb.h"
#include "print/stampa_documento.h"
#include "print/stato_stampa.h"
#include "ui/finestre.h"
#include "ui/agganci_base.h"
#include "ui/frm_base.h"
#include "ui/stato_finestra.h"

namespace kyx {

namespace {

// Shared height of every box, label, option button and check box, so that rows placed at the same
// y line up.
constexpr int kAltezza = 21;

OptionButton* Opzione(QWidget* padre, const char* testo, int x, int y, int w) {
  auto* o = new OptionButton(padre);
  o->setText(ui::Q(testo));
  o->setGeometry(x, y, w, kAltezza);
  return o;
}

ui::TextBox* Casella(QWidget* padre, int x, int y, int w) {
  auto* t = new ui::TextBox(padre);
  t->Move(x, y, w, kAltezza);
  return t;
}

ui::Label* Etichetta(QWidget* padre, const char* testo, int x, int y, int w) {
  auto* l = new ui::Label(padre, testo);
  l->Move(x, y, w, kAltezza);
  return l;
}

QGroupBox* Cornice(QWidget* padre, const char* titolo, int x, int y, int w, int h) {
  auto* g = new QGroupBox(ui::Q(titolo), padre);
  g->setGeometry(x, y, w, h);
  return g;
}

// The leading number of a typed text (0 when it has none), rounded to a whole number.
int32_t Numero_Iniziale(const std::string& testo) {
  // A text with no number, or one too large for a Double, counts as 0; halves round to even, so
  // "2.5" gives 2 and "3.5" gives 4.
  const double v = vb::RoundHalfEven(vb::TryVal(testo).value_or(0));
  // 2e9 stays below the int32 maximum (about 2.147e9), so the cast cannot overflow; anything
  // beyond it, or not finite, becomes 0.
  return std::isfinite(v) && std::fabs(v) < 2e9 ? static_cast<int32_t>(v) : 0;
}

}  // namespace

FrmStampante::FrmStampante() : ui::KyForm("frmStampante") {
  // Enter presses the dialog's main button (print, or confirm the settings), Esc leaves it.
  DefaultAction = [this] {
    // Print takes precedence over Confirm; when neither button is visible and enabled, Enter does
    // nothing.
    if (cmdStampa->isVisible() && cmdStampa->isEnabled()) {
      cmdStampa_Click();
    } else if (cmdConferma->isVisible() && cmdConferma->isEnabled()) {
      cmdConferma_Click();
    }
  };
  CancelAction = [this] { cmdEsci_Click(); };
  QFont f("Arial");
  f.setPointSizeF(8);
  setFont(f);
  resize(452, 420);
  SetCaption(" Imposta stampante");

  // Children of a frame are placed in the frame's own coordinates, not the form's.
  pnl_printer_1 = Cornice(this, " Stampante ", 8, 4, 436, 52);
  lblStampanti = Etichetta(pnl_printer_1, "Nome", 10, 20, 40);
  Stampanti = new ui::ComboBox(pnl_printer_1, true);
  Stampanti->Move(54, 20, 372, kAltezza);
  Stampanti->SetToolTipText("Elenco delle stampanti");

  pnl_printer_2 = Cornice(this, " Orientamento ", 8, 60, 140, 76);
  // Index 0 is landscape and index 1 is portrait; Carica picks the index from Stampa_Verticale,
  // and Salva_Impostazioni reads index 0 to decide between "N" and "S".
  opt_Orienta[0] = Opzione(pnl_printer_2, "Orizzontale", 10, 20, 120);
  opt_Orienta[0]->SetToolTipText("stampa in orizzontale");
  opt_Orienta[1] = Opzione(pnl_printer_2, "Verticale", 10, 44, 120);
  opt_Orienta[1]->SetToolTipText("stampa in verticale");

  pnl_printer_3 = Cornice(this, " Margini (millimetri) ", 156, 60, 288, 76);
  lblMar_Sx = Etichetta(pnl_printer_3, "sinistro", 10, 20, 60);
  txtMar_Sx = Casella(pnl_printer_3, 74, 20, 50);
  txtMar_Sx->SetToolTipText("margine sinistro");
  lblMar_Dx = Etichetta(pnl_printer_3, "destro", 148, 20, 60);
  txtMar_Dx = Casella(pnl_printer_3, 220, 20, 50);
  txtMar_Dx->SetToolTipText("margine destro");
  lblMar_Top = Etichetta(pnl_printer_3, "superiore", 10, 46, 60);
  txtMar_Top = Casella(pnl_printer_3, 74, 46, 50);
  txtMar_Top->SetToolTipText("margine superiore");
  lblMar_Bot = Etichetta(pnl_printer_3, "inferiore", 148, 46, 60);
  txtMar_Bot = Casella(pnl_printer_3, 220, 46, 50);
  txtMar_Bot->SetToolTipText("margine inferiore");

  pnl_printer_4 = Cornice(this, " Copie da stampare ", 8, 140, 140, 52);
  lblStampaCopie = Etichetta(pnl_printer_4, "Copie", 10, 20, 50);
  txtStampaCopie = Casella(pnl_printer_4, 64, 20, 50);

  pnl_printer_6 = Cornice(this, " Pagine da stampare ", 156, 140, 288, 52);
  // Index 1 is the page range; opt_Pagine_Click enables the two range boxes only while it is
  // checked.
  opt_Pagine[0] = Opzione(pnl_printer_6, "Tutte", 10, 20, 60);
  opt_Pagine[1] = Opzione(pnl_printer_6, "Da ", 80, 20, 44);
  txtPagine_da = Casella(pnl_printer_6, 126, 20, 50);
  lblPagine_a = Etichetta(pnl_printer_6, "a", 184, 20, 14);
  txtPagine_a = Casella(pnl_printer_6, 202, 20, 50);

  pnl_printer_5 = Cornice(this, " Opzioni di stampa ", 8, 196, 436, 180);
  // The check boxes fill the frame's width and are stacked 22 pixels apart, with y measured inside
  // the frame.
  const auto casella = [this](const char* testo, const char* suggerimento, int y) {
    auto* c = new ui::CheckBox(pnl_printer_5, testo);
    c->setGeometry(10, y, 416, kAltezza);
    c->SetToolTipText(suggerimento);
    return c;
  };
  chkFiltro = casella("Stampa il filtro", "nella stampa dei dati/grafico stampa anche il filtro", 18);
  chkDati = casella("Stampa anche i dati numerici", "nella stampa del grafico stampa anche i dati numerici", 40);
  chkAdatta = casella("Adatta in larghezza", "adatta la stampa alla larghezza del foglio", 62);
  chkColonne = casella("Adatta colonne", "adatta la dimensione delle colonne al loro contenuto", 84);
  chkFont = casella("Adatta dimensione del Font ( max              )", "adatta il font alla dimensione delle colonne", 106);
  txtFontMax = Casella(pnl_printer_5, 230, 106, 36);
  {
    // The maximum's box sits inside the caption, between "max" and ")": the blanks that make its
    // room were counted for another font. Here the box goes just after "max", and the caption gets
    // as many blanks as the box needs in the font it is drawn with, so that ")" shows after it.
    QStyleOptionButton o;
    o.initFrom(chkFont);
    // chkFont and txtFontMax share the same parent frame, so the x where the caption text starts,
    // past the check indicator, can be used directly for the box.
    const int testo = chkFont->x() + chkFont->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, chkFont).left();
    const QFontMetrics fm(chkFont->font());
    const QString prima = QStringLiteral("Adatta dimensione del Font ( max ");
    const int x = testo + fm.horizontalAdvance(prima) + 2;
    const int spazio = std::max(1, fm.horizontalAdvance(QLatin1Char(' ')));
    // This is a ceiling division: with a box 36 wide and a blank 3 wide, (36 + 8 + 2) / 3 gives 15
    // blanks, 45 pixels, covering the box plus an 8-pixel margin.
    const int blank = (txtFontMax->width() + 8 + spazio - 1) / spazio;
    chkFont->setText(prima + QString(blank, QLatin1Char(' ')) + QLatin1Char(')'));
    txtFontMax->move(x, txtFontMax->y());
  }
  txtFontMax->SetToolTipText("dimensione massima del font");
  chkAllineaX = casella("Allineamento orizzontale", "allinea la stampa orizzontalmente", 128);
  chkLivello1 = casella("Salto pagina al cambio del livello 1", "", 150);

  cmdStampa = new ui::CommandButton(this, "Stampa");
  cmdStampa->Move(172, 386, 84, 26);
  cmdStampa->SetToolTipText("Stampa il documento");
  cmdConferma = new ui::CommandButton(this, "Conferma");
  cmdConferma->Move(264, 386, 84, 26);
  cmdConferma->SetToolTipText("Conferma i dati impostati");
  cmdEsci = new ui::CommandButton(this, "Annulla");
  cmdEsci->Move(356, 386, 84, 26);
  cmdEsci->SetToolTipText("Esci senza aggiornare");

  // toggled fires both for the button that loses the check and for the one that gains it; the
  // handler reads the current state each time, so the last call leaves the boxes matching the
  // checked option.
  for (OptionButton* o : opt_Pagine) QObject::connect(o, &QRadioButton::toggled, this, [this] { opt_Pagine_Click(); });
  cmdStampa->Click = [this] { cmdStampa_Click(); };
  cmdConferma->Click = [this] { cmdConferma_Click(); };
  cmdEsci->Click = [this] { cmdEsci_Click(); };
}

void FrmStampante::Carica() {
  // 1. - 2.
  frmBase->SetEnabled(false);
  host::host().SetPointer(host::vbDefault);
  Imposta_Sfondo_Finestra(*this, Colore_Sfondo);
  for (ui::CheckBox* c : {chkFiltro, chkDati, chkAdatta, chkColonne, chkFont, chkAllineaX, chkLivello1}) {
    c->SetBackColor(static_cast<uint32_t>(Colore_Sfondo));
  }

  // 3. - 4.
  opt_Orienta[Stampa_Verticale ? 1 : 0]->setChecked(true);
  chkAdatta->SetValue(Stampa_Adatta ? 1 : 0);
  chkColonne->SetValue(Stampa_Adatta_Colonne ? 1 : 0);
  chkFont->SetValue(Stampa_Adatta_Font ? 1 : 0);
  chkAllineaX->SetValue(Stampa_Allinea_X ? 1 : 0);
  chkLivello1->SetValue(Stampa_Livello_1 ? 1 : 0);
  chkFiltro->SetValue(Stampa_Filtro ? 1 : 0);
  chkDati->SetValue(Stampa_Dati ? 1 : 0);
  // The "##0" format always shows at least one digit, so a margin of 0 appears as "0" rather than
  // an empty box.
  txtMar_Sx->SetText(vb::Format(int64_t{Stampa_Margini_mm[0]}, "##0"));
  txtMar_Dx->SetText(vb::Format(int64_t{Stampa_Margini_mm[1]}, "##0"));
  txtMar_Top->SetText(vb::Format(int64_t{Stampa_Margini_mm[2]}, "##0"));
  txtMar_Bot->SetText(vb::Format(int64_t{Stampa_Margini_mm[3]}, "##0"));
  txtStampaCopie->SetText(vb::Format(int64_t{Stampa_Copie}, "##0"));
  txtFontMax->SetText(vb::Format(int64_t{Stampa_Font_Max}, "##0"));

  // 5. The installed printers; the stored one chosen, or the default one when none is stored. A
  // stored printer that is gone leaves the text empty.
  Stampanti->Clear();
  for (const std::string& n : gdi::Printers()) Stampanti->AddItem(n);
  const std::string Scelta = Stampa_Stampante.empty() ? gdi::DefaultPrinter() : Stampa_Stampante;
  // MatchFixedString matches regardless of case; a name not found gives index -1, leaving no
  // selection, and Salva_Impostazioni would then store an empty name.
  Stampanti->SetListIndex(Stampanti->findText(ui::Q(Scelta), Qt::MatchFixedString));

  // 6. - 7.
  txtPagine_da->SetText("1");
  txtPagine_a->SetText("1");
  opt_Pagine[0]->setChecked(true);
  opt_Pagine_Click();
  // When this is disabled, only Confirm stays available, and Enter falls through to it.
  cmdStampa->SetEnabled(Modo_Griglia == 1 || Elaborazione_Corrente > 0);

  // 8.
  FrmBase& b = *frmBase;
  double Sinistra = b.Left() + (b.Width() - Width()) / 2;
  double Alto = b.Top() + (b.Height() - Height()) / 2;
  // Centred on a main window smaller than the dialog it would reach out of the screen, its title
  // and its first frame cut off: it is kept on the screen, as the other dialogs keep themselves.
  double Schermo_L = 0, Schermo_A = 0;
  if (agganci_base::Schermo_Twips) agganci_base::Schermo_Twips(Schermo_L, Schermo_A);
  // The bottom and right edges are clamped first and the top and left last, so a dialog larger
  // than the screen is placed at 0 with its title visible. For example, a screen 9000 high, a
  // dialog 6300 high and a top of 4000 give a top of 2700.
  if (Schermo_A > 0 && Alto + Height() > Schermo_A) Alto = Schermo_A - Height();
  if (Schermo_L > 0 && Sinistra + Width() > Schermo_L) Sinistra = Schermo_L - Width();
  if (Alto < 0) Alto = 0;
  if (Sinistra < 0) Sinistra = 0;
  SetLeft(Sinistra);
  SetTop(Alto);
  Show(ui::vbModeless);
  // Called after Show, once the window exists and has its handle.
  Imposta_Finestra_Dialogo(hWnd());
}

void FrmStampante::opt_Pagine_Click() {
  const bool Da = opt_Pagine[1]->isChecked();
  txtPagine_da->SetEnabled(Da);
  txtPagine_a->SetEnabled(Da);
}

void FrmStampante::Salva_Impostazioni() {
  Scrivi_Ini("Stampante", "Nome", Stampanti->Text());
  Scrivi_Ini("Stampante", "Verticale", opt_Orienta[0]->isChecked() ? "N" : "S");
  Scrivi_Ini("Stampante", "Adatta", vb::Format(int64_t{chkAdatta->Value()}, "0"));
  Scrivi_Ini("Stampante", "Adatta Colonne", vb::Format(int64_t{chkColonne->Value()}, "0"));
  Scrivi_Ini("Stampante", "Adatta Font", vb::Format(int64_t{chkFont->Value()}, "0"));
  Scrivi_Ini("Stampante", "Allinea X", vb::Format(int64_t{chkAllineaX->Value()}, "0"));
  // Margins, copies and the font maximum are stored as the text in the box, not reformatted.
  Scrivi_Ini("Stampante", "Margine Sx", txtMar_Sx->Text());
  Scrivi_Ini("Stampante", "Margine Dx", txtMar_Dx->Text());
  Scrivi_Ini("Stampante", "Margine Top", txtMar_Top->Text());
  Scrivi_Ini("Stampante", "Margine Bot", txtMar_Bot->Text());
  Scrivi_Ini("Stampante", "Filtro", vb::Format(int64_t{chkFiltro->Value()}, "0"));
  Scrivi_Ini("Stampante", "Dati", vb::Format(int64_t{chkDati->Value()}, "0"));
  Scrivi_Ini("Stampante", "Copie", txtStampaCopie->Text());
  Scrivi_Ini("Stampante", "Font Max", txtFontMax->Text());
  Scrivi_Ini("Stampante", "Livello 1", vb::Format(int64_t{chkLivello1->Value()}, "0"));
}

void FrmStampante::cmdConferma_Click() {
  Salva_Impostazioni();
  // The order matters: the section is written first, and only then are the print settings loaded
  // again.
  Carica_Impostazioni_Stampa();
  Unload();
}

void FrmStampante::cmdStampa_Click() {
  // Both stay 0 when "Tutte" is chosen; with a range, a text such as "3 fine" gives 3.
  Stampa_Da_Pagina = 0;
  Stampa_A_Pagina = 0;
  if (opt_Pagine[1]->isChecked()) {
    Stampa_Da_Pagina = Numero_Iniziale(txtPagine_da->Text());
    Stampa_A_Pagina = Numero_Iniziale(txtPagine_a->Text());
  }
  Salva_Impostazioni();
  Carica_Impostazioni_Stampa();
  // The dialog is hidden and the main window shown, with events processed, before Stampa_Documento
  // runs, so the main window is drawn again first; Unload afterwards runs Form_Unload.
  Hide();
  frmBase->Show();
  host::DoEvents();
  Stampa_Documento();
  Unload();
}

void FrmStampante::cmdEsci_Click() { Unload(); }

void FrmStampante::Form_Unload(int16_t&) {
  // Undoes what Carica set up: the default pointer comes back and the main window is enabled and
  // shown, whichever button or key closed the dialog.
  host::host().SetPointer(host::vbDefault);
  frmBase->SetEnabled(true);
  frmBase->Show();
}

}  // namespace kyx
