// Descriptions served from memory during the long passes of an elaboration's finishing: the same
// answers as a seek of Rs_Descrizioni, whether remembered from seeks or read with their whole key,
// and a finishing over thousands of codes that reads the descriptions database a few hundred
// times, not once or twice per row.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/descrizioni_memoria.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb1.h"
#include "db/mdb_comune.h"
#include "engine/elaborazione.h"
#include "engine/stato_motore.h"
#include "platform/vb/vb.h"
#include "tests/engine/ambiente_motore.h"

namespace kyx::test {
namespace {

class Memoria : public Motore {
 protected:
  void SetUp() override {
    Motore::SetUp();
    ASSERT_TRUE(Apri_MDB1(true, false));
  }
  // n codes of key `chiave`: prefix + four digits, description 1 "Descrizione <code>", description
  // 14 `d14` (Null when empty).
  void Codici(int chiave, const std::string& prefisso, int n, const std::string& d14 = "") {
    std::string sql = "INSERT INTO KYX_DS_20F (S_DS_STAT, S_DS_KEY, S_DS_CODI, S_DS_D_01, S_DS_D_14) VALUES ";
    for (int i = 1; i <= n; ++i) {
      char codice[16];
      std::snprintf(codice, sizeof codice, "%s%04d", prefisso.c_str(), i);
      sql += std::string(i > 1 ? "," : "") + "(' ', " + std::to_string(chiave) + ", '" + codice + "', 'Descrizione " +
             codice + "', " + (d14.empty() ? "NULL" : "'" + d14 + "'") + ")";
    }
    ASSERT_TRUE(Sql(Mdb(1), sql).empty());
  }
  std::string Risposta(int64_t chiave, const std::string& codice, int n) {
    descrizioni_memoria::Voce v;
    if (!descrizioni_memoria::Cerca(chiave, codice, n, &v)) return "refused";
    if (!v.trovata) return "missing";
    return std::string(v.annullata ? "cancelled " : "") + (v.nulla ? "null" : "'" + v.testo + "'");
  }
};

TEST_F(Memoria, AnswersAreThoseOfASeekWhetherRememberedOrReadWithTheWholeKey) {
  Codici(10, "P", 400);
  ASSERT_TRUE(Sql(Mdb(1), "INSERT INTO KYX_DS_20F (S_DS_STAT, S_DS_KEY, S_DS_CODI, S_DS_D_01, S_DS_D_02) VALUES "
                          "('A', 10, 'PX', 'Via', 'x'), (' ', 10, 'PN', NULL, 'y'), (' ', 11, 'P0002', 'Other key', '')")
                  .empty());
  struct Caso {
    int64_t chiave;
    std::string codice;
    int n;
    std::string risposta;
  };
  const std::vector<Caso> casi = {
      {10, "P0002", 1, "'Descrizione P0002'"},
      {10, "p0002   ", 1, "'Descrizione P0002'"},  // no case, no trailing blanks
      {11, "P0002", 1, "'Other key'"},
      {10, "PX", 1, "cancelled 'Via'"},
      {10, "PN", 1, "null"},
      {10, "PN", 2, "'y'"},
      {10, "P0002", 14, "null"},
      {10, "ZZZ", 1, "missing"},
      {12, "P0002", 1, "missing"},
      {10, "P0002", 17, "refused"},
  };
  // A seek per lookup outside a pass; then remembered; then after the key was read whole.
  for (const Caso& c : casi) EXPECT_EQ(Risposta(c.chiave, c.codice, c.n), c.risposta) << c.codice << " " << c.n;
  descrizioni_memoria::Ambito ambito;
  for (int giro = 0; giro < 2; ++giro) {
    for (const Caso& c : casi) EXPECT_EQ(Risposta(c.chiave, c.codice, c.n), c.risposta) << giro << " " << c.codice;
  }
  for (int i = 0; i < 300; ++i) EXPECT_EQ(Risposta(10, "Q" + std::to_string(i), 1), "missing");
  const uint64_t letture = Cn_MDB1->StatementRuns();
  for (const Caso& c : casi) EXPECT_EQ(Risposta(c.chiave, c.codice, c.n), c.risposta) << "read whole: " << c.codice;
  for (int i = 1; i <= 400; i += 37) EXPECT_NE(Risposta(10, "P" + vb::Format(int64_t{i}, "0000"), 1), "missing");
  EXPECT_EQ(Cn_MDB1->StatementRuns(), letture) << "every answer from memory";
}

// Descriptions announced for a pass come with the key's first whole read; one not announced is
// read whole on its own later. Every answer is a seek's, and once all are read none needs the
// database.
TEST_F(Memoria, EveryDescriptionOfAKeyReadWholeAnswersAsASeek) {
  Codici(10, "P", 600, "  x");
  ASSERT_TRUE(Sql(Mdb(1), "UPDATE KYX_DS_20F SET S_DS_D_02 = 'due ' || S_DS_CODI WHERE S_DS_CODI LIKE 'P%3'").empty());
  ASSERT_TRUE(Sql(Mdb(1), "UPDATE KYX_DS_20F SET S_DS_STAT = 'A' WHERE S_DS_CODI = 'P0007'").empty());
  std::vector<std::string> codici;
  for (int i = 1; i <= 620; ++i) codici.push_back("P" + vb::Format(int64_t{i}, "0000"));
  const std::vector<int> numeri = {1, 14, 2};
  std::vector<std::string> seek;
  for (int n : numeri)
    for (const std::string& c : codici) seek.push_back(Risposta(10, c, n));
  descrizioni_memoria::Ambito ambito;
  descrizioni_memoria::Prevedi(10, 14);
  std::vector<std::string> memoria;
  for (int n : numeri)
    for (const std::string& c : codici) memoria.push_back(Risposta(10, c, n));
  EXPECT_EQ(memoria, seek);
  const uint64_t letture = Cn_MDB1->StatementRuns();
  memoria.clear();
  for (int n : numeri)
    for (const std::string& c : codici) memoria.push_back(Risposta(10, c, n));
  EXPECT_EQ(memoria, seek);
  // Asked in any order (backwards, each code twice over, codes skipped), the answers are the same.
  for (size_t k = 0; k < numeri.size(); ++k)
    for (size_t i = codici.size(); i-- > 0;) {
      const std::string& atteso = seek[k * codici.size() + i];
      EXPECT_EQ(Risposta(10, codici[i], numeri[k]), atteso) << codici[i];
      EXPECT_EQ(Risposta(10, codici[i], numeri[k]), atteso) << codici[i] << " again";
      if (i >= 3) {
        EXPECT_EQ(Risposta(10, codici[i - 3], numeri[k]), seek[k * codici.size() + i - 3]);
      }
    }
  EXPECT_EQ(Cn_MDB1->StatementRuns(), letture) << "every answer from memory";
}

// Before a pass reads a key whole it counts the key's rows, which on a large descriptions database
// walks a good part of its index: the count runs on a thread of its own while the pass's wait lets
// the window's events run, and the answers are a seek's.
TEST_F(Memoria, AKeyIsCountedBesideTheWindowsEvents) {
  Codici(10, "P", 600);
  std::vector<std::string> codici, seek;
  for (int i = 1; i <= 600; ++i) codici.push_back("P" + vb::Format(int64_t{i}, "0000"));
  for (const std::string& c : codici) seek.push_back(Risposta(10, c, 1));
  const std::thread::id finestra = std::this_thread::get_id();
  std::atomic<int> attese{0}, conteggi{0}, altrove{0}, con_eventi{0};
  // The count waits (boundedly) for the pass's wait to have run meanwhile.
  descrizioni_memoria::SetCountHookForTest([&] {
    ++conteggi;
    if (std::this_thread::get_id() == finestra) return;
    ++altrove;
    const int prima = attese;
    for (int i = 0; i < 2000 && attese == prima; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (attese > prima) ++con_eventi;
  });
  std::vector<std::string> risposte;
  {
    descrizioni_memoria::Ambito ambito([&](int64_t) { ++attese; });
    for (const std::string& c : codici) risposte.push_back(Risposta(10, c, 1));
  }
  descrizioni_memoria::SetCountHookForTest(nullptr);
  EXPECT_EQ(risposte, seek);
  EXPECT_EQ(conteggi, 1);
  EXPECT_EQ(altrove, 1) << "the key was counted on the window's thread";
  EXPECT_EQ(con_eventi, 1) << "the window's events did not run while the key was counted";
}

// A key read ahead on a thread of its own while a run goes on: the finishing's pass takes its rows
// instead of reading the key itself and answers as a seek does. A reading that cannot open its
// connection, or is stopped before the pass, leaves the pass to read the key as before.
TEST_F(Memoria, AKeyReadAheadAnswersAsTheKeyReadByThePass) {
  Codici(10, "P", 700, "  x");
  ASSERT_TRUE(Sql(Mdb(1), "UPDATE KYX_DS_20F SET S_DS_D_14 = NULL WHERE S_DS_CODI LIKE 'P%5'").empty());
  ASSERT_TRUE(Sql(Mdb(1), "UPDATE KYX_DS_20F SET S_DS_STAT = 'A' WHERE S_DS_CODI = 'P0007'").empty());
  std::vector<std::string> codici;
  for (int i = 1; i <= 720; ++i) codici.push_back("p" + vb::Format(int64_t{i}, "0000") + "  ");
  const std::vector<int> numeri = {14, 1};
  std::vector<std::string> seek;
  for (int n : numeri)
    for (const std::string& c : codici) seek.push_back(Risposta(10, c, n));
  const auto apri = [] {
    std::unique_ptr<data::Connection> cn;
    return mdb::Apri_Lettura(File_MDB1, cn).ok() ? std::move(cn) : nullptr;
  };
  // The reads the pass makes through the window's own connection.
  const auto passata = [&](std::vector<std::string>* risposte) {
    const uint64_t prima = Cn_MDB1->StatementRuns();
    descrizioni_memoria::Ambito ambito;
    descrizioni_memoria::Prevedi(10, 1);
    for (int n : numeri)
      for (const std::string& c : codici) risposte->push_back(Risposta(10, c, n));
    return Cn_MDB1->StatementRuns() - prima;
  };
  std::vector<std::string> proprie;
  const uint64_t letture_proprie = passata(&proprie);
  EXPECT_EQ(proprie, seek);

  struct Caso {
    const char* nome;
    std::function<std::unique_ptr<data::Connection>()> apri;
    bool ferma;  // stopped before the pass
    bool usata;
  };
  const std::vector<Caso> casi = {{"read ahead", apri, false, true},
                                  {"no connection", [] { return std::unique_ptr<data::Connection>(); }, false, false},
                                  {"stopped", apri, true, false}};
  for (const Caso& c : casi) {
    descrizioni_memoria::Anticipa(10, numeri, 720, c.apri);
    if (c.ferma) descrizioni_memoria::Chiudi_Anticipi();
    std::vector<std::string> risposte;
    const uint64_t letture = passata(&risposte);
    EXPECT_EQ(risposte, seek) << c.nome;
    if (c.usata) {
      EXPECT_LT(letture, letture_proprie) << c.nome << ": the key is not read again";
    } else {
      EXPECT_EQ(letture, letture_proprie) << c.nome;
    }
    descrizioni_memoria::Chiudi_Anticipi();
  }
  // Too few rows for the key ever to be read whole: nothing is read ahead.
  descrizioni_memoria::Anticipa(10, numeri, 100, apri);
  std::vector<std::string> risposte;
  EXPECT_EQ(passata(&risposte), letture_proprie);
  EXPECT_EQ(risposte, seek);
  descrizioni_memoria::Chiudi_Anticipi();
}

// An outline of product lines and products whose label column describes every code and whose
// level column reads every code's fourteenth description: the finishing reads the descriptions
// database a bounded number of times, and every row gets the text a seek would give it.
TEST_F(Memoria, AFinishingOverThousandsOfCodesReadsTheDescriptionsAFewHundredTimes) {
  Chiave(10, "K", 5);
  Chiave(11, "K", 4);
  ASSERT_TRUE(Sql(Mdb(0), "UPDATE CHIAVI SET ATTR = '1', KEY_D = IDX").empty());
  Riga("VALORI", {"SINF", "IDX", "ELEM"}, {"SI1", 1, 3});
  Layout(3, "Prodotti per linea");
  Elementi({{.col = 1, .calc = "#R1(011)", .snint = "S", .sntot = "S"},
            {.col = 2, .calc = "#R2(010)"},
            {.col = 3, .calc = "#R1<01>"},
            {.col = 4, .calc = "#+V001#", .tot = "T"}});
  Liv_Riga_Chiave[0] = 11;
  Liv_Riga_Chiave[1] = 10;
  constexpr int kProdotti = 3000;
  Codici(11, "", 10, "  1");
  Codici(10, "P", kProdotti + 500);
  Dati_Scaricati();
  std::string sql = "INSERT INTO KYX_D0_00F_SI1 (IDX, K_010, K_011, V_001_01, V_001_02, V_001_03) VALUES ";
  for (int i = 1; i <= kProdotti; ++i) {
    char riga[96];
    std::snprintf(riga, sizeof riga, "%s(%d, 'P%04d', '%04d', %d, 0, 0)", i > 1 ? "," : "", i, i, i % 10 + 1, i % 7 + 1);
    sql += riga;
  }
  ASSERT_TRUE(Sql(Mdb(2), sql).empty());

  const uint64_t prima = Cn_MDB1->StatementRuns();
  ASSERT_TRUE(Esegui_Elaborazione());
  EXPECT_LT(Cn_MDB1->StatementRuns() - prima, 1000u) << "before: two seeks per row";
  ASSERT_EQ(Numero_Record, kProdotti + 2 * 10 + 1);
  int dettagli = 0;
  for ((void)Rs_Griglia->MoveFirst(); !Rs_Griglia->AfterLast(); (void)Rs_Griglia->MoveNext()) {
    const std::string c000 = Rs_Griglia->Field(0).AsText(), codice = vb::RTrim(Rs_Griglia->Field(1).AsText());
    const std::string etichetta = vb::RTrim(Rs_Griglia->Field(3).AsText());
    const char tipo = c000.size() > 6 ? c000[6] : '?';
    if (tipo == '2') {
      ++dettagli;
      EXPECT_EQ(etichetta, "Descrizione " + codice) << c000;
      EXPECT_EQ(c000.size(), 11u) << "a product's fourteenth description is Null: no display level";
    } else if (tipo == '1') {
      EXPECT_EQ(etichetta, "Descrizione " + codice) << c000;
      EXPECT_EQ(c000.size(), 11u) << "character 1 of the line's \"  1\" is a blank";
    } else if (tipo == '3') {
      EXPECT_EQ(etichetta, "Totale Descrizione " + codice) << c000;
      EXPECT_EQ(c000.substr(11), "1") << "character 3 of the line's \"  1\"";
    }
  }
  EXPECT_EQ(dettagli, kProdotti);
}

}  // namespace
}  // namespace kyx::test
