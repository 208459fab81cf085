// Our tool kyx-sqlmaster filling the master database: the rows it stores are the store's, sent in
// blocks rather than one statement per row, and a row the server refuses half-way through makes
// the run fail with the server's reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/server/sql/ambiente_sql.h"
#include "tools/dataserver/store.h"

namespace kyx {
namespace {

class RiempiMaster : public test::AmbienteSql {
 protected:
  // The same query on the store (sqlite3) and on the master database (psql): two readers of our
  // own code's output that know nothing of it.
  std::string Store(const std::string& sql) const { return Unisci(test::Sql(dir.file("server.db"), sql)); }
  std::string Master(const std::string& sql) const { return pg_.Query("KYXMASTER", sql); }

  // Runs the tool again on KYXMASTER; its exit status, its error output in *errori.
  int Riempi(std::string* errori) const {
    const std::string file = dir.file("riempi.err");
    const int stato = std::system((Comando_Riempi("KYXMASTER") + " 2>" + file).c_str());
    *errori = dir.read("riempi.err");
    return stato;
  }
};

TEST_F(RiempiMaster, StoresTheStoresRowsInBlocks) {
  ASSERT_NO_FATAL_FAILURE(Registra_Istruzioni());
  std::string errori;
  ASSERT_EQ(Riempi(&errori), 0) << errori;

  // Every description, value for value (texts with their accents, the status blank, the times).
  const std::string righe = Store("SELECT COUNT(*) FROM descrizioni WHERE sistema = 'VENDITE'");
  ASSERT_GT(std::stoi(righe), 300);
  EXPECT_EQ(Master("SELECT count(*) FROM kyx_ds_00f"), righe);
  const std::string tutte_store = Store(
      "SELECT stato || '|' || key || '|' || codice || '|' || prog || '|' || descr || '|' || tempo FROM descrizioni "
      "WHERE sistema = 'VENDITE' ORDER BY key, codice, prog");
  const std::string tutte_master = Master(
      "SELECT rpad(s_ds_stat, 1) || '|' || s_ds_key || '|' || s_ds_codi || '|' || s_ds_prog || '|' || s_ds_desc || '|' || "
      "s_ds_time FROM kyx_ds_00f ORDER BY s_ds_key, s_ds_codi COLLATE \"C\", s_ds_prog");
  // (CHAR(1) reads back without its blank: padded again.)
  EXPECT_TRUE(tutte_master == tutte_store)
      << "they differ from byte " << std::mismatch(tutte_master.begin(), tutte_master.end(), tutte_store.begin(),
                                                   tutte_store.end()).first - tutte_master.begin();

  // The data set: as many rows as the store's, in both tables.
  const std::string dati = Master("SELECT count(*) FROM kyx_d0_00f_vendite");
  ASSERT_GT(std::stoi(dati), 100);
  EXPECT_EQ(Store("SELECT COUNT(*) FROM \"LIBVEN/KYX_D0_00F\""), dati);
  EXPECT_EQ(Master("SELECT count(*) FROM kyx_d0_00f"), dati);

  // Blocks, not rows: a few statements for thousands of descriptions.
  const int istruzioni = Istruzioni_Registrate("INSERT INTO KYX_DS_00F");
  EXPECT_GE(istruzioni, 1);
  EXPECT_LE(istruzioni * 20, std::stoi(righe)) << istruzioni << " statements for " << righe << " rows";
  EXPECT_LE(Istruzioni_Registrate("INSERT INTO KYX_D0_00F") * 20, std::stoi(dati))
      << Istruzioni_Registrate("INSERT INTO KYX_D0_00F") << " statements for " << dati << " rows";
}

// A description too long for its column in the middle of the rows: the server refuses it, the
// run fails with the server's reason, and the tool does not report success.
TEST_F(RiempiMaster, ARowRefusedHalfWayFailsTheRunWithTheServersReason) {
  {
    dataserver::Store store;
    ASSERT_TRUE(store.Open(dir.file("server.db")).ok());
    ASSERT_TRUE(store.PutDescription({dataserver::sample::kSales, 9, "C00002", 3, " ", std::string(60, 'z'),
                                      "20240702080000"})
                    .ok());
  }
  std::string errori;
  EXPECT_NE(Riempi(&errori), 0);
  EXPECT_NE(errori.find("too long"), std::string::npos) << errori;
}

}  // namespace
}  // namespace kyx
