// Printing with no printer of the system, in the program as it starts (every real service, our
// data server on 127.0.0.1): the print dialog lists the PDF printer, and printing on it asks for
// the file as an export does and writes the result there, read back with poppler.
#include <QTest>
#include <algorithm>
#include <string>

#include "common/avvio.h"
#include "platform/files/files.h"
#include "platform/gdi/gdi.h"
#include "platform/host/scripted_dialogs.h"
#include "tests/print/pdf.h"
#include "tests/ui/dialoghi/ambiente_server.h"
#include "tests/ui/dialoghi/finestre_installate.h"
#include "ui/dialoghi/frm_stampante.h"
#include "ui/installa_stampa.h"

namespace kyx::test {
namespace {

class StampaPdf : public AmbienteServer {
 protected:
  StampaPdf() {
    Scrivi_Profilo(1, Profilo_Server());
    stato::reset();
    Installa_Finestre();
    Installa_Stampa();
    gdi::RemovePdfPrinters();
  }
  ~StampaPdf() override {
    delete frmStampante.peek();
    gdi::AskPdfFile() = nullptr;
    Azzera_Motore_Layout();
  }
  host::ScriptedDialogs dialoghi;
};

TEST_F(StampaPdf, TheDialogListsThePdfPrinterWhichAsksForItsFileAndPrintsTheResult) {
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  FrmBase& base = *frmBase;
  Esegui_Nodo(base, "A002K007L005");
  ASSERT_GE(Elaborazione_Corrente, 1);

  base.Esegui_Pulsante(base.Toolbar1->Buttons("SetStampa"), ui::vbLeftButton);
  ASSERT_TRUE(frmStampante.Loaded());
  FrmStampante& d = *frmStampante;
  bool elencata = false;
  for (int i = 0; i < d.Stampanti->ListCount(); ++i) {
    elencata = elencata || d.Stampanti->itemText(i).toStdString() == gdi::kPdfFilePrinter;
  }
  ASSERT_TRUE(elencata) << "the PDF printer is not in the list";
  d.Stampanti->SetText(gdi::kPdfFilePrinter);

  const std::string file = dir.file("Dati/EXPORT/vendite.pdf");
  dialoghi.expect_save(file, 1);
  ASSERT_TRUE(d.cmdStampa->isEnabled());
  QTest::mouseClick(d.cmdStampa, Qt::LeftButton);
  EXPECT_EQ(dialoghi.pending(), 0u) << "no file was asked for";
  // The file proposed is named after what is printed, the result's title (the layout and its
  // level), as an export's is.
  ASSERT_EQ(dialoghi.opened().size(), 1u);
  EXPECT_EQ(dialoghi.opened()[0].save.FileName, "Vendite per zona  Zona");
  EXPECT_FALSE(frmStampante.Loaded());
  ASSERT_GT(files::file_length(file), 0);
  const std::string testo = Testo(file, 1);
  EXPECT_NE(testo.find("Vendite per zona"), std::string::npos) << testo;
  EXPECT_TRUE(host.shown().empty());
  EXPECT_TRUE(base.Enabled());
}

}  // namespace
}  // namespace kyx::test
