#include "ui/installa_stampa.h"

#include <QPixmap>

#include "common/agganci.h"
#include "platform/host/host.h"
#include "common/stato.h"
#include "common/impostazioni.h"
#include "common/utilita.h"
#include "platform/vb/vb.h"
#include "platform/files/files.h"
#include "platform/host/common_dialogs.h"
#include "platform/gdi/gdi.h"
#include "platform/text/cp1252.h"
#include "print/agganci_stampa.h"
#include "print/stampa_documento.h"
#include "print/stampanti.h"
#include "ui/agganci_base.h"
#include "ui/frm_base.h"

namespace kyx {

namespace {

// The enabled state of the main window while the chart is captured (kept across the capture).
bool Abilitata_Prima = true;

}  // namespace

void Installa_Stampa() {
  agganci::Stampanti_Crea_Font = [](const std::string& Nome, int32_t Altezza, int32_t Larghezza, int32_t Peso,
                                    uint8_t Corsivo, int32_t Inclinazione) {
    return Stampanti_Crea_Font(Nome, Altezza, Larghezza, Peso, Corsivo, Inclinazione);
  };
  agganci::Stampanti_Seleziona = [](int32_t hDC, int32_t Oggetto) { return Stampanti_Seleziona(hDC, Oggetto); };
  agganci::Stampanti_Larghezza_Testo = [](int32_t hDC, const std::string& Testo) {
    return Stampanti_Larghezza_Testo(hDC, Testo);
  };
  agganci::Stampanti_Elimina_Oggetto = [](int32_t Oggetto) { return Stampanti_Elimina_Oggetto(Oggetto); };
  // The settings are read while the main window loads (and again from the print dialog); a
  // reading without the window does not create it.
  agganci::Tooltip_Stampa = [](const std::string& Testo) {
    if (FrmBase* f = frmBase.peek()) f->Toolbar1->Buttons("Stampa").SetToolTipText(Testo);
  };
  agganci_base::Stampa_Documento = [] { Stampa_Documento(); };
  // The PDF printer asks for its file the way the exports ask for theirs, proposing the title of
  // what is printed.
  gdi::AskPdfFile() = [](std::string& File) {
    host::SaveDialog d;
    d.DialogTitle = "";
    d.InitDir = Valore_Cartella(Cartella_Esportazione);
    d.FileName = Nome_File_Proposto(agganci_stampa::Titolo_Griglia ? agganci_stampa::Titolo_Griglia() : std::string());
    if (d.FileName.empty()) d.FileName = "Stampa.pdf";
    d.Filter = "Documenti PDF (*.pdf)|*.pdf";
    d.FilterIndex = 1;
    d.DefaultExt = ".PDF";
    d.CancelError = true;
    d.Flags = host::cdlOFNHideReadOnly;
    if (!host::dialogs().ShowSave(d)) return false;
    const std::string Scelto = vb::Trim(d.FileName);
    if (Scelto.empty()) return false;
    if (files::file_exists(Scelto) &&
        host::MsgBox(Scelto + "  esiste gi\xE0. \rSostituirlo?",
                     host::vbYesNo + host::vbExclamation + host::vbDefaultButton2, Titolo_Programma) != host::vbYes) {
      return false;
    }
    File = files::native_path(Scelto);
    return true;
  };

  agganci_stampa::hWnd_Base = [] { return frmBase->hWnd(); };
  agganci_stampa::Titolo_Griglia = [] { return text::from_utf8(frmBase->lbl_twE[0]->text().toStdString()); };
  agganci_stampa::Prepara_Grafico = [](bool Inizio) {
    FrmBase& f = *frmBase;
    if (Inizio) Abilitata_Prima = f.Enabled();
    f.SetEnabled(true);
    f.pnlDecod->SetVisible(!Inizio);
    if (Inizio) f.twL->setFocus();
    f.SetEnabled(Abilitata_Prima);
    host::DoEvents();
  };
  agganci_stampa::Immagine_Grafico = []() -> QImage {
    FrmBase& f = *frmBase;
    if (!f.Grafico || f.Grafico->width() <= 0 || f.Grafico->height() <= 0) return QImage();
    return f.Grafico->grab().toImage();
  };
}

}  // namespace kyx
