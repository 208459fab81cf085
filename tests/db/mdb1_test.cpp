#include <gtest/gtest.h>

#include <functional>

#include "common/impostazioni.h"
#include "db/mdb1.h"
#include "tests/db/ambiente_db.h"

namespace kyx::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class Mdb1 : public AmbienteDb {
 protected:
  Mdb1() { Ini("[001]\nData=20240101120000\n"); }
  std::string Data() const { return Leggi_Ini("001", "Data", "?"); }
  // A file of an older version: the old tables, optionally with the current one, and some rows.
  void File_Vecchio(bool con_20F) {
    std::string sql = "CREATE TABLE KYX_DS_00F (A TEXT); CREATE TABLE KYX_DS_10F (B TEXT);";
    if (con_20F) {
      ASSERT_TRUE(Apri_MDB1(false, false));
      ASSERT_TRUE(Chiudi_MDB1());
    }
    ASSERT_TRUE(Sql(Mdb(1), sql).empty());
  }
};

TEST_F(Mdb1, NewFileHasTheDescriptionsTableAndLeavesTheDataKeyAlone) {
  ASSERT_TRUE(Apri_MDB1(false, false));
  EXPECT_EQ(Tabelle(Mdb(1)), (std::vector<std::string>{"KYX_DS_20F"}));
  std::string attese = "S_DS_STAT TEXT(1)|S_DS_KEY SMALLINT|S_DS_CODI TEXT(30)";
  for (int j = 1; j <= 16; ++j) attese += std::string("|S_DS_D_") + (j < 10 ? "0" : "") + std::to_string(j) + " TEXT(40)";
  EXPECT_EQ(Colonne(Mdb(1), "KYX_DS_20F"), attese);
  EXPECT_EQ(Indici(Mdb(1), "KYX_DS_20F"),
            (std::map<std::string, std::string>{{"KYX_DS_21L__KYX_DS_20F", "S_DS_KEY,S_DS_CODI"}}));
  ASSERT_TRUE(Rs_Descrizioni && Rs_Descrizioni->IsOpen());
  EXPECT_EQ(Rs_Descrizioni->index(), "KYX_DS_21L");
  EXPECT_EQ(Data(), "20240101120000");
}

TEST_F(Mdb1, OldTablesAreDroppedAndAMissingCurrentTableAsksForAFullReload) {
  File_Vecchio(false);
  ASSERT_TRUE(Apri_MDB1(false, false));
  EXPECT_EQ(Tabelle(Mdb(1)), (std::vector<std::string>{"KYX_DS_20F"}));
  EXPECT_EQ(Data(), "20000101010101");
}

TEST_F(Mdb1, OldTablesBesideTheCurrentOneAreDroppedWithoutReload) {
  File_Vecchio(true);
  ASSERT_TRUE(Apri_MDB1(false, false));
  EXPECT_EQ(Tabelle(Mdb(1)), (std::vector<std::string>{"KYX_DS_20F"}));
  EXPECT_EQ(Data(), "20240101120000");
}

TEST_F(Mdb1, RowsMarkedAGoAtAnOpeningWithoutCompactionOnly) {
  ASSERT_TRUE(Apri_MDB1(false, false));
  ASSERT_TRUE(Chiudi_MDB1());
  ASSERT_TRUE(Sql(Mdb(1), "INSERT INTO KYX_DS_20F (S_DS_STAT, S_DS_KEY, S_DS_CODI) VALUES "
                          "('A', 1, 'X1'), ('a', 1, 'X2'), (' ', 1, 'X3'), ('A', 2, 'X4')").empty());
  // Compaction: no purge, no look at the tables, and the time of the copy in the debug log.
  Debug_Attivo = true;
  File_Vecchio(false);
  ASSERT_TRUE(Apri_MDB1(false, true));
  EXPECT_EQ(Sql(Mdb(1), "SELECT count(*) FROM KYX_DS_20F"), (Rows{{"4"}}));
  EXPECT_EQ(Tabelle(Mdb(1)).size(), 3u);
  ASSERT_EQ(host.log().size(), 1u);
  EXPECT_TRUE(vb::Like(host.log()[0], "#*.####")) << host.log()[0];
  EXPECT_FALSE(files::file_exists(Dati("KYX_1_NEW.MDB")));

  ASSERT_TRUE(Apri_MDB1(false, false));
  EXPECT_EQ(Sql(Mdb(1), "SELECT S_DS_CODI FROM KYX_DS_20F ORDER BY rowid"), (Rows{{"X2"}, {"X3"}}));
  EXPECT_EQ(Tabelle(Mdb(1)), (std::vector<std::string>{"KYX_DS_20F"}));
}

// Looking for rows marked "A" reads every row: an opening does it only when the file may hold
// some. A file an opening (or an update) left without them, closed with nothing written since, is
// opened again, and copied for an update, without the look; a write by the program itself or by
// anything else makes the look needed again, and it still takes the rows out.
TEST_F(Mdb1, RowsMarkedAAreLookedForOnlyWhenTheFileMayHoldSome) {
  const std::string righe = "INSERT INTO KYX_DS_20F (S_DS_STAT, S_DS_KEY, S_DS_CODI) VALUES ";
  ASSERT_TRUE(Apri_MDB1(false, false));
  ASSERT_TRUE(Chiudi_MDB1());
  ASSERT_TRUE(Sql(Mdb(1), righe + "(' ', 1, 'X1'), ('A', 1, 'X2')").empty());
  // Statement runs of an opening: what it costs the connection, with and without the look.
  const auto Apertura = [] {
    EXPECT_TRUE(Apri_MDB1(false, false));
    return Cn_MDB1 ? Cn_MDB1->StatementRuns() : 0;
  };
  const uint64_t Con_Ricerca = Apertura();  // written behind the program's back: looked through
  EXPECT_EQ(Sql(Mdb(1), "SELECT S_DS_CODI FROM KYX_DS_20F"), (Rows{{"X1"}}));
  EXPECT_LT(Apertura(), Con_Ricerca);  // reopened as it was left
  ASSERT_TRUE(Inizia_MDB1_Copia());
  EXPECT_LT(Cn_MDB1->StatementRuns(), Con_Ricerca);  // the update's copy of it
  ASSERT_TRUE(Annulla_MDB1_Copia());

  struct Caso {
    const char* nome;
    std::function<void()> scrivi;
  };
  const Caso casi[] = {
      {"another program's row", [&] { ASSERT_TRUE(Sql(Mdb(1), righe + "('A', 3, 'X3')").empty()); }},
      {"another program's row while the file is open",
       [&] {
         ASSERT_TRUE(Apri_MDB1(false, false));
         ASSERT_TRUE(Sql(Mdb(1), righe + "('A', 4, 'X4')").empty());
       }},
      {"the program's own mark",
       [&] {
         ASSERT_TRUE(Apri_MDB1(false, false));
         ASSERT_TRUE(Rs_Descrizioni->Seek({data::Value(int64_t{1}), data::Value("X1")}).ok());
         ASSERT_TRUE(Rs_Descrizioni->Set(0, data::Value("A")).ok());
         ASSERT_TRUE(Rs_Descrizioni->Update().ok());
       }},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    ASSERT_TRUE(Apri_MDB1(false, false));
    ASSERT_TRUE(Chiudi_MDB1());
    c.scrivi();
    EXPECT_EQ(Apertura(), Con_Ricerca);
    EXPECT_EQ(Sql(Mdb(1), "SELECT count(*) FROM KYX_DS_20F WHERE S_DS_STAT = 'A'"), (Rows{{"0"}}));
  }
}

// The box speaks the program's language: the number, the Italian text with the file, what the user
// can do about it, and the database it was about. Done so, the next opening makes a new file.
TEST_F(Mdb1, FileThatIsNotADatabaseIsReportedAndLeftAlone) {
  dir.write("Dati/KYX_1.MDB", std::string(4096, '\0'));
  for (bool compatta : {false, true}) {
    host.expect(Errore("Errore 017 ", data::kNotADatabase));
    EXPECT_FALSE(Apri_MDB1(false, compatta));
    EXPECT_FALSE(Rs_Descrizioni);
    EXPECT_EQ(host.shown().back().text,
              "Errore 017 \r3343\rIl file non \xE8 un database in un formato riconosciuto: " + Mdb(1) +
                  ".\rChiudere il programma e spostare o rinominare il file: al prossimo avvio il programma ne crea "
                  "uno nuovo, vuoto\rnel trattamento di MDB1");
  }
  EXPECT_EQ(dir.read("Dati/KYX_1.MDB"), std::string(4096, '\0'));
  ASSERT_TRUE(files::rename_file(Mdb(1), Dati("KYX_1.VECCHIO")));
  EXPECT_TRUE(Apri_MDB1(false, false));
  EXPECT_EQ(Sql(Mdb(1), "SELECT count(*) FROM KYX_DS_20F"), (Rows{{"0"}}));
}

}  // namespace
}  // namespace kyx::test
