// Whole elaborations on the local data sets (not connected): the queries read KYX_2.MDB, their
// rows pass through DATI2 and are merged into DATI with zero, subtotal and grand-total rows; the
// column-key codes become generated columns, cut at column 252.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/modello.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb2.h"
#include "engine/agganci_motore.h"
#include "engine/dati_memoria.h"
#include "engine/elaborazione.h"
#include "engine/modi_esecuzione.h"
#include "engine/passo_corrente.h"
#include "engine/pompa_righe.h"
#include "db/mdb1.h"
#include "engine/stato_motore.h"
#include "platform/data/columnar_cache.h"
#include "platform/data/release_memory.h"
#include "platform/data/sqlite_connection.h"
#include "platform/data/static_recordset.h"
#include "platform/host/long_work.h"
#include "platform/host/scripted_host.h"
#include "platform/vb/vb.h"
#include "tests/engine/ambiente_motore.h"

namespace kyx::test {
namespace {

using Righe = std::vector<std::vector<std::string>>;

// A sales system SI1: area (key 1, 4 characters), agent (key 2, 3 characters), amount (value 1
// over the three data-set slots of key 9).
class Locale : public Motore {
 protected:
  void SetUp() override {
    Motore::SetUp();
    Chiave(1, "K", 4);
    Chiave(2, "K", 3);
    Riga("VALORI", {"SINF", "IDX", "ELEM"}, {"SI1", 1, 3});
    Layout(3, "Vendite");
    Liv_Riga_Chiave[0] = 1;
    Dati_Scaricati();
  }

  // One data-set row: area, agent and the amount of each slot.
  void Dato(const std::string& area, const std::string& agente, double s1, double s2 = 0, double s3 = 0) {
    const auto t = [](const std::string& s) { return "'" + s + "'"; };
    const std::string sql = "INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, K_002, V_001_01, V_001_02, V_001_03) VALUES (" +
                            std::to_string(++righe_) + "," + t(area) + "," + t(agente) + "," + std::to_string(s1) +
                            "," + std::to_string(s2) + "," + std::to_string(s3) + ")";
    ASSERT_TRUE(Sql(Mdb(2), sql).empty()) << sql;
  }

  // A second system, SI2, numbering both keys as SI1 does, with a value of its own; the local
  // database rebuilt, its register begun empty.
  void Sistema_SI2() {
    Sistema("SI2", 9, 3, "LIB2");
    Chiave(1, "K", 4, "", "", "SI2");
    Chiave(2, "K", 3, "", "", "SI2");
    Riga("VALORI", {"SINF", "IDX", "ELEM"}, {"SI2", 1, 3});
    Riga("CHIAVI_EXT", {"SINF", "KEY_I", "KEY_E"}, {"SI2", 1, 1});
    Riga("CHIAVI_EXT", {"SINF", "KEY_I", "KEY_E"}, {"SI2", 2, 2});
    ASSERT_TRUE(Apri_MDB2(true, false));
    Registra_Dati();
  }

  Righe Dati(const std::string& colonne) const {
    return Sql(Mdb(3), "SELECT " + colonne + " FROM DATI ORDER BY c000, k001");
  }

  int righe_ = 0;
};

TEST_F(Locale, APlainElaborationYieldsItsDetailRowsAndTheGrandTotal) {
  Elementi({{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#", .tot = "T"}});
  Dato("NORD", "A01", 1, 2, 3);
  Dato("SUD", "A02", 10);
  Dato("NORD", "A03", 4);
  Dato("EST", "A04", 0);  // all zero: removed
  Riga_Comando = "/LOG";
  Esegui_Elaborazione();

  ASSERT_EQ(Numero_Query, 1);
  EXPECT_EQ(Dati("c000, c001, c002, k001"), (Righe{{"9999992", "NORD", "10.0", "NORD"},
                                                   {"9999992", "SUD", "10.0", "SUD "},
                                                   {"9999994", " ", "20.0", "-"}}));
  EXPECT_EQ(Totali[0][2], 20.0);
  // The query was run on the system's own data table, and logged with the mode.
  std::string log;
  ASSERT_TRUE(files::read_file(dir.path() + "/KYX.LOG", log));
  EXPECT_NE(log.find("LOCALE     - 000 - SELECT k_001,sum(V_001_01+V_001_02+V_001_03) FROM KYX_D0_00F_SI1  group by k_001"),
            std::string::npos)
      << log;
}

TEST_F(Locale, TwoRowLevelsGetTheSubtotalsOfTheOuterLevel) {
  Elementi({{.col = 1, .calc = "#L1(001)", .sntot = "S"},
            {.col = 2, .calc = "#L2(002)"},
            {.col = 3, .calc = "#+V001#", .tot = "T"}});
  Liv_Riga_Chiave[1] = 2;
  Dato("SUD", "A02", 10);
  Dato("NORD", "A03", 4);
  Dato("NORD", "A01", 1, 2);
  Dato("NORD", "A01", 0, 0, 3);  // the same codes: one row
  Esegui_Elaborazione();
  EXPECT_EQ(Dati("c000, c001, c002, c003"), (Righe{{"0000012", "NORD", "A01", "6.0"},
                                                   {"0000012", "NORD", "A03", "4.0"},
                                                   {"00000131", "NORD", "  totale", "10.0"},
                                                   {"0000022", "SUD", "A02", "10.0"},
                                                   {"00000231", "SUD", "  totale", "10.0"},
                                                   {"9999994", " ", " ", "20.0"}}));
  EXPECT_EQ(Sql(Mdb(3), "SELECT DISTINCT k001 FROM DATI WHERE c000 LIKE '%3_' OR c000 = '9999994'"), (Righe{{"-"}}))
      << "subtotal and total rows carry no codes";
}

TEST_F(Locale, AChangeOfAnOuterLevelClosesEveryInnerGroup) {
  Chiave(3, "K", 1);
  ASSERT_TRUE(Apri_MDB2(true, false));
  Registra_Dati();  // the rebuilt database starts with an empty register
  Elementi({{.col = 1, .calc = "#L1(001)", .sntot = "S"},
            {.col = 2, .calc = "#L2(002)", .sntot = "S"},
            {.col = 3, .calc = "#L3(003)"},
            {.col = 4, .calc = "#+V001#", .tot = "T"}});
  Liv_Riga_Chiave[1] = 2;
  Liv_Riga_Chiave[2] = 3;
  // The agent is the same on both sides of the change of area.
  ASSERT_TRUE(Sql(Mdb(2), "INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, K_002, K_003, V_001_01, V_001_02, V_001_03) "
                          "VALUES (1, 'NORD', 'A01', 'X', 1, 0, 0), (2, 'SUD', 'A01', 'X', 10, 0, 0)").empty());
  Esegui_Elaborazione();
  EXPECT_EQ(Dati("c000, c001, c002, c003, c004"), (Righe{{"0000012", "NORD", "A01", "X", "1.0"},
                                                         {"00000131", "NORD", "A01", "  totale", "1.0"},
                                                         {"00000132", "NORD", "  totale", " ", "1.0"},
                                                         {"0000022", "SUD", "A01", "X", "10.0"},
                                                         {"00000231", "SUD", "A01", "  totale", "10.0"},
                                                         {"00000232", "SUD", "  totale", " ", "10.0"},
                                                         {"9999994", " ", " ", " ", "11.0"}}));
}

TEST_F(Locale, OutlineLevelsGetHeadAndSubtotalRowsAroundTheirGroups) {
  Elementi({{.col = 1, .calc = "#R1(001)"}, {.col = 2, .calc = "#R2(002)"}, {.col = 3, .calc = "#+V001#", .tot = "T"}});
  Liv_Riga_Chiave[1] = 2;
  Dato("SUD", "A02", 10);
  Dato("NORD", "A03", 4);
  Dato("NORD", "A01", 1, 2);
  Esegui_Elaborazione();
  // The database stores UTF-8, so the fillers read back as two bytes each.
  // Head rows take the number of their group's first detail, subtotals that of its last; the
  // outline column shows the group's key, or the detail's own.
  EXPECT_EQ(Dati("c000, c001, c003, k001"), (Righe{{"00000111001", "NORD", "0.0", "-"},
                                                   {"00000122002", "A01", "3.0", "NORDA01"},
                                                   {"00000222002", "A03", "4.0", "NORDA03"},
                                                   {"00000239001", "NORD", "7.0", "NORD\xC2\xBF\xC2\xBF\xC2\xBF"},
                                                   {"00000311001", "SUD", "0.0", "-"},
                                                   {"00000322002", "A02", "10.0", "SUD A02"},
                                                   {"00000339001", "SUD", "10.0", "SUD \xC2\xBF\xC2\xBF\xC2\xBF"},
                                                   {"9999994", " ", "17.0", "-"}}));
  EXPECT_EQ(Col_Chiave[1], -2) << "the outline columns are no plain key columns any more";
  EXPECT_EQ(Col_Chiave[2], -2);
}

// Outlines of one, two and three levels, with a hidden detail level, codes that differ only in
// case, rows in no order and an all-zero row: the whole table, row ids and every column, and its
// indexes, as the outline leaves it.
TEST_F(Locale, OutlinesLeaveTheWholeTableRowIdsIncluded) {
  Chiave(3, "K", 1);
  ASSERT_TRUE(Apri_MDB2(true, false));
  Registra_Dati();
  ASSERT_TRUE(Sql(Mdb(2),
                  "INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, K_002, K_003, V_001_01, "
                  "V_001_02, V_001_03) VALUES "
                  "(1, 'SUD', 'A01', 'X', 10, 0, 0), (2, 'NORD', 'A02', 'Y', 0, 0, 0), "
                  "(3, 'NORD', 'A01', 'Y', 1, 2, 0), (4, 'nord', 'a01', 'X', 4, 0, 0), "
                  "(5, 'EST', 'A03', 'Z', 0, 0, 7), (6, 'SUD', 'A01', 'Y', 3, 0, 0), "
                  "(7, 'NORD', 'A04', 'X', 5, 0, 0)")
                  .empty());
  struct Forma {
    std::vector<E> elementi;
    int livello_2, livello_3;  // the keys of row levels 2 and 3
    Righe dati;                // rowid, c000, the columns, then k001
  };
  // The head, subtotal and grand-total rows of the two outer levels, the same whatever outline the
  // details have (the first two forms).
  const Righe teste = {
      {"8", "00000111001", "EST", " ", " ", "0.0", "NULL", "NULL", "-"},
      {"9", "00000112002", "A03", " ", " ", "0.0", "NULL", "NULL", "-"},
      {"10", "00000138002", "A03", " ", " ", "7.0", "NULL", "NULL", "EST A03\xC2\xBF"},
      {"11", "00000139001", "EST", " ", " ", "7.0", "NULL", "NULL", "EST \xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF"},
      {"12", "00000211001", "nord", " ", " ", "0.0", "NULL", "NULL", "-"},
      {"13", "00000212002", "a01", " ", " ", "0.0", "NULL", "NULL", "-"},
      {"14", "00000338002", "A01", " ", " ", "7.0", "NULL", "NULL", "NORDA01\xC2\xBF"},
      {"15", "00000412002", "A04", " ", " ", "0.0", "NULL", "NULL", "-"},
      {"16", "00000438002", "A04", " ", " ", "5.0", "NULL", "NULL", "NORDA04\xC2\xBF"},
      {"17", "00000439001", "NORD", " ", " ", "12.0", "NULL", "NULL", "NORD\xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF"},
      {"18", "00000511001", "SUD", " ", " ", "0.0", "NULL", "NULL", "-"},
      {"19", "00000512002", "A01", " ", " ", "0.0", "NULL", "NULL", "-"},
      {"20", "00000638002", "A01", " ", " ", "13.0", "NULL", "NULL", "SUD A01\xC2\xBF"},
      {"21", "00000639001", "SUD", " ", " ", "13.0", "NULL", "NULL", "SUD \xC2\xBF\xC2\xBF\xC2\xBF\xC2\xBF"},
      {"22", "9999994", " ", " ", " ", "32.0", "NULL", "NULL", "-"}};
  const auto Con = [](Righe dettagli, const Righe& altre) {
    dettagli.insert(dettagli.end(), altre.begin(), altre.end());
    return dettagli;
  };
  const std::vector<Forma> forme = {
      {{{.col = 1, .calc = "#R1(001)"},
        {.col = 2, .calc = "#R2(002)"},
        {.col = 3, .calc = "#R3(003)"},
        {.col = 4, .calc = "#+V001#", .tot = "T"}},
       2,
       3,
       Con(Righe{{"1", "00000123003", "Z", "A03", "Z", "7.0", "NULL", "NULL", "EST A03Z"},
             {"2", "00000223003", "X", "a01", "X", "4.0", "NULL", "NULL", "norda01X"},
             {"3", "00000323003", "Y", "A01", "Y", "3.0", "NULL", "NULL", "NORDA01Y"},
             {"5", "00000423003", "X", "A04", "X", "5.0", "NULL", "NULL", "NORDA04X"},
             {"6", "00000523003", "X", "A01", "X", "10.0", "NULL", "NULL", "SUD A01X"},
             {"7", "00000623003", "Y", "A01", "Y", "3.0", "NULL", "NULL", "SUD A01Y"}},
           teste)},
      {{{.col = 1, .calc = "#R1(001)"},
        {.col = 2, .calc = "#R2(002)"},
        {.col = 3, .calc = "#DR(003)"},
        {.col = 4, .calc = "#+V001#", .tot = "T"}},
       2,
       0,
       Con(Righe{{"1", "0000012", "EST", "A03", "Z", "7.0", "NULL", "NULL", "EST A03Z"},
             {"2", "0000022", "nord", "a01", "X", "4.0", "NULL", "NULL", "norda01X"},
             {"3", "0000032", "NORD", "A01", "Y", "3.0", "NULL", "NULL", "NORDA01Y"},
             {"5", "0000042", "NORD", "A04", "X", "5.0", "NULL", "NULL", "NORDA04X"},
             {"6", "0000052", "SUD", "A01", "X", "10.0", "NULL", "NULL", "SUD A01X"},
             {"7", "0000062", "SUD", "A01", "Y", "3.0", "NULL", "NULL", "SUD A01Y"}},
           teste)},
      {{{.col = 1, .calc = "#R1(001)"}, {.col = 2, .calc = "#+V001#", .tot = "T"}},
       0,
       0,
       Righe{{"1", "00000121001", "EST", "7.0", "NULL", "NULL", "EST "},
             {"2", "00000221001", "NORD", "12.0", "NULL", "NULL", "NORD"},
             {"3", "00000321001", "SUD", "13.0", "NULL", "NULL", "SUD "},
             {"4", "9999994", " ", "32.0", "NULL", "NULL", "-"}}},
  };
  for (size_t f = 0; f < forme.size(); ++f) {
    ASSERT_TRUE(Sql(Mdb(0), "DELETE FROM LAY_ELEM").empty());
    Elementi(forme[f].elementi);
    Liv_Riga_Chiave[1] = forme[f].livello_2;
    Liv_Riga_Chiave[2] = forme[f].livello_3;
    ASSERT_TRUE(Esegui_Elaborazione());
    EXPECT_EQ(Sql(Mdb(3), "SELECT rowid, * FROM DATI ORDER BY rowid"), forme[f].dati) << "form " << f;
    // The indexes the rows were written without are there again.
    EXPECT_EQ(Sql(Mdb(3), "SELECT name, sql FROM sqlite_master WHERE type = 'index' ORDER BY name"),
              (Righe{{"DATI_L2__DATI", "CREATE INDEX \"DATI_L2__DATI\" ON \"DATI\" (\"k001\")"},
                     {"DATI_L__DATI", "CREATE INDEX \"DATI_L__DATI\" ON \"DATI\" (\"c000\", \"k001\")"}}))
        << "form " << f;
  }
}

TEST_F(Locale, AHiddenCodeBelowTheOutlineIsTheDetailLevel) {
  Elementi({{.col = 1, .calc = "#R1(001)"}, {.col = 2, .calc = "#DR(002)"}, {.col = 3, .calc = "#+V001#", .tot = "T"}});
  Dato("NORD", "A03", 4);
  Dato("NORD", "A01", 1);
  Esegui_Elaborazione();
  // No outline column for the details: they keep their 7-character keys. The subtotal's codes
  // fill the hidden level as wide as its code.
  EXPECT_EQ(Dati("c000, c001, c002, c003, k001"), (Righe{{"00000111001", "NORD", " ", "0.0", "-"},
                                                         {"0000012", "NORD", "A01", "1.0", "NORDA01"},
                                                         {"0000022", "NORD", "A03", "4.0", "NORDA03"},
                                                         {"00000239001", "NORD", " ", "5.0", "NORD\xC2\xBF\xC2\xBF\xC2\xBF"},
                                                         {"9999994", " ", " ", "5.0", "-"}}));
}

TEST_F(Locale, OneOutlineLevelHasNoGroupsAndKeysItsDetails) {
  Elementi({{.col = 1, .calc = "#R1(001)"}, {.col = 2, .calc = "#+V001#", .tot = "T"}});
  Dato("SUD", "A02", 10);
  Dato("NORD", "A03", 4);
  Esegui_Elaborazione();
  EXPECT_EQ(Dati("c000, c001, c002"),
            (Righe{{"00000121001", "NORD", "4.0"}, {"00000221001", "SUD", "10.0"}, {"9999994", " ", "14.0"}}));
}

TEST_F(Locale, KeepingZeroRowsAndNoQueryRows) {
  Elementi({{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#"}});
  Dato("EST", "A04", 0);
  Righe_Zero = true;
  Esegui_Elaborazione();
  EXPECT_EQ(Dati("c000, c001, c002"), (Righe{{"9999992", "EST", "0.0"}, {"9999994", " ", "0.0"}}))
      << "kept, and a column without totals stays at its initial value in the total row";

  // No data at all: no row, so no grand total either.
  ASSERT_TRUE(Sql(Mdb(2), "DELETE FROM KYX_D0_00F_SI1").empty());
  Esegui_Elaborazione();
  EXPECT_TRUE(Dati("c000").empty());
}

TEST_F(Locale, TheSlotKeyAsARowLevelGivesOneRowPerSlot) {
  Chiave(9, "I", 2);
  Liv_Riga_Chiave[0] = 9;
  Liv_Riga_Chiave[1] = 1;
  Elementi({{.col = 1, .calc = "#L1(009)"}, {.col = 2, .calc = "#L2(001)"}, {.col = 3, .calc = "#+V001#", .tot = "T"}});
  Dato("NORD", "A01", 1, 2, 3);
  Dato("SUD", "A02", 10);
  Righe_Zero = true;
  Esegui_Elaborazione();
  ASSERT_EQ(Numero_Query, 1);
  EXPECT_EQ(Query_Testo[0], "SELECT 'ii',k_001,sum(V_001_01), sum(V_001_02), sum(V_001_03)   FROM KYX_D0_00F  group by k_001");
  EXPECT_EQ(Dati("c001, c002, c003, k001"), (Righe{{"01", "NORD", "1.0", "01NORD"},
                                                   {"01", "SUD", "10.0", "01SUD "},
                                                   {"02", "NORD", "2.0", "02NORD"},
                                                   {"02", "SUD", "0.0", "02SUD "},
                                                   {"03", "NORD", "3.0", "03NORD"},
                                                   {"03", "SUD", "0.0", "03SUD "},
                                                   {" ", " ", "16.0", "-"}}));
}

TEST_F(Locale, AnotherSystemsValuesArePutOffAndFillTheDetailRowsThatExist) {
  ASSERT_NO_FATAL_FAILURE(Sistema_SI2());
  Registra_Dati("SI2");
  ASSERT_TRUE(Cn_MDB0->Execute("UPDATE LAYOUT SET MODEST = '1'").ok());  // values per level from the server
  Liv_Riga_Chiave[1] = 2;
  Elementi({{.col = 1, .calc = "#L1(001)", .sntot = "S"},
            {.col = 2, .calc = "#L2(002)"},
            {.col = 3, .calc = "#+V001#", .tot = "T"},
            {.col = 4, .calc = "#+V001#", .sinf = "SI2"}});
  Dato("NORD", "A01", 1);
  Dato("SUD", "A02", 10);
  ASSERT_TRUE(Sql(Mdb(2), "INSERT INTO KYX_D0_00F_SI2 (IDX, K_001, K_002, V_001_01, V_001_02, V_001_03) VALUES "
                          "(1, 'NORD', 'A01', 100, 0, 0), (2, 'OVES', 'A07', 7, 0, 0)").empty());
  Riga_Comando = "/LOG";
  Esegui_Elaborazione();
  ASSERT_EQ(Numero_Query, 2);
  EXPECT_EQ(Query_Sistema[1], "SI2");
  // Only rows that exist take the other system's values; its own codes add no row. The column is
  // summed again at the end: its subtotals and grand total are the sums of its detail rows.
  EXPECT_EQ(Dati("c000, c001, c002, c003, c004"), (Righe{{"0000012", "NORD", "A01", "1.0", "100.0"},
                                                         {"00000131", "NORD", "  totale", "1.0", "100.0"},
                                                         {"0000022", "SUD", "A02", "10.0", "0.0"},
                                                         {"00000231", "SUD", "  totale", "10.0", "0.0"},
                                                         {"9999994", " ", " ", "11.0", "100.0"}}));
  // The put-off query ran in the second pass as built, then once with the last key dropped.
  std::string log;
  ASSERT_TRUE(files::read_file(dir.path() + "/KYX.LOG", log));
  EXPECT_NE(log.find("- 001 - SELECT k_001,k_002,sum(V_001_01+V_001_02+V_001_03) FROM KYX_D0_00F_SI2"), std::string::npos)
      << log;
  EXPECT_NE(log.find("- 001 - SELECT k_001,'\xBF\xBF\xBF',sum("), std::string::npos) << log;
}

TEST_F(Locale, ANullSumMakesTheCellNullAndLeavesTheTotalAlone) {
  Elementi({{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#", .tot = "T"}});
  Dato("NORD", "A01", 2.5);
  ASSERT_TRUE(Sql(Mdb(2), "INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, K_002) VALUES (99, 'OVES', 'A09')").empty());
  Righe_Zero = true;
  std::vector<std::pair<float, float>> progresso;
  agganci_motore::Imposta_Progresso = [&](float massimo, float valore) { progresso.emplace_back(massimo, valore); };
  Esegui_Elaborazione();
  EXPECT_EQ(Dati("c000, c001, c002"),
            (Righe{{"9999992", "NORD", "2.5"}, {"9999992", "OVES", "NULL"}, {"9999994", " ", "2.5"}}));
  // One query: the bar runs 0 .. 23, starts at 3 and takes one step of 10. On a slow machine the
  // step's own rows may move it in between (every 40 ms), only forward and inside the step.
  ASSERT_GE(progresso.size(), 2u);
  EXPECT_EQ(progresso.front(), (std::pair<float, float>{23.0f, 3.0f}));
  EXPECT_EQ(progresso.back(), (std::pair<float, float>{23.0f, 13.0f}));
  for (size_t i = 1; i < progresso.size(); ++i) {
    EXPECT_EQ(progresso[i].first, 23.0f);
    EXPECT_GE(progresso[i].second, progresso[i - 1].second);
  }
}

// A run over many rows keeps the window alive while it merges them: the message pump runs in the
// middle of the merge (half the work rows merged), with a row count in the panel "Numero",
// and the progress bar moves inside the query's step. A run asked for meanwhile is refused.
TEST_F(Locale, ALongMergeRunsTheWindowEventsWithAMovingCount) {
  Elementi({{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#", .tot = "T"}});
  constexpr int kCodici = 65536;  // every code of four hexadecimal digits: one result row each
  ASSERT_TRUE(Sql(Mdb(2), "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                              std::to_string(kCodici - 1) +
                              ") INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, K_002, V_001_01, V_001_02, V_001_03) "
                              "SELECT i + 1, printf('%04X', i), 'A01', 1, 0, 0 FROM n")
                  .empty());
  host::ScriptedHost host;
  size_t a_meta = 0;  // pumps while the merge stood inside the work rows
  std::vector<std::string> conteggi;
  bool seconda = true;  // a run asked for from the window meanwhile
  host.on_pump = [&] {
    auto* lavoro = dynamic_cast<data::StaticRecordset*>(Rs_Lavoro.get());
    if (lavoro && lavoro->IsOpen() && lavoro->RecordCount() == kCodici && lavoro->AbsolutePosition() > 1 &&
        lavoro->AbsolutePosition() < kCodici) {
      ++a_meta;
      conteggi.push_back(host.Panel("Numero"));
      if (a_meta == 1) seconda = Esegui_Elaborazione();
    }
  };
  std::vector<float> barra;
  agganci_motore::Imposta_Progresso = [&](float, float valore) { barra.push_back(valore); };
  // The events run at every check, whatever the speed of the machine.
  Pompa_Righe::Imposta_Intervallo(std::chrono::milliseconds(0));
  Esegui_Elaborazione();
  Pompa_Righe::Imposta_Intervallo(std::chrono::milliseconds(40));
  host.on_pump = nullptr;
  EXPECT_EQ(Sql(Mdb(3), "SELECT count(*), sum(c002) FROM DATI WHERE c000 = '9999992'"),
            (Righe{{std::to_string(kCodici), std::to_string(kCodici) + ".0"}}));
  ASSERT_GE(a_meta, 1u) << "the merge held the window for its whole length";
  EXPECT_FALSE(seconda) << "a second run inside the first is refused";
  EXPECT_EQ(Storico_Ultimo, 1);
  EXPECT_FALSE(vb::Trim(conteggi.front()).empty());
  // Between the step's start (3) and end (13), and only forward.
  EXPECT_TRUE(std::any_of(barra.begin(), barra.end(), [](float v) { return v > 3 && v < 13; }));
  EXPECT_TRUE(std::is_sorted(barra.begin(), barra.end()));
}

// The user closes the program while a local run reads its data set or merges its rows: the read
// and the merge stop at their next block, the run ends without a result, and nothing of it goes
// into DATI or the history. The close comes while the copy of the data set is read (none was read
// before), while it is scanned, while the work rows are made, or in the merge. The window's events
// run at every check, so that the close comes at the same row whatever the speed of the machine.
TEST_F(Locale, ACloseDuringALocalRunStopsItsReadAndItsMergeAtTheirNextBlock) {
  Elementi({{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#", .tot = "T"}});
  constexpr int kCodici = 65536, kRighe = 150000;  // a result row per code; the scan in three blocks
  ASSERT_TRUE(Sql(Mdb(2), "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                              std::to_string(kRighe - 1) +
                              ") INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, K_002, V_001_01, V_001_02, V_001_03) "
                              "SELECT i + 1, printf('%04X', i % " + std::to_string(kCodici) + "), 'A01', 1, 0, 0 FROM n")
                  .empty());
  const auto lavoro = [] { return dynamic_cast<data::StaticRecordset*>(Rs_Lavoro.get()); };
  struct Caso {
    const char* dove;
    bool copia_letta;  // the copy of the data set read before the run
    std::function<bool()> qui;
  };
  const std::vector<Caso> casi = {
      {"the copy's read", false, [] { return true; }},
      {"the scan", true, [] { return true; }},
      {"the work rows", true,
       [&] { return lavoro() && lavoro()->RecordCount() > 1000 && lavoro()->RecordCount() < kCodici; }},
      {"the merge", true,
       [&] {
         return lavoro() && lavoro()->RecordCount() == kCodici && lavoro()->AbsolutePosition() > 1000 &&
                lavoro()->AbsolutePosition() < kCodici;
       }},
  };
  Pompa_Righe::Imposta_Intervallo(std::chrono::milliseconds(0));
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.dove);
    data::ColumnarCache::Clear();
    if (c.copia_letta) {
      ASSERT_NE(data::ColumnarCache::Get(*Cn_MDB2, "KYX_D0_00F_SI1"), nullptr);
    }
    ASSERT_TRUE(Cn_MDB3 == nullptr || Cn_MDB3->Execute("DELETE FROM DATI").ok());
    host::ScriptedHost host;
    bool interrogazioni = false;  // the run's queries have begun
    agganci_motore::Imposta_Progresso = [&](float, float) { interrogazioni = true; };
    int salvate = 0;
    agganci_motore::Salva_Layout = [&](const std::string&, int16_t) { ++salvate; };
    int alla_chiusura = -1;  // the pumps made when the program was closed
    host.on_pump = [&] {
      if (alla_chiusura < 0 && interrogazioni && c.qui()) {
        alla_chiusura = host.pumps();
        host::LongWork::HoldClose([] {}, true);
      }
    };
    EXPECT_FALSE(Esegui_Elaborazione());
    host.on_pump = nullptr;
    ASSERT_GE(alla_chiusura, 0) << "the close never came";
    EXPECT_LE(host.pumps() - alla_chiusura, 20) << "the run went on after the close";
    EXPECT_EQ(salvate, 0);
    EXPECT_EQ(Sql(Mdb(3), "SELECT count(*) FROM DATI"), (Righe{{"0"}})) << "the run's rows were written";
    EXPECT_TRUE(host.shown().empty());
    host.run_carried();
    EXPECT_FALSE(host::LongWork::Closing());
  }
  Pompa_Righe::Imposta_Intervallo(std::chrono::milliseconds(40));
}

// The user closes the program during any pass of a local run with several queries (the merge in
// both directions, the reading of a DATI that holds the rows of the queries before, each pass
// after the merge, the write of the copy, the finishing's passes): that pass stops at its next row,
// the run ends without a result (nothing shown, nothing in the history, no transaction left open,
// no total row when the close came before the finishing), no pass of the finishing nor a sort
// begins after the close, no write of DATI begins after it (no emptying, no index dropped or
// built), and a close during the write of the copy leaves DATI as it was before
// it, not indexed again and committed. Each pass names itself (Passo_Corrente); the close comes
// at its third pump, and the window's events run at every check, so that the close comes at the
// same row whatever the speed of the machine.
TEST_F(Locale, ACloseDuringAnyPassOfARunWithSeveralQueriesStopsThatPassAtItsNextRow) {
  ASSERT_NO_FATAL_FAILURE(Sistema_SI2());
  Registra_Dati("SI2");
  // 5,000 areas of four agents each in both systems; every fifth amount is zero.
  for (const char* tabella : {"KYX_D0_00F_SI1", "KYX_D0_00F_SI2"})
    ASSERT_TRUE(Sql(Mdb(2), std::string("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                                        "INSERT INTO ") +
                                tabella +
                                " (IDX, K_001, K_002, V_001_01, V_001_02, V_001_03) "
                                "SELECT i + 1, printf('%04X', i / 4), printf('A%02d', i % 4), i % 5, 0, 0 FROM n")
                    .empty());
  struct Forma {
    std::vector<E> elementi;
    int livello_2;  // the key of row level 2 (-1: none)
    int colonne;    // the column key (-1: none)
  };
  // Two queries merged in the first pass (a column key), subtotals of the outer level.
  const Forma subtotali{{{.col = 1, .calc = "#L1(001)", .sntot = "S"},
                         {.col = 2, .calc = "#L2(002)"},
                         {.col = 3, .calc = "#+V001#", .tot = "T"},
                         {.col = 4, .calc = "#C1(002)#+V001#"}},
                        2,
                        2};
  // The same with a value of the other system in place of the column key: its query fills the
  // rows of the first in DATI itself (direction A), and the passes after the merge work on DATI.
  const Forma subtotali_in_dati{{{.col = 1, .calc = "#L1(001)", .sntot = "S"},
                                 {.col = 2, .calc = "#L2(002)"},
                                 {.col = 3, .calc = "#+V001#", .tot = "T"},
                                 {.col = 4, .calc = "#+V001#", .sinf = "SI2"}},
                                2,
                                -1};
  // An outline whose second query, of the other system, fills the rows of the first (direction A).
  const Forma schema{{{.col = 1, .calc = "#R1(001)"},
                      {.col = 2, .calc = "#R2(002)"},
                      {.col = 3, .calc = "#+V001#", .tot = "T"},
                      {.col = 4, .calc = "#+V001#", .sinf = "SI2"}},
                     2,
                     -1};
  // A formula, a rank and a running sum over two levels.
  const Forma formule{{{.col = 1, .calc = "#L1(001)"},
                       {.col = 2, .calc = "#L2(002)"},
                       {.col = 3, .calc = "#+V001#", .tot = "T"},
                       {.col = 4, .calc = "c3*2", .tot = "S"},
                       {.col = 5, .calc = "#KC003#"},
                       {.col = 6, .calc = "#PC003#"}},
                      2,
                      -1};
  // Three queries: the second, of the other system, writes the first one's rows into DATI and
  // fills them there; the third reads them back into the copy.
  const Forma tre{{{.col = 1, .calc = "#L1(001)"},
                   {.col = 2, .calc = "#+V001#", .tot = "T"},
                   {.col = 3, .calc = "#+V001#", .sinf = "SI2"},
                   {.col = 4, .calc = "#C1(002)#+V001#"}},
                  -1,
                  2};
  struct Caso {
    const Forma* forma;
    const char* passo;
    bool finitura = false;  // a pass of the finishing: the result's rows are all in DATI by then
    bool alla_riga = true;  // the pass stops at its next row (the stand-in for the fit below does not)
  };
  const std::vector<Caso> casi = {
      {&subtotali, "Copia_Righe"},
      {&subtotali, "Direzione_B"},
      {&subtotali, "Elimina_Righe_Zero"},
      {&subtotali, "Aggiungi_Subtotali"},
      // The write of the copy before the other system's rows fill DATI itself (a first pass's
      // last write goes beside the finishing, through the same loop).
      {&subtotali_in_dati, "Scrivi_Dati_Memoria"},
      {&subtotali_in_dati, "Elimina_Righe_Zero"},
      {&subtotali_in_dati, "Aggiungi_Subtotali"},
      {&schema, "Indice_Lavoro"},
      {&schema, "Direzione_A"},
      {&schema, "Espandi_Righe_R"},
      {&schema, "Apri_Griglia", true},
      {&schema, "Colonne_Livello", true},
      {&schema, "Elimina_Livelli_Nascosti", true},
      {&formule, "Calcola_Formule", true},
      {&formule, "Somma_Totali", true},
      {&formule, "Calcola_Rango", true},
      {&formule, "Calcola_Progressivi", true},
      {&schema, "Visualizza_Larghezza_Colonne", true, false},
      {&tre, "Apri_Dati_Memoria"},
  };
  // A stand-in for the views' fit of the columns, which lets the window's events run as that does:
  // a close comes during it too.
  Adatta_Dopo_Elaborazione = 1;
  int adattate = 0;
  agganci_motore::Visualizza_Larghezza_Colonne = [&](int32_t, int16_t, int16_t) {
    ++adattate;
    for (int i = 0; i < 5; ++i) host::DoEvents();
  };
  const std::set<std::string> finitura = {"Termina_Elaborazione", "Apri_Griglia",    "Ricalcola_Colonne",
                                          "Colonne_Livello",      "Ordina",          "Calcola_Rango",
                                          "Calcola_Progressivi",  "Calcola_Formule", "Somma_Totali",
                                          "Elimina_Livelli_Nascosti", "Visualizza_Larghezza_Colonne"};
  Pompa_Righe::Imposta_Intervallo(std::chrono::milliseconds(0));
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.passo);
    ASSERT_TRUE(Sql(Mdb(0), "DELETE FROM LAY_ELEM").empty());
    Elementi(c.forma->elementi);
    Liv_Riga_Chiave[1] = c.forma->livello_2;
    Liv_Colonna_Chiave[0] = c.forma->colonne;
    host::ScriptedHost host;
    int salvate = 0;
    agganci_motore::Salva_Layout = [&](const std::string&, int16_t) { ++salvate; };
    adattate = 0;
    int nel_passo = 0, alla_chiusura = -1, dopo_nel_passo = 0;
    std::vector<std::string> iniziati;  // the passes begun after the close
    Passo_Corrente::Al_Via = [&](const char* nome) {
      if (alla_chiusura >= 0) iniziati.push_back(nome);
    };
    // The statements that empty DATI or drop or build its indexes, begun after the close: a run
    // thrown away neither begins its write nor builds DATI's indexes again. A close during the
    // finishing may come while the completion beside it runs, which can have passed its own
    // check just before the close: there only the window's thread is counted.
    struct Tracciati {
      std::mutex mu;
      std::thread::id finestra = std::this_thread::get_id();
      bool ogni_thread = false;
      std::vector<std::string> sql;
    } tracciati;
    tracciati.ogni_thread = !c.finitura;
    sqlite3* tracciata = nullptr;
    // A row done after the close would show its count in the status bar as it lets the events
    // run. The pass may let them run without a row too, while it waits for a step aside (the
    // write gives its copy's memory back so): that is no row, however long the step takes.
    std::string righe_alla_chiusura;
    host.on_pump = [&] {
      if (Passo_Corrente::Nome() != std::string(c.passo)) return;
      if (alla_chiusura >= 0) {
        if (host.Panel("Numero") != righe_alla_chiusura) ++dopo_nel_passo;
      } else if (++nel_passo == 3) {
        alla_chiusura = host.pumps();
        righe_alla_chiusura = host.Panel("Numero");
        host::LongWork::HoldClose([] {}, true);
        tracciata = dynamic_cast<data::SqliteConnection&>(*Cn_MDB3).handle();
        sqlite3_trace_v2(
            tracciata, SQLITE_TRACE_STMT,
            [](unsigned, void* p, void* st, void*) {
              const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
              auto* t = static_cast<Tracciati*>(p);
              if (!t->ogni_thread && std::this_thread::get_id() != t->finestra) return 0;
              if (sql && (std::strstr(sql, " INDEX ") || std::strcmp(sql, "DELETE FROM DATI") == 0)) {
                std::lock_guard<std::mutex> l(t->mu);
                t->sql.emplace_back(sql);
              }
              return 0;
            },
            &tracciati);
      }
    };
    EXPECT_FALSE(Esegui_Elaborazione());
    host.on_pump = nullptr;
    if (tracciata) sqlite3_trace_v2(tracciata, 0, nullptr, nullptr);
    for (const std::string& sql : tracciati.sql) ADD_FAILURE() << "after the close: " << sql;
    Passo_Corrente::Al_Via = nullptr;
    ASSERT_GE(alla_chiusura, 0) << "the close never came";
    if (c.alla_riga) {
      EXPECT_EQ(dopo_nel_passo, 0) << "the pass went on after the close";
    }
    // No pass of the finishing (nor a sort between them) begins after a close.
    for (const std::string& p : iniziati)
      EXPECT_FALSE(finitura.count(p)) << "the finishing's pass " << p << " began after the close";
    EXPECT_LE(host.pumps() - alla_chiusura, 20) << "the run went on after the close";
    EXPECT_EQ(salvate, 0);
    EXPECT_EQ(adattate, std::string(c.passo) == "Visualizza_Larghezza_Colonne" ? 1 : 0) << "the columns were fitted";
    EXPECT_TRUE(host.shown().empty());
    ASSERT_TRUE(Cn_MDB3 != nullptr);
    EXPECT_FALSE(Cn_MDB3->InTransaction()) << "a write of the run was left open";
    EXPECT_TRUE(Rs_Griglia == nullptr) << "a result is shown";
    if (!c.finitura) {
      EXPECT_EQ(Sql(Mdb(3), "SELECT count(*) FROM DATI WHERE c000 = '9999994'"), (Righe{{"0"}}));
    }
    if (std::string(c.passo) == "Scrivi_Dati_Memoria") {
      EXPECT_EQ(Sql(Mdb(3), "SELECT count(*) FROM DATI"), (Righe{{"0"}})) << "the write's rows were kept";
    }
    host.run_carried();
    EXPECT_FALSE(host::LongWork::Closing());
  }
  Pompa_Righe::Imposta_Intervallo(std::chrono::milliseconds(40));
}

// The display copy of a run whose last write is put off is made from the rows still to write,
// while the write goes on beside the finishing: it must be what DATI then holds (its fields, every
// cell with its kind, the rows in their order: subtotal, head and total rows included), as the
// display copy read back from DATI was.
TEST_F(Locale, TheDisplayCopyMadeBeforeTheWriteIsWhatDATIHoldsAfterIt) {
  Dato("SUD", "A02", 10);
  Dato("NORD", "A03", 4);
  Dato("NORD", "A01", 1, 2);
  Dato("OVES", "A01", 0);  // a zero row
  Dato("EST", "A04", 2.5);
  struct Caso {
    const char* nome;
    std::vector<E> elementi;
    int livello_2 = -1;
    int colonne = -1;
    bool zero = false;
    bool numero_nel_testo = false;  // a number planted into a text cell: kept as a text by the table
  };
  const std::vector<Caso> casi = {
      {"subtotals", {{.col = 1, .calc = "#L1(001)", .sntot = "S"}, {.col = 2, .calc = "#L2(002)"}, {.col = 3, .calc = "#+V001#", .tot = "T"}}, 2},
      {"outline", {{.col = 1, .calc = "#R1(001)"}, {.col = 2, .calc = "#R2(002)"}, {.col = 3, .calc = "#+V001#", .tot = "T"}}, 2},
      {"column key, zero rows kept",
       {{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#C1(002)#+V001#"}, {.col = 3, .calc = "#+V001#", .tot = "T"}},
       -1,
       2,
       true},
      {"a cell its column keeps otherwise",
       {{.col = 1, .calc = "#L1(001)", .sntot = "S"}, {.col = 2, .calc = "#L2(002)"}, {.col = 3, .calc = "#+V001#", .tot = "T"}},
       2,
       -1,
       false,
       true},
  };
  const auto righe_di = [](data::Recordset& rs) {
    std::vector<std::vector<std::string>> v;
    for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) {
      v.emplace_back();
      for (int i = 0; i < rs.FieldCount(); ++i)
        v.back().push_back(std::to_string(static_cast<int>(rs.Field(i).kind())) + ":" + rs.Field(i).AsText());
    }
    return v;
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    ASSERT_TRUE(Sql(Mdb(0), "DELETE FROM LAY_ELEM").empty());
    Elementi(c.elementi);
    Liv_Riga_Chiave[1] = c.livello_2;
    Liv_Colonna_Chiave[0] = c.colonne;
    Righe_Zero = c.zero;
    std::vector<std::string> passi;
    bool aperta = false;
    std::vector<data::FieldInfo> campi;
    std::vector<std::vector<std::string>> griglia;
    // The display copy as the finishing's first pass after it meets it.
    Passo_Corrente::Al_Via = [&](const char* nome) {
      passi.push_back(nome);
      if (c.numero_nel_testo && passi.back() == "Apri_Griglia" && Dati_Da_Scrivere()) {
        std::vector<data::Value> r;
        Dati_Da_Scrivere()->Leggi_Riga(0, &r);
        r[1] = data::Value(int64_t{42});
        Dati_Da_Scrivere()->celle.Replace(0, r);
      }
      if (aperta && griglia.empty() && Rs_Griglia) {
        campi = Rs_Griglia->Fields();
        griglia = righe_di(*Rs_Griglia);
        (void)Rs_Griglia->MoveFirst();
      }
      aperta = aperta || passi.back() == "Apri_Griglia";
    };
    EXPECT_TRUE(Esegui_Elaborazione());
    Passo_Corrente::Al_Via = nullptr;
    // The rows are written beside the finishing, unless a cell must be read back from the table.
    EXPECT_EQ(std::count(passi.begin(), passi.end(), "Scrivi_Dati_Memoria"), c.numero_nel_testo ? 1 : 0);
    ASSERT_FALSE(griglia.empty());
    data::StaticRecordset dati;
    ASSERT_TRUE(dati.Open(*Cn_MDB3, "SELECT * FROM DATI ORDER BY rowid").ok());
    EXPECT_EQ(campi, dati.Fields());
    EXPECT_EQ(griglia, righe_di(dati));
    EXPECT_EQ(Sql(Mdb(3), "SELECT count(*) FROM DATI WHERE c000 = '9999994'"), (Righe{{"1"}}));
    if (c.numero_nel_testo) {
      EXPECT_EQ(griglia[0][1], "3:42");
    }
    EXPECT_FALSE(Cn_MDB3->InTransaction());
  }
}

TEST_F(Locale, AFixedLayoutTakesEachValueIntoItsOwnRow) {
  Liv_Riga_Chiave[0] = -1;
  Elementi({{.rig = 1, .col = 1, .calc = "#@Ricavi#"},
            {.rig = 1, .col = 2, .calc = "#+V001#", .tot = "T"},
            {.rig = 2, .col = 1, .calc = "#@Ancora#"},
            {.rig = 2, .col = 2, .calc = "#+V001#", .tot = "T"}});
  Righe_Zero = true;
  ASSERT_TRUE(Sql(Mdb(2), "INSERT INTO KYX_D0_00F_SI1 (IDX, K_001, K_002, V_001_01, V_001_02, V_001_03) "
                          "VALUES (1, 'NORD', 'A01', 7, 0, 0), (2, 'SUD', 'A02', 5, 0, 0)").empty());
  Esegui_Elaborazione();
  ASSERT_EQ(Numero_Query, 1) << "both items in one query";
  EXPECT_EQ(Query_Ultimo[0], 1);
  EXPECT_EQ(Sql(Mdb(3), "SELECT c000, c001, c002 FROM DATI ORDER BY c000"),
            (Righe{{"0000012", "Ricavi", "12.0"}, {"0000022", "Ancora", "12.0"}, {"9999994", " ", "24.0"}}));
}

TEST_F(Locale, AColumnKeyBecomesOneColumnPerCodeAndLaterColumnsMoveRight) {
  Elementi({{.col = 1, .calc = "#L1(001)"},
            {.col = 2, .calc = "#C1(002)#+V001#"},
            {.col = 3, .calc = "#+V001#", .tot = "T"}});
  Liv_Colonna_Chiave[0] = 2;
  Dato("NORD", "A01", 1, 2, 3);
  Dato("NORD", "A03", 4);
  Dato("SUD", "A02", 10);
  Esegui_Elaborazione();
  EXPECT_EQ(Numero_Colonne, 5);
  EXPECT_EQ(Col_VCC[2], "A01");
  EXPECT_EQ(Col_VCC[3], "A02");
  EXPECT_EQ(Col_VCC[4], "A03");
  EXPECT_EQ(Col_VCK[5], 0) << "the value column moved from 3 to 5";
  EXPECT_EQ(Elem_Colonna[3], 5);
  ASSERT_EQ(Numero_Query, 2);
  EXPECT_EQ(Query_Testo[1],
            "sELECT k_001,k_002,sum(V_001_01+V_001_02+V_001_03) FROM KYX_D0_00F  group by k_001,k_002");
  EXPECT_EQ(Query_Ultimo[1], 2);
  EXPECT_EQ(Dati("c000, c001, c002, c003, c004, c005"),
            (Righe{{"9999992", "NORD", "6.0", "0.0", "4.0", "10.0"},
                   {"9999992", "SUD", "0.0", "10.0", "0.0", "10.0"},
                   {"9999994", " ", "0.0", "0.0", "0.0", "20.0"}}));
  EXPECT_FALSE(Troppe_Colonne);
}

// An agent column key shown through #MID(2,2)#: the generated columns' headings show each agent in
// that format, while their cells are amounts and keep the number format of the value element (or the
// default one when the element has none).
TEST_F(Locale, GeneratedColumnsHeadTheKeyValueInItsFormatAndKeepTheNumberFormat) {
  ASSERT_TRUE(Sql(Mdb(0), "UPDATE CHIAVI SET ATTR = '1', FORMATO = '#MID(2,2)#' WHERE IDX = 2").empty());
  Elementi({{.col = 1, .calc = "#L1(001)"},
            {.col = 2, .calc = "#C1(002)#+V001#", .inte = "Agente|#C1C"},
            {.col = 3, .calc = "#C1(002)#+V001#", .inte = "#C1C", .formato = "#,##0.00"}});
  Liv_Colonna_Chiave[0] = 2;
  Dato("NORD", "A10", 1);
  Dato("SUD", "A08", 10);
  Esegui_Elaborazione();
  ASSERT_EQ(Numero_Colonne, 5);
  const std::vector<std::string> intestazioni = {Col_Intestazione[2], Col_Intestazione[3], Col_Intestazione[4],
                                                 Col_Intestazione[5]};
  EXPECT_EQ(intestazioni, (std::vector<std::string>{"Agente|08", "Agente|10", "08", "10"}));
  for (int c : {2, 3}) EXPECT_EQ(Col_Formato[c], "###,###,###,##0.000") << c;
  for (int c : {4, 5}) EXPECT_EQ(Col_Formato[c], "#,##0.00") << c;
}

TEST_F(Locale, GeneratedColumnsEndAtColumn252) {
  Elementi({{.col = 1, .calc = "#L1(001)"}, {.col = 250, .calc = "#C1(002)#+V001#"}});
  Liv_Colonna_Chiave[0] = 2;
  for (int a = 1; a <= 10; ++a) Dato("NORD", "A" + std::to_string(10 + a), a);
  host.expect("L'elaborazione ha prodotto troppe colonne,\rle colonne eccedenti sono state eliminate.");
  Esegui_Elaborazione();
  EXPECT_TRUE(Troppe_Colonne);
  EXPECT_EQ(Numero_Colonne, 252);
  EXPECT_EQ(Col_VCC[250], "A11");
  EXPECT_EQ(Col_VCC[252], "A13");
  EXPECT_EQ(Query_Ultimo[Numero_Query - 1], 2);
  EXPECT_EQ(Dati("c250, c251, c252"), (Righe{{"1.0", "2.0", "3.0"}, {"0.0", "0.0", "0.0"}}));
  ASSERT_EQ(host.shown().size(), 1u);
  EXPECT_EQ(host.shown()[0].style, 48);
}

// Limits that leave columns at zero are told once per run, as the cut at column 252 is.
TEST_F(Locale, FormulasBeyondTheEvaluatorsLimitsAreToldOncePerRun) {
  // The layout's formulas are short; the parameters they name make them long or deep.
  Parametri_Valore[0] = "1";
  while (Parametri_Valore[0].size() <= 4096) Parametri_Valore[0] += "+1";
  Parametri_Valore[1] = std::string(600, '(') + "1" + std::string(600, ')');
  Elementi({{.col = 1, .calc = "#L1(001)"},
            {.col = 2, .calc = "#+V001#"},
            {.col = 3, .calc = "c2+#X1"},
            {.col = 4, .calc = "c2*#X2"},
            {.col = 5, .calc = "c2*2"}});
  Dato("NORD", "A01", 5);
  const std::string avviso = "Una formula supera i 4096 caratteri o i 500 livelli di parentesi,\r"
                             "le sue colonne sono rimaste a zero.";
  for (int run = 0; run < 2; ++run) {
    host.expect(avviso);
    Esegui_Elaborazione();
    // The formulas are computed on the displayed copy: its detail row comes first.
    ASSERT_TRUE(Rs_Griglia && Rs_Griglia->MoveFirst().ok());
    EXPECT_EQ(Rs_Griglia->Field(0).AsText(), "9999992");
    const std::vector<double> celle = {Rs_Griglia->Field(2).AsDouble(), Rs_Griglia->Field(3).AsDouble(),
                                       Rs_Griglia->Field(4).AsDouble(), Rs_Griglia->Field(5).AsDouble()};
    EXPECT_EQ(celle, (std::vector<double>{5, 0, 0, 10}));
    EXPECT_EQ(host.pending(), 0u);
    ASSERT_EQ(host.shown().size(), static_cast<size_t>(run + 1)) << "one message per run";
    EXPECT_EQ(host.shown().back().style, 48);
  }
  Parametri_Valore = {};
}

TEST_F(Locale, CrossTabItemsBeyondAFullItemMapAreToldOncePerRun) {
  // Forty value rows of a fixed layout take forty items; 230 agents would need 230 more.
  std::vector<E> righe = {{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#C1(002)#+V001#"}};
  for (int r = 2; r <= 41; ++r) righe.push_back({.rig = r, .col = 1, .calc = "#+V001#"});
  Elementi(righe);
  Liv_Colonna_Chiave[0] = 2;
  for (int a = 100; a < 330; ++a) Dato("NORD", std::to_string(a), 1);
  host.expect("L'elaborazione richiede troppi valori per colonna,\rle colonne eccedenti sono rimaste a zero.");
  Esegui_Elaborazione();
  EXPECT_EQ(host.pending(), 0u);
  ASSERT_EQ(host.shown().size(), 1u);
  EXPECT_EQ(Numero_Colonne, 231);
  EXPECT_FALSE(Troppe_Colonne);
}

TEST_F(Locale, AQueryTheDatabaseRefusesIsReportedAndTheRunGoesOn) {
  // Key 5 came after the data sets were made: the table has no column for it.
  Chiave(5, "K", 2);
  Elementi({{.col = 1, .calc = "#L1(001)"},
            {.col = 2, .calc = "#C1(005)#+V001#"},
            {.col = 3, .calc = "#+V001#", .tot = "T"}});
  Liv_Colonna_Chiave[0] = 5;
  Dato("NORD", "A01", 1);
  // The code list of the column key fails: no generated column, the value query still runs.
  host.expect("Errore 027 - Richiesta_ESEGUI\r999\rselect k_005 FROM KYX_D0_00F_SI1");
  Esegui_Elaborazione();
  EXPECT_EQ(Dati("c000, c001, c003"), (Righe{{"9999992", "NORD", "1.0"}, {"9999994", " ", "1.0"}}));

  // Now the value query itself groups by the missing key: reported, and nothing is merged.
  Liv_Riga_Chiave[1] = 5;
  host.expect("Errore 027 - Richiesta_ESEGUI\r999\r");
  host.expect("Errore 027 - Richiesta_ESEGUI\r000\rSELECT k_001,k_005,sum(V_001_01+V_001_02+V_001_03) FROM KYX_D0_00F_SI1");
  Esegui_Elaborazione();
  EXPECT_TRUE(Dati("c000").empty());
  ASSERT_EQ(host.shown().size(), 3u);
  for (const auto& box : host.shown()) EXPECT_EQ(box.style, 16) << "critical icon";
  EXPECT_EQ(host.pending(), 0u);
}

TEST_F(Locale, ASkippedRowLevelTakesNoFieldOfTheWorkRows) {
  // Level 1 unset, level 2 on the area: the queries select one code, the merge reads one.
  Liv_Riga_Chiave[0] = -1;
  Liv_Riga_Chiave[1] = 1;
  Elementi({{.col = 1, .calc = "#L2(001)"}, {.col = 2, .calc = "#+V001#", .tot = "T"}});
  Dato("NORD", "A01", 1, 2);
  Dato("SUD", "A02", 10);
  Esegui_Elaborazione();
  EXPECT_EQ(Numero_Livelli, 2);
  EXPECT_EQ(Dati("c000, c001, c002, k001"),
            (Righe{{"9999992", "NORD", "3.0", "NORD"}, {"9999992", "SUD", "10.0", "SUD "}, {"9999994", " ", "13.0", "-"}}));
}

// A row level on a key the queries cannot group by (a period, a number other than the slot key)
// is no level of the run, as a level without a key is: a layout with no other level gives its
// fixed rows and the total, one with a further level its groups; the level's code and
// description columns are hidden, and no box is shown (the status bar names the level).
TEST_F(Locale, ARowLevelOnAKeyTheQueriesCannotGroupByIsLeftOutOfTheRun) {
  Chiave(4, "D", 6);  // a month
  Chiave(5, "I", 3);  // a document number
  Elementi({{.col = 1, .calc = "#L1(004)"},
            {.col = 2, .calc = "#L1<01>"},
            {.col = 3, .calc = "#+V001#", .tot = "T"},
            {.rig = 2, .col = 3, .calc = "#+V001#", .tot = "T"}});
  Layout(4, "Per area");
  Elementi({{.col = 1, .calc = "#L1(004)"}, {.col = 2, .calc = "#L2(001)"}, {.col = 3, .calc = "#+V001#", .tot = "T"}}, 4);
  Dato("NORD", "A01", 1, 2, 3);
  Dato("SUD", "A02", 10);
  Dato("NORD", "A03", 4);
  struct Caso {
    int16_t layout, livello_1, livello_2;
    Righe attese;  // c000 and the last column, by c000 and then the amount
  };
  const Righe fisse = {{"0000012", "20.0"}, {"0000022", "20.0"}, {"9999994", "40.0"}};
  const Righe aree = {{"9999992", "NORD", "10.0"}, {"9999992", "SUD", "10.0"}, {"9999994", " ", "20.0"}};
  const Caso casi[] = {
      {3, -1, -1, fisse}, {3, 4, -1, fisse}, {3, 5, -1, fisse},
      {4, -1, 1, aree},   {4, 4, 1, aree},   {4, 5, 1, aree},
  };
  for (const Caso& caso : casi) {
    SCOPED_TRACE("layout " + std::to_string(caso.layout) + " level 1 on key " + std::to_string(caso.livello_1));
    Layout_Corrente = caso.layout;
    Liv_Riga_Chiave.fill(-1);
    Liv_Riga_Chiave[0] = caso.livello_1;
    Liv_Riga_Chiave[1] = caso.livello_2;
    ASSERT_TRUE(Esegui_Elaborazione());
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text;
    const std::string colonne = caso.layout == 3 ? "c000, c003" : "c000, c002, c003";
    EXPECT_EQ(Sql(Mdb(3), "SELECT " + colonne + " FROM DATI ORDER BY " + colonne), caso.attese);
    EXPECT_EQ(Col_Visibile[1], 0) << "the level's code column";
    if (caso.layout == 3) {
      EXPECT_EQ(Col_Visibile[2], 0) << "its description column";
    }
  }
}

// Cross-tab columns of a layout that runs without a row level (none in the layout, its level not
// chosen, or left out: a period, a number other than the slot key, a key the system lacks) add up
// all the rows on the layout's fixed row and the total, as the same data do grouped by a level.
// Summed by hand from the three rows: by agent A01 1+2+3 = 6, A02 10, A03 4; by data-set slot
// 1+10+4 = 15, 2, 3. A level left out is said in the status bar, one not chosen is not.
TEST_F(Locale, WithoutARowLevelTheCrossTabColumnsAddUpOnTheFixedRow) {
  Chiave(4, "D", 6);  // a month
  Chiave(5, "I", 3);  // a document number
  Chiave(9, "I", 2);  // the slot key
  Elementi({{.col = 1, .calc = "#L1(?\?\?)"}, {.col = 2, .calc = "#C1(?\?\?)#+V001#", .tot = "T"}});
  Layout(4, "Senza livelli");
  Elementi({{.col = 1, .calc = "#C1(?\?\?)#+V001#", .tot = "T"}}, 4);
  Dato("NORD", "A01", 1, 2, 3);
  Dato("SUD", "A02", 10);
  Dato("NORD", "A03", 4);
  const std::string per_mese = "Livello 1 \"Chiave 4\" escluso: l'elaborazione non pu\xF2 raggruppare per questa chiave";
  struct Caso {
    int16_t layout, livello_1, livello_2, colonna;
    std::string stato;  // the status bar after the run
  };
  const Caso casi[] = {
      {4, -1, -1, 2, ""},
      {3, 0, -1, 2, ""},
      {3, 4, -1, 2, per_mese},
      {3, 5, -1, 2, "Livello 1 \"Chiave 5\" escluso: l'elaborazione non pu\xF2 raggruppare per questa chiave"},
      {3, 77, -1, 2, "Livello 1 (chiave 77) escluso: l'elaborazione non pu\xF2 raggruppare per questa chiave"},
      {3, 4, 5, 2,
       "Livelli 1 \"Chiave 4\", 2 \"Chiave 5\" esclusi: l'elaborazione non pu\xF2 raggruppare per queste chiavi"},
      {4, -1, -1, 9, ""},
      {3, 4, -1, 9, per_mese},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE("layout " + std::to_string(c.layout) + ", levels on keys " + std::to_string(c.livello_1) + " and " +
                 std::to_string(c.livello_2) + ", columns by key " + std::to_string(c.colonna));
    Layout_Corrente = c.layout;
    Liv_Riga_Chiave.fill(-1);
    Liv_Riga_Chiave[0] = c.livello_1;
    Liv_Riga_Chiave[1] = c.livello_2;
    Liv_Colonna_Chiave[0] = c.colonna;
    host.SetPanel("Stato", "");
    ASSERT_TRUE(Esegui_Elaborazione());
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text;
    EXPECT_EQ(Numero_Livelli, 0);
    const int prima = c.layout == 4 ? 1 : 2;  // the first generated column
    std::vector<std::string> codici;
    for (int k = prima; k <= Numero_Colonne; ++k) codici.push_back(Col_VCC[static_cast<size_t>(k)]);
    std::string colonne = "c000";
    for (int k = prima; k < prima + 3; ++k) colonne += ", c00" + std::to_string(k);
    const Righe righe = Sql(Mdb(3), "SELECT " + colonne + " FROM DATI ORDER BY c000");
    if (c.colonna == 2) {
      EXPECT_EQ(codici, (std::vector<std::string>{"A01", "A02", "A03"}));
      EXPECT_EQ(righe, (Righe{{"0000012", "6.0", "10.0", "4.0"}, {"9999994", "6.0", "10.0", "4.0"}}));
    } else {
      EXPECT_EQ(codici, (std::vector<std::string>{"01", "02", "03"}));
      EXPECT_EQ(righe, (Righe{{"0000012", "15.0", "2.0", "3.0"}, {"9999994", "15.0", "2.0", "3.0"}}));
    }
    EXPECT_EQ(host.Panel("Stato"), c.stato);
  }
}

// The description columns of two levels show the descriptions of the codes beside them, found
// under the keys' description key; a subtotal row describes its own level only.
TEST_F(Locale, DescriptionColumnsDescribeTheCodesOfTheirLevels) {
  ASSERT_TRUE(Apri_MDB1(true, false));
  ASSERT_TRUE(Sql(Mdb(0), "UPDATE CHIAVI SET ATTR = '1', KEY_D = IDX + 6 WHERE IDX IN (1, 2)").empty());
  ASSERT_TRUE(Sql(Mdb(1), "INSERT INTO KYX_DS_20F (S_DS_STAT, S_DS_KEY, S_DS_CODI, S_DS_D_01) VALUES "
                          "(' ', 7, 'NORD', 'Nord Italia'), (' ', 8, 'A01', 'Rossi'), (' ', 2, 'A03', 'of key 2')")
                  .empty());
  Elementi({{.col = 1, .calc = "#L1(001)", .sntot = "S"},
            {.col = 2, .calc = "#L1<01>"},
            {.col = 3, .calc = "#L2(002)"},
            {.col = 4, .calc = "#L2<01>"},
            {.col = 5, .calc = "#+V001#", .tot = "T"}});
  Liv_Riga_Chiave[1] = 2;
  Dato("NORD", "A01", 1);
  Dato("NORD", "A03", 4);
  ASSERT_TRUE(Esegui_Elaborazione());
  EXPECT_EQ(Col_Descrizione[2], 1);
  EXPECT_EQ(Col_Descrizione[4], 3);
  std::vector<std::string> righe;
  auto* rs = dynamic_cast<data::StaticRecordset*>(Rs_Griglia.get());
  ASSERT_TRUE(rs && rs->IsOpen());
  for ((void)rs->MoveFirst(); !rs->AfterLast(); (void)rs->MoveNext()) {
    std::string r;
    for (int c = 1; c <= 4; ++c) r += vb::RTrim(rs->Field(c).AsText()) + "|";
    righe.push_back(r);
  }
  EXPECT_EQ(righe, (std::vector<std::string>{"NORD|Nord Italia|A01|Rossi|",
                                             "NORD|Nord Italia|A03|*** non codificato ***|",
                                             "NORD|Nord Italia|  totale||",
                                             "|Totale|||"}));
}

// A close that comes while a finished run saves its result (after the finishing's last check) keeps
// the save and ends the run at once: the heaps are not given back first (the memory goes back with
// the process, and the walk over every heap would only put off the end). A run not closed gives
// them back.
TEST_F(Locale, ACloseDuringTheSaveOfAFinishedRunLeavesTheHeapsToTheProcessEnd) {
  Elementi({{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#", .tot = "T"}});
  Dato("NORD", "A01", 1, 2);
  int salvate = 0, restituzioni = 0;  // the heaps given back after the save
  data::SetTrimHookForTest([&] { restituzioni += salvate; });
  for (const bool chiusa : {false, true}) {
    SCOPED_TRACE(chiusa ? "closed during the save" : "not closed");
    host::ScriptedHost host;
    salvate = 0;
    agganci_motore::Salva_Layout = [&](const std::string&, int16_t) {
      ++salvate;
      if (chiusa) host::LongWork::HoldClose([] {}, true);
    };
    restituzioni = 0;
    EXPECT_TRUE(Esegui_Elaborazione());
    EXPECT_EQ(salvate, 1);
    EXPECT_EQ(restituzioni, chiusa ? 0 : 1);
    host.run_carried();
    EXPECT_FALSE(host::LongWork::Closing());
  }
  data::SetTrimHookForTest(nullptr);
}

// The end of a run: the display recordset, the derived columns, the main window and the history.
TEST_F(Locale, AFinishedRunShowsItsResultAndSavesItAfterTheColumnsAreFitted) {
  Elementi({{.col = 1, .calc = "#L1(001)"},
            {.col = 2, .calc = "#+V001#", .tot = "T"},
            {.col = 3, .calc = "c2*2", .tot = "T"}});
  Dato("NORD", "A01", 1, 2);
  Dato("SUD", "A02", 10);
  std::vector<std::string> chiamate;
  agganci_motore::Visualizza_Larghezza_Colonne = [&](int32_t c, int16_t h, int16_t t) {
    chiamate.push_back("Larghezze " + std::to_string(c) + " " + std::to_string(h) + " " + std::to_string(t));
  };
  agganci_motore::Salva_Layout = [&](const std::string& op, int16_t c) {
    ASSERT_TRUE(Rs_Griglia && Rs_Griglia->IsOpen()) << "the result exists when it is saved";
    chiamate.push_back("Salva_Layout " + op + " " + std::to_string(c));
  };
  Adatta_Dopo_Elaborazione = 2;
  EXPECT_TRUE(Esegui_Elaborazione());
  EXPECT_EQ(chiamate, (std::vector<std::string>{"Larghezze 65535 -1 0", "Salva_Layout ADD 0"}));
  auto* rs = dynamic_cast<data::StaticRecordset*>(Rs_Griglia.get());
  ASSERT_TRUE(rs && rs->IsOpen());
  EXPECT_FALSE(rs->IsConnected()) << "sorts and updates work on the copy";
  EXPECT_EQ(Numero_Record, 3);
  EXPECT_EQ(Filtro_Griglia, "");
  std::vector<std::string> righe;
  for ((void)rs->MoveFirst(); !rs->AfterLast(); (void)rs->MoveNext())
    righe.push_back(rs->Field(1).AsText() + " " + rs->Field(3).AsText());
  EXPECT_EQ(righe, (std::vector<std::string>{"NORD 6", "SUD 20", "  26"})) << "formula on details and, kind T, on the total";
  EXPECT_EQ(Layout_Precedente, 3);

  // Without rows: the recordset still opens, empty, and the run is saved.
  chiamate.clear();
  ASSERT_TRUE(Sql(Mdb(2), "DELETE FROM KYX_D0_00F_SI1").empty());
  Adatta_Dopo_Elaborazione = 0;
  EXPECT_TRUE(Esegui_Elaborazione());
  EXPECT_EQ(chiamate, (std::vector<std::string>{"Salva_Layout ADD 0"}));
  ASSERT_TRUE(Rs_Griglia && Rs_Griglia->IsOpen());
  EXPECT_EQ(Numero_Record, 0);
}

TEST_F(Locale, TheSameLayoutAgainKeepsTheUsersColumnsAndSortAnotherInBetweenDoesNot) {
  Elementi({{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#", .tot = "T"}});
  Layout(4, "Altro");
  Elementi({{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#"}}, 4);
  Dato("NORD", "A01", 1);
  Dato("SUD", "A02", 10);
  Memorizza_Colonne = true;
  Esegui_Elaborazione();
  const uint8_t proprio = Col_Visibile[2];
  const int16_t bloccate = Colonne_Bloccate;
  const auto utente = [] {  // what the views record when the user hides, freezes and sorts
    Col_Visibile_Memoria[2] = 0;
    Colonne_Bloccate_Memoria = 2;
    Colonna_Ordinamento_Memoria = 2;
    Verso_Ordinamento_Memoria = " DESC";
  };
  utente();
  Esegui_Elaborazione();
  EXPECT_EQ(Col_Visibile[2], 0);
  EXPECT_EQ(Colonne_Bloccate, 2);
  EXPECT_EQ(Colonna_Ordinamento, 2);
  EXPECT_EQ(Verso_Ordinamento, " DESC");
  EXPECT_EQ(Rs_Griglia->Field(1).AsText(), "SUD") << "sorted by the user's column, descending";

  utente();
  Layout_Corrente = 4;
  Esegui_Elaborazione();
  Layout_Corrente = 3;
  Esegui_Elaborazione();
  EXPECT_EQ(Col_Visibile[2], proprio);
  EXPECT_EQ(Colonne_Bloccate, bloccate);
  EXPECT_EQ(Colonna_Ordinamento, Colonna_Ordinamento_Elaborazione);
  EXPECT_EQ(Verso_Ordinamento, " ASC");
}

TEST_F(Locale, HiddenHeadRowsLeaveTheDisplayAndTheCount) {
  Elementi({{.col = 1, .calc = "#R1(001)", .snint = "N"},
            {.col = 2, .calc = "#R2(002)"},
            {.col = 3, .calc = "#+V001#", .tot = "T"}});
  Liv_Riga_Chiave[1] = 2;
  Dato("SUD", "A02", 10);
  Dato("NORD", "A03", 4);
  Esegui_Elaborazione();
  ASSERT_TRUE(Rs_Griglia && Rs_Griglia->IsOpen());
  std::vector<std::string> tipi;
  for ((void)Rs_Griglia->MoveFirst(); !Rs_Griglia->AfterLast(); (void)Rs_Griglia->MoveNext())
    tipi.push_back(Rs_Griglia->Field(0).AsText().substr(6, 1));
  EXPECT_EQ(tipi, (std::vector<std::string>{"2", "3", "2", "3", "4"}));
  EXPECT_EQ(Numero_Record, 5);
  EXPECT_EQ(Sql(Mdb(3), "SELECT count(*) FROM DATI"), (Righe{{"7"}})) << "DATI keeps them";
}

// A system whose data were never downloaded to this computer: a local run would make an empty
// result and save it as the system's. It is refused before it is numbered, with one message that
// names the system; the result on show and the history stay as they were.
TEST_F(Locale, WithoutADataSetOfTheSystemTheRunIsRefusedWithOneMessage) {
  Elementi({{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#", .tot = "T"}});
  Dato("NORD", "A01", 1);
  int salvati = 0;
  agganci_motore::Salva_Layout = [&](const std::string&, int16_t) { ++salvati; };
  ASSERT_TRUE(Esegui_Elaborazione());
  const data::Recordset* risultato = Rs_Griglia.get();
  const Righe dati = Dati("c000, c001, c002");
  ASSERT_EQ(dati.size(), 2u);

  const struct {
    const char* caso;
    void (*prepara)();
  } casi[] = {
      {"no row of the register", [] { ASSERT_TRUE(Cn_MDB2->Execute("DELETE FROM KYX_CARICATI").ok()); }},
      {"only another system's set", [] { Registra_Dati("SI2", 2); }},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.caso);
    c.prepara();
    host.expect("I dati del sistema informativo SI1\r");
    EXPECT_FALSE(Esegui_Elaborazione());
    EXPECT_EQ(host.pending(), 0u);
    EXPECT_EQ(Storico_Ultimo, 1);
    EXPECT_EQ(Elaborazione_Corrente, 1);
    EXPECT_EQ(salvati, 1) << "nothing saved into the history";
    EXPECT_EQ(Rs_Griglia.get(), risultato) << "the result on show stays";
    EXPECT_EQ(Numero_Record, 2);
    EXPECT_EQ(Dati("c000, c001, c002"), dati);
  }
  ASSERT_EQ(host.shown().size(), 2u);
  EXPECT_EQ(host.shown()[0].text,
            "I dati del sistema informativo SI1\rnon sono su questo computer: non sono mai stati scaricati.\r\r"
            "Premere il pulsante \"Server\" per collegarsi al server,\roppure scaricarli con il menu \"Dati locali\".");
  EXPECT_EQ(host.shown()[0].style, 48);
  EXPECT_EQ(host.shown()[0].title, "Q-KRE");

  // A set downloaded that holds no record for the filter is there: the run goes through, empty.
  Registra_Dati();
  ASSERT_TRUE(Sql(Mdb(2), "DELETE FROM KYX_D0_00F_SI1").empty());
  EXPECT_TRUE(Esegui_Elaborazione());
  EXPECT_EQ(host.shown().size(), 2u);
  EXPECT_EQ(Storico_Ultimo, 2);
  EXPECT_EQ(salvati, 2);
  EXPECT_EQ(Numero_Record, 0);
}

// A filter condition that cannot be made (a placeholder of an element's filter that nothing
// fills, a row of the user's filter without its key) would leave its query with no condition at
// all: the run would read every row, past the server's limits on the user, and show and save that
// as the result. It ends instead with one message; the result on show and the history stay.
TEST_F(Locale, AFilterConditionThatCannotBeMadeEndsTheRunWithOneMessage) {
  Elementi({{.col = 1, .calc = "#L1(001)"}, {.col = 2, .calc = "#+V001#", .inte = "Venduto|in euro", .tot = "T"}});
  Dato("NORD", "A01", 4, 6);
  Dato("SUD", "A02", 10);
  // The server's limit on this user: the area NORD only.
  Riga("FILTRO", {"KEY", "OPER", "VALO_1", "VALO_2", "BLOCCO"}, {1, "=", "NORD", " ", "N"});
  int salvati = 0;
  agganci_motore::Salva_Layout = [&](const std::string&, int16_t) { ++salvati; };
  ASSERT_TRUE(Esegui_Elaborazione());
  const Righe dati = Dati("c000, c001, c002");
  ASSERT_EQ(dati, (Righe{{"9999992", "NORD", "10.0"}, {"9999994", " ", "10.0"}}));
  const data::Recordset* risultato = Rs_Griglia.get();

  const struct {
    const char* caso;
    const char* guasto;  // the damage done to the definitions
    const char* motivo;  // the message's second line
  } casi[] = {
      {"an element's placeholder that no parameter fills",
       "INSERT INTO LAY_FILTRO (LAY, IDX, KEY, OPER, VALO_1, VALO_2) VALUES (3, 2, 2, 'D', '#X1C', '')",
       "Il filtro della colonna \"Venduto in euro\" non pu\xF2 essere composto"},
      {"a row of the user's filter without its key",
       "INSERT INTO FILTRO (OPER, VALO_1, VALO_2, BLOCCO) VALUES ('=', 'SUD', ' ', ' ')",
       "Il filtro dell'utente non pu\xF2 essere composto"},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.caso);
    ASSERT_TRUE(Cn_MDB0->Execute(c.guasto).ok());
    const size_t mostrati = host.shown().size();
    host.expect("Errore 027 - Richiesta_ESEGUI\r");
    EXPECT_FALSE(Esegui_Elaborazione());
    EXPECT_EQ(host.pending(), 0u);
    ASSERT_EQ(host.shown().size(), mostrati + 1) << "one message";
    EXPECT_EQ(host.shown().back().text, std::string("Errore 027 - Richiesta_ESEGUI\r") + c.motivo);
    EXPECT_EQ(host.shown().back().style, 16) << "critical icon";
    EXPECT_EQ(salvati, 1) << "nothing saved into the history";
    EXPECT_EQ(Rs_Griglia.get(), risultato) << "the result on show stays";
    EXPECT_EQ(Numero_Record, 2);
    EXPECT_EQ(Dati("c000, c001, c002"), dati);
    ASSERT_TRUE(Cn_MDB0->Execute("DELETE FROM LAY_FILTRO; DELETE FROM FILTRO WHERE KEY IS NULL").ok());
  }
  // The definitions mended, the run gives the same figures again.
  EXPECT_TRUE(Esegui_Elaborazione());
  EXPECT_EQ(Dati("c000, c001, c002"), dati);
  EXPECT_EQ(salvati, 2);
}

// The same failure inside the column model of another layout than the one on show: the run has
// rewritten the column model and the caption by then, and gives them back with the result on
// show. The rows of layout 3 keep their own two columns and headings, never those of layout 4.
TEST_F(Locale, AColumnFilterThatCannotBeMadeOnAnotherLayoutLeavesTheDisplayWithItsOwnHeadings) {
  Elementi({{.col = 1, .calc = "#L1(001)", .inte = "Area"}, {.col = 2, .calc = "#+V001#", .inte = "Venduto|in euro"}});
  Layout(4, "Per agente");
  Elementi({{.col = 1, .calc = "#L1(001)", .inte = "Zona"},
            {.col = 2, .calc = "#+V001#", .inte = "Importo"},
            {.col = 3, .calc = "#+V001#", .inte = "Altro"}},
           4);
  // The filter of layout 4's "Importo" (element 4): a placeholder that no parameter fills.
  ASSERT_TRUE(
      Cn_MDB0->Execute("INSERT INTO LAY_FILTRO (LAY, IDX, KEY, OPER, VALO_1, VALO_2) VALUES (4, 4, 2, 'D', '#X1C', '')")
          .ok());
  Dato("NORD", "A01", 4, 6);
  Dato("SUD", "A02", 10);
  std::string titolo;
  agganci_motore::Imposta_Titolo = [&](const std::string& t) { titolo = t; };
  agganci_motore::Leggi_Titolo = [&] { return titolo; };
  const auto Righe_Griglia = [] {
    std::vector<std::string> v;
    for (Rs_Griglia->MoveFirst(); !Rs_Griglia->AfterLast(); Rs_Griglia->MoveNext())
      v.push_back(vb::RTrim(Rs_Griglia->Field(1).AsText()) + "=" + Rs_Griglia->Field(2).AsText());
    return v;
  };
  Layout_Corrente = 3;
  ASSERT_TRUE(Esegui_Elaborazione());
  ASSERT_EQ(Righe_Griglia(), (std::vector<std::string>{"NORD=10", "SUD=10", "=0"}));
  ASSERT_EQ(Numero_Colonne, 2);
  ASSERT_EQ(Col_Intestazione[2], "Venduto|in euro");
  const std::string titolo_mostrato = titolo;
  ASSERT_NE(titolo_mostrato.find("Vendite"), std::string::npos) << titolo_mostrato;

  Layout_Corrente = 4;
  host.expect("Errore 027 - Richiesta_ESEGUI\rIl filtro della colonna \"Importo\" non pu\xF2 essere composto");
  EXPECT_FALSE(Esegui_Elaborazione());
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_EQ(Righe_Griglia(), (std::vector<std::string>{"NORD=10", "SUD=10", "=0"}));
  EXPECT_EQ(Numero_Record, 3);
  EXPECT_EQ(Numero_Colonne, 2) << "not layout 4's three columns";
  EXPECT_EQ((std::vector<std::string>{Col_Intestazione[1], Col_Intestazione[2], Col_Intestazione[3]}),
            (std::vector<std::string>{"Area", "Venduto|in euro", ""}));
  EXPECT_EQ(titolo, titolo_mostrato);
}

// A set whose download did not end (marked "*" in the register: stopped half-way, or registered
// and never loaded) holds a part of the system's records or none: a local run on it would make a
// partial result and save it as the system's. So would a run whose layout reads another system
// (an element's SINF) that has no set, or only such a set. Each is refused before it is numbered,
// with one message that names the system; a complete set runs, whatever it holds.
TEST_F(Locale, AnIncompleteSetOrAnotherSystemWithoutASetIsRefusedLikeNoSet) {
  Secondo_Sistema();
  Elementi({{.col = 1, .calc = "#L1(001)"},
            {.col = 2, .calc = "#+V001#", .tot = "T"},
            {.col = 3, .calc = "#+V001#", .sinf = "SI2"}});
  Dato("NORD", "A01", 1);
  int salvati = 0;
  agganci_motore::Salva_Layout = [&](const std::string&, int16_t) { ++salvati; };
  ASSERT_TRUE(Esegui_Elaborazione());
  const data::Recordset* risultato = Rs_Griglia.get();
  const Righe dati = Dati("c000, c001, c002");

  const std::string incompleti = "I dati del sistema informativo SI1\rsu questo computer sono incompleti dallo "
                                 "scaricamento del 03/02/2026  09:15:00,\rche non \xE8 terminato.\r\r"
                                 "Premere il pulsante \"Server\" per collegarsi al server,\r"
                                 "poi scaricarli di nuovo con il menu \"Dati locali\".";
  const auto registro = [](const std::string& sql) { ASSERT_TRUE(Cn_MDB2->Execute(sql).ok()) << sql; };
  const auto set = [&](const std::string& sinf, int idx, int num_rec, const char* stato) {
    registro("INSERT INTO KYX_CARICATI (IDX, SINF, DATAORA, NUM_REC, STATO, FILTRO, FILTRO_SQL) VALUES (" +
             std::to_string(idx) + ",'" + sinf + "','03/02/2026  09:15:00'," + std::to_string(num_rec) + ",'" +
             stato + "','','')");
  };
  const struct {
    const char* caso;
    std::function<void()> prepara;
    std::string avviso;  // the whole message, or how it opens
  } casi[] = {
      {"a download stopped half-way", [&] { registro("UPDATE KYX_CARICATI SET STATO='*', DATAORA='03/02/2026  09:15:00',"
                                                     " NUM_REC=120 WHERE SINF='SI1'"); },
       incompleti},
      {"a set registered and never loaded", [&] { registro("UPDATE KYX_CARICATI SET NUM_REC=0 WHERE SINF='SI1'"); },
       incompleti},
      {"a complete set beside one that is not", [&] {
         registro("DELETE FROM KYX_CARICATI WHERE SINF='SI1'");
         set("SI1", 1, 204, " ");
         set("SI1", 2, 0, "*");
       }, incompleti},
      {"the element's system never downloaded", [&] {
         registro("UPDATE KYX_CARICATI SET STATO=' '");
         registro("DELETE FROM KYX_CARICATI WHERE SINF='SI2'");
       }, "I dati del sistema informativo SI2\rnon sono su questo computer: non sono mai stati scaricati."},
      {"the element's system incomplete", [&] { set("SI2", 1, 7, "*"); },
       "I dati del sistema informativo SI2\rsu questo computer sono incompleti dallo scaricamento del "
       "03/02/2026  09:15:00,"},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.caso);
    const std::size_t prima = host.shown().size();
    c.prepara();
    host.expect(c.avviso);
    EXPECT_FALSE(Esegui_Elaborazione());
    EXPECT_EQ(host.pending(), 0u);
    ASSERT_EQ(host.shown().size(), prima + 1) << "one message";
    EXPECT_EQ(host.shown().back().text.rfind(c.avviso, 0), 0u) << host.shown().back().text;
    EXPECT_EQ(host.shown().back().style, 48);
    EXPECT_EQ(Storico_Ultimo, 1);
    EXPECT_EQ(Elaborazione_Corrente, 1);
    EXPECT_EQ(salvati, 1) << "nothing saved into the history";
    EXPECT_EQ(Rs_Griglia.get(), risultato) << "the result on show stays";
    EXPECT_EQ(Dati("c000, c001, c002"), dati);
  }
  EXPECT_EQ(host.shown().front().text, incompleti);

  // Both systems' sets complete, one of them with no record: the run goes through.
  registro("UPDATE KYX_CARICATI SET STATO=' '");
  EXPECT_TRUE(Esegui_Elaborazione());
  EXPECT_EQ(host.shown().size(), std::size(casi));
  EXPECT_EQ(Storico_Ultimo, 2);
  EXPECT_EQ(salvati, 2);
}

// An element may name a system that the systems list does not hold: there is nothing of it to
// download, so it cannot block the run. Its column reads nothing, with no message, and the other
// columns come as without it.
TEST_F(Locale, AnElementOfASystemNotInTheListReadsNothingAndTheRunGoesOn) {
  Secondo_Sistema();
  Elementi({{.col = 1, .calc = "#L1(001)"},
            {.col = 2, .calc = "#+V001#", .tot = "T"},
            {.col = 3, .calc = "#+V001#", .sinf = "SI9"}});
  Dato("NORD", "A01", 1);
  Dato("SUD", "A02", 2);
  int salvati = 0;
  agganci_motore::Salva_Layout = [&](const std::string&, int16_t) { ++salvati; };
  ASSERT_TRUE(Esegui_Elaborazione());
  EXPECT_EQ(host.shown().size(), 0u) << (host.shown().empty() ? "" : host.shown().front().text);
  EXPECT_EQ(salvati, 1);
  const Righe dati = Dati("c000, c001, c002, c003");
  ASSERT_EQ(dati.size(), 3u);
  EXPECT_EQ(dati[0][2], "1.0");
  EXPECT_EQ(dati[1][2], "2.0");
  for (const auto& riga : dati) EXPECT_TRUE(riga[3] == "" || riga[3] == "0.0") << riga[3];
}

// The run looks up the other systems its layout reads (their data sets must be here) and then
// takes its own system's data-set slots (the slot key and how many slots) from the systems list:
// the look-ups leave the list on the run's own system. SI2 has other slots (key 8, two) than SI1
// (key 9, three): SI1's amounts are summed over its three slots.
TEST_F(Locale, TheLookUpOfAnotherSystemLeavesTheRunOnItsOwnSystemsSlots) {
  Secondo_Sistema(8, 2);
  Elementi({{.col = 1, .calc = "#L1(001)"},
            {.col = 2, .calc = "#+V001#", .tot = "T"},
            {.col = 3, .calc = "#+V001#", .sinf = "SI2"}});
  Dato("NORD", "A01", 1, 2, 4);
  Dato("SUD", "A02", 10, 20, 40);
  ASSERT_TRUE(Sql(Mdb(2), "INSERT INTO KYX_D0_00F_SI2 (IDX, K_001, V_001_01) VALUES (1, 'NORD', 100)").empty());
  ASSERT_TRUE(Esegui_Elaborazione());
  EXPECT_EQ(Sinf_Idx_Key, 9);
  EXPECT_EQ(Sinf_Idx_Max, 3);
  EXPECT_EQ(Dati("c001, c002"), (Righe{{"NORD", "7.0"}, {"SUD", "70.0"}, {" ", "77.0"}}));
}

TEST(Modi, TheModeFollowsTheConnectionAndTheTableFollowsTheSystem) {
  stato::reset();
  Sistema_Informativo = "SI1";
  EXPECT_EQ(Modo_Esecuzione(), "LOCALE");
  DataBase_SQL = "VENDITE";
  EXPECT_EQ(Modo_Esecuzione(), "LOCALE") << "a SQL Server database is not used while not connected";
  Connesso = true;
  EXPECT_EQ(Modo_Esecuzione(), "SQL");
  DataBase_SQL = "";
  EXPECT_EQ(Modo_Esecuzione(), "AS400");
  EXPECT_EQ(Tabella_Sistema("select k_001 FROM KYX_D0_00F a, KYX_D0_00F b", ""),
            "select k_001 FROM KYX_D0_00F_SI1 a, KYX_D0_00F_SI1 b");
  EXPECT_EQ(Tabella_Sistema("SELECT x FROM KYX_D0_00F", "ALT"), "SELECT x FROM KYX_D0_00F_ALT");
  // Only a local run needs the data sets of this computer: no message in the other modes.
  host::ScriptedHost nessun_messaggio;
  EXPECT_TRUE(Verifica_Dati_Locali()) << "AS400";
  DataBase_SQL = "VENDITE";
  EXPECT_TRUE(Verifica_Dati_Locali()) << "SQL";
  EXPECT_TRUE(nessun_messaggio.shown().empty());
  stato::reset();
}

}  // namespace
}  // namespace kyx::test
