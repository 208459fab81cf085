// Upkeep of the saved files: the upgrade of old positional layout files, the old column
// conditions, the reference year and the deletion over a folder tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string_view>

#include "common/stato.h"
#include "layouts/file_layout.h"
#include "layouts/manutenzione.h"
#include "layouts/preferiti.h"
#include "platform/ini/ini_file.h"
#include "tests/layouts/ambiente_layout.h"
#include "tests/support/rinomino.h"
#include "tests/support/uccisione.h"

namespace kyx::test {
namespace {

class Manutenzione : public AmbienteLayout {
 protected:
  // An old positional file of two columns and the given filter blocks (3 lines each).
  static std::string Vecchio(const std::vector<std::string>& filtri, int colonne = 2) {
    std::vector<std::string> r = {"Vendite", "[Link]", "Vendite ", "01/02/2014 10:00:00", "A001K002L003", "2014",
                                  std::to_string(colonne), "1", "2", "ASC", "?", "1", "0"};
    for (int c = 1; c <= 2; ++c) {
      for (int k = 1; k <= 18; ++k) r.push_back(k == 1 ? "Col " + std::to_string(c) : k == 17 ? "k_001 = 'A','B'" : std::to_string(k));
    }
    r.push_back(std::to_string(filtri.size() / 3));
    r.insert(r.end(), filtri.begin(), filtri.end());
    for (int i = 1; i <= 9; ++i) r.insert(r.end(), {i == 1 ? "001" : "-001", i == 1 ? "Area" : "", "-001", ""});
    std::string t;
    for (const std::string& x : r) t += x + "\r\n";
    return t;
  }
};

// The walks over the history and favourites trees, in the order a user meets them, each with
// what it must do inside the trees: the favourites tree shows the folder Vendite and its
// favourite; the upgrade of the start and of "Aggiorna" rewrites the old files of both trees; the
// reference year reaches the favourite; "Pulizia Prefer." deletes it. `dopo` runs after each.
class Percorsi : public Manutenzione {
 protected:
  void SetUp() override {
    Manutenzione::SetUp();
    Alberi();
  }
  // Both trees as they start: an old file in the history, one in the favourites' folder Vendite.
  void Alberi() {
    for (const char* f : {"Dati/STORICO", "Dati/PREFERITI"}) ASSERT_TRUE(files::remove_tree(dir.file(f)));
    ASSERT_TRUE(files::make_folder(dir.file("Dati/STORICO")) && files::make_folder(dir.file("Dati/PREFERITI/Vendite")));
    dir.write("Dati/PREFERITI/Vendite/KYX_E_000002_2.DAT", Vecchio({}));
    dir.write("Dati/STORICO/KYX_E_000003_2.DAT", Vecchio({}));
  }
  void Ogni_Percorso(const std::function<void(const char* passo)>& dopo) {
    std::vector<std::string> albero;
    for (const Voce_Preferito& v : Elenco_Preferiti(Cartella_Preferiti))
      albero.push_back(std::string(1, v.Tag) + " " + v.Chiave.substr(v.Chiave.find_last_of("\\/") + 1));
    EXPECT_EQ(albero, (std::vector<std::string>{"C Vendite", "F KYX_E_000002_2.DAT"}));
    dopo("the favourites tree");

    Converti_Preferiti(Cartella_Storico);
    Converti_Preferiti(Cartella_Preferiti);
    for (const char* f : {"Dati/STORICO/KYX_E_000003_2.DAT", "Dati/PREFERITI/Vendite/KYX_E_000002_2.DAT"})
      EXPECT_EQ(Leggi(dir.file(f)).substr(0, 9), "[Q-KRE]\r\n") << f;
    dopo("the upgrade");

    Anno_Riferimento = 2031;
    std::string nessuno;
    EXPECT_TRUE(Imposta_Anno_Preferiti(Cartella_Preferiti, nessuno)) << nessuno;
    EXPECT_EQ(ini::IniFile(dir.file("Dati/PREFERITI/Vendite/KYX_E_000002_2.DAT")).Read("Q-KRE", "_Anno____", ""),
              "2031");
    dopo("the reference year");

    EXPECT_TRUE(Elimina_Preferiti(Cartella_Preferiti, nessuno)) << nessuno;
    EXPECT_FALSE(files::exists(dir.file("Dati/PREFERITI/Vendite/KYX_E_000002_2.DAT")));
    EXPECT_TRUE(files::folder_exists(dir.file("Dati/PREFERITI/Vendite")));
    dopo("the deletion of the favourites");
  }
  // A symbolic link `nome` in a folder of the trees (Linux path) to `meta`.
  static void Collega(const std::string& nome, const std::string& meta) {
    ASSERT_EQ(::symlink(meta.c_str(), nome.c_str()), 0) << nome;
  }
};

// Old layout files that no walk may touch: behind a link to a folder elsewhere (hidden, as a
// folder a user keeps out of sight, or not), behind a link to a file elsewhere, and in a hidden
// folder of the trees themselves. Each lies beside both trees' roots; every walk keeps those files
// byte for byte, and the links themselves.
TEST_F(Percorsi, NoWalkNorTheTreeReachesAFileThroughALinkOrInAHiddenFolder) {
  const std::string vecchio = Vecchio({"1", "=", "A"});
  enum Come { kLink_Cartella, kLink_File, kNascosta };
  const std::pair<const char*, Come> casi[] = {
      {".link_hidden", kLink_Cartella}, {"fuori", kLink_Cartella}, {"KYX_E_000009_2.DAT", kLink_File},
      {".nascosta", kNascosta}};
  for (const auto& [nome, come] : casi) {
    SCOPED_TRACE(nome);
    Alberi();
    TempDir fuori;
    std::vector<std::pair<std::string, std::string>> protetti;  // file, bytes
    std::vector<std::string> collegamenti;
    for (const char* radice : {"Dati/STORICO/", "Dati/PREFERITI/"}) {
      const std::string voce = dir.file(radice + std::string(nome));
      std::string cartella = fuori.path() + "/";
      if (come == kNascosta) {
        ASSERT_TRUE(files::make_folder(voce));
        cartella = voce + "/";
      } else {
        Collega(voce, come == kLink_File ? fuori.file("KYX_E_000001_2.DAT") : fuori.path());
        collegamenti.push_back(voce);
      }
      for (const auto& [f, byte] : {std::pair<std::string, std::string>{"KYX_E_000001_2.DAT", vecchio},
                                    {"KYX_E_000001_1.DAT", "risultato"}}) {
        ASSERT_TRUE(files::write_file_atomic(cartella + f, byte));
        protetti.emplace_back(cartella + f, byte);
      }
    }
    Ogni_Percorso([&](const char* passo) {
      SCOPED_TRACE(passo);
      for (const auto& [f, byte] : protetti)
        EXPECT_TRUE(Leggi(f) == byte) << f << " has " << Leggi(f).size() << " bytes, had " << byte.size();
      for (const std::string& l : collegamenti) EXPECT_TRUE(files::exists(l)) << l;
    });
  }
}

// Links that make the trees endless: two links to a folder itself (a walk that followed them
// would double at every level until the path grew too long) and one to the parent. Every walk
// ends and does its work once.
TEST_F(Percorsi, EveryWalkAndTheTreeEndOnLinkLoops) {
  for (const char* radice : {"Dati/STORICO/", "Dati/PREFERITI/"}) {
    Collega(dir.file(radice + std::string("loopA")), ".");
    Collega(dir.file(radice + std::string("loopB")), ".");
  }
  Collega(dir.file("Dati/PREFERITI/Vendite/su"), "..");
  Collega(dir.file("Dati/STORICO/su"), "..");
  int passi = 0;
  Ogni_Percorso([&](const char*) { ++passi; });
  EXPECT_EQ(passi, 4);
}

// The upgrade writes each file whole through a temporary of the file's own name: a program killed
// once the new text is written, at the rename that would put it in the file's place, leaves the
// old file as it was and only a temporary of that file, which the start's sweep of the trees
// removes (never a work file of a name of its own that nothing would ever remove).
TEST_F(Manutenzione, AnUpgradeKilledWhileItWritesLeavesOnlyWhatTheStartRemoves) {
  const std::string vecchio = Vecchio({});
  dir.write("Dati/PREFERITI/Vendite/KYX_E_000001_2.DAT", vecchio);
  const std::string cartella = dir.file("Dati/PREFERITI/Vendite");
  ASSERT_TRUE(test::Uccidi_Al_Punto([&](const std::function<void()>& qui) {
    test::Prima_Di_Rinominare([&](const char*, const char* a) {
      if (std::string_view(a).ends_with("/KYX_E_000001_2.DAT")) qui();
    });
    Converti_Preferiti(Cartella_Preferiti);
  })) << "the upgrade ended before it could be killed";

  std::vector<std::string> lasciati = files::list_files(cartella, "*");
  for (const std::string& n : files::list_files(cartella, ".*")) lasciati.push_back(n);
  ASSERT_EQ(lasciati.size(), 2u);
  EXPECT_EQ(lasciati[0], "KYX_E_000001_2.DAT");
  EXPECT_GT(files::writer_of_temporary(lasciati[1], "KYX_E_000001_2.DAT"), 0) << lasciati[1];
  files::remove_orphan_temporaries(files::native_path(Cartella_Preferiti), true);
  EXPECT_EQ(files::list_files(cartella, "*"), std::vector<std::string>{"KYX_E_000001_2.DAT"});
  EXPECT_TRUE(files::list_files(cartella, ".*").empty());
  EXPECT_EQ(Leggi(dir.file("Dati/PREFERITI/Vendite/KYX_E_000001_2.DAT")), vecchio);
}

TEST_F(Manutenzione, OldFilesBecomeKeyedFilesTheLoaderReads) {
  const std::string vecchio = Vecchio({"1", "=", "A,B,C", "2", "R", "10,20", "3", "X", "Q", "4", "=", ""});
  dir.write("Dati/PREFERITI/Vendite/KYX_E_000001_2.DAT", vecchio);
  const std::string chiave = "[Q-KRE]\r\n_CMax____=000\r\nPA_9____V=\r\n";
  dir.write("Dati/PREFERITI/KYX_E_000002_2.DAT", chiave);
  // Announces more columns than it has lines for: left as it is.
  const std::string corto = Vecchio({}, 40);
  dir.write("Dati/PREFERITI/KYX_E_000003_2.DAT", corto);
  // A range with one value only: left as it is.
  const std::string intervallo = Vecchio({"2", "R", "10"});
  dir.write("Dati/PREFERITI/KYX_E_000004_2.DAT", intervallo);

  // A count too large even for a Double, of columns or of filters: left as it is.
  std::string enorme = Vecchio({});
  enorme.replace(enorme.find("2014\r\n2\r\n"), 9, "2014\r\n1E999\r\n");
  dir.write("Dati/PREFERITI/KYX_E_000005_2.DAT", enorme);
  std::string troppi_filtri = Vecchio({});
  troppi_filtri.replace(troppi_filtri.find("18\r\n0\r\n001\r\n"), 12, "18\r\n1E999\r\n001\r\n");
  dir.write("Dati/PREFERITI/KYX_E_000006_2.DAT", troppi_filtri);

  Converti_Preferiti(Cartella_Preferiti);

  EXPECT_EQ(Leggi(dir.file("Dati/PREFERITI/KYX_E_000005_2.DAT")), enorme);
  EXPECT_EQ(Leggi(dir.file("Dati/PREFERITI/KYX_E_000006_2.DAT")), troppi_filtri);

  EXPECT_EQ(Leggi(dir.file("Dati/PREFERITI/KYX_E_000002_2.DAT")), chiave);
  EXPECT_EQ(Leggi(dir.file("Dati/PREFERITI/KYX_E_000003_2.DAT")), corto);
  EXPECT_EQ(Leggi(dir.file("Dati/PREFERITI/KYX_E_000004_2.DAT")), intervallo);
  EXPECT_TRUE(files::list_files(dir.file("Dati/PREFERITI/Vendite"), "*.TMP").empty());

  const std::string nuovo = Leggi(dir.file("Dati/PREFERITI/Vendite/KYX_E_000001_2.DAT"));
  const std::vector<std::string> r = Righe(nuovo);
  ASSERT_EQ(r.size(), 1u + 13 + 2 * 17 + 4 * 4 + 36 + 18);
  EXPECT_EQ(r[0], "[Q-KRE]");
  EXPECT_EQ(r[13], "_PreP____=-1");
  EXPECT_EQ(std::count(r.begin(), r.end(), "C_001_Pre=0") + std::count(r.begin(), r.end(), "C_002_Pre=1"), 2);
  EXPECT_NE(std::find(r.begin(), r.end(), "C_002_Whe= ((k_001 in('A','B')))"), r.end()) << nuovo;
  const std::vector<std::string> filtri(r.begin() + 14 + 34, r.begin() + 14 + 34 + 16);
  EXPECT_EQ(filtri, (std::vector<std::string>{"UF_0001_K=1", "UF_0001_O==", "UF_0001_U=", "UF_0001_V=A",
                                              "UF_0001_K=1", "UF_0001_O==", "UF_0001_U=", "UF_0001_V=B",
                                              "UF_0001_K=1", "UF_0001_O==", "UF_0001_U=", "UF_0001_V=C",
                                              "UF_0002_K=2", "UF_0002_O=D", "UF_0002_U=20", "UF_0002_V=10"}));
  Contenuto_Layout l;
  std::string motivo;
  ASSERT_TRUE(Leggi_Contenuto_Layout(nuovo, l, motivo)) << motivo;
  EXPECT_EQ(l.Numero_Colonne, 2);
  EXPECT_EQ(l.Colonne[2].Intestazione, "Col 2");
  EXPECT_EQ(l.Liv_Riga_Chiave[0], 1);
  EXPECT_EQ(l.Filtri.size(), 4u);

  // A second run finds only keyed files and changes nothing.
  Converti_Preferiti(Cartella_Preferiti);
  EXPECT_EQ(Leggi(dir.file("Dati/PREFERITI/Vendite/KYX_E_000001_2.DAT")), nuovo);
}

// An old count of columns that is no whole number ("2.7"): the upgrade converts two columns, and
// the keyed file counts the two it holds, which the loader reads (it would round 2.7 to three and
// find the third column's keys missing).
TEST_F(Manutenzione, AnUpgradedFileCountsTheColumnsItHolds) {
  std::string vecchio = Vecchio({});
  vecchio.replace(vecchio.find("2014\r\n2\r\n"), 9, "2014\r\n2.7\r\n");
  dir.write("Dati/PREFERITI/KYX_E_000001_2.DAT", vecchio);
  Converti_Preferiti(Cartella_Preferiti);
  const std::string nuovo = Leggi(dir.file("Dati/PREFERITI/KYX_E_000001_2.DAT"));
  const std::vector<std::string> r = Righe(nuovo);
  EXPECT_NE(std::find(r.begin(), r.end(), "_CMax____=002"), r.end()) << nuovo;
  Contenuto_Layout l;
  std::string motivo;
  ASSERT_TRUE(Leggi_Contenuto_Layout(nuovo, l, motivo)) << motivo;
  EXPECT_EQ(l.Numero_Colonne, 2);
  EXPECT_EQ(l.Colonne[2].Intestazione, "Col 2");
}

TEST_F(Manutenzione, OldConditionsTakeTheNewSyntax) {
  const std::pair<std::string, std::string> casi[] = {
      {"k_001 = 'A','B' and k_002 = 'C' ", " ((k_001 in('A','B' ))) and ((k_002 in('C' )))"},
      {"k_001 in ('A') and k_002 <> 'X'", " ((k_001 in('A') )) and ((k_002 not in('X')))"},
      {"k_003 not in ('A','B')", " (k_003 not in('A','B'))"},
      {"k_001 = 'A'", " ((k_001 in('A')))"},  // the last condition: no character repeated
      {"", " "},
      {"x = 1", " x = 1"},
  };
  for (const auto& [vecchio, nuovo] : casi) {
    std::string r;
    Converti_Filtro(vecchio, r);
    EXPECT_EQ(r, nuovo) << vecchio;
  }
}

TEST_F(Manutenzione, YearAndDeletionReachEverySubFolder) {
  for (const char* f : {"Dati/PREFERITI/KYX_E_000001_2.DAT", "Dati/PREFERITI/Vendite/KYX_E_000002_2.DAT"})
    dir.write(f, "[Q-KRE]\r\n_Anno____=2014\r\n_CMax____=000\r\n");
  dir.write("Dati/PREFERITI/Vendite/KYX_E_000002_1.DAT", "r");
  dir.write("Dati/PREFERITI/Vendite/altro.txt", "r");
  for (int32_t anno : {2015, 0}) {
    Anno_Riferimento = anno;
    std::string nessuno;
    EXPECT_TRUE(Imposta_Anno_Preferiti(Cartella_Preferiti, nessuno));
    EXPECT_EQ(nessuno, "");
    for (const char* f : {"Dati/PREFERITI/KYX_E_000001_2.DAT", "Dati/PREFERITI/Vendite/KYX_E_000002_2.DAT"})
      EXPECT_EQ(ini::IniFile(dir.file(f)).Read("Q-KRE", "_Anno____", ""), anno ? "2015" : "0000");
  }
  std::vector<std::string> sotto;
  int32_t numero = -1;
  Elenco_Sottocartelle(Cartella_Preferiti, sotto, numero);
  EXPECT_EQ(numero, 1);
  EXPECT_EQ(sotto, (std::vector<std::string>{Cartella_Preferiti + "Vendite\\"}));

  std::string nessuno;
  EXPECT_TRUE(Elimina_Preferiti(Cartella_Preferiti, nessuno));
  EXPECT_TRUE(files::list_files(dir.file("Dati/PREFERITI"), "*").empty());
  EXPECT_EQ(files::list_files(dir.file("Dati/PREFERITI/Vendite"), "*"), (std::vector<std::string>{"altro.txt"}));
}

}  // namespace
}  // namespace kyx::test
