// Local elaborations with "Precisione 15" off: the value columns of the data set, of DATI2 and of
// DATI are exact decimals of 17 digits, 3 after the point, which SQLite keeps as whole
// thousandths. What DATI holds is read back as SQLite stores it (sqlite3 on the file), so that a
// count written as a bare integer into such a column shows as the thousandths it is taken for.
// Every case runs twice: answered by the columnar copy of the data set, and by SQLite alone. The
// derived columns' cases run with "Precisione 15" on as well, where every column is a double.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb2.h"
#include "engine/agganci_motore.h"
#include "engine/elaborazione.h"
#include "engine/ricalcola_colonne.h"
#include "engine/scambio_server.h"
#include "engine/stato_motore.h"
#include "platform/data/columnar_cache.h"
#include "platform/vb/vb.h"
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

  // n rows of Dato's with the same amount, agent A09 and product P9, in one statement.
  void Dati_Uguali(const std::string& area, int n, int64_t millesimi) {
    if (n < 1) return;
    const std::string sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(n) +
                            ") INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, K_002, K_003, V_001_01, V_001_02, V_001_03) "
                            "SELECT " + std::to_string(righe_) + " + i, '" + area + "', 'A09', 'P9', " +
                            std::to_string(millesimi) + ", 0, 0 FROM n";
    ASSERT_TRUE(Sql(Mdb(2), sql).empty()) << sql;
    righe_ += n;
  }

  // The data set again, empty, its value columns exact ("Precisione 15" off) or doubles (on).
  void Dati_Nuovi(bool doppi) {
    Precisione_15 = doppi;
    ASSERT_TRUE(Apri_MDB2(true, false));
    Registra_Dati("SI1");
    righe_ = 0;
  }
  // One row of Dato's into a data set of doubles: the amount written as its decimal text.
  void Dato_Doppio(const std::string& area, const std::string& agente, int64_t millesimi) {
    const int64_t m = millesimi < 0 ? -millesimi : millesimi;
    const std::string decimali = std::to_string(1000 + m % 1000).substr(1);
    const std::string testo = (millesimi < 0 ? "-" : "") + std::to_string(m / 1000) + "." + decimali;
    const std::string sql = "INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, K_002, K_003, V_001_01, V_001_02, V_001_03) "
                            "VALUES (" + std::to_string(++righe_) + ",'" + area + "','" + agente + "','P1'," + testo +
                            ",0,0)";
    ASSERT_TRUE(Sql(Mdb(2), sql).empty()) << sql;
  }

  // Column c of the grid, row by row in the order shown: as texts, or as doubles.
  template <typename T = std::string>
  static std::vector<T> Colonna_Griglia(int c) {
    std::vector<T> celle;
    if (!Rs_Griglia) return celle;
    for ((void)Rs_Griglia->MoveFirst(); !Rs_Griglia->AfterLast(); (void)Rs_Griglia->MoveNext()) {
      if constexpr (std::is_same_v<T, double>) celle.push_back(Rs_Griglia->Field(c).AsDouble());
      else celle.push_back(Rs_Griglia->Field(c).AsText());
    }
    return celle;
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

// A group whose sum no cell can hold, on a layout of one query and on one of two (the amounts and
// a count of products): past the 17 digits of an exact column (two rows of the largest amount),
// or past 64 bits of thousandths (93 of them, 9,299,999,999,999,999.907 in all), where the
// database stops the whole query without a word of which sum. Either way the message names the
// cell by its column's heading and its row's code, and the run ends without a result: nothing
// shown, nothing saved into the history, where a result whose amounts were all missing (0 on
// every row) went into both. Without the rows too large the run gives the amounts, summed here
// by hand: NORD 40,000.000 + 5,298.500, SUD -1,800,000,000.000 - 34,059,459.739, and their total
// -1,834,014,161.239 on the grand total's row (which counts no products).
TEST_F(Decimali, AGroupSumNoCellCanHoldEndsTheRun) {
  const E area{.col = 1, .calc = "#L1(001)"};
  const E valore{.col = 2, .calc = "#+V001#", .inte = "Venduto|in euro", .tot = "T"};
  const E prodotti{.col = 3, .calc = "#NR(003)", .inte = "Prodotti"};
  Dato("NORD", "A01", "P1", 40'000'000);
  Dato("NORD", "A02", "P2", 5'298'500);
  Dato("SUD", "A03", "P1", -1'800'000'000'000);
  Dato("SUD", "A03", "P3", -34'059'459'739);
  const std::string messaggio =
      "Errore 027 - Richiesta_ESEGUI\rIl valore della colonna \"Venduto in euro\" alla riga TO supera le 17 cifre "
      "ammesse";
  struct Caso {
    const char* nome;
    std::vector<E> elementi;
    int righe;  // rows of the largest amount in area TO
    std::vector<std::string> venduto = {}, prodotti = {};  // the grid's columns when the run ends well
  };
  const std::vector<Caso> casi = {
      {"one query, within every limit", {area, valore}, 0, {"45298.5", "-1834059459.739", "-1834014161.239"}},
      {"one query, past 17 digits", {area, valore}, 2},
      {"one query, past 64 bits", {area, valore}, 93},
      {"two queries, within every limit", {area, valore, prodotti}, 0, {"45298.5", "-1834059459.739", "-1834014161.239"},
       {"2", "2", "0"}},
      {"two queries, past 17 digits", {area, valore, prodotti}, 2},
      {"two queries, past 64 bits", {area, valore, prodotti}, 93},
  };
  int layout = 10;
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    ASSERT_TRUE(Sql(Mdb(2), "DELETE FROM KYX_D0_00F_SI1 WHERE K_001 = 'TO'").empty());
    Dati_Uguali("TO", c.righe, kMassimo);
    Layout(++layout, c.nome);
    Elementi(c.elementi, layout);
    Layout_Corrente = static_cast<int16_t>(layout);
    Due_Vie([&] {
      int salvate = 0;
      agganci_motore::Salva_Layout = [&](const std::string&, int16_t) { ++salvate; };
      const size_t prima = host.shown().size();
      const data::Recordset* mostrato = Rs_Griglia.get();
      if (c.righe == 0) {
        EXPECT_TRUE(Esegui_Elaborazione());
        EXPECT_EQ(salvate, 1);
        EXPECT_EQ(host.shown().size(), prima) << "no message";
        EXPECT_EQ(Colonna_Griglia(2), c.venduto);
        if (!c.prodotti.empty()) {
          EXPECT_EQ(Colonna_Griglia(3), c.prodotti);
        }
        return;
      }
      host.expect("Errore 027 - Richiesta_ESEGUI\r");
      EXPECT_FALSE(Esegui_Elaborazione());
      EXPECT_EQ(salvate, 0) << "nothing goes into the history";
      EXPECT_EQ(Rs_Griglia.get(), mostrato) << "the result before stays on show, nothing of the run is; amounts: "
                                            << testing::PrintToString(Colonna_Griglia(2));
      ASSERT_EQ(host.shown().size(), prima + 1) << "one message";
      EXPECT_EQ(host.shown().back().text, messaggio);
      EXPECT_EQ(host.shown().back().style, 16) << "critical icon";
    });
  }
  EXPECT_EQ(host.pending(), 0u);
}

// A run that ends with its box (a cross-tab cell past 17 digits, a sum past 64 bits, a total
// past 17 digits, the data server's link gone before any row) gives the window back the display
// the user had: the result of the run before, its column model with the headings expanded
// ("Importo A01", never "Importo #C1C"), its caption and its rows; the run keeps its number in
// the history, with no files.
TEST_F(Decimali, ARunThatEndsWithItsBoxLeavesTheDisplayBeforeIt) {
  Chiave(9, "I", 2);  // the slot key: three data-set slots, "01" to "03"
  const int64_t sei = 60'000'000'000'000'000;  // two of them are too many for a total
  std::string titolo;
  agganci_motore::Imposta_Titolo = [&](const std::string& t) { titolo = t; };
  agganci_motore::Leggi_Titolo = [&] { return titolo; };
  int salvate = 0;
  agganci_motore::Salva_Layout = [&](const std::string&, int16_t) { ++salvate; };
  // The result on show: areas across agents, one column per agent.
  Elementi({{.col = 1, .calc = "#L1(001)", .inte = "Area"}, {.col = 2, .calc = "#C1(002)#+V001#", .inte = "Importo #C1C"}});
  Dato("NORD", "A01", "P1", 40'000'000);
  Dato("SUD", "A02", "P2", 5'298'500);
  // The layout that fails: areas across the data-set slots, with the same heading.
  Layout(4, "Per slot");
  Elementi({{.col = 1, .calc = "#L1(001)", .inte = "Area"},
            {.col = 2, .calc = "#C1(009)#+V001#", .inte = "Importo #C1C", .tot = "T"}},
           4);
  struct Caso {
    const char* nome;
    int righe;            // rows of the amount in area TO
    int64_t importo;
    bool collegato;       // run on the data server (whose link is gone)
    std::string avviso;   // how the box opens
  };
  const std::string errore = "Errore 027 - Richiesta_ESEGUI\r";
  const Caso casi[] = {
      {"a cross-tab cell past 17 digits", 2, kMassimo, false, errore + "Il valore della colonna \"Importo 01\" alla riga TO"},
      {"a sum past 64 bits", 93, kMassimo, false, errore + "Il valore della colonna \"Importo 01\" alla riga TO"},
      {"a total past 17 digits", 1, sei, false, errore + "Un totale della colonna \"Importo 01\""},
      {"the data server's link gone", 0, 0, true, "Errore 021 - Richiesta_ESEGUI"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    ASSERT_TRUE(Sql(Mdb(2), "DELETE FROM KYX_D0_00F_SI1 WHERE K_001 IN ('TO', 'TA')").empty());
    Layout_Corrente = 3;
    Liv_Colonna_Chiave[0] = 2;
    ASSERT_TRUE(Esegui_Elaborazione());
    const std::vector<std::string> intestazioni = {Col_Intestazione[1], Col_Intestazione[2], Col_Intestazione[3]};
    ASSERT_EQ(intestazioni, (std::vector<std::string>{"Area", "Importo A01", "Importo A02"}));
    ASSERT_EQ(Numero_Colonne, 3);
    const std::vector<std::string> aree = Colonna_Griglia(1);
    const std::vector<std::string> righe = Colonna_Griglia(2);
    const std::vector<std::string> a02 = Colonna_Griglia(3);
    ASSERT_EQ(righe.size(), 3u) << "two areas and the total";
    ASSERT_EQ(vb::RTrim(aree[0]) + " " + vb::RTrim(aree[1]), "NORD SUD");
    ASSERT_EQ(righe[0], "40000");
    ASSERT_EQ(a02[1], "5298.5");
    const std::string titolo_mostrato = titolo;
    const int salvate_prima = salvate;

    Dati_Uguali("TO", c.righe, c.importo);
    if (c.righe == 1) Dati_Uguali("TA", 1, c.importo);
    Layout_Corrente = 4;
    Liv_Colonna_Chiave[0] = 9;
    Connesso = c.collegato;
    const int32_t numero = Storico_Ultimo + 1;
    host.expect(c.avviso);
    EXPECT_FALSE(Esegui_Elaborazione());
    Connesso = false;
    EXPECT_EQ(host.pending(), 0u);
    EXPECT_EQ(salvate, salvate_prima) << "nothing of the run goes into the history";
    EXPECT_EQ(Colonna_Griglia(1), aree) << "the result before is on show again";
    EXPECT_EQ(Colonna_Griglia(3), a02);
    EXPECT_EQ(Numero_Record, 3);
    EXPECT_EQ(Numero_Colonne, 3) << "not the failed layout's four columns";
    EXPECT_EQ((std::vector<std::string>{Col_Intestazione[1], Col_Intestazione[2], Col_Intestazione[3]}), intestazioni);
    EXPECT_EQ((std::vector<uint8_t>{Col_VCK[2], Col_VCK[3]}), (std::vector<uint8_t>{2, 2}));
    EXPECT_EQ(Colonna_Griglia(2), righe);
    EXPECT_EQ(Modo_Griglia, 3);
    EXPECT_EQ(titolo, titolo_mostrato);
    EXPECT_EQ(Elaborazione_Corrente, numero) << "the run keeps its number";
    EXPECT_EQ(Storico_Ultimo, numero);
  }
}

// SQLite stops a sum that goes past 64 bits on its way, though it comes back within them (93 rows of
// the largest amount, then as many of its opposite): the group it stopped at cannot be told, and
// the message names the query and the reason. The run ends without a result all the same.
TEST_F(Decimali, ASumStoppedWithoutAWordOfItsGroupEndsTheRun) {
  Elementi({{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#", .inte = "Venduto"}});
  Dato("NORD", "A01", "P1", 5'298'500);
  Dati_Uguali("TO", 93, kMassimo);
  Dati_Uguali("TO", 93, -kMassimo);
  data::ColumnarCache::SetEnabled(false);
  int salvate = 0;
  agganci_motore::Salva_Layout = [&](const std::string&, int16_t) { ++salvate; };
  host.expect("Errore 027 - Richiesta_ESEGUI\r");
  EXPECT_FALSE(Esegui_Elaborazione());
  EXPECT_EQ(salvate, 0) << "nothing goes into the history";
  EXPECT_FALSE(Rs_Griglia) << "nothing of the run is shown";
  ASSERT_EQ(host.shown().size(), 1u);
  EXPECT_EQ(host.shown().back().text,
            "Errore 027 - Richiesta_ESEGUI\r000\rSELECT k_001,sum(V_001_01+V_001_02+V_001_03) FROM KYX_D0_00F_SI1  "
            "group by k_001\rSomma fuori dai limiti di un intero di 64 bit");
  EXPECT_EQ(host.pending(), 0u);
}

// A cell its column cannot hold, on layouts of every shape: the message names the column by the
// heading the grid gives it and the row by the codes the grid shows on each of its levels. The
// sum of a group beyond 17 digits fails in the work rows (the query's items spread by the slot
// key or by a column key's codes), a cell fed by two element rows in the merge; a sum past 64 bits
// of thousandths stops the query whole, and is told as the same cell. Beside the cell too large,
// the cells of the other slots, products and agents hold amounts that fit: a message that named
// one of those would name a cell that is right.
TEST_F(Decimali, AnOverflowNamesTheCellByTheGridsColumnAndRow) {
  Chiave(9, "I", 2);  // the slot key of the system: three data-set slots, "01" to "03"
  const int64_t sei = 60'000'000'000'000'000;  // 60,000,000,000,000.000: two of them are too many
  struct Caso {
    const char* nome;
    std::vector<E> elementi;
    std::vector<int16_t> righe, colonne;  // the keys of the row levels and of the column level
    // area, agent, product, slot and the amount of each data-set row
    std::vector<std::tuple<std::string, std::string, std::string, int, int64_t>> dati;
    std::string messaggio;  // after the error's number
    std::string definizioni = "";  // run on the definitions before the case
  };
  const E area{.col = 1, .calc = "#L1(001)", .inte = "Area"};
  const E valore{.col = 3, .calc = "#+V001#", .inte = "Valore"};
  // The rows of a cell too large: two of the largest amount, or one of 6e13 for a cell fed twice.
  const auto Troppo = [&](const std::string& a, const std::string& g, const std::string& p, int s, bool due) {
    std::vector<std::tuple<std::string, std::string, std::string, int, int64_t>> r;
    for (int i = 0; i < (due ? 1 : 2); ++i) r.emplace_back(a, g, p, s, due ? sei : kMassimo);
    r.emplace_back("NORD", "A01", "P1", 1, 5000);
    r.emplace_back("NORD", "A01", "P1", 2, 6000);
    r.emplace_back("SUD", "A03", "P3", 1, 7000);
    return r;
  };
  const std::vector<Caso> casi = {
      {"the slot key as the second row level",
       {area, {.col = 2, .calc = "#L2(009)", .inte = "Slot"}, valore},
       {1, 9}, {},
       Troppo("TO", "A01", "P1", 3, false),
       "Il valore della colonna \"Valore\" alla riga TO 03 supera le 17 cifre ammesse"},
      {"the slot key as the first row level, two value columns",
       {{.col = 1, .calc = "#L1(009)", .inte = "Slot"},
        {.col = 2, .calc = "#L2(001)", .inte = "Area"},
        {.col = 3, .calc = "#+V001#", .inte = "Valore"},
        {.col = 4, .calc = "#+V001#", .inte = "Ancora"}},
       {9, 1}, {},
       Troppo("TO", "A01", "P1", 2, false),
       "Il valore della colonna \"Valore\" alla riga 02 TO supera le 17 cifre ammesse"},
      {"two row levels",
       {area, {.col = 2, .calc = "#L2(002)", .inte = "Agente"}, valore},
       {1, 2}, {},
       Troppo("NORD", "A02", "P1", 1, false),
       "Il valore della colonna \"Valore\" alla riga NORD A02 supera le 17 cifre ammesse"},
      {"an outline of two levels",
       {{.col = 1, .calc = "#R1(001)", .inte = "Area"}, {.col = 2, .calc = "#R2(002)", .inte = "Agente"}, valore},
       {1, 2}, {},
       Troppo("NORD", "A02", "P1", 1, false),
       "Il valore della colonna \"Valore\" alla riga NORD A02 supera le 17 cifre ammesse"},
      {"columns spread by a key's codes",
       {area, {.col = 2, .calc = "#C1(003)#+V001#", .inte = "Valore #C1C"}},
       {1}, {3},
       Troppo("NORD", "A01", "P2", 1, false),
       "Il valore della colonna \"Valore P2\" alla riga NORD supera le 17 cifre ammesse"},
      {"columns spread by a key's codes, the slot key as a row level",
       {area, {.col = 2, .calc = "#L2(009)", .inte = "Slot"}, {.col = 3, .calc = "#C1(003)#+V001#", .inte = "Valore #C1C"}},
       {1, 9}, {3},
       Troppo("NORD", "A01", "P2", 3, false),
       "Il valore della colonna \"Valore P2\" alla riga NORD 03 supera le 17 cifre ammesse"},
      // The agents' codes come before the amounts in the work rows, in a hidden column: the grid
      // shows the area alone.
      {"a hidden description level of the agents",
       {area, {.col = 2, .calc = "#DD(002)", .inte = "Agente"}, valore},
       {1}, {},
       Troppo("NORD", "A02", "P1", 1, false),
       "Il valore della colonna \"Valore\" alla riga NORD supera le 17 cifre ammesse"},
      {"columns spread by the slot key",
       {area, {.col = 2, .calc = "#C1(009)#+V001#", .inte = "Valore #C1C"}},
       {1}, {9},
       Troppo("NORD", "A01", "P1", 3, false),
       "Il valore della colonna \"Valore 03\" alla riga NORD supera le 17 cifre ammesse"},
      {"the slot key as a row level, a cell fed by two element rows",
       {area, {.col = 2, .calc = "#L2(009)", .inte = "Slot"}, valore, {.rig = 2, .col = 3, .calc = "#+V001#"}},
       {1, 9}, {},
       Troppo("TO", "A01", "P1", 3, true),
       "Il valore della colonna \"Valore\" alla riga TO 03 supera le 17 cifre ammesse"},
      {"two row levels, a cell fed by two element rows",
       {area, {.col = 2, .calc = "#L2(002)", .inte = "Agente"}, valore, {.rig = 2, .col = 3, .calc = "#+V001#"}},
       {1, 2}, {},
       Troppo("NORD", "A02", "P1", 1, true),
       "Il valore della colonna \"Valore\" alla riga NORD A02 supera le 17 cifre ammesse"},
      // The agents' column cuts their codes by a format of its own, their key has none: the grid
      // shows the column's cut, and so does the message.
      {"two row levels, the second level's column with a format of its own",
       {area, {.col = 2, .calc = "#L2(002)", .inte = "Agente", .formato = "#MID(3,1)#"}, valore},
       {1, 2}, {},
       Troppo("NORD", "A02", "P1", 1, false),
       "Il valore della colonna \"Valore\" alla riga NORD 2 supera le 17 cifre ammesse",
       "UPDATE CHIAVI SET ATTR = '1' WHERE SINF = 'SI1' AND IDX = 2"},
      // The grid shows the agents' codes cut by their key's format, and so does the message.
      {"two row levels, the second key's codes shown by a format",
       {area, {.col = 2, .calc = "#L2(002)", .inte = "Agente"}, valore},
       {1, 2}, {},
       Troppo("NORD", "A02", "P1", 1, false),
       "Il valore della colonna \"Valore\" alla riga NORD 02 supera le 17 cifre ammesse",
       "UPDATE CHIAVI SET ATTR = '1', FORMATO = '#MID(2,2)#' WHERE SINF = 'SI1' AND IDX = 2"},
  };
  int layout = 10;
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    if (!c.definizioni.empty()) {
      ASSERT_TRUE(Sql(Mdb(0), c.definizioni).empty());
    }
    Layout(++layout, "Forma");
    Elementi(c.elementi, layout);
    // Then the cell too large made of 93 rows of the largest amount.
    for (const bool oltre_64_bit : {false, true}) {
      SCOPED_TRACE(oltre_64_bit ? "past 64 bits" : "past 17 digits");
      ASSERT_TRUE(Sql(Mdb(2), "DELETE FROM KYX_D0_00F_SI1").empty());
      std::string valori;
      for (const auto& [a, g, p, s, millesimi] : c.dati) {
        const bool troppo = millesimi >= sei;
        if (oltre_64_bit && troppo && !valori.empty()) continue;  // the 93 rows come once
        std::string slot[3] = {"0", "0", "0"};
        slot[s - 1] = std::to_string(oltre_64_bit && troppo ? kMassimo : millesimi);
        for (int volta = 0; volta < (oltre_64_bit && troppo ? 93 : 1); ++volta)
          valori += std::string(valori.empty() ? "" : ",") + "(" + std::to_string(++righe_) + ",'" + a + "','" + g +
                    "','" + p + "'," + slot[0] + "," + slot[1] + "," + slot[2] + ")";
      }
      ASSERT_TRUE(Sql(Mdb(2), "INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, K_002, K_003, V_001_01, V_001_02, V_001_03) "
                              "VALUES " + valori)
                      .empty());
      Due_Vie([&] {
        Layout_Corrente = static_cast<int16_t>(layout);
        Liv_Riga_Chiave.fill(-1);
        Liv_Colonna_Chiave.fill(-1);
        for (size_t i = 0; i < c.righe.size(); ++i) Liv_Riga_Chiave[i] = c.righe[i];
        for (size_t i = 0; i < c.colonne.size(); ++i) Liv_Colonna_Chiave[i] = c.colonne[i];
        host.expect("Errore 027 - Richiesta_ESEGUI\r");
        const size_t prima = host.shown().size();
        Esegui_Elaborazione();
        ASSERT_EQ(host.shown().size(), prima + 1) << "one message";
        EXPECT_EQ(host.shown().back().text, "Errore 027 - Richiesta_ESEGUI\r" + c.messaggio);
      });
    }
  }
  EXPECT_EQ(host.pending(), 0u);
}

// Sums that fit their column row by row but not once added up (a detail cell fed twice, a
// subtotal, an outline's subtotal, the grand total): the run ends without a result, after a
// message that names the column by its heading, and a detail cell's row by its codes.
TEST_F(Decimali, ATotalTheColumnCannotHoldEndsTheRun) {
  const int64_t sei = 60'000'000'000'000'000;  // 60,000,000,000,000.000: two of them are too many
  struct Caso {
    const char* nome;
    std::vector<E> elementi;
    int livelli;
    std::vector<std::vector<std::string>> dati;  // area, agent, sign of the amount
    std::string messaggio;                       // after the error's number
  };
  const std::string totale = "Un totale della colonna \"Importo venduto\" supera le 17 cifre ammesse";
  const std::vector<Caso> casi = {
      {"a detail cell fed by two element rows",
       {{.col = 1, .calc = "#L1(001)"},
        {.col = 2, .calc = "#+V001#", .inte = "Importo|venduto"},
        {.rig = 2, .col = 2, .calc = "#+V001#"}},
       1,
       {{"NORD", "A01", "+"}},
       "Il valore della colonna \"Importo venduto\" alla riga NORD supera le 17 cifre ammesse"},
      {"a subtotal of two agents",
       {{.col = 1, .calc = "#L1(001)", .sntot = "S"},
        {.col = 2, .calc = "#L2(002)"},
        {.col = 3, .calc = "#+V001#", .inte = "Importo|venduto"}},
       2,
       {{"NORD", "A01", "+"}, {"NORD", "A02", "+"}, {"SUD", "A03", "-"}, {"SUD", "A04", "-"}},
       totale},
      {"an outline's subtotal",
       {{.col = 1, .calc = "#R1(001)"}, {.col = 2, .calc = "#R2(002)"}, {.col = 3, .calc = "#+V001#", .inte = "Importo|venduto"}},
       2,
       {{"NORD", "A01", "+"}, {"NORD", "A02", "+"}, {"SUD", "A03", "-"}, {"SUD", "A04", "-"}},
       totale},
      {"the grand total",
       {{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#", .inte = "Importo|venduto", .tot = "T"}},
       1,
       {{"NORD", "A01", "+"}, {"SUD", "A03", "+"}},
       totale},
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
      host.expect("Errore 027 - Richiesta_ESEGUI\r");
      const size_t prima = host.shown().size();
      int salvate = 0;
      agganci_motore::Salva_Layout = [&](const std::string&, int16_t) { ++salvate; };
      EXPECT_FALSE(Esegui_Elaborazione());
      EXPECT_TRUE(Risposta_Server_Fallita);
      EXPECT_EQ(salvate, 0) << "nothing goes into the history";
      ASSERT_EQ(host.shown().size(), prima + 1) << "one message";
      EXPECT_EQ(host.shown().back().text, "Errore 027 - Richiesta_ESEGUI\r" + c.messaggio);
      EXPECT_EQ(host.shown().back().style, 16) << "critical icon";
    });
  }
  EXPECT_EQ(host.pending(), 0u);
}

// The derived columns over amounts near the largest an exact column holds: running sums and
// formulas are computed in doubles, a formula's "S" and "U" totals are the exact sums of its cells.
// A value its exact column cannot hold ends the run with the message of a total beyond its column
// (none of the run is shown or saved); one that fits is shown. With "Precisione 15" on, the same
// layouts show every value, with no message. The expected cells are worked out by hand.
TEST_F(Decimali, ADerivedValueTheColumnCannotHoldEndsTheRun) {
  const int64_t sei = 60'000'000'000'000'000;      // 60,000,000,000,000.000: two of them are too many
  const int64_t cinquanta = 50'000'000'000'000'000;  // 50,000,000,000,000.000
  struct Caso {
    const char* nome;
    std::vector<E> elementi;
    int livelli;
    std::vector<std::vector<std::string>> dati;  // area, agent, amount in thousandths
    int colonna;                                  // the derived column
    std::vector<std::string> esatte;              // its cells with "N"; none when the run fails
    std::vector<double> doppie;                   // its cells with "S"
    std::string messaggio;                        // with "N", when the run fails: after the error's number
  };
  const std::string totale = "Un totale della colonna \"Derivata\" supera le 17 cifre ammesse";
  const auto t = [](int64_t v) { return std::to_string(v); };
  // Eleven areas A01 .. A11 of 9,000,000,000,000.000 each, then `ultima`.
  const auto Undici_Piu = [&](std::vector<std::string> ultima) {
    std::vector<std::vector<std::string>> righe;
    for (int i = 1; i <= 11; ++i)
      righe.push_back({"A" + std::string(i < 10 ? "0" : "") + t(i), "X", t(9'000'000'000'000'000)});
    righe.push_back(std::move(ultima));
    return righe;
  };
  // The cells of those rows: eleven amounts, the last row's cell and the grand total's.
  const auto Celle_Undici = [](const std::string& ultima, const std::string& totale) {
    std::vector<std::string> celle(11, "9000000000000");
    celle.push_back(ultima);
    celle.push_back(totale);
    return celle;
  };
  const auto Doppie_Undici = [](double ultima, double totale) {
    std::vector<double> celle(11, 9e12);
    celle.push_back(ultima);
    celle.push_back(totale);
    return celle;
  };
  const std::vector<Caso> casi = {
      {"a running sum past 17 digits",
       {{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#"}, {.col = 3, .calc = "#PC002#", .inte = "Derivata"}},
       1,
       {{"NORD", "A01", t(sei)}, {"SUD", "A03", t(sei)}},
       3,
       {},
       {6e13, 1.2e14, 1.2e14},
       "Il valore della colonna \"Derivata\" alla riga SUD supera le 17 cifre ammesse"},
      {"a formula past 17 digits",
       {{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#"}, {.col = 3, .calc = "c2*2", .inte = "Derivata"}},
       1,
       {{"NORD", "A01", t(sei)}, {"SUD", "A03", "-1"}},
       3,
       {},
       {1.2e14, -0.002, 0},
       "Il valore della colonna \"Derivata\" alla riga NORD supera le 17 cifre ammesse"},
      {"a formula's S total past 17 digits on a subtotal row",
       {{.col = 1, .calc = "#L1(001)", .sntot = "S"},
        {.col = 2, .calc = "#L2(002)"},
        {.col = 3, .calc = "#+V001#"},
        {.col = 4, .calc = "if(c3>0,c3,-c3)", .inte = "Derivata", .tot = "S"}},
       2,
       {{"NORD", "A01", t(sei)}, {"NORD", "A02", t(-sei)}, {"SUD", "A03", "1000"}},
       4,
       {},
       {6e13, 6e13, 1.2e14, 1, 1, 1.2e14 + 1},
       totale},
      {"a formula's U total past 17 digits on the grand total",
       {{.col = 1, .calc = "#L1(001)"},
        {.col = 2, .calc = "#+V001#"},
        {.col = 3, .calc = "if(c2>0,c2,-c2)", .inte = "Derivata", .tot = "U"}},
       1,
       {{"NORD", "A01", t(sei)}, {"SUD", "A03", t(-sei)}},
       3,
       {},
       {6e13, 6e13, 1.2e14},
       totale},
      // Cells of 9e12 and below are doubles within a thousandth of the amount: the formula's cells
      // are the amounts, and their exact sum the largest the column holds. As doubles the sum
      // rounds to 1e14, the nearest double (2^-6 apart there).
      {"a formula's S total of exactly 99,999,999,999,999.999",
       {{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#"}, {.col = 3, .calc = "c2", .tot = "S"}},
       1,
       Undici_Piu({"A12", "A12", t(999'999'999'999'999)}),
       3,
       Celle_Undici("999999999999.999", "99999999999999.999"),
       Doppie_Undici(999999999999.999, 1e14), ""},
      {"a running sum of the largest double below 10^14",
       {{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#"}, {.col = 3, .calc = "#PC002#"}},
       1,
       // 49,999,999,999,999.984 is 49999999999999.984375 as a double (2^-7 apart there): the sum,
       // 10^14 - 2^-6, is a double, and shows as .984 in thousandths.
       {{"NORD", "A01", t(cinquanta)}, {"SUD", "A03", t(kMassimo - cinquanta - 15)}},
       3,
       {"50000000000000", "99999999999999.984", "99999999999999.984"},
       {5e13, 1e14 - 0.015625, 1e14 - 0.015625}, ""},
  };
  int layout = 10;
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    Layout(++layout, "Derivate");
    Elementi(c.elementi, layout);
    for (const bool doppi : {false, true}) {
      SCOPED_TRACE(doppi ? "Precisione 15 on" : "Precisione 15 off");
      Dati_Nuovi(doppi);
      for (const auto& d : c.dati) {
        if (doppi) Dato_Doppio(d[0], d[1], std::stoll(d[2]));
        else Dato(d[0], d[1], "P1", std::stoll(d[2]));
      }
      Due_Vie([&] {
        Layout_Corrente = static_cast<int16_t>(layout);
        Liv_Riga_Chiave.fill(-1);
        Liv_Riga_Chiave[0] = 1;
        if (c.livelli > 1) Liv_Riga_Chiave[1] = 2;
        int salvate = 0;
        agganci_motore::Salva_Layout = [&](const std::string&, int16_t) { ++salvate; };
        const size_t prima = host.shown().size();
        const bool fallisce = !doppi && c.esatte.empty();
        const data::Recordset* mostrato = Rs_Griglia.get();
        if (fallisce) host.expect("Errore 027 - Richiesta_ESEGUI\r");
        const bool riuscita = Esegui_Elaborazione();
        if (fallisce) {
          EXPECT_FALSE(riuscita);
          EXPECT_EQ(salvate, 0) << "nothing goes into the history";
          EXPECT_EQ(Rs_Griglia.get(), mostrato) << "the result before stays on show, nothing of the run is; cells: "
                                                << testing::PrintToString(Colonna_Griglia(c.colonna));
          ASSERT_EQ(host.shown().size(), prima + 1) << "one message";
          EXPECT_EQ(host.shown().back().text, "Errore 027 - Richiesta_ESEGUI\r" + c.messaggio);
          EXPECT_EQ(host.shown().back().style, 16) << "critical icon";
          return;
        }
        EXPECT_TRUE(riuscita);
        EXPECT_EQ(salvate, 1);
        EXPECT_EQ(host.shown().size(), prima) << "no message";
        if (doppi) {
          EXPECT_EQ(Colonna_Griglia<double>(c.colonna), c.doppie);
        } else {
          EXPECT_EQ(Colonna_Griglia(c.colonna), c.esatte);
        }
      });
    }
  }
  EXPECT_EQ(host.pending(), 0u);
}

// A running sum that fits in the layout's order but not in another: a sort asked after the run
// empties the cells it cannot hold and says so, every time; the cells that fit show their sums.
TEST_F(Decimali, ARunningSumPastItsColumnAfterASortIsToldEveryTime) {
  const int64_t sei = 60'000'000'000'000'000;
  Elementi({{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#"}, {.col = 3, .calc = "#PC002#", .inte = "Progressivo"}});
  Dato("A", "X", "P1", sei);
  Dato("B", "X", "P1", -sei);
  Dato("C", "X", "P1", sei);
  ASSERT_TRUE(Esegui_Elaborazione());
  // Areas in key order: 6e13, 0, 6e13, and the grand total's row.
  EXPECT_EQ(Colonna_Griglia(3), (std::vector<std::string>{"60000000000000", "0", "60000000000000", "60000000000000"}));
  for (int volta = 1; volta <= 2; ++volta) {
    SCOPED_TRACE(volta);
    // By the amount, the largest first: A and C come together, 1.2e14 on the second.
    Colonna_Ordinamento = 2;
    Verso_Ordinamento = " DESC";
    host.expect("Errore 027 - Richiesta_ESEGUI\r");
    const size_t prima = host.shown().size();
    int16_t modo = -1;
    Ricalcola_Colonne(modo);
    EXPECT_EQ(host.shown().size(), prima + 1) << "one message";
    if (host.shown().size() == prima + 1) {
      EXPECT_EQ(host.shown().back().text,
                "Errore 027 - Richiesta_ESEGUI\rIl valore della colonna \"Progressivo\" alla riga C supera le 17 "
                "cifre ammesse");
    }
    std::vector<std::string> ordine = Colonna_Griglia(1), somme = Colonna_Griglia(3);
    ASSERT_EQ(ordine.size(), 4u);
    EXPECT_EQ(somme[1], "") << "the cell the column cannot hold is empty; rows: " << testing::PrintToString(ordine);
    EXPECT_EQ(somme[0], "60000000000000");
    EXPECT_EQ(somme[2], "60000000000000");
  }
  EXPECT_EQ(host.pending(), 0u);
}

}  // namespace
}  // namespace kyx::test
