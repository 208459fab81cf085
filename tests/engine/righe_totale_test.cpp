// Subtotal rows of "L" levels when a row level has no column of its own.
#include "engine/righe_totale.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/stato_db.h"
#include "engine/dati_memoria.h"
#include "engine/risultato.h"
#include "engine/stato_motore.h"
#include "platform/data/catalog.h"
#include "platform/data/connection.h"
#include "tests/engine/ambiente_motore.h"

namespace kyx::test {
namespace {

using Righe = std::vector<std::vector<std::string>>;

// Three row levels whose middle one was skipped (its column is 0): the subtotal rows keep the row
// keys that order them after their groups; the level's key and "  totale" never land in c000.
TEST_F(Motore, ASkippedLevelNeverOverwritesTheRowKeyOfASubtotal) {
  Numero_Colonne = 3;
  Numero_Livelli = 3;
  Col_Tipo = {};
  Col_Tipo[0] = 12;
  Col_Tipo[1] = 10;
  Col_Tipo[3] = 10;
  Crea_Risultato();
  ASSERT_TRUE(Sql(Mdb(3), "INSERT INTO DATI (c000, c001, c002, c003) VALUES "
                          "('9999992', 'NORD', 1, 'X'), ('9999992', 'NORD', 2, 'Y'), ('9999992', 'SUD', 10, 'X')")
                  .empty());
  const std::array<int32_t, 10> livelli = {1, 0, 3};
  std::array<int16_t, 256> valori{};
  valori[0] = 2;
  Aggiungi_Subtotali(livelli, 0, valori);
  EXPECT_EQ(Sql(Mdb(3), "SELECT c000, c001, c002 FROM DATI ORDER BY c000, c002"),
            (Righe{{"0000012", "NORD", "1.0"},
                   {"0000012", "NORD", "2.0"},
                   {"00000131", "NORD", "3.0"},
                   {"00000132", "NORD", "3.0"},
                   {"0000022", "SUD", "10.0"},
                   {"00000231", "SUD", "10.0"},
                   {"00000232", "SUD", "10.0"}}));
  EXPECT_EQ(Sql(Mdb(3), "SELECT c003 FROM DATI WHERE c000 LIKE '_______1'"), (Righe{{"  totale"}, {"  totale"}}));
}

// Rows whose number cells are all zero or empty go, however many there are; a row with any value
// (or a text column holding anything) stays; the table recordset is left past the last row.
TEST_F(Motore, RowsWhoseNumbersAreAllZeroAreDeleted) {
  Numero_Colonne = 3;
  Col_Tipo = {};
  Col_Tipo[0] = 12;
  Col_Tipo[1] = 10;  // text: does not count
  Crea_Risultato();
  std::string valori;
  for (int i = 1; i <= 1200; ++i) {
    const char* numeri = i % 3 == 0 ? "0, NULL" : i % 3 == 1 ? "NULL, NULL" : i % 100 == 2 ? "0, 0.5" : "0, 0";
    valori += (valori.empty() ? "" : ", ") + std::string("('") + std::to_string(i) + "', 'T', " + numeri + ")";
  }
  ASSERT_TRUE(Sql(Mdb(3), "INSERT INTO DATI (c000, c001, c002, c003) VALUES " + valori).empty());
  ASSERT_TRUE(Rs_Dati->MoveFirst().ok());
  Elimina_Righe_Zero();
  EXPECT_EQ(Sql(Mdb(3), "SELECT c000, c003 FROM DATI ORDER BY 0 + c000"),
            (Righe{{"2", "0.5"}, {"302", "0.5"}, {"602", "0.5"}, {"902", "0.5"}}));
  EXPECT_TRUE(Rs_Dati->AfterLast());
  ASSERT_TRUE(Rs_Dati->MoveFirst().ok());
  EXPECT_EQ(Rs_Dati->Field(0).AsText(), "2") << "the recordset sees the rows that are left, in index order";
}

// The copy of DATI in the order of the index DATI_L, whatever order the merge left its rows in
// (an SQL database hands its groups out in none): the order the table itself gives, row key then
// key codes as the table compares them (no case, no trailing blanks, Null first, an accented
// letter after the plain one), equal keys by row id. 400 rows of codes drawn from a small set so
// that many keys are equal, plain and accented. (The key codes are never Null: the merge, the head
// and the total rows write texts.)
TEST_F(Motore, TheCopyOfDATIComesInTheOrderTheTableGivesItsRows) {
  Numero_Colonne = 2;
  Numero_Livelli = 0;
  Col_Tipo = {};
  Col_Tipo[0] = 12;
  Col_Tipo[1] = 200;
  Col_Tipo[2] = 200;  // too wide to share k001: a second key column
  Col_Chiave = {};
  Col_Chiave[1] = 1;
  Col_Chiave[2] = 2;
  Crea_Risultato();
  ASSERT_EQ(Numero_Chiavi_DATI, 2);
  // The copy as a merge leaves it: rows in the order they were made, row ids from 1.
  Dati_Memoria& m = Copia_Vuota();
  const std::vector<data::Value> chiavi = {data::Value("0000012"), data::Value("0000002"), data::Value("9999992"),
                                           data::Value::Null()};
  const std::vector<data::Value> codici = {data::Value("NORD"), data::Value("nord  "), data::Value("N\xD2RD"),
                                           data::Value("n\xF2rd"), data::Value(""),    data::Value("A"),
                                           data::Value("a"),       data::Value("AB"),   data::Value("A B"),
                                           data::Value("Z"),       data::Value("12")};
  uint32_t x = 7;
  const auto scegli = [&](const std::vector<data::Value>& v) {
    x = x * 1103515245u + 12345u;
    return v[(x >> 8) % v.size()];
  };
  for (int i = 0; i < 400; ++i) {
    m.Aggiungi({scegli(chiavi), data::Value("x"), data::Value("y"), scegli(codici), scegli(codici)}, i + 1);
  }
  Indicizza_Dati_Memoria(m);
  m.aperta = m.modificata = true;
  Righe ordine;
  for (size_t r : Ordine_DATI_L(m)) ordine.push_back({std::to_string(m.rowid[r])});
  Scrivi_Dati_Memoria();
  // The table's order through the program's own connection: its collation, not the tests' simpler
  // one (for which trailing blanks count).
  std::unique_ptr<data::Statement> st;
  ASSERT_TRUE(Cn_MDB3->Prepare("SELECT rowid FROM DATI ORDER BY c000, k001, k002, rowid", &st).ok());
  Righe tabella;
  bool riga = false;
  while (st->Step(&riga).ok() && riga) tabella.push_back({st->Read(0).AsText()});
  EXPECT_EQ(ordine, tabella);
}

// The copy written back leaves DATI's two indexes and its commit to whatever reads it next by its
// keys: the total row goes in without them, and a reader by the keys (the copy opened again)
// makes DATI whole first: its indexes, its rows committed for every connection to see.
TEST_F(Motore, AWrittenCopyLeavesItsIndexesAndCommitToTheFirstReaderByItsKeys) {
  Risultato_Una_Chiave();
  Dati_Memoria& m = Copia_Vuota();
  for (const char* codice : {"SUD", "NORD", "EST"})
    m.Aggiungi({data::Value("0000012"), data::Value(codice), data::Value(codice)}, static_cast<int64_t>(m.Righe()) + 1);
  Indicizza_Dati_Memoria(m);
  m.aperta = m.modificata = true;
  Scrivi_Dati_Memoria();

  const auto indici = [] {
    std::vector<data::IndexInfo> i;
    EXPECT_TRUE(data::Catalog(*Cn_MDB3).Indexes("DATI", &i).ok());
    return i.size();
  };
  EXPECT_EQ(indici(), 0u);
  EXPECT_TRUE(Cn_MDB3->InTransaction());
  Riga_Totale();
  EXPECT_EQ(indici(), 0u) << "the total row is only added";

  ASSERT_TRUE(Apri_Dati_Memoria());
  EXPECT_EQ(indici(), 2u);
  EXPECT_FALSE(Cn_MDB3->InTransaction());
  EXPECT_EQ(Sql(Mdb(3), "SELECT c000, k001 FROM DATI ORDER BY rowid"),
            (Righe{{"0000012", "SUD"}, {"0000012", "NORD"}, {"0000012", "EST"}, {"9999994", "-"}}));
  std::vector<std::string> letti;
  for (size_t r = 0; r < Copia_Dati().Righe(); ++r) letti.push_back(Copia_Dati().Cella(r, 2).AsText());
  EXPECT_EQ(letti, (std::vector<std::string>{"-", "EST", "NORD", "SUD"})) << "read in the order of DATI_L2";
  Scrivi_Dati_Memoria();  // unchanged: nothing written, nothing left to do
  EXPECT_EQ(indici(), 2u);
  Completa_Dati();
  EXPECT_FALSE(Cn_MDB3->InTransaction());
}

}  // namespace
}  // namespace kyx::test
