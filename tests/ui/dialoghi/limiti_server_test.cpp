// The demo's sample as its user meets it: our data server on 127.0.0.1 serving the medium sample
// of the demo (its seed, no SQL database), the program from Main with "/AUTO", and real mouse
// clicks on the result grid. The sample's user may see the zones NOR and CEN only: the login
// stores that restriction as FILTRO rows of the server's. A click on a zone's cell, a second click,
// a drill from a zone: each narrows within the restriction, the server's rows stay as downloaded,
// and every figure is the sum sqlite3 takes straight from the server's data-set table. The same
// again without the server, on the data sets downloaded for the user's filter ("Locale").
#include <QTest>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/avvio.h"
#include "tests/engine/server/dati_da_filtro.h"
#include "tests/ui/ambiente_struttura.h"
#include "tests/ui/dialoghi/ambiente_server.h"
#include "tests/ui/dialoghi/finestre_installate.h"
#include "ui/dialoghi/frm_menu_livelli.h"

namespace kyx::test {
namespace {

namespace ds = dataserver;

// The user's other limits in the sample (the year 2024, customers C00001 to C00050), as sqlite3
// applies them to the server's table.
const char kLimitiUtente[] =
    " FROM \"LIBVEN/KYX_D0_00F\" WHERE K_001 = '2024' AND K_009 BETWEEN 'C00001' AND 'C00050' AND K_007 ";

class LimitiServer : public AmbienteServer {
 protected:
  LimitiServer() {
    // The demo's sample (demo/run.sh: medium, seed 42, no SQL database), in place of the small
    // one before the first connection opens the server's file.
    ds::GeneratorOptions o = ds::SizeOptions(ds::SampleSize::kMedium, 42);
    o.sql_databases = false;
    EXPECT_TRUE(ds::GenerateSample(dir.file("server.db"), o).ok());
    Scrivi_Profilo(1, Profilo_Server());
    stato::reset();
    Installa_Finestre();
  }
  ~LimitiServer() override {
    delete frmMenuLivelli.peek();
    Azzera_Motore_Layout();
  }

  std::string Mdb(int n) const { return dir.file("Dati/KYX_" + std::to_string(n) + ".MDB"); }

  // FILTRO's rows, the server's (any lock code but " " and "D") or the user's own value rows (the
  // markers of unfiltered keys left out), as "key|oper|value1|value2|lock", sorted.
  std::vector<std::string> Filtro(bool del_server) const {
    std::vector<std::string> out;
    for (const auto& r : Sql(Mdb(0), std::string("SELECT KEY,OPER,VALO_1,VALO_2,BLOCCO FROM FILTRO WHERE ") +
                                         (del_server ? "NOT " : "VALO_1 <> '*' AND ") +
                                         "(BLOCCO IN (' ', 'D') OR BLOCCO = '')"))
      out.push_back(r[0] + "|" + r[1] + "|" + r[2] + "|" + r[3] + "|" + r[4]);
    std::sort(out.begin(), out.end());
    return out;
  }

  // The detail rows of the result: the level code and the amount in column `importo`, to cents.
  std::map<std::string, std::string> Dettaglio(int importo) const {
    std::map<std::string, std::string> out;
    const std::string c = "c" + std::string(importo < 10 ? "00" : "0") + std::to_string(importo);
    for (const auto& r : Sql(Mdb(3), "SELECT c001, printf('%.2f', " + c + ") FROM DATI WHERE length(c000) = 7 AND "
                                     "substr(c000, 7, 1) NOT IN ('3', '4') AND c001 IS NOT NULL"))
      out[r[0]] = r[1];
    return out;
  }
  // The total row's amount in column `importo`, to cents.
  std::string Totale(int importo) const {
    const std::string c = "c" + std::string(importo < 10 ? "00" : "0") + std::to_string(importo);
    const auto r = Sql(Mdb(3), "SELECT printf('%.2f', " + c + ") FROM DATI WHERE substr(c000, 7, 1) = '4'");
    return r.size() == 1 ? r[0][0] : "no total row";
  }

  // The amount of each zone (or of each customer of `zona`) as sqlite3 sums it from the server's
  // table under the user's limits.
  std::map<std::string, std::string> Somme_Zone(const std::vector<std::string>& zone) const {
    std::map<std::string, std::string> out;
    for (const std::string& z : zone) {
      const auto r = Sql(dir.file("server.db"),
                         std::string("SELECT printf('%.2f', sum(V_002_01 + V_002_02 + V_002_03) / 1000.0)") +
                             kLimitiUtente + "= '" + z + "'");
      out[z] = r.at(0).at(0);
    }
    return out;
  }
  std::map<std::string, std::string> Somme_Clienti(const std::string& zona) const {
    std::map<std::string, std::string> out;
    for (const auto& r : Sql(dir.file("server.db"),
                             std::string("SELECT K_009, printf('%.2f', sum(V_002_01 + V_002_02 + V_002_03) / 1000.0)") +
                                 kLimitiUtente + "= '" + zona + "' GROUP BY K_009"))
      out[r[0]] = r[1];
    return out;
  }

  // A real left click on the grid's cell of column 1 that shows `codice`.
  static void Clic(FrmBase& f, const std::string& codice) {
    int riga = -1;
    for (int r = f.Grid1->FixedRows(); r < f.Grid1->Rows(); ++r)
      if (f.Grid1->TextMatrix(r, 1) == codice) riga = r;
    ASSERT_GE(riga, 0) << codice << " is not on the grid";
    const QPoint cella(static_cast<int>((f.Grid1->ColPos(1) + f.Grid1->ColWidth(1) / 2) / 15),
                       static_cast<int>((f.Grid1->RowPos(riga) + f.Grid1->RowHeight(riga) / 2) / 15));
    QTest::mouseClick(f.Grid1, Qt::LeftButton, {}, cella);
  }

  // The node of `layout` under the key `chiave` in the structure tree (areas first).
  static std::string Nodo(FrmBase& f, int chiave, int layout) {
    char fine[16];
    std::snprintf(fine, sizeof fine, "K%03dL%03d", chiave, layout);
    for (int i = 1; i <= f.twL->Count(); ++i) {
      const std::string& k = f.twL->Nodes(i).Key();
      if (k.size() == 12 && k.compare(4, 8, fine) == 0) return k;
    }
    ADD_FAILURE() << "no node " << fine;
    return "";
  }

  void Elabora(FrmBase& f) { f.Esegui_Pulsante(f.Toolbar1->Buttons("Elabora"), ui::vbLeftButton); }

  // "Vendite per zona e agente" for 2024 through its levels dialog.
  void Zone_E_Agenti(FrmBase& f) {
    f.twL_NodeClick(f.twL->Nodes(Nodo(f, 7, 1)));
    FrmMenuLivelli* d = frmMenuLivelli.peek();
    ASSERT_TRUE(d && d->isVisible());
    d->pa_Valore[1]->SetText("2024");
    d->Toolbar1_ButtonClick(d->Toolbar1->Buttons("Elabora"));
    ASSERT_EQ(Layout_Corrente, 1);
  }

  // Every step on the main window, connected or not: the server's rows never change, and each
  // result holds exactly the sums sqlite3 takes for what the user chose within them.
  void Clic_E_Drill(FrmBase& f, const std::vector<std::string>& limiti) {
    const auto tutte = Somme_Zone({"NOR", "CEN"});
    ASSERT_NE(tutte.at("NOR"), tutte.at("CEN"));
    Esegui_Nodo(f, Nodo(f, 7, 5));  // "Vendite per zona"
    ASSERT_EQ(Dettaglio(4), tutte);

    // One click on CEN: CEN alone, with its own sum.
    Clic(f, "CEN");
    EXPECT_EQ(Filtro(true), limiti);
    EXPECT_EQ(Filtro(false), (std::vector<std::string>{"7|=|CEN| | "}));
    Elabora(f);
    EXPECT_EQ(Dettaglio(4), Somme_Zone({"CEN"}));
    EXPECT_EQ(Totale(4), tutte.at("CEN"));
    // The second click gives the server's restriction back, and nothing more.
    Clic(f, "CEN");
    EXPECT_EQ(Filtro(true), limiti);
    EXPECT_TRUE(Filtro(false).empty());
    Elabora(f);
    EXPECT_EQ(Dettaglio(4), tutte);
    // A zone the server keeps from this user, added from the codes list or typed: no rows.
    f.Carica_Filtro_Modifica(7, "SUD", "SUD", 1, "E*", true);
    f.Carica_Filtro_Modifica(7, "CEN", "CEN", 1, "E*", true);
    EXPECT_EQ(Filtro(true), limiti);
    Elabora(f);
    EXPECT_EQ(Dettaglio(4), Somme_Zone({"CEN"}));
    f.Carica_Filtro_Modifica(0, " ", " ", 0, "T-", true);
    EXPECT_EQ(Filtro(true), limiti);
    EXPECT_TRUE(Filtro(false).empty());

    // The drill from NOR of "Vendite per zona e agente", after one press of "MouseTipo": NOR's
    // customers with NOR's total.
    Zone_E_Agenti(f);
    if (::testing::Test::HasFatalFailure()) return;
    const uint8_t mouse = Funzione_Mouse;
    ASSERT_EQ(Funzione_Mouse, 2);
    f.Esegui_Pulsante(f.Toolbar1->Buttons("MouseTipo"), ui::vbLeftButton);
    ASSERT_EQ(Funzione_Mouse, 3);
    Clic(f, "NOR");
    EXPECT_EQ(Layout_Corrente, 4);
    EXPECT_EQ(Filtro(true), limiti);
    EXPECT_EQ(Filtro(false), (std::vector<std::string>{"7|=|NOR| | "}));
    const auto clienti = Somme_Clienti("NOR");
    ASSERT_GT(clienti.size(), 1u);
    EXPECT_EQ(Dettaglio(3), clienti);
    EXPECT_EQ(Totale(3), tutte.at("NOR"));
    f.Carica_Filtro_Modifica(0, " ", " ", 0, "T-", true);

    // A second press: the click opens the drill's dialog, and closing it without a run takes the
    // click's choice back, never the server's row of the same zone.
    Zone_E_Agenti(f);
    if (::testing::Test::HasFatalFailure()) return;
    f.Esegui_Pulsante(f.Toolbar1->Buttons("MouseTipo"), ui::vbLeftButton);
    ASSERT_EQ(Funzione_Mouse, 4);
    Clic(f, "NOR");
    FrmMenuLivelli* d = frmMenuLivelli.peek();
    ASSERT_TRUE(d && d->isVisible());
    EXPECT_EQ(Filtro(false), (std::vector<std::string>{"7|=|NOR| | "}));
    d->Unload(ui::vbFormControlMenu);
    EXPECT_EQ(Filtro(true), limiti);
    EXPECT_TRUE(Filtro(false).empty());
    Funzione_Mouse = mouse;
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text;
  }
};

TEST_F(LimitiServer, AClickOrADrillNarrowsWithinTheServersRestrictionConnectedAndLocally) {
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  ASSERT_TRUE(Connesso);
  FrmBase& f = *frmBase;
  f.resize(900, 600);
  f.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.Ridimensiona();

  // The server's rows as the login stored them: the zones hidden from the tree, the year and the
  // customers' range locked.
  const std::vector<std::string> limiti = Filtro(true);
  for (const char* riga : {"7|=|CEN| |N", "7|=|NOR| |N", "1|=|2024| |B", "9|D|C00001|C00050|B"})
    EXPECT_NE(std::find(limiti.begin(), limiti.end(), riga), limiti.end()) << riga;
  ASSERT_TRUE(Filtro(false).empty()) << ::testing::PrintToString(Filtro(false));

  {
    SCOPED_TRACE("connected");
    Clic_E_Drill(f, limiti);
  }
  if (HasFatalFailure()) return;

  // "Nuovo ( da Filtro )": the data sets for the user's filter, then "Server" to leave.
  ASSERT_NO_FATAL_FAILURE(Scarica_Dati_Da_Filtro());
  ASSERT_TRUE(host.shown().empty()) << host.shown().front().text;
  f.Esegui_Pulsante(f.Toolbar1->Buttons("Server"), ui::vbLeftButton);
  ASSERT_FALSE(Connesso);
  {
    SCOPED_TRACE("locally");
    Clic_E_Drill(f, limiti);
  }
}

}  // namespace
}  // namespace kyx::test
