// The server's restriction on the user in "SQL" mode: the sample's user may see the zones NOR and
// CEN only (FILTRO rows the login stores with lock "N"). The rows the user's own clicks and typed
// values store beside them narrow within the restriction on the master database too: each zone's
// amount is the sum sqlite3 takes from the store's table, and a zone outside it gives nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/stato.h"
#include "common/stato_db.h"
#include "engine/modi_esecuzione.h"
#include "tests/server/sql/ambiente_sql.h"

namespace kyx {
namespace {

class LimitiSql : public test::AmbienteSql {
 protected:
  // The user's own rows of key 7, as a click or a typed value stores them.
  void Scelte(const std::vector<std::pair<std::string, std::string>>& righe) const {
    ASSERT_TRUE(Cn_MDB0->Execute("DELETE FROM FILTRO WHERE KEY = 7 AND BLOCCO = ' '").ok());
    for (const auto& [oper, zona] : righe)
      ASSERT_TRUE(Cn_MDB0
                      ->Execute("INSERT INTO FILTRO (KEY, OPER, VALO_1, VALO_2, BLOCCO) VALUES (7, '" + oper + "', '" +
                                zona + "', ' ', ' ')")
                      .ok());
  }
  // Each zone's amount in the result of "Vendite per zona", to cents.
  std::map<std::string, std::string> Zone() const {
    std::map<std::string, std::string> out;
    for (const auto& r : test::Sql(Mdb(3), "SELECT trim(c001), printf('%.2f', c004) FROM DATI WHERE substr(c000, 7, 1) = '2'"))
      out[r[0]] = r[1];
    return out;
  }
  // The same, as sqlite3 sums the store's table for the user's year and customers and `zone`.
  std::map<std::string, std::string> Somme(const std::string& zone) const {
    std::map<std::string, std::string> out;
    for (const auto& r : test::Sql(dir.file("server.db"),
                                   "SELECT trim(K_007), printf('%.2f', sum(V_002_01 + V_002_02 + V_002_03) / 1000.0) "
                                   "FROM \"LIBVEN/KYX_D0_00F\" WHERE trim(K_001) = '2024' AND trim(K_009) BETWEEN "
                                   "'C00001' AND 'C00050' AND trim(K_007) IN (" + zone + ") GROUP BY trim(K_007)"))
      out[r[0]] = r[1];
    return out;
  }
};

TEST_F(LimitiSql, TheUsersChoiceNarrowsWithinTheServersRestrictionOnTheDatabase) {
  ASSERT_NO_FATAL_FAILURE(Accedi_Sql());
  const auto limiti = test::Sql(Mdb(0), "SELECT OPER, VALO_1, BLOCCO FROM FILTRO WHERE KEY = 7 ORDER BY VALO_1");
  ASSERT_EQ(limiti, (std::vector<std::vector<std::string>>{{"=", "CEN", "N"}, {"=", "NOR", "N"}}));
  struct Caso {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> scelte;
    const char* zone;  // what sqlite3 sums
  };
  const Caso casi[] = {
      {"the server's restriction", {}, "'NOR', 'CEN'"},
      {"a click on CEN", {{"=", "CEN"}}, "'CEN'"},
      {"a zone outside it with one inside", {{"=", "CEN"}, {"=", "SUD"}}, "'CEN'"},
      {"a zone outside it alone", {{"=", "SUD"}}, "''"},
      {"NOR left out", {{"N", "NOR"}}, "'CEN'"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    Scelte(c.scelte);
    Elabora(5, {7}, {});
    EXPECT_TRUE(host.shown().empty());
    EXPECT_EQ(Zone(), Somme(c.zone));
  }
  EXPECT_EQ(test::Sql(Mdb(0), "SELECT OPER, VALO_1, BLOCCO FROM FILTRO WHERE KEY = 7 AND BLOCCO = 'N' ORDER BY VALO_1"),
            limiti);
}

}  // namespace
}  // namespace kyx
