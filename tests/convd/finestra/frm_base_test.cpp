#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "convd/finestra/frm_base.h"
#include "tests/convd/ambiente_convd.h"

namespace kyx::test {
namespace {

class FinestraConversione : public AmbienteConvd {
 protected:
  FinestraConversione() : prima(std::filesystem::current_path()) {}
  ~FinestraConversione() override {
    std::filesystem::current_path(prima);
    if (convd::frmBase.Loaded()) convd::frmBase->Unload();
  }
  std::filesystem::path prima;
};

// The program works on the database of the folder it starts in; its window shows the last step
// and stays open.
TEST_F(FinestraConversione, LoadingTheWindowConvertsTheCurrentFolderAndShowsTheLastStep) {
  Crea_Vecchio();
  Righe_00F({{"' '", "1", "'A1'", "'Uno'"}});
  std::filesystem::current_path(Cartella());

  convd::FrmBase& f = *convd::frmBase;
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.Caption(), "Conversione Descrizioni");
  EXPECT_EQ(f.Label1->Caption(), " Conversione completata ");
  EXPECT_EQ(f.Ultimo.esito, convd::Esito::kConvertito);
  EXPECT_EQ(Righe_Nuove(), (std::vector<std::string>{" |1|A1|01=Uno"}));

  // A second start finds the table made and changes nothing.
  f.Converti_Descrizioni(Cartella());
  EXPECT_EQ(f.Label1->Caption(), " Conversione gi\xE0 effettuata ");
}

// A failure leaves a window that says what happened, in the program's words, whole, and lets
// the user close it with its button "Chiudi" or the keys; closing it ends the program's one
// window.
TEST_F(FinestraConversione, AfterAFailureTheWindowTellsWhatHappenedAndOffersToClose) {
  // The window's button that reads "Chiudi", visible; none when there is no such button.
  const auto chiudi = [](convd::FrmBase& f) -> QPushButton* {
    for (QPushButton* b : f.findChildren<QPushButton*>())
      if (b->text() == "Chiudi" && b->isVisible()) return b;
    return nullptr;
  };
  std::filesystem::current_path(Cartella());  // no KYX_1.MDB there
  host.expect("Conversione non riuscita");
  convd::FrmBase& f = *convd::frmBase;
  ASSERT_EQ(f.Ultimo.esito, convd::Esito::kFallito);
  QApplication::processEvents();
  EXPECT_EQ(f.Label1->Caption(), "Conversione non riuscita:\n3024 - File del database non trovato: " + Mdb(1) +
                                     "\nIl database non \xE8 stato modificato.");
  // The text is whole inside the window, and the button below it.
  EXPECT_GE(f.Label1->height(), f.Label1->heightForWidth(f.Label1->width()));
  EXPECT_TRUE(f.rect().contains(f.Label1->geometry())) << "the text runs out of the window";
  QPushButton* b = chiudi(f);
  ASSERT_NE(b, nullptr) << "no button to close the window";
  EXPECT_TRUE(f.rect().contains(b->geometry()));
  EXPECT_FALSE(b->geometry().intersects(f.Label1->geometry()));
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_FALSE(convd::frmBase.Loaded());

  // Esc closes it too, as does Enter; after a conversion that went through as well.
  for (const Qt::Key tasto : {Qt::Key_Escape, Qt::Key_Return}) {
    host.expect("Conversione non riuscita");
    convd::FrmBase& g = *convd::frmBase;
    ASSERT_NE(chiudi(g), nullptr);
    QTest::keyClick(g.focusWidget() ? g.focusWidget() : &g, tasto);
    EXPECT_FALSE(convd::frmBase.Loaded()) << tasto;
  }
  Crea_Vecchio();
  convd::FrmBase& h = *convd::frmBase;
  EXPECT_EQ(h.Label1->Caption(), " Conversione completata ");
  EXPECT_NE(chiudi(h), nullptr);
}

// The program's exit status tells a script how the conversion went: 1 after a failure, 0 after a
// conversion, whichever way the user then closes the window (here as soon as it offers "Chiudi").
TEST_F(FinestraConversione, TheProgramEndsWithStatusOneAfterAFailedConversion) {
  QApplication& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
  QTimer chiusura;
  QObject::connect(&chiusura, &QTimer::timeout, [] {
    if (convd::frmBase.Loaded() && convd::frmBase->cmdChiudi->isVisible()) convd::frmBase->Unload();
  });
  chiusura.start(20);
  std::filesystem::current_path(Cartella());  // no KYX_1.MDB there
  host.expect("Conversione non riuscita");
  EXPECT_EQ(convd::Esegui_Programma(app), 1);
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_FALSE(convd::frmBase.Loaded());

  Crea_Vecchio();
  Righe_00F({{"' '", "1", "'A1'", "'Uno'"}});
  EXPECT_EQ(convd::Esegui_Programma(app), 0);
  EXPECT_EQ(Righe_Nuove(), (std::vector<std::string>{" |1|A1|01=Uno"}));
}

}  // namespace
}  // namespace kyx::test
