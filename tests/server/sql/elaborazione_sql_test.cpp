// Elaborations in "SQL" mode: the queries run on the system's data table "KYX_D0_00F_" & system
// of the master database in PostgreSQL, and give the result that the same layout gives in
// "AS400" mode against our data server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "common/stato.h"
#include "common/stato_db.h"
#include "engine/elaborazione.h"
#include "engine/esecuzione_query.h"
#include "engine/modi_esecuzione.h"
#include "engine/pompa_righe.h"
#include "engine/stato_motore.h"
#include "platform/data/odbc_connection.h"
#include "platform/data/static_recordset.h"
#include "platform/host/scripted_host.h"
#include "server/collegamento.h"
#include "tests/server/sql/ambiente_sql.h"
#include "tests/support/pg_cluster.h"

namespace kyx {
namespace {

using test::Forma;

const Forma kForme[] = {
    {"zones and agents on two row levels", 1, {7, 8}, {}},
    {"the slot key as the first row level", 1, {13, 7}, {}},
    {"months as generated columns", 2, {7}, {2}},
};

class ElaborazioneSql : public test::AmbienteSql, public ::testing::WithParamInterface<Forma> {
 protected:
  void Esegui(const Forma& f) { Elabora(f.layout, f.righe, f.colonne); }
};

TEST_P(ElaborazioneSql, GivesTheResultOfTheDataServer) {
  const Forma& f = GetParam();
  Connesso = Accedi();
  ASSERT_TRUE(Connesso);
  ASSERT_EQ(Modo_Esecuzione(), "AS400");
  Esegui(f);
  const auto server = Risultato();
  ASSERT_GE(server.size(), 3u);
  Connesso = Disconnetti();

  Profilo_Sql();
  Connesso = Accedi();
  ASSERT_TRUE(Connesso);
  ASSERT_EQ(Modo_Esecuzione(), "SQL");
  server_->ClearRequests();
  Esegui(f);
  EXPECT_TRUE(host.shown().empty());
  EXPECT_EQ(Risultato(), server);
  EXPECT_TRUE(server_->Requests().empty()) << "nothing is asked of the data server";
  ASSERT_TRUE(Cn_SQL && Cn_SQL->IsOpen()) << "the run opened the master database";
  Connesso = Disconnetti();
  EXPECT_FALSE(Cn_SQL);
}

INSTANTIATE_TEST_SUITE_P(Forme, ElaborazioneSql, ::testing::ValuesIn(kForme),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// While the database works a query out, before its first row, the status bar says the run waits
// for it, with the seconds waited, and the window's events run; the panel's text comes back once
// the rows are in. Before: the panel kept its text, and nothing told the user what was going on.
TEST(AttesaSql, TheStatusBarSaysTheRunWaitsForTheDatabaseUntilTheRowsCome) {
  test::PgCluster pg("kyxattesa", "Segreta1");
  std::string errore;
  ASSERT_TRUE(pg.Start(&errore)) << errore;
  ASSERT_TRUE(pg.CreateDatabase("PROVE", &errore)) << errore;
  data::OdbcConnection cn;
  ASSERT_TRUE(cn.OpenString(pg.ConnectionString("PROVE")).ok());
  host::ScriptedHost host;
  host.SetPanel("Stato", "127.0.0.1");
  data::StaticRecordset rs;
  const data::Status s =
      Apri_Query(rs, cn, "SELECT g FROM generate_series(1, 3) g, (SELECT pg_sleep(1.3)) attesa ORDER BY g");
  ASSERT_TRUE(s.ok()) << s.description();
  EXPECT_EQ(rs.RecordCount(), 3);
  const std::vector<std::string>& scritti = host.panels();
  for (const char* atteso : {"Stato=In attesa del database SQL (0 s)", "Stato=In attesa del database SQL (1 s)"})
    EXPECT_NE(std::find(scritti.begin(), scritti.end(), atteso), scritti.end()) << atteso;
  EXPECT_EQ(host.Panel("Stato"), "127.0.0.1");
  EXPECT_GT(host.pumps(), 20) << "the window's events run every 40 ms";
}

// A big query in SQL mode: once the database's rows are in, the progress bar moves while the work
// rows are made of them, toward their number; before, it stood still until the merge. The
// sample's rows are copied with an agent code of their own each, so that zones and agents make
// about 3,000 work rows; the bar is checked at every 1,024.
class BarraSql : public test::AmbienteSql {
 protected:
  void TearDown() override { Pompa_Righe::Imposta_Intervallo(intervallo_); }
  const std::chrono::milliseconds intervallo_ = Pompa_Righe::Intervallo_Pompa();
};

TEST_F(BarraSql, TheBarMovesWhileTheWorkRowsOfABigQueryAreMade) {
  ASSERT_EQ(pg_.Query("KYXMASTER", "INSERT INTO kyx_d0_00f_vendite SELECT v.* FROM kyx_d0_00f_vendite v, "
                                   "generate_series(1, 31)"),
            "");
  ASSERT_EQ(pg_.Query("KYXMASTER", "UPDATE kyx_d0_00f_vendite SET k_008 = lpad(to_hex(n), 4, '0') FROM (SELECT ctid "
                                   "AS c, row_number() OVER () AS n FROM kyx_d0_00f_vendite) r WHERE ctid = r.c"),
            "");
  ASSERT_NO_FATAL_FAILURE(Accedi_Sql());
  Pompa_Righe::Imposta_Intervallo(std::chrono::milliseconds(0));
  std::vector<int64_t> fatte;  // the work rows made at each move of the bar
  agganci_motore::Imposta_Progresso = [&](float, float) { fatte.push_back(Rs_Lavoro ? Rs_Lavoro->RecordCount() : -1); };
  Elabora(1, {7, 8}, {});
  // The bar is checked as the 1,024th and the 2,048th work rows are made (1,023 and 2,047 are
  // already in); the merges move it only once all are in.
  ASSERT_FALSE(fatte.empty());
  EXPECT_GT(*std::max_element(fatte.begin(), fatte.end()), 2048);
  for (int64_t n : {1023, 2047})
    EXPECT_NE(std::find(fatte.begin(), fatte.end(), n), fatte.end()) << "the bar moves with " << n + 1 << " work rows made";
  Connesso = Disconnetti();
}

}  // namespace
}  // namespace kyx
