// Local elaborations with "Precisione 15" off: the value columns of the data set, of DATI2 and of
// DATI are exact decimals of 17 digits, 3 after the point, which SQLite keeps as whole
// thousandths. What DATI holds is read back as SQLite stores it (sqlite3 on the file), so that a
// count written as a bare integer into such a column shows as the thousandths it is taken for.
// Every case runs twice: answered by the columnar copy of the data set, and by SQLite alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/stato.h"
#include "common/stato_db.h"
#include "engine/elaborazione.h"
#include "engine/scambio_server.h"
#include "engine/stato_motore.h"
#include "platform/data/columnar_cache.h"
#include "tests/engine/ambiente_motore.h"

namespace kyx::test {
namespace {

using Righe = std::vector<std::vector<std::string>>;

// The largest amount a value column holds, 99,999,999,999,999.999, in thousandths.
constexpr int64_t kMassimo = 99'999'999'999'999'999;

// Area (key 1), agent (key 2), product (key 3); the amount of value 1 over three slots.
class Decimali : public Motore {
 protected:
  void SetUp() override {
    Motore::SetUp();
    Precisione_15 = false;
    data::ColumnarCache::Clear();
    Chiave(1, "K", 4);
    Chiave(2, "K", 3);
    Chiave(3, "K", 6);
    Riga("VALORI", {"SINF", "IDX", "ELEM"}, {"SI1", 1, 3});
    Layout(3, "Vendite");
    Liv_Riga_Chiave[0] = 1;
    Dati_Scaricati();
  }
  void TearDown() override {
    data::ColumnarCache::SetEnabled(true);
    data::ColumnarCache::Clear();
    Precisione_15 = true;
    Motore::TearDown();
  }

  // One data-set row: area, agent, product and the amount of slot 1, in thousandths as the
  // decimal column keeps it.
  void Dato(const std::string& area, const std::string& agente, const std::string& prodotto, int64_t millesimi) {
    const std::string sql = "INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, K_002, K_003, V_001_01, V_001_02, V_001_03) "
                            "VALUES (" + std::to_string(++righe_) + ",'" + area + "','" + agente + "','" + prodotto +
                            "'," + std::to_string(millesimi) + ",0,0)";
    ASSERT_TRUE(Sql(Mdb(2), sql).empty()) << sql;
  }

  // Columns of DATI as SQLite stores them (a decimal: its whole thousandths).
  Righe Dati(const std::string& colonne) const {
    return Sql(Mdb(3), "SELECT " + colonne + " FROM DATI ORDER BY c000, k001");
  }

  // Runs `prova` with the columnar copy on, then with SQLite alone answering.
  template <typename F>
  static void Due_Vie(F&& prova) {
    for (const bool colonnare : {true, false}) {
      SCOPED_TRACE(colonnare ? "columnar copy" : "SQLite");
      data::ColumnarCache::SetEnabled(colonnare);
      data::ColumnarCache::Clear();
      prova();
    }
  }

  int righe_ = 0;
};

TEST_F(Decimali, ARowCountHoldsWholeRowsOnEveryRowKind) {
  Elementi({{.col = 1, .calc = "#L1(001)", .sntot = "S"},
            {.col = 2, .calc = "#L2(002)"},
            {.col = 3, .calc = "#+V001#", .tot = "T"},
            {.col = 4, .calc = "#NR(003)", .tot = "T"}});
  Liv_Riga_Chiave[1] = 2;
  Dato("NORD", "A01", "P1", 1000);
  Dato("NORD", "A01", "P2", 2000);
  Dato("NORD", "A01", "P3", 1);
  Dato("NORD", "A01", "P3", 1);  // the same product again: still three products
  Dato("NORD", "A02", "P1", 5500);
  Dato("SUD", "A03", "P9", -1);
  Due_Vie([&] {
    ASSERT_TRUE(Esegui_Elaborazione());
    // Counts of 1, 3 and 5 products: 1000, 3000 and 5000 thousandths.
    EXPECT_EQ(Dati("c000, c003, c004"), (Righe{{"0000012", "3002", "3000"},
                                               {"0000012", "5500", "1000"},
                                               {"00000131", "8502", "4000"},
                                               {"0000022", "-1", "1000"},
                                               {"00000231", "-1", "1000"},
                                               {"9999994", "8501", "5000"}}));
    // And so the grid shows them.
    ASSERT_TRUE(Rs_Griglia);
    std::vector<std::string> conteggi;
    for ((void)Rs_Griglia->MoveFirst(); !Rs_Griglia->AfterLast(); (void)Rs_Griglia->MoveNext())
      conteggi.push_back(Rs_Griglia->Field(4).AsText());
    EXPECT_EQ(conteggi, (std::vector<std::string>{"3", "1", "4", "1", "1", "5"}));
  });
}

// A group whose sum a value column cannot hold: the query fails with its message and its reason,
// as SQLite fails a sum beyond 64 bits ("integer overflow"), and none of its rows is merged.
TEST_F(Decimali, AGroupSumTheColumnCannotHoldFailsTheQuery) {
  Elementi({{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#", .tot = "T"}});
  Dato("SUD", "A03", "P1", 7);
  struct Caso {
    const char* nome;
    int righe;          // rows of the largest amount in area NORD
    const char* motivo; // the reason told after the query
  };
  const Caso casi[] = {{"beyond 64 bits of thousandths", 100, "integer overflow"},
                       {"beyond 17 digits", 2, "Numeric field overflow"}};
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    ASSERT_TRUE(Sql(Mdb(2), "DELETE FROM KYX_D0_00F_SI1 WHERE K_001 = 'NORD'").empty());
    for (int i = 0; i < c.righe; ++i) Dato("NORD", "A01", "P1", kMassimo);
    Due_Vie([&] {
      host.expect("Errore 027 - Richiesta_ESEGUI\r000\rSELECT k_001,sum(V_001_01+V_001_02+V_001_03) FROM KYX_D0_00F_SI1");
      const size_t prima = host.shown().size();
      Esegui_Elaborazione();
      ASSERT_EQ(host.shown().size(), prima + 1);
      EXPECT_NE(host.shown().back().text.find(c.motivo), std::string::npos) << host.shown().back().text;
      // The local run goes on without the query's rows: neither SUD's nor NORD's.
      EXPECT_TRUE(Dati("c000").empty());
    });
  }
}

// Sums that fit their column row by row but not once added up (a detail cell fed twice, a
// subtotal, an outline's subtotal, the grand total): the run ends without a result, after the
// message of the query whose values fill the column.
TEST_F(Decimali, ATotalTheColumnCannotHoldEndsTheRun) {
  const int64_t sei = 60'000'000'000'000'000;  // 60,000,000,000,000.000: two of them are too many
  struct Caso {
    const char* nome;
    std::vector<E> elementi;
    int livelli;
    std::vector<std::vector<std::string>> dati;  // area, agent, sign of the amount
  };
  const std::vector<Caso> casi = {
      {"a detail cell fed by two element rows",
       {{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#"}, {.rig = 2, .col = 2, .calc = "#+V001#"}},
       1,
       {{"NORD", "A01", "+"}}},
      {"a subtotal of two agents",
       {{.col = 1, .calc = "#L1(001)", .sntot = "S"}, {.col = 2, .calc = "#L2(002)"}, {.col = 3, .calc = "#+V001#"}},
       2,
       {{"NORD", "A01", "+"}, {"NORD", "A02", "+"}, {"SUD", "A03", "-"}, {"SUD", "A04", "-"}}},
      {"an outline's subtotal",
       {{.col = 1, .calc = "#R1(001)"}, {.col = 2, .calc = "#R2(002)"}, {.col = 3, .calc = "#+V001#"}},
       2,
       {{"NORD", "A01", "+"}, {"NORD", "A02", "+"}, {"SUD", "A03", "-"}, {"SUD", "A04", "-"}}},
      {"the grand total",
       {{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#", .tot = "T"}},
       1,
       {{"NORD", "A01", "+"}, {"SUD", "A03", "+"}}},
  };
  int layout = 10;
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    ASSERT_TRUE(Sql(Mdb(2), "DELETE FROM KYX_D0_00F_SI1").empty());
    for (const auto& d : c.dati) Dato(d[0], d[1], "P1", d[2] == "+" ? sei : -sei);
    Layout(++layout, c.nome);
    Elementi(c.elementi, layout);
    Layout_Corrente = static_cast<int16_t>(layout);
    Liv_Riga_Chiave.fill(-1);
    Liv_Riga_Chiave[0] = 1;
    if (c.livelli > 1) Liv_Riga_Chiave[1] = 2;
    Due_Vie([&] {
      host.expect("Errore 027 - Richiesta_ESEGUI\r000\rSELECT k_001,");
      const size_t prima = host.shown().size();
      int salvate = 0;
      agganci_motore::Salva_Layout = [&](const std::string&, int16_t) { ++salvate; };
      EXPECT_FALSE(Esegui_Elaborazione());
      EXPECT_TRUE(Risposta_Server_Fallita);
      EXPECT_EQ(salvate, 0) << "nothing goes into the history";
      ASSERT_EQ(host.shown().size(), prima + 1) << "one message";
      EXPECT_NE(host.shown().back().text.find("Numeric field overflow"), std::string::npos) << host.shown().back().text;
      EXPECT_EQ(host.shown().back().style, 16) << "critical icon";
    });
  }
  EXPECT_EQ(host.pending(), 0u);
}

}  // namespace
}  // namespace kyx::test
