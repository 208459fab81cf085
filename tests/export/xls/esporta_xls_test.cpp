// The Excel 97 workbook of a real elaboration result, read back by an independent reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/modello.h"
#include "common/stato.h"
#include "export/esporta_xls.h"
#include "platform/files/files.h"
#include "tests/export/ambiente_esporta.h"
#include "tests/support/disco_pieno.h"
#include "tests/support/importi_esatti.h"
#include "tests/support/uccisione.h"

namespace kyx::test {
namespace {

class Xls : public AmbienteEsporta {
 protected:
  std::vector<std::string> Leggi(const std::string& file) { return Righe_Lettore(KYX_LEGGI_XLS, file); }
  static bool Ha(const std::vector<std::string>& righe, const std::string& r) {
    return std::find(righe.begin(), righe.end(), r) != righe.end();
  }
  void Layout_Xls(const std::string& std_, const std::string& run) {
    ASSERT_TRUE(Cn_MDB0->Execute("UPDATE LAYOUT SET XLSSTD='" + std_ + "', XLSRUN='" + run + "'").ok());
  }
};

// A workbook past the 109 FAT sectors the compound document's header can list (about 7 MB) is
// saved whole and reads back to its last row.
TEST_F(Xls, AWorkbookOfManyMegabytesIsSavedWhole) {
  const int righe = 30000;
  Risultato_Da_Chiavi(std::vector<std::string>(righe, "0000012"), std::string(250, 'x'));
  std::string file = dir.file("grande.xls");
  Esporta_XLS(file);
  ASSERT_TRUE(files::file_exists(file));
  EXPECT_GT(files::file_length(file), 8'000'000);
  int ultima = 0, testi = 0;
  for (const std::string& r : Leggi(file)) {
    const size_t virgola = r.find(',');
    if (virgola == std::string::npos || r.find('=') == std::string::npos) continue;
    ultima = std::max(ultima, std::atoi(r.substr(0, virgola).c_str()));
    testi += r.find("=" + std::string(250, 'x') + "|") != std::string::npos;
  }
  EXPECT_EQ(testi, righe);
  EXPECT_GE(ultima, righe);
}

// A result longer than a sheet is refused: the file's name, a line break and the reason, and
// neither the workbook nor the staging file is left.
TEST_F(Xls, MoreRowsThanASheetHoldsAreRefusedAndNothingIsLeft) {
  Risultato_Da_Chiavi(std::vector<std::string>(70000, "0000012"), "x");
  std::string file = dir.file("lunga.xls");
  host.expect(file + "\ril foglio non contiene pi\xF9 di 65536 righe: il file non \xE8 stato salvato.");
  Esporta_XLS(file);
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_FALSE(files::file_exists(file));
  EXPECT_FALSE(files::file_exists(file + ".TMP"));
  std::string stato;
  for (const std::string& p : host.panels())
    if (p.rfind("Stato=", 0) == 0) stato = p;
  EXPECT_EQ(stato, "Stato=Salvataggio non effettuato");
}

// A sheet's number is a double: each amount's cell holds the double nearest it (all 17 digits a
// double needs), not the double of its 15-digit text (9007199254740.99 for 9007199254740.993).
TEST_F(Xls, EachAmountIsTheDoubleNearestItsEveryDigit) {
  Layout_Xls("N", "");
  Risultato_Importi();
  std::string file = dir.file("importi.xls");
  Esporta_XLS(file);
  const std::vector<std::string> r = Leggi(file);
  for (int i = 0; i < kNumero_Importi; ++i) {
    SCOPED_TRACE(kImporti_Esatti[i].esatto);
    // The sheet row whose column 2 names row i, and its amount in column 3.
    std::string riga;
    for (const std::string& x : r)
      if (x.find(",2=" + Nome_Importo(i) + "|") != std::string::npos) riga = x.substr(0, x.find(','));
    ASSERT_FALSE(riga.empty());
    std::string valore;
    for (const std::string& x : r)
      if (x.rfind(riga + ",3=", 0) == 0) valore = x.substr(riga.size() + 3, x.find('|') - riga.size() - 3);
    EXPECT_EQ(valore, kImporti_Esatti[i].doppio);
  }
}

TEST_F(Xls, AFormattedElaborationKeepsValuesFormatsColoursMergesAndWidths) {
  Layout_Xls("S", "");
  Elabora();
  Filtro();
  Colori[0] = 0x0000FF;  // red text on the first alternation
  Colori[1] = 0xFFFFFF;
  std::string file = dir.file("vendite.xls");
  Esporta_XLS(file);
  EXPECT_FALSE(files::file_exists(file + ".TMP"));
  const std::vector<std::string> r = Leggi(file);
  std::string tutto;
  for (const auto& x : r) tutto += x + "\n";
  // Row 1 is the title; the filter block with its range on two lines; values as numbers with
  // the column's format; headings and filter values kept as text.
  EXPECT_NE(tutto.find("1,1=Q-KRE  -  Vendite Italia  -  "), std::string::npos) << tutto;
  EXPECT_TRUE(Ha(r, "3,1=Filtro|@|FF0000|1|-")) << tutto;
  EXPECT_NE(tutto.find("5,2==  NORD NORD|@|"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("6,2=Da A01 A01|@|"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("7,2=A  A09 A09|@|"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("8,2=<> A05 A05|@|"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("10,1=Vendite 01/2015: Nord|Sud|@|FF0000|1|-"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("11,2=Agente |@|"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("13,1=NORD|@|FF0000|0|FFFFFF"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("13,3=1234.5|#,##0.00|FF0000|0|FFFFFF"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("14,3=4.0|#,##0.00|"), std::string::npos) << tutto;
  EXPECT_TRUE(Ha(r, "merge 1,1:1,4")) << tutto;
  EXPECT_TRUE(Ha(r, "merge 5,2:5,4")) << tutto;
  EXPECT_NE(tutto.find("width 1="), std::string::npos) << tutto;
}

TEST_F(Xls, WithoutTheLayoutsFormattingTheCodeRowAndColumnStayAndHostileTextIsIntact) {
  Layout_Xls("N", "");
  Elabora("=\"\tN");
  std::string file = dir.file("grezzo.xls");
  Esporta_XLS(file);
  const std::vector<std::string> r = Leggi(file);
  std::string tutto;
  for (const auto& x : r) tutto += x + "\n";
  EXPECT_NE(tutto.find("1,1=C-004|"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("4,1=D----|"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("7,1=D-2--|"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("7,2==  N|"), std::string::npos) << tutto;
}

TEST_F(Xls, LineBreaksInsideTextsBecomeBlanksAndEveryRowKeepsItsCells) {
  // Unformatted, so the row codes stay in column 1 and every staging line shows as one row.
  Layout_Xls("N", "");
  titolo = "Vendite\r\nper area";
  Elabora("N\r\nX");  // an area code holding CR LF
  Col_Intestazione[2] = "Agente\t|\"cod";
  Filtro();
  ASSERT_TRUE(Cn_MDB0->Execute("UPDATE CHIAVI SET TESTO='Chiave\r\nuno' WHERE IDX=1").ok());
  std::string file = dir.file("righe.xls");
  Esporta_XLS(file);
  const std::vector<std::string> r = Leggi(file);
  std::string tutto;
  for (const auto& x : r) tutto += x + "\n";
  // The first data row holds its area (CR and LF as blanks), agent and both values; the next row
  // is the area's subtotal, not the rest of a broken line.
  std::vector<std::string> dati;
  for (const std::string& x : r)
    if (x.rfind("14,", 0) == 0 || x.rfind("15,", 0) == 0) dati.push_back(x.substr(0, x.find('|')));
  EXPECT_EQ(dati, (std::vector<std::string>{"14,1=D-2--", "14,2=N  X", "14,3=A01", "14,4=1234.5", "14,5=1234.5",
                                            "15,1=D-3-1-", "15,2=N  X", "15,3=totale", "15,4=1234.5"}))
      << tutto;
  // The filter rows and the headings stay in their rows; their cells are then set as typed.
  for (const char* cella : {"6,1=F-RIG|", "6,2=Chiave\r\nuno|", "7,1=F-RIG|", "11,1=D----|", "12,3=Agente\t|", "13,3=\"cod|"})
    EXPECT_NE(tutto.find(std::string("\n") + cella), std::string::npos) << cella << "\n" << tutto;
}

TEST_F(Xls, AMacroThatCannotRunIsSaidAndTheWorkbookIsStillSaved) {
  Layout_Xls("S", "MACRO.XLS!Formatta");
  Elabora();
  host.expect("La macro MACRO.XLS!Formatta non pu\xF2 essere eseguita in questa versione: il file " +
              dir.file("m.xls") + " viene salvato senza eseguirla.");
  std::string file = dir.file("m.xls");
  Esporta_XLS(file);
  EXPECT_TRUE(files::file_exists(file));
}

TEST_F(Xls, WithExcelVisibleTheSavedWorkbookIsOpenedAndOtherwiseNot) {
  // The document opener records what it was asked to open.
  dir.write("apri.sh", "#!/bin/sh\necho \"$1\" >> " + dir.file("aperto") + "\n");
  ::chmod(dir.file("apri.sh").c_str(), 0755);
  setenv("KYX_OPEN_COMMAND", dir.file("apri.sh").c_str(), 1);
  Layout_Xls("S", "");
  Elabora();
  std::string nascosto = dir.file("nascosto.xls"), visibile = dir.file("visibile.xls");
  Visualizza_Excel = false;
  Esporta_XLS(nascosto);
  Visualizza_Excel = true;
  Esporta_XLS(visibile);
  for (int i = 0; i < 100 && dir.read("aperto").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  unsetenv("KYX_OPEN_COMMAND");
  EXPECT_TRUE(files::file_exists(nascosto));
  EXPECT_EQ(dir.read("aperto"), visibile + "\n");
}

// A machine without a program that opens documents (xdg-utils not installed: nothing on PATH):
// with "Excel visibile" the workbook is saved all the same, and a box says it cannot be shown
// and why.
TEST_F(Xls, WithoutAProgramThatOpensDocumentsTheWorkbookIsSavedAndTheUserIsTold) {
  Layout_Xls("S", "");
  Elabora();
  unsetenv("KYX_OPEN_COMMAND");
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ASSERT_TRUE(files::make_folder(dir.file("vuota")));
  setenv("PATH", dir.file("vuota").c_str(), 1);
  Visualizza_Excel = true;
  const std::string file = dir.file("visibile.xls");
  host.expect("Il file " + file + " \xE8 stato salvato, ma non pu\xF2 essere mostrato:\rmanca il programma che apre "
              "i documenti (xdg-open, nel pacchetto xdg-utils).");
  std::string nome = file;
  Esporta_XLS(nome);
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_TRUE(files::file_exists(file));
}

// A disk that fills while the staging text is written (here a limit on the size of a file), and
// whose room comes back before the workbook is written (the limit is lifted once every row has
// gone to the staging text), as when the staging text is dropped: a workbook of the rows written
// before the cut would fit, and lack the others. The export says that it failed, and the
// workbook that the user chose to replace stays as it was, with no file left beside it.
TEST_F(Xls, AStagingTextCutShortByAFullDiskSavesNothingAndSaysSo) {
  Layout_Xls("N", "");
  Risultato_Da_Chiavi(std::vector<std::string>(8000, "0000012"), std::string(250, 'x'));
  const std::string cartella = dir.file("EXPORT");
  ASSERT_TRUE(files::make_folder(cartella));
  dir.write("EXPORT/vendite.xls", "la cartella di lavoro di prima");
  const std::string file = cartella + "/vendite.xls";
  const std::optional<std::string> visto = Con_Disco_Pieno(1 << 20, [&] {
    host.expect("esiste gi\xE0", host::vbYes);
    host.on_failure = [](const std::string&) {};  // every box is listed below
    host.on_pump = [] {
      if (Rs_Griglia->AfterLast()) Disco_Liberato();
    };
    std::string nome = file;
    Esporta_XLS(nome);
    std::string esito;
    for (const auto& m : host.shown()) esito += m.text + "\n";
    for (const std::string& p : host.panels())
      if (p.rfind("Stato=", 0) == 0) esito += p + "\n";
    return esito;
  });
  ASSERT_TRUE(visto.has_value()) << "the export did not end";
  EXPECT_NE(visto->find(file + "\ril disco \xE8 pieno: il file non \xE8 stato salvato.\rIl file salvato prima resta "
                                "com'era.\n"),
            std::string::npos)
      << *visto;
  EXPECT_EQ(visto->substr(visto->rfind("Stato=")), "Stato=Salvataggio non effettuato\n") << *visto;
  EXPECT_TRUE(dir.read("EXPORT/vendite.xls") == "la cartella di lavoro di prima") << "the earlier workbook was replaced";
  std::vector<std::string> lasciati = files::list_files(cartella, "*");
  for (const std::string& n : files::list_files(cartella, ".*")) lasciati.push_back(n);
  EXPECT_EQ(lasciati, std::vector<std::string>{"vendite.xls"});
}

// An export killed while its staging text stands whole (it is as large as the export) leaves
// nothing that the next start's sweep of the export folder does not remove. The user's own files
// stay as they were: one named like the staging file of an earlier version (the target and
// ".TMP"), a folder named so, and a hidden file that only looks like a temporary.
TEST_F(Xls, AKilledExportsStagingFileGoesAtTheNextStartAndTheUsersLookAlikesStay) {
  Layout_Xls("S", "");
  Risultato_Da_Chiavi(std::vector<std::string>(3000, "0000012"), "x");
  ASSERT_TRUE(Rs_Griglia->AddNew().ok() && Rs_Griglia->Set(0, data::Value("0000012")).ok() &&
              Rs_Griglia->Set(1, data::Value("ultima riga")).ok() && Rs_Griglia->Set(2, data::Value(2.5)).ok() &&
              Rs_Griglia->Update().ok());
  const std::string cartella = dir.file("EXPORT");
  ASSERT_TRUE(files::make_folder(cartella + "/altra.xls.TMP"));
  const std::vector<std::pair<std::string, std::string>> dell_utente = {
      {"vendite.xls.TMP", "mio"}, {"ordini.xls.TMP", "mio"}, {".nota.xls.tmp1_2_3x", "mio"}};
  for (const auto& [nome, byte] : dell_utente) dir.write("EXPORT/" + nome, byte);
  const auto tutti = [&] {
    std::vector<std::string> nomi = files::list_files(cartella, "*");
    for (const std::string& n : files::list_files(cartella, ".*")) nomi.push_back(n);
    return nomi;
  };
  // The staging text whole, under a name of its own or as a temporary of the export file itself
  // (not while a temporary of another name is still being written).
  const auto staging_intero = [&] {
    for (const std::string& n : tutti()) {
      std::string byte;
      if (files::writer_of_temporary(n) > 0 && files::writer_of_temporary(n, "vendite.xls") == 0) continue;
      if (files::read_file(cartella + "/" + n, byte) && byte.find("\"ultima riga\"") != std::string::npos) return true;
    }
    return false;
  };
  ASSERT_TRUE(Uccidi_Al_Punto([&](const std::function<void()>& qui) {
    host.on_pump = [&] {
      if (staging_intero()) qui();
    };
    std::string file = cartella + "/vendite.xls";
    Esporta_XLS(file);
  })) << "the export ended before it could be killed";

  ASSERT_TRUE(staging_intero()) << "the kill left no staging text";
  files::remove_orphan_temporaries(cartella);  // the start's sweep of the export folder
  EXPECT_EQ(tutti(), (std::vector<std::string>{"ordini.xls.TMP", "vendite.xls.TMP", ".nota.xls.tmp1_2_3x"}));
  for (const auto& [nome, byte] : dell_utente)
    EXPECT_TRUE(dir.read("EXPORT/" + nome) == byte) << nome << " holds " << dir.read("EXPORT/" + nome).size() << " bytes";
  EXPECT_TRUE(files::folder_exists(cartella + "/altra.xls.TMP"));

  // An export beside those files goes through and leaves them as they are.
  host.on_pump = nullptr;
  std::string file = cartella + "/vendite.xls";
  Esporta_XLS(file);
  EXPECT_EQ(tutti(), (std::vector<std::string>{"ordini.xls.TMP", "vendite.xls", "vendite.xls.TMP", ".nota.xls.tmp1_2_3x"}));
  for (const auto& [nome, byte] : dell_utente)
    EXPECT_TRUE(dir.read("EXPORT/" + nome) == byte) << nome << " holds " << dir.read("EXPORT/" + nome).size() << " bytes";
  const std::vector<std::string> righe = Leggi(file);
  EXPECT_TRUE(std::any_of(righe.begin(), righe.end(),
                          [](const std::string& r) { return r.find("=ultima riga|") != std::string::npos; }));
}

}  // namespace
}  // namespace kyx::test
