#include "convd/finestra/frm_base.h"

#include <QFontMetrics>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/host/host.h"
#include "platform/ui/form_loop.h"

namespace kyx::convd {

namespace {

constexpr int kMargine = 12;             // pixels around the text and the button
constexpr int kLarghezza_Massima = 900;  // pixels; a longer line of text wraps

}  // namespace

FrmBase::FrmBase() : ui::KyForm("frmBase") {
  SetCaption(kTitolo);
  Move(0, 0, 5400, 1200);
  Label1 = new ui::Label(this);
  Label1->setGeometry(kMargine, kMargine, ScaleWidth() - 2 * kMargine, ScaleHeight() - 2 * kMargine);
  Label1->setWordWrap(true);
  cmdChiudi = new ui::CommandButton(this, "Chiudi");
  cmdChiudi->Click = [this] { Unload(); };
  cmdChiudi->setVisible(false);
}

void FrmBase::Form_Load() {
  Label1->SetCaption("");
  Show(ui::vbModeless);
  host::DoEvents();
  std::error_code e;
  const std::filesystem::path Cartella = std::filesystem::current_path(e);
  Converti_Descrizioni(e ? std::string(".") : Cartella.string());
}

void FrmBase::Converti_Descrizioni(const std::string& Cartella) {
  cmdChiudi->setVisible(false);
  DefaultAction = nullptr;
  CancelAction = nullptr;
  Ultimo = convd::Converti_Descrizioni(Cartella, [this](std::string_view Caption) {
    Label1->SetCaption(Caption);
    Label1->repaint();
  });
  Mostra_Esito();
}

void FrmBase::Mostra_Esito() {
  // A failure tells what went wrong in place of the step it stopped at; a conversion that went
  // through keeps its last caption, with any warning below it.
  std::string Testo = Label1->Caption();
  if (Ultimo.esito == Esito::kFallito || Ultimo.esito == Esito::kNon_Compattato) {
    Testo = Ultimo.Messaggio;
  } else if (!Ultimo.Messaggio.empty()) {
    Testo += "\r\n" + Ultimo.Messaggio;
  }
  // The message boxes break lines with CR LF; the label with LF.
  Testo.erase(std::remove(Testo.begin(), Testo.end(), '\r'), Testo.end());
  Label1->SetCaption(Testo);

  // As wide as the longest line (within limits), as tall as the text, the button under it.
  const QFontMetrics fm(Label1->font());
  int Riga_Massima = 0;
  std::istringstream righe(Testo);
  for (std::string riga; std::getline(righe, riga);) {
    Riga_Massima = std::max(Riga_Massima, fm.horizontalAdvance(ui::Q(riga)));
  }
  const int Larghezza_Testo = std::clamp(Riga_Massima + 4, ScaleWidth() - 2 * kMargine, kLarghezza_Massima);
  const int Altezza_Testo = Label1->heightForWidth(Larghezza_Testo);
  const QSize Pulsante = cmdChiudi->sizeHint().expandedTo(QSize(90, 0));
  resize(Larghezza_Testo + 2 * kMargine, kMargine + Altezza_Testo + kMargine + Pulsante.height() + kMargine);
  Label1->setGeometry(kMargine, kMargine, Larghezza_Testo, Altezza_Testo);
  cmdChiudi->setGeometry(width() - kMargine - Pulsante.width(), height() - kMargine - Pulsante.height(),
                         Pulsante.width(), Pulsante.height());
  cmdChiudi->setVisible(true);
  // The keys come back here once a message box is answered.
  activateWindow();
  cmdChiudi->setFocus();
  // Enter and Esc close the window as the button does.
  DefaultAction = [this] { Unload(); };
  CancelAction = [this] { Unload(); };
}

int Esegui_Programma(QApplication& app) {
  // The outcome outlives the window, which goes when it is closed.
  const Esito Esito_Conversione = frmBase->Ultimo.esito;
  const int Stato = ui::run_while_forms_loaded(app);
  if (Stato != 0) return Stato;
  return Esito_Conversione == Esito::kFallito ? 1 : 0;
}

}  // namespace kyx::convd
