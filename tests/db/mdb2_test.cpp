/*
 * Tests how Apri_MDB2 builds the data database KYX_2.MDB from the definitions in KYX_0.MDB, and
 * the answers of Verifica_Struttura_MDB2. The file gets one value table per system, named
 * KYX_D0_00F_ plus the system code, and the register KYX_CARICATI. The Mdb2 fixture opens MDB0 and
 * writes two systems in its constructor, so MDB0 is always open and its recordsets are on their
 * first row before Apri_MDB2 runs. Registro then puts rows into the built file, so a test can see
 * whether a compaction, rebuild or check kept or dropped them.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "db/mdb0.h"
#include "db/mdb2.h"
#include "tests/db/ambiente_db.h"

namespace kyx::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Definitions of two systems: VEN (keys of every kind, three values) and O'K (one key, one value).
class Mdb2 : public AmbienteDb {
 public:
  // Prepara is also called again by the structure check test after it has reset the state and
  // deleted both files.
  Mdb2() { Prepara(); }
  void Prepara() {
    ASSERT_TRUE(Apri_MDB0(false));
    // Only keys of kind K, A and D become K_ columns: VEN's keys 1, 3 and 12 do, while keys 2 (I)
    // and 4 (a) do not. Each VALORI row gives ELEM value columns, so ('VEN', 5, 0) gives none. The
    // quote in O'K checks that table names are quoted.
    Definizioni(
        "INSERT INTO SINF (SINF, IDX) VALUES ('VEN', 1), ('O''K', 2);"
        "INSERT INTO CHIAVI (SINF, IDX, LUN, KINDB) VALUES ('VEN', 1, 6, 'K'), ('VEN', 2, 3, 'I'), ('VEN', 3, 10, 'A'),"
        " ('VEN', 4, 2, 'a'), ('VEN', 12, 8, 'D'), ('O''K', 1, 4, 'K');"
        "INSERT INTO VALORI (SINF, IDX, ELEM) VALUES ('VEN', 3, 1), ('VEN', 1, 2), ('VEN', 5, 0), ('O''K', 2, 1);");
  }
  // Changes the definitions through Cn_MDB0 and puts the three recordsets on their first row, as
  // the loaders leave them.
  void Definizioni(const std::string& sql) {
    // All statements go through one Execute on the definitions connection.
    ASSERT_TRUE(Cn_MDB0->Execute(sql).ok()) << sql;
    for (auto* rs : {&Rs_Sinf, &Rs_Chiavi, &Rs_Valori}) ASSERT_TRUE((*rs)->MoveFirst().ok());
  }
  void Registro() {
    // Two register rows, IDX 1 for VEN and 2 for O'K, and one VEN value row. An empty result means
    // every statement succeeded.
    ASSERT_TRUE(Sql(Mdb(2), "INSERT INTO KYX_CARICATI (IDX, SINF) VALUES (1, 'VEN'), (2, 'O''K');"
                            "INSERT INTO \"KYX_D0_00F_VEN\" (IDX, K_001) VALUES (1, 'ROMA');")
                    .empty());
  }
};

TEST_F(Mdb2, BuildsOneValueTablePerSystemAndTheRegister) {
  // Without Precisione_15 the value columns are exact decimals.
  Precisione_15 = false;
  ASSERT_TRUE(Apri_MDB2(false, false));
  ASSERT_TRUE(MDB2_Aperto());
    // Systems in the order of SINF's index.
  EXPECT_EQ(Tabelle(Mdb(2)), (std::vector<std::string>{"KYX_D0_00F_O'K", "KYX_D0_00F_VEN", "KYX_CARICATI"}));
  const std::string n = " DECIMAL(17,3)";
  // Worked example: keys 1, 3 and 12 with lengths 6, 10 and 8, then value 1 with ELEM 2 (V_001_01,
  // V_001_02) and value 3 with ELEM 1 (V_003_01). The columns follow key and value index order,
  // not VALORI row order.
  EXPECT_EQ(Colonne(Mdb(2), "KYX_D0_00F_VEN"),
            "IDX INTEGER|K_001 TEXT(6)|K_003 TEXT(10)|K_012 TEXT(8)|V_001_01" + n + "|V_001_02" + n + "|V_003_01" + n);
  // Index names follow the MDB0 pattern: short name, double underscore, table name.
  EXPECT_EQ(Indici(Mdb(2), "KYX_D0_00F_O'K"), (std::map<std::string, std::string>{{"KYX_D0_00FX__KYX_D0_00F_O'K", "IDX"}}));
  EXPECT_EQ(Colonne(Mdb(2), "KYX_CARICATI"),
            "IDX INTEGER|SINF TEXT(10)|DATAORA TEXT(20)|NUM_REC INTEGER|STATO TEXT(1)|FILTRO LONGTEXT(512)|"
            "FILTRO_SQL LONGTEXT(512)");
  EXPECT_EQ(Indici(Mdb(2), "KYX_CARICATI"), (std::map<std::string, std::string>{{"KYX_CARICATI_L__KYX_CARICATI", "IDX,SINF"}}));
  EXPECT_EQ(Rs_Caricati->index(), "KYX_CARICATI_L");

  // With Precisione_15 a rebuilt file has double value columns.
  Precisione_15 = true;
  // The first argument asks for a rebuild. O'K has key 1 of kind K and length 4, and value 2 with
  // one element, now stored as DOUBLE.
  ASSERT_TRUE(Apri_MDB2(true, false));
  EXPECT_EQ(Colonne(Mdb(2), "KYX_D0_00F_O'K"), "IDX INTEGER|K_001 TEXT(4)|V_002_01 DOUBLE");
}

TEST_F(Mdb2, IncompleteDefinitionsCreateNoFileAndLeaveTheDatabaseNotOpen) {
  // With VALORI empty, the open still answers true but creates no file and leaves Cn_MDB2 empty.
  Definizioni("DELETE FROM VALORI");
  EXPECT_TRUE(Apri_MDB2(false, false));
  EXPECT_FALSE(MDB2_Aperto());
  EXPECT_FALSE(Cn_MDB2);
  EXPECT_FALSE(files::file_exists(Mdb(2)));
  // The check compares (rather than answering 3) as soon as one table holds rows.
  EXPECT_EQ(Verifica_Struttura_MDB2(), 1);
}

TEST_F(Mdb2, DefinitionsNotOpenAreAnErrorNotASilentSuccess) {
  // With the definitions closed, the open fails with a numbered message instead of succeeding with
  // nothing built.
  ASSERT_TRUE(Chiudi_MDB0());
  host.expect(Errore("Errore 018 ", data::kNotOpen));
  EXPECT_FALSE(Apri_MDB2(false, false));
  EXPECT_FALSE(MDB2_Aperto());
}

TEST_F(Mdb2, CompactionKeepsTheRowsAndRebuildDeletesThemWithoutCompacting) {
  ASSERT_TRUE(Apri_MDB2(false, false));
  Registro();
  Debug_Attivo = true;
  // Compaction with Debug_Attivo writes one log line and keeps both register rows.
  ASSERT_TRUE(Apri_MDB2(false, true));
  EXPECT_EQ(host.log().size(), 1u);
  EXPECT_EQ(Sql(Mdb(2), "SELECT count(*) FROM KYX_CARICATI"), (Rows{{"2"}}));
  ASSERT_TRUE(Apri_MDB2(true, true));
  EXPECT_EQ(host.log().size(), 1u);  // the file was gone: nothing to compact
  EXPECT_EQ(Sql(Mdb(2), "SELECT count(*) FROM KYX_CARICATI"), (Rows{{"0"}}));
  EXPECT_TRUE(MDB2_Aperto());
}

TEST_F(Mdb2, ARebuildThatCannotBeMadeKeepsTheOldFile) {
  ASSERT_TRUE(Apri_MDB2(false, false));
  Registro();
  // A half-built copy that a killed rebuild left is no obstacle, and goes; the rebuild leaves
  // nothing beside the file.
  const pid_t finito = ::fork();
  if (finito == 0) ::_exit(0);
  ::waitpid(finito, nullptr, 0);
  const std::string lasciata = "Dati/" + files::temporary_name("KYX_2.MDB", finito, 0, 1);
  ASSERT_TRUE(files::make_folder(dir.file(lasciata)));
  dir.write(lasciata + "/KYX_2.MDB", "half");
  // The rebuild removes the stale folder and produces an empty register.
  ASSERT_TRUE(Apri_MDB2(true, false));
  EXPECT_EQ(Sql(Mdb(2), "SELECT count(*) FROM KYX_CARICATI"), (Rows{{"0"}}));
  EXPECT_FALSE(files::exists(dir.file(lasciata)));
  // Only the two database files remain in the folder; the rebuild leaves no temporary entries.
  EXPECT_EQ(Voci_Dati(), (std::vector<std::string>{"KYX_0.MDB", "KYX_2.MDB"}));
  Registro();
  // Without the definitions nothing can be built: the data loaded so far stay.
  ASSERT_TRUE(Chiudi_MDB0());
  host.expect(Errore("Errore 018 ", data::kNotOpen));
  EXPECT_FALSE(Apri_MDB2(true, false));
  EXPECT_EQ(Sql(Mdb(2), "SELECT count(*) FROM KYX_CARICATI"), (Rows{{"2"}}));
}

TEST_F(Mdb2, FileThatIsNotADatabaseIsReportedAndLeftAlone) {
  // The literal is turned into a string at its embedded NUL, so only "SQLite format 2" is written,
  // as the read-back confirms.
  dir.write("Dati/KYX_2.MDB", "SQLite format 2\0garbage");
  host.expect(Errore("Errore 018 ", data::kNotADatabase));
  EXPECT_FALSE(Apri_MDB2(false, false));
  EXPECT_EQ(dir.read("Dati/KYX_2.MDB"), "SQLite format 2");
  // For a file that is not a database the check answers 9, the same as when the definitions are
  // not open.
  EXPECT_EQ(Verifica_Struttura_MDB2(), 9);
}

// One structure check scenario: a change applied after a clean build, and the answer expected.
struct Caso {
  const char* nome;
  std::function<void(Mdb2&)> prepara;
  int32_t esito;
  std::vector<std::string> tabelle;  // the tables afterwards; empty = unchanged
};

TEST_F(Mdb2, StructureCheckAnswersEachResult) {
  // What remains when O'K is dropped from the file: the VEN table and the register.
  const std::vector<std::string> senza_ok{"KYX_D0_00F_VEN", "KYX_CARICATI"};
  const std::vector<Caso> casi = {
      {"fits", [](Mdb2&) {}, 0, {}},
      {"extra column after the expected ones",
       [](Mdb2& t) { Sql(t.Mdb(2), "ALTER TABLE KYX_D0_00F_VEN ADD ZZ TEXT(3)"); }, 0, {}},
      {"a key of kind I added", [](Mdb2& t) { t.Definizioni("INSERT INTO CHIAVI (SINF, IDX, LUN, KINDB) VALUES ('VEN', 7, 5, 'I')"); }, 0, {}},
      {"no file", [](Mdb2& t) { data::DeleteDatabaseFile(t.Mdb(2)); }, 1, {}},
      {"definitions empty", [](Mdb2& t) { t.Definizioni("DELETE FROM SINF; DELETE FROM CHIAVI; DELETE FROM VALORI"); }, 3, {}},
      {"system without table",
       [](Mdb2& t) { t.Definizioni("INSERT INTO SINF (SINF) VALUES ('NUOVO'); DELETE FROM CHIAVI WHERE SINF = 'O''K'"); }, 2, {}},
      {"key length changed", [](Mdb2& t) { t.Definizioni("UPDATE CHIAVI SET LUN = 7 WHERE SINF = 'VEN' AND IDX = 1"); }, 2, {}},
      {"key kind changed", [](Mdb2& t) { t.Definizioni("UPDATE CHIAVI SET KINDB = 'K' WHERE SINF = 'VEN' AND IDX = 4"); }, 2, {}},
      {"old single value table", [](Mdb2& t) { Sql(t.Mdb(2), "CREATE TABLE KYX_D0_00F (IDX INTEGER)"); }, 2, {}},
      {"register with a column more", [](Mdb2& t) { Sql(t.Mdb(2), "ALTER TABLE KYX_CARICATI ADD EXTRA TEXT(1)"); }, 2, {}},
      {"system left without keys and values is dropped",
       [](Mdb2& t) { t.Definizioni("DELETE FROM CHIAVI WHERE SINF = 'O''K'; DELETE FROM VALORI WHERE SINF = 'O''K'"); }, 0, senza_ok},
      {"dropped also when a value element no longer fits",
       [](Mdb2& t) {
         // O'K is dropped as in the case before, and VEN's value 1 grows from two elements to
         // three, so the check answers 2 while still removing O'K.
         t.Definizioni("DELETE FROM CHIAVI WHERE SINF = 'O''K'; DELETE FROM VALORI WHERE SINF = 'O''K';"
                       "UPDATE VALORI SET ELEM = 3 WHERE SINF = 'VEN' AND IDX = 1");
       },
       2, senza_ok},
      {"definitions not open", [](Mdb2&) { Rs_Valori.reset(); }, 9, {}},
  };
  // Each case starts again from deleted files, fresh definitions, a fresh build and the register
  // rows, so no change leaks into the next case.
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    stato_db::reset();
    data::DeleteDatabaseFile(Mdb(0));
    data::DeleteDatabaseFile(Mdb(2));
    Prepara();
    ASSERT_TRUE(Apri_MDB2(false, false));
    Registro();
    c.prepara(*this);
    EXPECT_EQ(Verifica_Struttura_MDB2(), c.esito);
    // When O'K's table is dropped its register row goes too, leaving only VEN's.
    if (!c.tabelle.empty()) {
      EXPECT_EQ(Tabelle(Mdb(2)), c.tabelle);
      EXPECT_EQ(Sql(Mdb(2), "SELECT SINF FROM KYX_CARICATI"), (Rows{{"VEN"}}));
    } else if (c.esito != 1) {
      EXPECT_EQ(Sql(Mdb(2), "SELECT count(*) FROM KYX_CARICATI"), (Rows{{"2"}}));
    }
    // The check uses a connection of its own.
    EXPECT_TRUE(MDB2_Aperto() || c.esito == 1);
  }
}

}  // namespace
}  // namespace kyx::test
