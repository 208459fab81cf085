// The command behind "Salva": the save dialog as it is prepared, the checks on the chosen name and
// folder, the profile keys that remember the choice, the writer chosen by the filter, and the
// refusals that leave every file as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/impostazioni.h"
#include "export/esporta.h"
#include "platform/files/files.h"
#include "platform/host/scripted_dialogs.h"
#include "tests/export/ambiente_esporta.h"
#include "tests/support/disco_pieno.h"

namespace kyx::test {
namespace {

class Comando : public AmbienteEsporta {
 protected:
  void SetUp() override {
    AmbienteEsporta::SetUp();
    Elabora();
    Profilo_Corrente = 1;
    Cartella_Esportazione = "\\Dati\\EXPORT\\";
    Esportazione_Estensione = 1;
    ASSERT_TRUE(files::make_folder(Cartella));
    // The elaboration wrote its count into the status bar whenever one of its passes took longer
    // than the pace of the window's events, which on a busy machine they do: the export's panels
    // are those written from here on.
    pannelli_elaborazione = host.panels().size();
  }
  // The panel writes of the exports, in order, as "key=text".
  std::vector<std::string> Pannelli() const {
    return {host.panels().begin() + static_cast<std::ptrdiff_t>(pannelli_elaborazione), host.panels().end()};
  }
  std::string Ini(const std::string& chiave) const { return Leggi_Ini("001", chiave, "<none>"); }
  std::string Stato() const {
    const std::vector<std::string> p = Pannelli();
    return p.empty() ? "" : p.back();
  }
  std::vector<std::string> File_In_Cartella() const { return files::list_files(Cartella, "*"); }

  const std::string Cartella = dir.path() + "/Dati/EXPORT/";
  host::ScriptedDialogs dialoghi;
  std::size_t pannelli_elaborazione = 0;
};

TEST_F(Comando, TheDialogOpensOnTheStoredFolderAndFormatAndCancelSavesNothing) {
  Esportazione_Estensione = 7;  // unknown: the text filter
  dialoghi.expect_save("", 0);
  Esporta();
  ASSERT_EQ(dialoghi.opened().size(), 1u);
  const host::SaveDialog& d = dialoghi.opened()[0].save;
  EXPECT_EQ(d.DialogTitle, "");
  EXPECT_EQ(d.InitDir, dir.path() + "/Dati\\EXPORT\\");
  EXPECT_EQ(d.FileName, "Vendite 01-2015- Nord-Sud");
  EXPECT_EQ(d.Filter,
            "Documenti di testo (*.txt)|*.txt|Pagine Web (*.htm)|*.htm|Foglio di Microsoft Excel (*.xls)|*.xls|"
            "Foglio di Microsoft Excel 2007 (*.xlsx)|*.xlsx");
  EXPECT_EQ(d.FilterIndex, 1);
  EXPECT_EQ(d.DefaultExt, ".TXT");
  EXPECT_TRUE(d.CancelError);
  EXPECT_EQ(d.Flags, 4);
  EXPECT_EQ(Pannelli(), (std::vector<std::string>{"Stato=Scelta file per salvataggio dati",
                                                  "Stato=Salvataggio non effettuato"}));
  EXPECT_TRUE(host.shown().empty());
  EXPECT_FALSE(files::file_exists(File_Ini));
}

TEST_F(Comando, TheFilterChoosesTheFormatAndTheFolderIsRememberedUnderTheProgramFolder) {
  Esportazione_Estensione = 3;
  dialoghi.expect_save(" " + Cartella + "vendite.txt ", 2);  // the web page under a .txt name
  Esporta();
  EXPECT_EQ(dialoghi.opened()[0].save.FilterIndex, 3);
  EXPECT_EQ(dialoghi.opened()[0].save.DefaultExt, ".XLS");
  EXPECT_EQ(dir.read("Dati/EXPORT/vendite.txt").substr(0, 8), "<HTML>\r\n");
  EXPECT_EQ(Ini("Cartella Esportazione"), "\\Dati\\EXPORT\\");
  EXPECT_EQ(Ini("Esportazione Estensione"), "2");
  EXPECT_EQ(Esportazione_Estensione, 2);
  EXPECT_EQ(Stato(), "Stato=Salvataggio " + Cartella + "vendite.txt completato");
  EXPECT_EQ(inizi, 1);

  // The next run starts there, on the web-page filter; a folder elsewhere is stored whole.
  TempDir altrove;
  dialoghi.expect_save(altrove.path() + "/v.htm", 1);
  Esporta();
  EXPECT_EQ(dialoghi.opened()[1].save.InitDir, dir.path() + "/Dati\\EXPORT\\");
  EXPECT_EQ(dialoghi.opened()[1].save.FilterIndex, 2);
  EXPECT_EQ(Ini("Cartella Esportazione"), altrove.path() + "/");
  EXPECT_EQ(Ini("Esportazione Estensione"), "1");
  EXPECT_EQ(altrove.read("v.htm").substr(0, 5), "Q-KRE");
}

TEST_F(Comando, ABadNameOrFolderIsRefusedBeforeAnythingIsWritten) {
  struct Caso {
    std::string file, messaggio, stato;
  };
  const std::vector<Caso> casi = {
      {Cartella + "a?b.txt", "\ri nomi dei file non possono contenere i seguenti caratteri:\r\r\\ | : * ? < > |",
       "Stato=Salvataggio non effettuato"},
      {"vendite.txt", "Il nome della cartella \r\xE9 errato o mancante. ", "Stato=Scelta file per salvataggio dati"},
      {dir.path() + "/manca/v.txt", "La cartella " + dir.path() + "/manca/\rnon ha i permessi di lettura e scrittura. ",
       "Stato=Scelta file per salvataggio dati"},
  };
  for (const Caso& c : casi) {
    dialoghi.expect_save(c.file, 1);
    host.expect(c.messaggio);
    Esporta();
    ASSERT_FALSE(host.shown().empty());
    EXPECT_EQ(host.shown().back().style, 16) << c.file;
    EXPECT_EQ(Stato(), c.stato) << c.file;
  }
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_FALSE(files::file_exists(File_Ini)) << "the profile is not touched";
  EXPECT_TRUE(File_In_Cartella().empty());
  EXPECT_EQ(inizi, 0);
}

TEST_F(Comando, AnExistingFileIsReplacedOnlyWhenTheUserSaysYesAndOnlyWhenComplete) {
  dir.write("Dati/EXPORT/v.txt", "vecchio");
  const std::string file = Cartella + "v.txt";
  dialoghi.expect_save(file, 1);
  host.expect(file + "  esiste gi\xE0. \rSostituirlo?", host::vbNo);
  Esporta();
  EXPECT_EQ(host.shown().back().style, 308);
  EXPECT_EQ(dir.read("Dati/EXPORT/v.txt"), "vecchio");
  EXPECT_EQ(Stato(), "Stato=Salvataggio non effettuato");

  dialoghi.expect_save(file, 1);
  host.expect("Sostituirlo?", host::vbYes);
  Esporta();
  EXPECT_EQ(dir.read("Dati/EXPORT/v.txt").substr(0, 5), "Q-KRE");
  EXPECT_EQ(File_In_Cartella(), (std::vector<std::string>{"v.txt"}));
}

TEST_F(Comando, ATargetThatCannotBeWrittenIsInUseAndNothingIsLeftBehind) {
  ASSERT_TRUE(files::make_folder(Cartella + "cartella.htm"));
  dialoghi.expect_save(Cartella + "cartella.htm", 2);
  host.expect(Cartella + "cartella.htm\r\xE8 utilizzato da un'altra applicazione.");
  Esporta();
  EXPECT_EQ(Stato(), "Stato=Salvataggio non effettuato");
  EXPECT_TRUE(files::folder_exists(Cartella + "cartella.htm"));
  EXPECT_TRUE(File_In_Cartella().empty());
  EXPECT_TRUE(files::list_files(Cartella, ".*").empty()) << "no temporary file stays";
}

// Each format into a folder on a full disk (here a limit on the size of a file): a folder that
// takes no file at all is named with its reason; a file that fills the disk as it is written is
// named with its reason too, nothing is saved, and the file the user chose to replace stays byte
// for byte, as the box says, with no temporary left beside it.
TEST_F(Comando, AFullDiskIsToldAsSuchAndTheEarlierFileStays) {
  const std::string pieno = "il disco \xE8 pieno: il file non \xE8 stato salvato.";
  const std::string conservato = "Il file salvato prima resta com'era.";
  struct Caso {
    std::string nome;
    int formato;
    rlim_t limite;
    std::string messaggio;
  };
  const std::vector<Caso> casi = {
      {"v.txt", 1, 0, "La cartella " + Cartella + "\rnon pu\xF2 ricevere file: il disco \xE8 pieno. "},
      {"v.txt", 1, 64, Cartella + "v.txt\r" + pieno + "\r" + conservato},
      {"v.htm", 2, 64, Cartella + "v.htm\r" + pieno + "\r" + conservato},
      {"v.xls", 3, 64, Cartella + "v.xls\r" + pieno + "\r" + conservato},
      {"v.xlsx", 4, 64, "Non \xE8 possibile preparare il file\r\n" + Cartella + "v.xlsx\r\n" + pieno + "\r\n" + conservato},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome + " " + std::to_string(c.limite));
    dir.write("Dati/EXPORT/" + c.nome, "il file di prima");
    dialoghi.expect_save(Cartella + c.nome, c.formato);
    if (c.limite > 0) host.expect("esiste gi\xE0", host::vbYes);
    host.expect(c.messaggio);
    const size_t box_prima = host.shown().size();
    ASSERT_TRUE(Con_Disco_Pieno(c.limite, [] {
      Esporta();
      return std::string();
    }));
    EXPECT_EQ(host.pending(), 0u);
    ASSERT_FALSE(host.shown().empty());
    EXPECT_EQ(host.shown().back().text, c.messaggio);
    EXPECT_EQ(host.shown().size(), box_prima + (c.limite > 0 ? 2 : 1));
    EXPECT_TRUE(dir.read("Dati/EXPORT/" + c.nome) == "il file di prima");
    EXPECT_TRUE(files::list_files(Cartella, ".*").empty()) << "a temporary stayed";
    if (c.limite > 0) {
      EXPECT_EQ(Stato(), "Stato=Salvataggio " +
                             (c.formato == 4 ? Cartella + c.nome + " NON completato" : std::string("non effettuato")));
    }
    files::remove_file(Cartella + c.nome);
  }
}

TEST_F(Comando, TheExcel97FormatWritesTheWorkbook) {
  dialoghi.expect_save(Cartella + "v.xls", 3);
  Esporta();
  EXPECT_EQ(Stato(), "Stato=Salvataggio " + Cartella + "v.xls completato");
  EXPECT_EQ(File_In_Cartella(), (std::vector<std::string>{"v.xls"}));
}

TEST_F(Comando, TheOpenXmlFormatWritesTheWorkbook) {
  setenv("KYX_OPEN_COMMAND", "true", 1);
  dialoghi.expect_save(Cartella + "v.xlsx", 4);
  Esporta();
  unsetenv("KYX_OPEN_COMMAND");
  EXPECT_EQ(Stato(), "Stato=Salvataggio " + Cartella + "v.xlsx completato");
  EXPECT_TRUE(files::file_exists(Cartella + "v.xlsx"));
}

TEST_F(Comando, NothingToExportEndsSilently) {
  Col_Visibile.fill(1);
  Esporta();  // no dialog expected: opening one fails the test
  Col_Visibile[2] = 2;
  Rs_Griglia.reset();
  Esporta();
  EXPECT_TRUE(Pannelli().empty());
  EXPECT_TRUE(dialoghi.opened().empty());
}

}  // namespace
}  // namespace kyx::test
