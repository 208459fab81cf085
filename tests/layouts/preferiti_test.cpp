// The favourites tree on disk: the scan, the number a new favourite takes, typed names, and the
// moves of a file pair and of a folder that never replace what they land on.
#include <gtest/gtest.h>

#include "common/stato.h"
#include "layouts/preferiti.h"
#include "tests/support/temp_dir.h"
#include "platform/files/files.h"

namespace kyx::test {
namespace {

// Each test runs between two preferiti::reset() calls and gets its own temporary folder, so no
// scan state and no file carries over from another test.
class Preferiti : public ::testing::Test {
 protected:
  Preferiti() {
    preferiti::reset();
    // The root key mixes a slash and a backslash, and Chiave joins with backslashes. The expected
    // keys are therefore built the same way the code under test gets its root, while Sotto builds
    // the real on-disk path with slashes.
    radice = dir.path() + "/Dati\\PREFERITI";
    files::make_folder(dir.file("Dati/PREFERITI"));
  }
  ~Preferiti() override { preferiti::reset(); }

  // A favourite's pair in a folder below the root ("" = the root itself).
  void Coppia(const std::string& cartella, const std::string& numero, const std::string& titolo,
              const std::string& risultato = "R") {
    // For example, cartella "Vendite/Nord" and numero "000017" give
    // .../Dati/PREFERITI/Vendite/Nord/KYX_E_000017. Cutting at the last '/' leaves the folder to
    // create.
    const std::string f = dir.file("Dati/PREFERITI/" + (cartella.empty() ? "" : cartella + "/") + "KYX_E_" + numero);
    files::make_folder(f.substr(0, f.rfind('/')));
    // The layout file holds a [Q-KRE] section with CRLF lines. _Elab____ becomes the entry's
    // Testo, and _Link____ and _Anno____ are the values checked on the last entry.
    ASSERT_TRUE(files::write_file_atomic(f + "_2.DAT", "[Q-KRE]\r\n_Elab____=" + titolo +
                                                        "\r\n_Link____=[Link]\r\n_Anno____=2024\r\n"));
    // An empty risultato writes only the _2 file, so the favourite has its layout but no saved
    // result.
    if (!risultato.empty()) {
      ASSERT_TRUE(files::write_file_atomic(f + "_1.DAT", risultato));
    }
  }
  std::string Sotto(const std::string& rel) const { return dir.file("Dati/PREFERITI/" + rel); }
  std::string Chiave(const std::string& rel) const { return radice + "\\" + rel; }

  TempDir dir;
  std::string radice;
};

TEST_F(Preferiti, TheScanListsSubFoldersFirstThenFavouritesAndFindsTheHighestNumber) {
  Coppia("Vendite", "000003", "Tre");
  Coppia("Vendite/Nord", "000017", "Diciassette");
  Coppia("", "000005", "Cinque");
  Coppia("", "00012", "Cinque cifre");
  Coppia("", "000012", "Solo risultato");
  // Only the result file of 000012 remains. It is neither listed nor counted, so it cannot raise
  // the highest number to 12.
  files::remove_file(Sotto("KYX_E_000012_2.DAT"));
  ASSERT_TRUE(files::make_folder(Sotto("Acquisti")));

  const auto voci = Elenco_Preferiti(radice);
  std::vector<std::string> visto;
  for (const auto& v : voci) visto.push_back(std::string(1, v.Tag) + " " + v.Chiave + " < " + v.Padre + " : " + v.Testo);
  // Folders come first, in name order, each with its parent's key. Then come the favourites, and
  // the five-digit "00012" appears nowhere.
  const std::vector<std::string> atteso = {
      "C " + Chiave("Acquisti") + " < " + radice + " : Acquisti",
      "C " + Chiave("Vendite") + " < " + radice + " : Vendite",
      "C " + Chiave("Vendite\\Nord") + " < " + Chiave("Vendite") + " : Nord",
      "F " + Chiave("Vendite\\Nord\\KYX_E_000017_2.DAT") + " < " + Chiave("Vendite\\Nord") + " : Diciassette",
      "F " + Chiave("Vendite\\KYX_E_000003_2.DAT") + " < " + Chiave("Vendite") + " : Tre",
      "F " + Chiave("KYX_E_000005_2.DAT") + " < " + radice + " : Cinque",
  };
  EXPECT_EQ(visto, atteso);
  // 17 lives two folders down, so the highest number is taken over the whole tree, not just the
  // root.
  EXPECT_EQ(Ultimo_Preferito, 17);
  EXPECT_EQ(voci.back().Link, "[Link]");
  EXPECT_EQ(voci.back().Anno, "2024");

  files::remove_files(Sotto("Vendite/Nord"), "*.DAT");
  files::remove_files(Sotto("Vendite"), "*.DAT");
  files::remove_files(Sotto(""), "*.DAT");
  // With no .DAT left anywhere, the rescan brings Ultimo_Preferito down to 0 instead of keeping 17
  // from the earlier scan.
  Elenco_Preferiti(radice);
  EXPECT_EQ(Ultimo_Preferito, 0);
}

TEST_F(Preferiti, AFavouriteIsKnownByItsFileNameWhateverItsFoldersAreCalled) {
  // Folders whose names hold "KYX_E_" (a year's archive, say) show their favourites like any other.
  Coppia("KYX_E_2023", "000021", "Archivio");
  // A folder named exactly like a favourite's file is still treated as a folder. Its own favourite
  // 000022 is listed and sets the highest number to 22.
  Coppia("KYX_E_000009_2.DAT", "000022", "Cartella col nome di un file");
  const auto voci = Elenco_Preferiti(radice);
  std::vector<std::string> preferiti;
  for (const auto& v : voci)
    if (v.Tag == 'F') preferiti.push_back(v.Testo);
  EXPECT_EQ(preferiti, (std::vector<std::string>{"Cartella col nome di un file", "Archivio"}));
  EXPECT_EQ(Ultimo_Preferito, 22);

  int32_t numero = 0;
  // Each name breaks one rule in turn: a trailing extra character, a leading extra character, five
  // digits, and a letter among the digits.
  for (const char* nome : {"KYX_E_000001_2.DATX", "XKYX_E_000001_2.DAT", "KYX_E_00001_2.DAT", "KYX_E_00000A_2.DAT"})
    EXPECT_FALSE(Preferito_Valido(radice + "\\" + nome, numero)) << nome;
  // numero is an out parameter, filled from the six digits of the file name even inside a folder
  // named KYX_E_2023.
  EXPECT_TRUE(Preferito_Valido(radice + "\\KYX_E_2023\\KYX_E_000021_2.DAT", numero));
  EXPECT_EQ(numero, 21);
}

TEST_F(Preferiti, ANewFavouriteTakesTheNextNumberTheFolderDoesNotHold) {
  Coppia("Vendite", "000003", "Tre");
  Coppia("Acquisti", "000004", "Altro");
  // An empty result still leaves the _2 file, so 000005 counts and the highest number is 5.
  Coppia("Acquisti", "000005", "Altro", "");
  Elenco_Preferiti(radice);
  ASSERT_EQ(Ultimo_Preferito, 5);
  // Files of numbers above the last favourite (a result without its layout file, say) stay.
  ASSERT_TRUE(files::write_file_atomic(Sotto("Vendite/KYX_E_000006_1.DAT"), "orfano"));
  ASSERT_TRUE(files::write_file_atomic(Sotto("Vendite/KYX_E_000007_2.DAT"), "[Q-KRE]\r\n"));
  // Vendite holds a _1 of 6 and a _2 of 7, so 8 is the first number past both files and the last
  // favourite. Acquisti holds 4 and 5, so it gets 6.
  EXPECT_EQ(Numero_Libero(Chiave("Vendite")), 8);
  EXPECT_EQ(Numero_Libero(Chiave("Acquisti")), 6);
}

TEST_F(Preferiti, TypedNamesThatWouldNotStayOneNameAreRefused) {
  struct Caso {
    std::string nome;
    bool valido;
  };
  // The length limit falls between 255 and 256 bytes of 'a'. Empty names, dot names, separators, a
  // newline and an embedded NUL are all refused.
  const Caso casi[] = {
      {"Vendite 2024", true}, {"Cr\xE9" "dito", true}, {std::string(255, 'a'), true},
      {"", false}, {".", false}, {"..", false}, {"a/b", false}, {"..\\..\\x", false}, {"riga\nnuova", false},
      {std::string("a\0b", 3), false}, {std::string(256, 'a'), false}, {std::string(128, '\xE8'), false},
  };
  for (const Caso& c : casi) {
    std::string m;
    EXPECT_EQ(Nome_Cartella_Valido(c.nome, m), c.valido) << c.nome;
    // The message is filled exactly when the name is refused and left empty when it is accepted.
    EXPECT_EQ(m.empty(), c.valido) << c.nome;
  }
  std::string m;
  EXPECT_TRUE(Testo_Preferito_Valido("Vendite | Nord", m));
  // The title goes after _Elab____= in a CRLF file, so a CRLF inside it would start a new key line
  // there.
  EXPECT_FALSE(Testo_Preferito_Valido("Vendite\r\n_NKey____=X", m));
  EXPECT_FALSE(m.empty());
}

TEST_F(Preferiti, AMoveTakesBothFilesOrRefusesAndLeavesBoth) {
  Coppia("Vendite", "000003", "Tre", "risultato 3");
  ASSERT_TRUE(files::make_folder(Sotto("Acquisti")));
  std::string nuovo, m;
  ASSERT_TRUE(Sposta_Preferito(Chiave("Vendite\\KYX_E_000003_2.DAT"), Chiave("Acquisti"), nuovo, m)) << m;
  EXPECT_EQ(nuovo, Chiave("Acquisti\\KYX_E_000003_2.DAT"));
  EXPECT_TRUE(files::file_exists(Sotto("Acquisti/KYX_E_000003_2.DAT")));
  EXPECT_TRUE(files::file_exists(Sotto("Acquisti/KYX_E_000003_1.DAT")));
  // The source folder is left with nothing at all, neither file.
  EXPECT_TRUE(files::list_files(Sotto("Vendite"), "*").empty());

  // A target folder holding a file of either name: nothing moves, nothing is replaced.
  for (const char* occupato : {"KYX_E_000003_2.DAT", "KYX_E_000003_1.DAT"}) {
    SCOPED_TRACE(occupato);
    ASSERT_TRUE(files::write_file_atomic(Sotto(std::string("Vendite/") + occupato), "altro"));
    m.clear();
    EXPECT_FALSE(Sposta_Preferito(Chiave("Acquisti\\KYX_E_000003_2.DAT"), Chiave("Vendite"), nuovo, m));
    EXPECT_NE(m.find("stesso nome"), std::string::npos) << m;
    EXPECT_EQ(dir.read("Dati/PREFERITI/Vendite/" + std::string(occupato)), "altro");
    EXPECT_EQ(dir.read("Dati/PREFERITI/Acquisti/KYX_E_000003_1.DAT"), "risultato 3");
    EXPECT_TRUE(files::file_exists(Sotto("Acquisti/KYX_E_000003_2.DAT")));
    // Removing the blocker lets the next name be tested alone, and the last pass ends with Vendite
    // empty again.
    files::remove_file(Sotto(std::string("Vendite/") + occupato));
  }
}

TEST_F(Preferiti, ASecondMoveThatFailsPutsTheFirstFileBack) {
  Coppia("Vendite", "000003", "Tre", "risultato 3");
  ASSERT_TRUE(files::make_folder(Sotto("Acquisti")));
  // Another program writes the result's name into the target between the two moves.
  const auto altro_programma = [this] {
    ASSERT_TRUE(files::write_file_atomic(Sotto("Acquisti/KYX_E_000003_1.DAT"), "arrivato prima"));
  };
  std::string nuovo = "invariato", m;
  EXPECT_FALSE(
      Sposta_Preferito(Chiave("Vendite\\KYX_E_000003_2.DAT"), Chiave("Acquisti"), nuovo, m, altro_programma));
  EXPECT_FALSE(m.empty());
  // On failure the out key keeps whatever the caller put in it.
  EXPECT_EQ(nuovo, "invariato");
  EXPECT_EQ(dir.read("Dati/PREFERITI/Vendite/KYX_E_000003_1.DAT"), "risultato 3");
  EXPECT_NE(dir.read("Dati/PREFERITI/Vendite/KYX_E_000003_2.DAT").find("_Elab____=Tre"), std::string::npos);
  EXPECT_EQ(dir.read("Dati/PREFERITI/Acquisti/KYX_E_000003_1.DAT"), "arrivato prima");
  // exists rather than file_exists: no entry of any kind is left under the layout's name in the
  // target.
  EXPECT_FALSE(files::exists(Sotto("Acquisti/KYX_E_000003_2.DAT")));
}

TEST_F(Preferiti, AFolderRenameNeverReplacesAFileOrFolder) {
  Coppia("Vendite", "000003", "Tre");
  Coppia("Acquisti", "000004", "Quattro");
  ASSERT_TRUE(files::write_file_atomic(Sotto("Nota"), "testo"));
  // An existing folder and an existing file both refuse the rename. The checks that follow show
  // that nothing was merged or overwritten.
  EXPECT_FALSE(Rinomina_Cartella(Chiave("Vendite"), Chiave("Acquisti")));
  EXPECT_FALSE(Rinomina_Cartella(Chiave("Vendite"), Chiave("Nota")));
  EXPECT_EQ(dir.read("Dati/PREFERITI/Nota"), "testo");
  EXPECT_TRUE(files::file_exists(Sotto("Acquisti/KYX_E_000004_2.DAT")));
  EXPECT_FALSE(files::file_exists(Sotto("Acquisti/KYX_E_000003_2.DAT")));
  // A free name succeeds, and the favourite moves along with its folder.
  EXPECT_TRUE(Rinomina_Cartella(Chiave("Vendite"), Chiave("Estero")));
  EXPECT_TRUE(files::file_exists(Sotto("Estero/KYX_E_000003_2.DAT")));
}

}  // namespace
}  // namespace kyx::test
