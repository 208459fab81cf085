// What the main window shows after a result, through the real window with the real engine on a
// local sales data set: the data-sets list shown next takes nothing of the result's column
// formats, and a saved result shown again after a key's codes shows its grid.
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "common/stato_db.h"
#include "db/mdb2.h"
#include "layouts/installa/installa_layout.h"
#include "platform/ui/vb_events.h"
#include "tests/db/ambiente_db.h"
#include "tests/ui/ambiente_struttura.h"
#include "ui/frm_menu_dati.h"
#include "ui/dialoghi/frm_menu_livelli.h"
#include "ui/dialoghi/installa_livelli.h"
#include "ui/installa_dati_locali.h"
#include "ui/installa_filtri.h"
#include "ui/installa_motore.h"
#include "ui/installa_viste.h"
#include "views/agganci_viste.h"

namespace kyx::test {
namespace {

// Areas (key 1, a plain code, "2") and months (key 2, a month "B" as yyyymm) of system SI1; layout 4
// lists the areas with one column per month, layout 5 the areas alone.
class ElenchiDopoRisultato : public AmbienteStruttura {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Apri_MDB0(false));
    Riga("SINF", {"SINF", "LIBS1", "IDX_KEY", "IDX_MAX"}, {"SI1", "LIB1", 9, 3});
    Area(5, "VEN", "Vendite", "01");
    Chiave(1, "K", 4, "Area", "01");
    Riga("CHIAVI", {"SINF", "IDX", "KINDB", "LUN", "ATTR", "KEY_D", "TESTO", "ORDINA", "VIS", "AREA_1"},
         {"SI1", 2, "K", 6, "B", 0, "Mese", "02", "V", "VEN"});
    for (int k : {1, 2}) Riga("FILTRO", {"KEY", "OPER", "VALO_1", "VALO_2", "BLOCCO"}, {k, "=", "*", " ", " "});
    Riga("VALORI", {"SINF", "IDX", "ELEM"}, {"SI1", 1, 3});
    Layout(4, "Per area e mese", "01");
    Elementi(4, {"#L1(001)", "#C1(002)#+V001#"});
    Layout(5, "Per area", "02");
    Elementi(5, {"#L1(001)", "#+V001#"});
    Struttura(5, 1, 4);
    Struttura(5, 1, 5);
    Motore::Dati_Scaricati();
    // Six months of two areas; the register row as a download of a filtered set leaves it.
    std::unique_ptr<data::Statement> st;
    ASSERT_TRUE(Cn_MDB2
                    ->Prepare("INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, K_002, V_001_01, V_001_02, V_001_03) "
                              "VALUES (1,?,?,?,0,0)",
                              &st)
                    .ok());
    for (const char* area : {"NORD", "SUD"}) {
      for (int mese = 1; mese <= 6; ++mese) {
        st->Reset();
        st->Bind(1, data::Value(std::string(area)));
        st->Bind(2, data::Value("20240" + std::to_string(mese)));
        st->Bind(3, data::Value(int64_t{mese}));
        ASSERT_TRUE(st->Run().ok());
      }
    }
    ASSERT_TRUE(Cn_MDB2->Execute("UPDATE KYX_CARICATI SET NUM_REC=214, "
                                 "FILTRO_SQL='where k_002 between ''202401'' and ''202406'' '")
                    .ok());
    Installa_Motore();
    Installa_Layout();
    Installa_Livelli();
    Installa_Filtri();
    Installa_Viste();
    Installa_Dati_Locali();
  }
  void TearDown() override {
    delete frmMenuLivelli.peek();
    delete frmMenuDati.peek();
    agganci_viste::reset();
  }

  FrmBase& Finestra() {
    FrmBase& f = Carica();
    f.resize(900, 600);
    f.Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.Ridimensiona();
    return f;
  }
  static void Premi(FrmBase& f, const char* pulsante) {
    f.Esegui_Pulsante(f.Toolbar1->Buttons(pulsante), ui::vbLeftButton);
  }
  // The grid's first data row, columns 0 .. n - 1.
  static std::vector<std::string> Prima_Riga(FrmBase& f, int n) {
    std::vector<std::string> r;
    for (int c = 0; c < n; ++c) r.push_back(f.Grid1->TextMatrix(f.Grid1->FixedRows(), c));
    return r;
  }
};

// After a cross-tab of months the data-sets list shows its counts, states and filters as stored,
// not through the month format the result's columns had.
TEST_F(ElenchiDopoRisultato, TheListsShowTheirCellsAsStoredAfterACrossTab) {
  FrmBase& f = Finestra();
  Liv_Colonna_Chiave[0] = 2;
  f.twL_NodeClick(f.twL->Nodes("A005K001L004"));
  ASSERT_EQ(Layout_Corrente, 4);
  ASSERT_GE(Numero_Colonne, 7) << "one column per month";
  ASSERT_EQ(Col_Attributo[3], "B");

  Premi(f, "DatiLocali");
  ASSERT_EQ(Modo_Griglia, 2);
  EXPECT_EQ(Prima_Riga(f, 6),
            (std::vector<std::string>{"1", "SI1", "01/02/2026  10:00:00", "214", "", "Mese da '202401' a '202406'"}));
  if (frmMenuDati.Loaded()) frmMenuDati->cmdAnnulla_Click();
}

// A key that is not a plain code puts a date panel in the grid's place while its codes are
// listed. The saved result shown next by a step through the history, or by a favourite, shows its
// grid again.
TEST_F(ElenchiDopoRisultato, ASavedResultShownAfterAKeysCodesShowsItsGrid) {
  FrmBase& f = Finestra();
  f.twL_NodeClick(f.twL->Nodes("A005K001L005"));
  f.twL_NodeClick(f.twL->Nodes("A005K001L005"));
  ASSERT_EQ(Storico_Ultimo, 2);
  ASSERT_TRUE(f.Grid1->isVisible());

  for (const char* passo : {"Precedente", "Successivo"}) {
    SCOPED_TRACE(passo);
    f.twF_NodeClick(f.twF->Nodes("A005K001"));  // areas, "2": a period panel in place of the grid
    ASSERT_EQ(Modo_Griglia, 1);
    ASSERT_FALSE(f.Grid1->isVisible());
    Premi(f, passo);
    EXPECT_EQ(Modo_Griglia, 3);
    EXPECT_EQ(Elaborazione_Corrente, std::string(passo) == "Precedente" ? 1 : 2);
    EXPECT_TRUE(f.Grid1->isVisible());
    EXPECT_EQ(f.Grid1->TextMatrix(f.Grid1->FixedRows(), 1), "NORD");
  }
}

}  // namespace
}  // namespace kyx::test
