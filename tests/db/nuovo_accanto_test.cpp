// The databases built beside the stored ones (the definitions of a login, the copy a description
// update works on), when the program is killed while they stand: the stored file stays as it
// was, and the next start's sweep of the data folder removes everything the killed build left
// (the new file, and the journal SQLite kept beside it in an open transaction). The user's files
// stay: named like the builds of an earlier version ("KYX_0.MDB.NEW") or like a temporary.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "db/mdb0.h"
#include "db/mdb1.h"
#include "tests/db/ambiente_db.h"
#include "tests/support/uccisione.h"

namespace kyx::test {
namespace {

class Nuovo_Accanto : public AmbienteDb {
 protected:
  Nuovo_Accanto() { Ini("[001]\nData=20240101120000\n"); }
};

TEST_F(Nuovo_Accanto, ABuildKilledWhileItStandsGoesAtTheNextStartAndTheStoredFileStays) {
  struct Caso {
    const char* nome;
    std::function<bool()> inizia;
    std::function<data::Connection*()> connessione;
    const char* riga;
  };
  const Caso casi[] = {
      {"login", Inizia_MDB0_Nuovo, [] { return Cn_MDB0.get(); }, "INSERT INTO SINF (SINF, IDX) VALUES ('VEN', 1)"},
      {"description update", Inizia_MDB1_Copia, [] { return Cn_MDB1.get(); },
       "INSERT INTO KYX_DS_20F (S_DS_STAT, S_DS_KEY, S_DS_CODI) VALUES (' ', 1, 'X')"},
  };
  ASSERT_TRUE(Apri_MDB0(false) && Apri_MDB1(false, false));
  ASSERT_TRUE(Chiudi_MDB0() && Chiudi_MDB1());
  const std::vector<std::pair<std::string, std::string>> dell_utente = {
      {"KYX_0.MDB.NEW", "mio"}, {"KYX_1.MDB.NEW", "mio"}, {".nota.MDB.tmp1_2_3x", "mio"}};
  for (const auto& [nome, byte] : dell_utente) dir.write("Dati/" + nome, byte);
  const std::string mdb0 = dir.read("Dati/KYX_0.MDB"), mdb1 = dir.read("Dati/KYX_1.MDB");
  const std::vector<std::string> prima = Voci_Dati();

  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    ASSERT_TRUE(Uccidi_Al_Punto([&](const std::function<void()>& qui) {
      if (!c.inizia()) return;
      data::Connection* cn = c.connessione();
      if (!cn || !cn->BeginTransaction().ok() || !cn->Execute(c.riga).ok()) return;
      qui();
    })) << "the build ended before it could be killed";
    ASSERT_GT(Voci_Dati().size(), prima.size()) << "the killed build left nothing";
    bool giornale = false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.file("Dati")))
      giornale = giornale || e.path().filename().string().ends_with("-journal");
    ASSERT_TRUE(giornale) << "the killed build held no open transaction";

    files::remove_orphan_temporaries(Cartella_Dati);  // the start's sweep of the data folder
    EXPECT_EQ(Voci_Dati(), prima);
    EXPECT_TRUE(dir.read("Dati/KYX_0.MDB") == mdb0);
    EXPECT_TRUE(dir.read("Dati/KYX_1.MDB") == mdb1);
    for (const auto& [nome, byte] : dell_utente)
      EXPECT_TRUE(dir.read("Dati/" + nome) == byte) << nome << " holds " << dir.read("Dati/" + nome).size() << " bytes";
  }
}

}  // namespace
}  // namespace kyx::test
