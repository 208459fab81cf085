// A result sorted by a value from its column header, in the program as it starts (every real
// service, our data server on 127.0.0.1): the result stays the current elaboration, so that its
// toolbar commands ("Salva", "Stampa", "Precedente") are there and run when pressed.
#include <QCoreApplication>
#include <QMouseEvent>
#include <string>
#include <vector>

#include "common/avvio.h"
#include "layouts/installa/installa_layout.h"
#include "tests/ui/ambiente_struttura.h"
#include "tests/ui/dialoghi/ambiente_server.h"
#include "tests/ui/dialoghi/finestre_installate.h"
#include "ui/dialoghi/frm_menu_livelli.h"
#include "ui/dialoghi/installa_livelli.h"
#include "ui/installa_filtri.h"
#include "ui/installa_motore.h"
#include "ui/installa_viste.h"
#include "views/agganci_viste.h"

namespace kyx::test {
namespace {

class OrdinaRisultato : public AmbienteServer {
 protected:
  OrdinaRisultato() {
    Scrivi_Profilo(1, Profilo_Server());
    stato::reset();
    ini::IniFile(dir.file("KYX.INI")).Write("001", "Data", "20000101010101");
    Installa_Finestre();
    // The commands the test presses, recorded where the export and the printing would start.
    agganci_base::Azioni["Salva"] = [this] { comandi.push_back("Salva"); };
    agganci_base::Stampa_Documento = [this] { comandi.push_back("Stampa"); };
  }
  ~OrdinaRisultato() override {
    delete frmMenuLivelli.peek();
    Azzera_Motore_Layout();
  }
  // Runs the layout of a node of the structure tree that asks nothing.
  static void Esegui(FrmBase& base, const std::string& nodo) { Esegui_Nodo(base, nodo); }
  // A left press and release on a toolbar button, where the user presses it.
  static void Premi(FrmBase& base, const char* chiave) {
    ui::ToolbarButton& b = base.Toolbar1->Buttons(chiave);
    const float x = static_cast<float>((b.Left() + 5) * Twips_Pixel_X), y = static_cast<float>((b.Top() + 5) * Twips_Pixel_Y);
    base.Toolbar_MouseDown(*base.Toolbar1, ui::vbLeftButton, 0, x, y);
    base.Toolbar_MouseUp(*base.Toolbar1, ui::vbLeftButton, 0, x, y);
  }

  // Runs the layouts of TEST_F(...SavedPrintedAndLeft): an earlier result, then the outline of
  // zones and agents; returns the column of "Importo".
  static int Due_Risultati(FrmBase& base) {
    Esegui(base, "A002K007L005");  // an earlier result, for "Precedente"
    Esegui(base, "A002K007L007");  // the outline of zones and agents
    EXPECT_EQ(Layout_Corrente, 7);
    int importo = -1;
    for (int c = 1; c <= Numero_Colonne; ++c)
      if (vb::Trim(Col_Intestazione[static_cast<size_t>(c)]) == "Importo") importo = c;
    return importo;
  }
  static float X_Colonna(FrmBase& base, int colonna) {
    return static_cast<float>((base.Grid1->ColPos(colonna) + base.Grid1->ColWidth(colonna) / 2.0) / Twips_Pixel_X);
  }
  // A left press and release queued for `w` at `p`, as the window system queues a click the
  // program has not read yet.
  static void Accoda_Clic(QWidget* w, QPoint p) {
    for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons tasti = t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      QCoreApplication::postEvent(w, new QMouseEvent(t, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                                                     tasti, Qt::NoModifier));
    }
  }

  std::vector<std::string> comandi;
};

TEST_F(OrdinaRisultato, AfterASortByValueTheResultCanStillBeSavedPrintedAndLeft) {
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  ASSERT_TRUE(Connesso);
  FrmBase& base = *frmBase;
  Esegui(base, "A002K007L005");  // an earlier result, for "Precedente"
  Esegui(base, "A002K007L007");  // the outline of zones and agents
  ASSERT_EQ(Layout_Corrente, 7);
  const int32_t corrente = Elaborazione_Corrente;
  int importo = -1;
  for (int c = 1; c <= Numero_Colonne; ++c)
    if (vb::Trim(Col_Intestazione[static_cast<size_t>(c)]) == "Importo") importo = c;
  ASSERT_GT(importo, 0);

  // Twice on the header of "Importo": descending after ascending, both through the group keys.
  for (const char* verso : {" ASC", " DESC"}) {
    SCOPED_TRACE(verso);
    const double x = (base.Grid1->ColPos(importo) + base.Grid1->ColWidth(importo) / 2.0) / Twips_Pixel_X;
    base.KyHead_MouseDown(ui::vbLeftButton, 0, static_cast<float>(x), 5);
    base.KyHead_MouseUp(ui::vbLeftButton, 0, static_cast<float>(x), 5);
    ASSERT_EQ(Colonna_Ordinamento, importo);
    EXPECT_EQ(Verso_Ordinamento, verso);
    EXPECT_EQ(Elaborazione_Corrente, corrente);
    EXPECT_EQ(Modo_Griglia, 3);
    EXPECT_TRUE(base.Enabled());
    for (const char* chiave : {"Salva", "Stampa", "Precedente"})
      EXPECT_TRUE(base.Toolbar1->Buttons(chiave).Enabled()) << chiave;
  }
  Premi(base, "Salva");
  Premi(base, "Stampa");
  EXPECT_EQ(comandi, (std::vector<std::string>{"Salva", "Stampa"}));
  Premi(base, "Precedente");
  EXPECT_EQ(Elaborazione_Corrente, corrente - 1);
  EXPECT_EQ(Layout_Corrente, 5);
  EXPECT_TRUE(host.shown().empty());
}

// Clicks made while the sort holds the window, after its last pump (the second press of a double
// press on the header, a press on a result cell, a press on "Salva"), wait in the queues until the
// window is given back. They were made on the old picture and are dropped: before, the cell's
// press then added a filter on its element, which reloads the filter tree and leaves no current
// elaboration, so that "Salva", "Stampa" and "Precedente" went grey for good; the header's press
// sorted a second time and "Salva" ran unasked.
TEST_F(OrdinaRisultato, ClicksMadeWhileTheSortHoldsTheWindowAreDroppedAndLeaveTheResultCurrent) {
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  FrmBase& base = *frmBase;
  base.Show();
  const int importo = Due_Risultati(base);
  ASSERT_GT(importo, 0);
  const int32_t corrente = Elaborazione_Corrente;
  Funzione_Mouse = 2;  // a left press on a cell filters on its element

  // The clicks are queued while the new page is drawn, the window still held.
  bool in_ordinamento = false;
  const auto ridisegna = agganci_viste::KyHead_Aggiorna;
  agganci_viste::KyHead_Aggiorna = [&] {
    ridisegna();
    if (!in_ordinamento) return;
    in_ordinamento = false;
    ASSERT_FALSE(base.Enabled());
    Accoda_Clic(base.KyHead, QPoint(static_cast<int>(X_Colonna(base, importo)), 5));
    const int riga_y = base.Grid1->RowPos(2) / static_cast<int>(Twips_Pixel_Y) + 3;
    Accoda_Clic(base.Grid1, QPoint(static_cast<int>(X_Colonna(base, 1)), riga_y));
    const ui::ToolbarButton& salva = base.Toolbar1->Buttons("Salva");
    Accoda_Clic(base.Toolbar1, QPoint(salva.Left() + 5, salva.Top() + 5));
  };
  in_ordinamento = true;
  base.KyHead_MouseDown(ui::vbLeftButton, 0, X_Colonna(base, importo), 5);
  base.KyHead_MouseUp(ui::vbLeftButton, 0, X_Colonna(base, importo), 5);
  ASSERT_FALSE(in_ordinamento) << "the page was not drawn during the sort";
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  agganci_viste::KyHead_Aggiorna = ridisegna;

  EXPECT_EQ(Colonna_Ordinamento, importo);
  EXPECT_EQ(Verso_Ordinamento, " ASC") << "the header's queued press sorted again";
  EXPECT_EQ(Elaborazione_Corrente, corrente) << "the cell's queued press filtered on its element";
  EXPECT_TRUE(comandi.empty()) << "the queued press on \"Salva\" ran it";
  EXPECT_TRUE(base.Enabled());
  for (const char* chiave : {"Salva", "Stampa", "Precedente"})
    EXPECT_TRUE(base.Toolbar1->Buttons(chiave).Enabled()) << chiave;

  // The same clicks made once the window is given back act.
  Accoda_Clic(base.Toolbar1, QPoint(base.Toolbar1->Buttons("Salva").Left() + 5, base.Toolbar1->Buttons("Salva").Top() + 5));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(comandi, std::vector<std::string>{"Salva"});
  Premi(base, "Stampa");
  Premi(base, "Precedente");
  EXPECT_EQ(Elaborazione_Corrente, corrente - 1);
  EXPECT_TRUE(host.shown().empty());
}

}  // namespace
}  // namespace kyx::test
