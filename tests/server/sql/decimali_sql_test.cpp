// An exact system in the SQL database: kyx-sqlmaster gives the data set's amounts numeric(17,3)
// columns holding every digit, and an elaboration in "SQL" mode with "Precisione 15" = "N" sums
// them exactly: each zone's amount is the sum that SQLite makes of the store's own thousandths.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/stato.h"
#include "engine/modi_esecuzione.h"
#include "tests/server/sql/ambiente_sql.h"

namespace kyx {
namespace {

// The rows the sample's user sees: the year 2024, the zones NOR and CEN, the customers C00001 to
// C00050 (the user's filter as the sample defines it).
constexpr const char* kRighe_Utente =
    "trim(K_001) = '2024' AND trim(K_007) IN ('NOR', 'CEN') AND trim(K_009) BETWEEN 'C00001' AND 'C00050'";

class DecimaliSql : public test::AmbienteSql {
 protected:
  void SetUp() override {
    // Amounts nobody picked (neighbours of 2^53 thousandths, 17 digits, a thousandth) on eight
    // of the rows the user sees, nothing on the others, so that no sum passes 17 digits; the store
    // keeps them as whole thousandths.
    const std::string store = dir.file("server.db");
    const std::string t = "\"LIBVEN/KYX_D0_00F\"";
    ASSERT_TRUE(test::Sql(store, "UPDATE " + t + " SET V_001_01 = 0, V_001_02 = 0, V_001_03 = 0, V_002_01 = 0, "
                                 "V_002_02 = 0, V_002_03 = 0, V_003_01 = 0, V_003_02 = 0, V_003_03 = 0").empty());
    const char* importi[] = {"9007199254740993", "9007199254740991", "4503599627370497", "1",
                             "-9007199254740993", "8888888888888889", "7777777777777777", "3"};
    for (int r = 0; r < 8; ++r) {
      ASSERT_TRUE(test::Sql(store, "UPDATE " + t + " SET V_002_01 = " + importi[r] + ", V_002_02 = " + importi[r] +
                                       " WHERE rowid = (SELECT rowid FROM " + t + " WHERE " + kRighe_Utente +
                                       " ORDER BY rowid LIMIT 1 OFFSET " + std::to_string(r) + ")")
                      .empty());
    }
    AmbienteSql::SetUp();
    Precisione_15 = false;  // the profile's "Precisione 15" = "N"
  }
};

TEST_F(DecimaliSql, TheMasterDatabaseKeepsEveryDigitAndASqlRunSumsThemExactly) {
  // The amount columns are exact, and hold the store's amounts to the thousandth.
  EXPECT_EQ(pg_.Query("KYXMASTER", "SELECT DISTINCT data_type || ' ' || numeric_precision || ',' || numeric_scale "
                                   "FROM information_schema.columns WHERE table_name = 'kyx_d0_00f_vendite' "
                                   "AND column_name LIKE 'v\\_%'"),
            "numeric 17,3");
  EXPECT_EQ(pg_.Query("KYXMASTER", "SELECT max(v_002_01) || ' ' || min(v_002_01) || ' ' || sum(v_002_01) "
                                   "FROM kyx_d0_00f_vendite"),
            "9007199254740.993 -9007199254740.993 30177465548778.158");

  ASSERT_NO_FATAL_FAILURE(Accedi_Sql());
  Elabora(5, {7}, {});  // zones, quantity and amount
  EXPECT_TRUE(host.shown().empty());
  // The model: each zone's sum of its amount columns over the rows the user sees, in SQLite's
  // integer arithmetic.
  std::map<std::string, std::string> modello, risultato;
  for (const auto& r : test::Sql(dir.file("server.db"), std::string("SELECT trim(K_007), SUM(V_002_01 + V_002_02 + "
                                                                    "V_002_03) FROM \"LIBVEN/KYX_D0_00F\" WHERE ") +
                                                            kRighe_Utente + " GROUP BY trim(K_007)"))
    modello[r[0]] = r[1];
  // The work table holds an exact column's amounts as whole thousandths.
  for (const auto& r :
       test::Sql(Mdb(3), "SELECT trim(c001), c004, typeof(c004) FROM DATI WHERE substr(c000, 7, 1) = '2'")) {
    EXPECT_EQ(r[2], "integer") << r[0];
    risultato[r[0]] = r[1];
  }
  ASSERT_EQ(modello.size(), 2u);
  EXPECT_EQ(risultato, modello);
  Connesso = Disconnetti();
}

}  // namespace
}  // namespace kyx
