// The description update from KYX_DS_00F of the master database: only rows changed since the
// last update, the rules of deletion and of the description columns, and the new time taken
// before the query.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/impostazioni.h"
#include "common/stato_db.h"
#include "platform/vb/vb.h"
#include "server/collegamento.h"
#include "server/descrizioni_server.h"
#include "server/master_sql.h"
#include "tests/server/sql/ambiente_sql.h"
#include "tools/dataserver/store.h"

namespace kyx {
namespace {

using DescrizioniSql = test::AmbienteSql;

TEST_F(DescrizioniSql, AppliesTheRowsChangedSinceTheLastUpdateByTheirRules) {
  Profilo_Sql();
  ASSERT_TRUE(Accedi());
  const auto riga = test::Sql(Mdb(1), "SELECT S_DS_KEY, S_DS_CODI, S_DS_D_01 FROM KYX_DS_20F ORDER BY rowid LIMIT 1");
  ASSERT_EQ(riga.size(), 1u);
  const std::string chiave = riga[0][0], codice = riga[0][1];
  const std::string righe_prima = Db1("SELECT COUNT(*) FROM KYX_DS_20F");

  // Changed after the last update: a new code, the second description of a known code deleted,
  // a progressive beyond the sixteen columns. Changed before it: a row that is not asked for.
  const std::string dopo = "'99991231235959'";
  ASSERT_EQ(pg_.Query("KYXMASTER",
                      "INSERT INTO kyx_ds_00f VALUES (' ', " + chiave + ", 'NUOVO', 1, 'Nuovo', " + dopo + "), ('A', " +
                          chiave + ", '" + codice + "', 2, 'ignorata', " + dopo + "), (' ', " + chiave + ", '" +
                          codice + "', 17, 'oltre', " + dopo + "), (' ', " + chiave +
                          ", 'VECCHIO', 1, 'Vecchio', '20000101000000')"),
            "");
  const std::string inizio = vb::FormatDate(vb::Now(), "yyyymmddhhnnss");
  ASSERT_TRUE(Aggiorna_Descrizioni_SQL("Numero"));
  const std::string fine = vb::FormatDate(vb::Now(), "yyyymmddhhnnss");
  EXPECT_TRUE(host.shown().empty());
  EXPECT_FALSE(Cn_SQL) << "the update closes the database it opened";

  EXPECT_EQ(Db1("SELECT S_DS_STAT, S_DS_D_01 FROM KYX_DS_20F WHERE S_DS_CODI = 'NUOVO'"), " |Nuovo");
  EXPECT_EQ(Db1("SELECT S_DS_D_01, S_DS_D_02 FROM KYX_DS_20F WHERE S_DS_KEY = " + chiave + " AND S_DS_CODI = '" + codice +
                "'"),
            riga[0][2] + "| ");
  EXPECT_EQ(Db1("SELECT COUNT(*) FROM KYX_DS_20F WHERE S_DS_CODI = 'VECCHIO'"), "0");
  EXPECT_EQ(Db1("SELECT COUNT(*) FROM KYX_DS_20F"), std::to_string(std::stoi(righe_prima) + 1));
  EXPECT_EQ(host.panels().back(), "Numero= 3 ");
  EXPECT_GE(Data_Descrizioni, inizio);
  EXPECT_LE(Data_Descrizioni, fine);
  EXPECT_EQ(Leggi_Ini("001", "Data", ""), Data_Descrizioni);
}

// A master database whose codes are wider than the local code column: the rows of such codes are
// left out and counted in one warning, never cut onto each other.
TEST_F(DescrizioniSql, CodesLongerThanTheLocalColumnAreLeftOutWithOneCountedWarning) {
  Profilo_Sql();
  ASSERT_TRUE(Accedi());
  const std::string prima = Db1("SELECT COUNT(*) FROM KYX_DS_20F");
  const std::string lungo(30, 'L'), dopo = "'99991231235959'";
  ASSERT_EQ(pg_.Query("KYXMASTER", "ALTER TABLE kyx_ds_00f ALTER COLUMN s_ds_codi TYPE VARCHAR(60)"), "");
  ASSERT_EQ(pg_.Query("KYXMASTER", "INSERT INTO kyx_ds_00f VALUES (' ', 1, '" + lungo + "A', 1, 'Prima', " + dopo +
                                       "), (' ', 1, '" + lungo + "B', 1, 'Seconda', " + dopo + "), (' ', 1, '" + lungo +
                                       "', 1, 'Giusta', " + dopo + ")"),
            "");
  host.expect("Descrizioni non memorizzate: 2\r");
  EXPECT_TRUE(Aggiorna_Descrizioni_SQL("Numero"));
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_EQ(Db1("SELECT S_DS_D_01 FROM KYX_DS_20F WHERE S_DS_KEY = 1 AND S_DS_CODI LIKE '" + lungo + "%'"), "Giusta");
  EXPECT_EQ(Db1("SELECT COUNT(*) FROM KYX_DS_20F"), std::to_string(std::stoi(prima) + 1));
}

TEST_F(DescrizioniSql, AMissingTableSaysSoAndKeepsTheTimeOfTheLastUpdate) {
  Profilo_Sql();
  ASSERT_TRUE(Accedi());
  const std::string data = Leggi_Ini("001", "Data", "");
  ASSERT_EQ(pg_.Query("KYXMASTER", "DROP TABLE kyx_ds_00f"), "");
  host.expect("Errore nell'aggiornamento\rdelle Descrizioni\r");
  EXPECT_FALSE(Aggiorna_Descrizioni_SQL("Numero"));
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_EQ(Leggi_Ini("001", "Data", ""), data);
  EXPECT_FALSE(Cn_SQL);
}

std::string Leggi_File(const std::string& percorso) {
  std::ifstream f(percorso, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The same sample loaded and then updated through the master database and through the data
// server: the descriptions database must come out the same row for row, in the same order, for a
// first load (codes only added) and for an update that renames, deletes, clears and adds.
TEST_F(DescrizioniSql, StoresWhatTheSocketUpdateStoresOnTheSameRows) {
  // The socket login, and the descriptions file and time it leaves.
  ASSERT_TRUE(Accedi());
  Disconnetti();
  const std::string primo_socket = Contenuto(1);
  const std::string data_socket = Leggi_Ini("001", "Data", "");
  stato_db::reset();
  const std::string file_socket = Leggi_File(Mdb(1));
  ASSERT_FALSE(file_socket.empty());
  const auto codici = test::Sql(Mdb(1), "SELECT S_DS_KEY, S_DS_CODI FROM KYX_DS_20F ORDER BY rowid LIMIT 3 OFFSET 5");
  ASSERT_EQ(codici.size(), 3u);

  // The first load through the master database.
  ASSERT_NO_FATAL_FAILURE(Nuova_Cartella_Sql());
  ASSERT_TRUE(Accedi());
  EXPECT_TRUE(host.shown().empty());
  EXPECT_EQ(Contenuto(1), primo_socket);

  // The changes, in the data server's store and then in the master database filled again from it.
  {
    dataserver::Store store;
    ASSERT_TRUE(store.Open(dir.file("server.db")).ok());
    const std::string t = "99991231235959", s = dataserver::sample::kSales;
    const int k1 = std::stoi(codici[0][0]), k2 = std::stoi(codici[1][0]), k3 = std::stoi(codici[2][0]);
    const std::string c1 = codici[0][1], c2 = codici[1][1], c3 = codici[2][1];
    std::string minuscolo = c1;
    for (char& c : minuscolo) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const dataserver::DescriptionRow& r : std::vector<dataserver::DescriptionRow>{
             {s, k1, c1, 1, " ", "Rinominato \xE8", t},      // renamed
             {s, k1, c1, 5, " ", "Quinta", t},                // a new column of a known code
             {s, k1, minuscolo, 2, " ", "Minuscolo", t},      // the same code in another case
             {s, k2, c2, 1, "A", "", t},                      // deleted
             {s, k3, c3, 2, "A", "via", t},                   // one description cleared
             {s, k1, "NUOVO\xC8", 1, " ", "Nuovo caff\xE8", t},  // a new code, not in key order
             {s, k1, "NUOVO\xC8", 3, " ", "Terza", t},
             {s, k1, "OLTRE", 17, " ", "oltre", t},           // no such column
         })
      ASSERT_TRUE(store.PutDescription(r).ok());
  }
  const std::string comando = Comando_Riempi("KYXMASTER");
  ASSERT_EQ(std::system(comando.c_str()), 0) << comando;

  ASSERT_TRUE(Aggiorna_Descrizioni_SQL("Numero"));
  EXPECT_TRUE(host.shown().empty());
  const std::string aggiornato_sql = Contenuto(1);
  EXPECT_NE(aggiornato_sql, primo_socket);
  EXPECT_EQ(Db1("SELECT S_DS_D_01, S_DS_D_02, S_DS_D_05 FROM KYX_DS_20F WHERE S_DS_KEY = " + codici[0][0] +
                " AND S_DS_CODI = '" + codici[0][1] + "'"),
            "Rinominato \xC3\xA8|Minuscolo|Quinta");  // sqlite3 reads UTF-8
  EXPECT_EQ(Db1("SELECT COUNT(*) FROM KYX_DS_20F WHERE S_DS_KEY = " + codici[1][0] + " AND S_DS_CODI = '" +
                codici[1][1] + "'"),
            "0");
  EXPECT_EQ(Db1("SELECT S_DS_D_01, S_DS_D_03 FROM KYX_DS_20F WHERE S_DS_CODI = 'NUOVO\xC3\x88'"),
            "Nuovo caff\xC3\xA8|Terza");

  // The socket update of the same changes, from the file and time of the socket login.
  stato_db::reset();
  {
    std::ofstream f(Mdb(1), std::ios::binary | std::ios::trunc);
    f << file_socket;
  }
  Ini("[001]\nNome=VENDITE\nData=" + data_socket + "\n");
  DataBase_SQL.clear();
  Data_Descrizioni.clear();
  Apri_MDB1(false, false);
  ASSERT_TRUE(Accedi());
  Disconnetti();
  EXPECT_EQ(Contenuto(1), aggiornato_sql);
}

// The first load stores a code's rows without looking each up and rewriting it: fewer statements
// on the descriptions database than rows read (a lookup and a write per row take two).
TEST_F(DescrizioniSql, AFirstLoadRunsFewerStatementsThanRows) {
  Profilo_Sql();
  const auto intervallo = Intervallo_Eventi_Descrizioni;
  Intervallo_Eventi_Descrizioni = std::chrono::milliseconds(0);
  // Each pump comes after another hundred rows: the statements run on the copy being filled.
  std::vector<uint64_t> esecuzioni;
  host.on_pump = [&] {
    if (Cn_MDB1 && Cn_MDB1->InTransaction()) esecuzioni.push_back(Cn_MDB1->StatementRuns());
  };
  const bool fatto = Accedi();
  host.on_pump = nullptr;
  Intervallo_Eventi_Descrizioni = intervallo;
  ASSERT_TRUE(fatto);
  ASSERT_GE(esecuzioni.size(), 3u) << "the sample has too few descriptions to tell";
  const uint64_t per_cento_righe = esecuzioni[2] - esecuzioni[1];
  EXPECT_LT(per_cento_righe, 150u) << "statements for a hundred rows";
}

}  // namespace
}  // namespace kyx
