// The layout file pair: saved and loaded back, the checked reader, the single keys, the history
// trimmed and stepped through.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "common/impostazioni.h"
#include "common/modello.h"
#include "common/stato.h"
#include "common/testo_valore.h"
#include "engine/stato_motore.h"
#include "layouts/file_layout.h"
#include "layouts/layout.h"
#include "layouts/stato_layout.h"
#include "platform/files/atomic_file.h"
#include "platform/ini/ini_file.h"
#include "tests/layouts/ambiente_layout.h"
#include "tests/platform/data/adtg_decoder.h"
#include "tests/support/disco_pieno.h"
#include "tests/support/importi_esatti.h"

namespace kyx::test {
namespace {

class Layout : public AmbienteLayout {
 protected:
  // Three result columns of every kind of field, two filter rows, no level keys.
  void Modello() {
    Numero_Colonne = 3;
    Colonne_Bloccate = 2;
    Colonna_Ordinamento = 3;
    Verso_Ordinamento = " DESC";
    Numero_Livelli = 1;
    Livelli_Visibili = 0;
    Precedenza_P = 4;
    Anno_Riferimento = 2015;
    Ordinamento_Layout = 0;
    const char* calc[] = {"", "#L1(001)", "#+V001#", "c2*2"};
    for (int c = 1; c <= 3; ++c) {
      Col_Intestazione[c] = "Riga " + std::to_string(c) + "|due";
      Col_Allineamento[c] = c == 1 ? 1 : 7;
      Col_Larghezza[c] = static_cast<int16_t>(1000 + c);
      Col_Larghezza_Stampa[c] = static_cast<int16_t>(2000 + c);
      Col_Visibile[c] = c == 2 ? 1 : 2;
      Col_Ordine[c] = 0;
      Col_Chiave[c] = c == 1 ? 1 : -1;
      Col_Descrizione[c] = -1;
      Col_Calcolo[c] = calc[c];
      Col_Tipo[c] = c == 1 ? 8 : 0;
      Col_VCK[c] = 0;
      Col_VCC[c] = c == 3 ? "A01" : "";
      Col_Formato[c] = "###,##0";
      Col_Attributo[c] = "2";
      Col_Kde[c] = 3;
      Col_Totale[c] = 2;
      Col_Sistema[c] = "";
      Col_Where[c] = c == 2 ? " ((k_001 in('NORD' )))" : "";
      Col_Where_Flag[c].fill(0);
      Col_Where_Flag[c][c] = -1;
      Col_Precedenza[c] = c - 1;
    }
    Liv_Riga_Testo.fill("");
    Parametri_Valore[0] = "2015";
    Parametri_Descrizione[0] = "Anno";
    Filtro_Utente(1, "=", "NORD");
    Filtro_Utente(2, "D", "A01");
    Rs_Griglia = Risultato(4);
  }
};

TEST_F(Layout, ASavedElaborationLoadsBackAsItWasSaved) {
  Modello();
  Elaborazione_Corrente = Storico_Ultimo = 5;
  Storico_Primo = 1;
  Salva_Layout("ADD", 0);

  const std::vector<std::string> r = Righe(Leggi(Storico("KYX_E_000005_2.DAT")));
  ASSERT_EQ(r.size(), 1u + 14 + 60 + 8 + 54);
  EXPECT_EQ(r[0], "[Q-KRE]");
  EXPECT_EQ(r[1], "_Elab____=Vendite per area  Area");
  EXPECT_EQ(r[2], "_Link____=[Link]");
  EXPECT_EQ(r[5], "_NKey____=A001K002L003");
  EXPECT_EQ(r[8], "_CMax____=003");
  EXPECT_EQ(r[15], "C_001_Hea=Riga 1|due");
  EXPECT_EQ(r[75], "UF_0001_K=1");
  EXPECT_EQ(r[83], "LV_1____K=-001");
  EXPECT_EQ(r.back(), "PA_9____V=");
  EXPECT_TRUE(files::file_exists(Storico("KYX_E_000005_1.DAT")));

  // Another state, then the file back as saved.
  const auto salvato_hea = Col_Intestazione;
  const auto salvato_where = Col_Where;
  const auto salvato_flag = Col_Where_Flag;
  for (int c = 0; c < 256; ++c) Col_Intestazione[c] = "x";
  Numero_Colonne = 9;
  Rs_Griglia.reset();
  Liv_Riga_Chiave[0] = 4;
  Elaborazione_Corrente = 2;
  chiave_layout.clear();

  Carica_Layout(0, File_Storico(File_Storico_2, 5), false);
  EXPECT_EQ(Numero_Colonne, 3);
  EXPECT_EQ(Col_Intestazione, salvato_hea);
  EXPECT_EQ(Col_Where, salvato_where);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(Col_Where_Flag[c], salvato_flag[c]) << c;
  EXPECT_EQ(Col_Larghezza[2], 1002);
  EXPECT_EQ(Col_Visibile_Memoria[2], 1);
  EXPECT_EQ(Col_Testo[3], "A01");
  EXPECT_EQ(Col_Tipo[4], 7);  // beyond the saved columns: the loader's defaults
  EXPECT_EQ(Colonne_Bloccate_Memoria, 2);
  EXPECT_EQ(Verso_Ordinamento, " DESC");
  EXPECT_EQ(Liv_Riga_Chiave[0], -1);
  EXPECT_EQ(Parametri_Descrizione[0], "Anno");
  EXPECT_EQ(Elaborazione_Corrente, 2);
  EXPECT_EQ(chiave_layout, "A001K002L003");
  EXPECT_EQ(Layout_Corrente, 3);
  EXPECT_EQ(Area_Corrente, 1);
  ASSERT_NE(Rs_Griglia, nullptr);
  EXPECT_EQ(Numero_Record, 4);
  EXPECT_EQ(comandi, (std::vector<std::string>{"T-", "E+ 1 NORD  1", "E+ 2 A01  3"}));
}

// What the history saves it gives back after "Precedente": every amount as the decimal it is,
// the largest of 17 digits too. The saved file follows the published TableGram layout as an
// independent decoder reads it: no numeric value has more digits than its precision says.
TEST_F(Layout, TheHistoryGivesBackEveryDecimalItSaved) {
  Modello();
  Risultato_Importi();
  Elaborazione_Corrente = Storico_Ultimo = 5;
  Storico_Primo = 1;
  Salva_Layout("ADD", 0);
  const Decoded d = DecodeAdtg(Storico("KYX_E_000005_1.DAT"));
  EXPECT_TRUE(d.ok) << d.out;
  for (int i = 0; i < kNumero_Importi; ++i) {
    const std::string valore = std::to_string(kImporti_Esatti[i].millesimi) + "/10^3";
    EXPECT_NE(d.out.find("'" + Nome_Importo(i) + "'|" + valore + "\n"), std::string::npos) << valore << "\n" << d.out;
  }

  // Another result on show, then "Precedente" back to the saved one.
  Rs_Griglia = Risultato(1);
  Col_Formato[2] = "0";
  Elaborazione_Corrente = Storico_Ultimo = 6;
  Carica_Layout(-1, "", false);
  ASSERT_EQ(Elaborazione_Corrente, 5);
  ASSERT_TRUE(Rs_Griglia);
  ASSERT_EQ(Rs_Griglia->RecordCount(), kNumero_Importi);
  int i = 0;
  for ((void)Rs_Griglia->MoveFirst(); !Rs_Griglia->AfterLast(); (void)Rs_Griglia->MoveNext(), ++i) {
    SCOPED_TRACE(kImporti_Esatti[i].esatto);
    EXPECT_EQ(Rs_Griglia->Field(1).AsText(), Nome_Importo(i));
    EXPECT_EQ(Rs_Griglia->Field(2), data::Value::Decimal(kImporti_Esatti[i].millesimi));
    EXPECT_EQ(Testo_Valore(Rs_Griglia->Field(2), Col_Formato[2]), kImporti_Esatti[i].testo);
  }
}

// A result saved while it still carried pending changes (changed, deleted and inserted rows) is
// shown as the recordset stood: it does not make the entry unloadable.
TEST_F(Layout, AnEntrySavedWithPendingChangesLoads) {
  Modello();
  Elaborazione_Corrente = Storico_Ultimo = 5;
  Storico_Primo = 1;
  Salva_Layout("ADD", 0);
  ASSERT_TRUE(files::write_file_atomic(Storico("KYX_E_000005_1.DAT"), Leggi(KYX_TABLEGRAM_PENDING)));
  Rs_Griglia.reset();
  Carica_Layout(0, File_Storico(File_Storico_2, 5), false);
  ASSERT_NE(Rs_Griglia, nullptr);
  ASSERT_EQ(Numero_Record, 4);
  std::vector<std::string> righe;
  ASSERT_TRUE(Rs_Griglia->MoveFirst().ok());
  for (; !Rs_Griglia->AfterLast(); (void)Rs_Griglia->MoveNext())
    righe.push_back(Rs_Griglia->Field("c000").AsText() + " " + Rs_Griglia->Field("c001").AsText());
  EXPECT_EQ(righe, (std::vector<std::string>{"9999991 1", "9999992 20.5", "9999994 4", "9999995 "}));
}

TEST_F(Layout, TheReaderTakesWhatTheKeysSayAndRefusesDamagedFiles) {
  const std::string coda = "PA_9____V=\r\n";
  struct Caso {
    std::string testo;
    bool buono;
    std::function<void(const Contenuto_Layout&)> verifica;
  };
  const Caso casi[] = {
      {"[Q-KRE]\r\n_CMax____=005\r\nC_007_Hea=no\r\nC_005_VTo=0\r\nC_005_Dim=\r\n" + coda, true,
       [](const Contenuto_Layout& l) {
         EXPECT_EQ(l.Colonne[7].Intestazione, "");
         EXPECT_EQ(l.Colonne[5].Totale, 2);
         EXPECT_EQ(l.Colonne[5].Larghezza, 1500);
       }},
      {"[Q-KRE]\r\n_CMax____=000\r\nUF_0001_K=3\r\nUF_0001_O=D\r\nUF_0001_V=100,200\r\n"
       "UF_0002_K=4\r\nUF_0002_O==\r\nUF_0002_V=A,B,C\r\nUF_0003_K=5\r\nUF_0003_O=D\r\nUF_0003_V=1,2,3\r\n"
       "UF_0004_K=6\r\nUF_0004_V=senza operatore\r\n" + coda,
       true,
       [](const Contenuto_Layout& l) {
         EXPECT_EQ(l.Filtri, (std::vector<Filtro_Salvato>{
                                 {3, "100", "200", 3}, {4, "A", "", 1}, {4, "B", "", 1}, {4, "C", "", 1}}));
       }},
      // Counts and indexes from the file never reach past the arrays.
      {"[Q-KRE]\r\n_CMax____=99999\r\nC_255_Hea=ultima\r\nC_999_Hea=x\r\nLV_0____K=5\r\n" + coda, true,
       [](const Contenuto_Layout& l) {
         EXPECT_EQ(l.Numero_Colonne, 255);
         EXPECT_EQ(l.Colonne[255].Intestazione, "ultima");
       }},
      {"", false, nullptr},
      {std::string("[Q-KRE]\r\n_CMax\0___=1\r\n", 22) + coda, false, nullptr},
      {"Titolo\r\nLink\r\n", false, nullptr},  // the old positional form
      // A keyed file is taken with the keys it holds; the others keep their defaults.
      {"[Q-KRE]\r\n_Elab____=x\r\n" + coda, true,
       [](const Contenuto_Layout& l) {
         EXPECT_EQ(l.Titolo, "x");
         EXPECT_EQ(l.Numero_Colonne, 0);
       }},
      {"[Q-KRE]\r\n_CMax____=002\r\nC_002_Hea=due\r\nC_002_Dim=900\r\nPA_1____D=Anno\r\nPA_1____V=2015\r\n" + coda, true,
       [](const Contenuto_Layout& l) {
         EXPECT_EQ(l.Numero_Colonne, 2);
         EXPECT_EQ(l.Colonne[2].Intestazione, "due");
         EXPECT_EQ(l.Colonne[2].Larghezza, 900);
         EXPECT_EQ(l.Colonne[1].Larghezza, 1500);
         EXPECT_EQ(l.Parametri_Valore[0].value_or("-"), "2015");
         EXPECT_FALSE(l.Parametri_Descrizione[8].has_value());  // kept as the program holds it
       }},
      // Cut short: without the closing key (inside a column's keys, after the header, nothing
      // but the first line), or with column keys that stop before the column count.
      {"[Q-KRE]\r\n_CMax____=001\r\nC_001_Hea=tronc", false, nullptr},
      {"[Q-KRE]\r\n_CMax____=002\r\nC_002_Hea=due\r\nC_002_Dim=900\r\nPA_1____D=Anno\r\nPA_1____V=2015\r\n", false,
       nullptr},
      {"[Q-KRE]\r\n", false, nullptr},
      {"[Q-KRE]\r\n_CMax____=003\r\nC_001_Hea=uno\r\nC_002_Hea=due\r\n" + coda, false, nullptr},
      {"[Q-KRE]\r\n_CMax____=003\r\nC_003_Pre=2\r\nPA_9____V", false, nullptr},
      // A number that does not read as one of its type: overflow, garbage, out of range.
      {"[Q-KRE]\r\n_Anno____=1E999\r\n_CMax____=001\r\n" + coda, false, nullptr},
      {"[Q-KRE]\r\n_CMax____=1E999\r\n" + coda, false, nullptr},
      {"[Q-KRE]\r\n_CMax____=005\r\nC_005_Dim=abc\r\n" + coda, false, nullptr},
      {"[Q-KRE]\r\n_CMax____=005\r\nC_005_Vis=300\r\n" + coda, false, nullptr},
      {"[Q-KRE]\r\n_CMax____=001\r\nUF_0001_K=-1D400\r\nUF_0001_O==\r\nUF_0001_V=A\r\n" + coda, false, nullptr},
      {"[Q-KRE]\r\n_CMax____=001\r\nLV_1____K=&HFFFFFFFFF\r\n" + coda, false, nullptr},
      {"[Q-KRE]\r\n_NKey____=A9E9K002L003\r\n_CMax____=001\r\n" + coda, false, nullptr},
  };
  for (const Caso& c : casi) {
    Contenuto_Layout l;
    std::string motivo;
    EXPECT_EQ(Leggi_Contenuto_Layout(c.testo, l, motivo), c.buono) << c.testo;
    if (c.buono && c.verifica) c.verifica(l);
    if (!c.buono) {
      EXPECT_FALSE(motivo.empty());
    }
  }
}

TEST_F(Layout, AMissingOrDamagedFileIsReportedAndChangesNothing) {
  Modello();
  dir.write("Dati/PREFERITI/KYX_E_000001_2.DAT", "Vendite per area\r\n[Link]\r\n002\r\n");
  // A year too large even for a Double: the favourite is damaged, not a crash.
  dir.write("Dati/PREFERITI/KYX_E_000002_2.DAT", "[Q-KRE]\r\n_Anno____=1E999\r\n_CMax____=001\r\nPA_9____V=\r\n");
  for (const char* nome : {"KYX_E_000009_2.DAT", "KYX_E_000001_2.DAT", "KYX_E_000002_2.DAT"}) {
    host.expect("Impossibile caricare l'elaborazione");
    Carica_Layout(0, Cartella_Preferiti + nome, false);
    EXPECT_EQ(Numero_Colonne, 3);
    EXPECT_EQ(Col_Intestazione[1], "Riga 1|due");
    EXPECT_TRUE(comandi.empty());  // the user's filters are kept
    EXPECT_EQ(Numero_Record, 0);
  }
  // A layout file whose saved result is missing cannot be shown either.
  Elaborazione_Corrente = 3;
  Salva_Layout("ADD", 0);
  files::remove_file(Storico("KYX_E_000003_1.DAT"));
  host.expect("KYX_E_000003_1.DAT");
  Carica_Layout(0, File_Storico(File_Storico_2, 3), false);
  EXPECT_TRUE(comandi.empty());
}

TEST_F(Layout, SingleKeysChangeOnlyAnExistingLayoutFile) {
  Modello();
  Elaborazione_Corrente = 4;
  Salva_Layout("ADD", 0);
  const std::string file = File_Storico(File_Storico_2, 4);
  Colonne_Bloccate = 5;
  Colonna_Ordinamento = 2;
  Verso_Ordinamento = " ASC";
  Col_Larghezza[2] = 2200;
  Col_Visibile[3] = 1;
  Layout_Corrente = 12;
  // A sort or freeze of a list (grid modes 1 and 2) is not the layout's: nothing is written.
  const std::string fix_prima = ini::IniFile(file).Read("Q-KRE", "_CFix____", "-");
  const std::string ord_prima = ini::IniFile(file).Read("Q-KRE", "_COrd____", "-");
  for (int16_t modo : {1, 2}) {
    Modo_Griglia = modo;
    for (const char* op : {"BLK", "ORD"}) Salva_Layout(op, 0);
    EXPECT_EQ(ini::IniFile(file).Read("Q-KRE", "_CFix____", "-"), fix_prima) << modo;
    EXPECT_EQ(ini::IniFile(file).Read("Q-KRE", "_COrd____", "-"), ord_prima) << modo;
    EXPECT_NE(Colonne_Bloccate_Memoria, 5);
    EXPECT_NE(Colonna_Ordinamento_Memoria, 2);
  }
  Modo_Griglia = 3;
  for (const char* op : {"BLK", "ORD"}) Salva_Layout(op, 0);
  Salva_Layout("DIM", 2);
  Salva_Layout("VIS", 3);
  ini::IniFile f(file);
  EXPECT_EQ(f.Read("Q-KRE", "_CFix____", ""), "5");
  EXPECT_EQ(f.Read("Q-KRE", "_COrd____", ""), "002");
  EXPECT_EQ(f.Read("Q-KRE", "_CVer____", ""), "ASC");
  EXPECT_EQ(f.Read("Q-KRE", "C_002_Dim", ""), "2200");
  EXPECT_EQ(f.Read("Q-KRE", "C_003_Vis", ""), "1");
  EXPECT_EQ(Leggi_Ini("001", "Dim L012 002", ""), "002200");
  EXPECT_EQ(Colonne_Bloccate_Memoria, 5);
  EXPECT_EQ(Col_Visibile_Memoria[3], 1);

  // A number the server refused has no files: nothing is created for it; the width memory of
  // the settings file is still written, also without any current elaboration.
  for (int32_t numero : {7, 0}) {
    Elaborazione_Corrente = numero;
    Col_Larghezza[5] = static_cast<int16_t>(3000 + numero);
    for (const char* op : {"BLK", "ORD", "DIM", "VIS"}) Salva_Layout(op, 5);
    EXPECT_FALSE(files::file_exists(Storico("KYX_E_000007_2.DAT")));
    EXPECT_EQ(Leggi_Ini("001", "Dim L012 005", ""), numero == 7 ? "003007" : "003000");
  }
}

// A disk that makes the flushes of the history's files wait does not hold the window: every file
// the save of a run and the single keys write waits for the disk on a thread of its own, and the
// window's events go on every 40 ms. Here each flush is held until the events have run three more
// times (or 5 s have passed).
TEST_F(Layout, AFlushHeldByTheDiskLeavesTheWindowsEventsRunning) {
  Modello();
  Elaborazione_Corrente = Storico_Ultimo = 5;
  Storico_Primo = 1;
  Modo_Griglia = 3;
  std::atomic<int> pompe{0};
  host.on_pump = [&] { ++pompe; };
  std::vector<int> durante;  // per flush, the events that ran while it was held
  files::SetCommitHoldForTest([&] {
    const int prima = pompe;
    const auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (pompe < prima + 3 && std::chrono::steady_clock::now() < fine)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    durante.push_back(pompe - prima);
  });
  const struct {
    const char* operazione;
    size_t file;  // the files it writes: the layout and the rows, a key, a key and the width
  } casi[] = {{"ADD", 2}, {"BLK", 1}, {"DIM", 2}};
  for (const auto& c : casi) {
    durante.clear();
    Salva_Layout(c.operazione, 2);
    EXPECT_EQ(durante.size(), c.file) << c.operazione;
    for (size_t i = 0; i < durante.size(); ++i)
      EXPECT_GE(durante[i], 3) << c.operazione << ", file " << i << ": the window's thread waited for the disk";
  }
  files::SetCommitHoldForTest(nullptr);
  ini::IniFile f(File_Storico(File_Storico_2, 5));
  EXPECT_EQ(f.Read("Q-KRE", "_CFix____", ""), std::to_string(Colonne_Bloccate));
  EXPECT_TRUE(files::file_exists(Storico("KYX_E_000005_1.DAT")));
}

// A save into the history on a full disk (here a limit on the size of a file): once the result
// file cannot be written (a large result), once the layout file (a small result, whose file is
// written and must be taken back). Neither file of the new pair is left, one box says why, the
// result stays on show and nothing is trimmed: the earlier entry stays byte for byte, and so does
// a file that lay under the new result's name. With the room back, the next run saves normally.
TEST_F(Layout, ASaveOnAFullDiskLeavesNoHalfEntryAndSaysWhy) {
  Modello();
  Storico_Primo = 1;
  Elaborazione_Corrente = Storico_Ultimo = 1;
  Salva_Layout("ADD", 0);
  const std::string prima_1 = Leggi(Storico("KYX_E_000001_1.DAT"));
  const std::string prima_2 = Leggi(Storico("KYX_E_000001_2.DAT"));
  ASSERT_FALSE(prima_1.empty());
  ASSERT_FALSE(prima_2.empty());
  ASSERT_TRUE(Risultato(1)->Save(dir.file("piccolo.dat")).ok());
  const auto piccolo = static_cast<rlim_t>(files::file_length(dir.file("piccolo.dat")));
  const auto layout = static_cast<rlim_t>(prima_2.size());
  ASSERT_LT(piccolo + 64, layout) << "the small result's file must fit where the layout file does not";
  files::remove_file(dir.file("piccolo.dat"));
  Elementi_Storico = 1;  // a save that went through would trim entry 1 away

  const struct {
    const char* caso;
    int righe;
    rlim_t limite;
    std::string rimasto_1;  // a file under the new result's name before the save
  } casi[] = {{"the result", 3000, layout + 64, "un risultato di prima"}, {"the layout file", 1, layout - 32, ""}};
  int32_t numero = 1;
  std::vector<std::string> atteso = {"KYX_E_000001_1.DAT", "KYX_E_000001_2.DAT"};
  for (const auto& c : casi) {
    SCOPED_TRACE(c.caso);
    Elaborazione_Corrente = Storico_Ultimo = ++numero;
    const std::string nome_1 = "KYX_E_" + Numero_Cifre(numero, 6) + "_1.DAT";
    if (!c.rimasto_1.empty()) dir.write("Dati/STORICO/" + nome_1, c.rimasto_1);
    Rs_Griglia = Risultato(c.righe);
    const data::Recordset* in_vista = Rs_Griglia.get();
    const size_t box_prima = host.shown().size();
    host.expect("Impossibile salvare l'elaborazione nello storico: il disco \xE8 pieno.");
    ASSERT_TRUE(Con_Disco_Pieno(c.limite, [] {
      Salva_Layout("ADD", 0);
      return std::string();
    }));
    EXPECT_EQ(host.pending(), 0u);
    ASSERT_EQ(host.shown().size(), box_prima + 1);
    EXPECT_NE(host.shown().back().text.find(files::native_path(Cartella_Storico)), std::string::npos)
        << host.shown().back().text;
    if (!c.rimasto_1.empty()) atteso.push_back(nome_1);
    EXPECT_EQ(files::list_files(dir.file("Dati/STORICO"), "*"), atteso);
    EXPECT_TRUE(files::list_files(dir.file("Dati/STORICO"), ".*").empty()) << "a temporary stayed";
    EXPECT_TRUE(Leggi(Storico("KYX_E_000001_1.DAT")) == prima_1);
    EXPECT_TRUE(Leggi(Storico("KYX_E_000001_2.DAT")) == prima_2);
    if (!c.rimasto_1.empty()) {
      EXPECT_EQ(Leggi(Storico(nome_1)), c.rimasto_1);
    }
    EXPECT_EQ(Rs_Griglia.get(), in_vista);
    EXPECT_EQ(Storico_Primo, 1);
  }

  Elaborazione_Corrente = Storico_Ultimo = ++numero;
  Rs_Griglia = Risultato(4);
  Salva_Layout("ADD", 0);
  const std::string n = "KYX_E_" + Numero_Cifre(numero, 6);
  EXPECT_EQ(files::list_files(dir.file("Dati/STORICO"), "*"), (std::vector<std::string>{n + "_1.DAT", n + "_2.DAT"}));
  EXPECT_EQ(Storico_Primo, numero);
}

// A key written later into an entry's layout file (a sort, the frozen columns, a column's width or
// visibility) on a full disk: the write is told, with its reason, and the file stays byte for byte.
TEST_F(Layout, AKeyThatCannotBeWrittenIsToldAndTheFileStaysAsItWas) {
  Modello();
  Elaborazione_Corrente = 4;
  Modo_Griglia = 3;
  Salva_Layout("ADD", 0);
  const std::string prima = Leggi(Storico("KYX_E_000004_2.DAT"));
  Colonne_Bloccate = 1;
  Colonna_Ordinamento = 2;
  Verso_Ordinamento = " ASC";
  Col_Larghezza[2] = 2222;
  Col_Visibile[2] = 1;
  for (const char* op : {"BLK", "ORD", "DIM", "VIS"}) {
    SCOPED_TRACE(op);
    const size_t box_prima = host.shown().size();
    host.expect("Impossibile salvare la modifica nell'elaborazione: il disco \xE8 pieno.");
    host.on_failure = [](const std::string&) {};  // the width memory of the settings file may say so too
    ASSERT_TRUE(Con_Disco_Pieno(64, [&] {
      Salva_Layout(op, 2);
      return std::string();
    }));
    host.on_failure = nullptr;
    EXPECT_EQ(host.pending(), 0u);
    ASSERT_GT(host.shown().size(), box_prima);
    EXPECT_NE(host.shown()[box_prima].text.find(Storico("KYX_E_000004_2.DAT") + "\rIl file resta com'era."),
              std::string::npos)
        << host.shown()[box_prima].text;
    EXPECT_TRUE(Leggi(Storico("KYX_E_000004_2.DAT")) == prima);
  }
  // With the room back the keys are written.
  Salva_Layout("ORD", 0);
  EXPECT_EQ(ini::IniFile(File_Storico(File_Storico_2, 4)).Read("Q-KRE", "_CVer____", ""), "ASC");
}

TEST_F(Layout, SavingTrimsTheHistoryToItsSize) {
  Modello();
  for (int n = 1; n <= 10; ++n) {
    dir.write("Dati/STORICO/KYX_E_" + Numero_Cifre(n, 6) + "_1.DAT", "x");
    dir.write("Dati/STORICO/KYX_E_" + Numero_Cifre(n, 6) + "_2.DAT", "x");
  }
  Storico_Primo = 1;
  Storico_Ultimo = Elaborazione_Corrente = 11;
  Elementi_Storico = 3;
  Salva_Layout("ADD", 0);
  EXPECT_EQ(files::list_files(dir.file("Dati/STORICO"), "*"),
            (std::vector<std::string>{"KYX_E_000009_1.DAT", "KYX_E_000009_2.DAT", "KYX_E_000010_1.DAT",
                                      "KYX_E_000010_2.DAT", "KYX_E_000011_1.DAT", "KYX_E_000011_2.DAT"}));
  EXPECT_EQ(Storico_Primo, 9);
}

TEST_F(Layout, SteppingPassesOverNumbersWithoutFiles) {
  Modello();
  for (int32_t n : {2, 3, 5}) {
    Elaborazione_Corrente = n;
    Col_Intestazione[1] = "elaborazione " + std::to_string(n);
    Salva_Layout("ADD", 0);
  }
  Storico_Primo = 2;
  Storico_Ultimo = 6;  // 6: refused by the server, no files
  int barre = 0;
  agganci_motore::Imposta_Bar = [&] { ++barre; };
  struct Passo {
    int32_t da;
    int16_t passo;
    int32_t arrivo;
    std::string titolo;
  };
  for (const Passo& p : {Passo{6, -1, 5, "elaborazione 5"}, Passo{5, -1, 3, "elaborazione 3"},
                         Passo{3, 1, 5, "elaborazione 5"}, Passo{2, -1, 2, "elaborazione 5"}}) {
    Elaborazione_Corrente = p.da;
    Carica_Layout(p.passo, "", false);
    EXPECT_EQ(Elaborazione_Corrente, p.arrivo) << p.da << " " << p.passo;
    EXPECT_EQ(Col_Intestazione[1], p.titolo) << p.da << " " << p.passo;
  }
  EXPECT_GT(barre, 0);
}

// A history whose entries 3 to 6 do not load, each its own way: 3's result damaged, 4's layout
// file damaged, 5's result a link to a good result elsewhere, 6's pair links to a good entry
// elsewhere. A step goes over them to the next entry that loads and tells those it passed over in
// one box, each by its number and, where its layout file gives them, its title and date, then
// by the path of this system; a link is neither counted nor read, so 6 is passed over as a
// number without files. When none loads, the display stays and the box says so.
TEST_F(Layout, SteppingPassesOverEntriesThatDoNotLoadAndTellsThemOnce) {
  Modello();
  const std::string data = "16/12/2026 02:24:21";
  for (int32_t n : {1, 2, 3, 4, 5, 7, 9}) {
    Elaborazione_Corrente = n;
    Col_Intestazione[1] = "elaborazione " + std::to_string(n);
    Salva_Layout("ADD", 0);
    ASSERT_TRUE(ini::IniFile(File_Storico(File_Storico_2, n)).Write("Q-KRE", "_Data____", data));
  }
  // The entry as the box names it: entries 3 and 5 have their layout file whole.
  const auto voce = [&](const std::string& file) {
    const int n = std::stoi(file.substr(6, 6));
    return "\rElaborazione " + std::to_string(n) + (n == 3 || n == 5 ? ": Vendite per area  Area  " + data : "");
  };
  TempDir fuori;
  const auto nome = [](int n, int parte) {
    return "KYX_E_" + Numero_Cifre(n, 6) + "_" + std::to_string(parte) + ".DAT";
  };
  for (int parte : {1, 2}) ASSERT_TRUE(files::rename_file(Storico(nome(9, parte)), fuori.file(nome(9, parte))));
  dir.write("Dati/STORICO/" + nome(3, 1), "rotto");
  dir.write("Dati/STORICO/" + nome(4, 2), "[Q-KRE]\r\n_CMax____=1E999\r\nPA_9____V=\r\n");
  ASSERT_TRUE(files::remove_file(Storico(nome(5, 1))));
  for (const auto& [n, parte] : {std::pair{5, 1}, {6, 1}, {6, 2}})
    ASSERT_EQ(::symlink(fuori.file(nome(9, parte)).c_str(), Storico(nome(n, parte)).c_str()), 0);
  // A long run of damaged entries above them: the box names the first five and counts the rest.
  for (int n = 10; n <= 16; ++n) dir.write("Dati/STORICO/" + nome(n, 2), "[Q-KRE]\r\n_CMax____=1E999\r\n");

  const std::string molte = "Le elaborazioni sono state saltate.";
  struct Pressione {
    int32_t da;
    int16_t passo;
    int32_t primo, ultimo;
    int32_t arrivo;  // 0: the display stays
    std::vector<std::string> saltate;  // named in the box
    int altre;                         // passed over beyond those named
    std::string fine;                  // the box's last line
  };
  const Pressione pressioni[] = {
      {7, -1, 1, 7, 2, {nome(5, 1), nome(4, 2), nome(3, 1)}, 0, molte},
      {2, 1, 1, 7, 7, {nome(3, 1), nome(4, 2), nome(5, 1)}, 0, molte},
      {4, 1, 1, 7, 7, {nome(5, 1)}, 0, "L'elaborazione \xE8 stata saltata."},
      {2, -1, 1, 7, 1, {}, 0, ""},
      {7, -1, 3, 7, 0, {nome(5, 1), nome(4, 2), nome(3, 1)}, 0,
       "Nessuna elaborazione precedente pu\xF2 essere caricata: la visualizzazione non cambia."},
      {2, 1, 1, 6, 0, {nome(3, 1), nome(4, 2), nome(5, 1)}, 0,
       "Nessuna elaborazione successiva pu\xF2 essere caricata: la visualizzazione non cambia."},
      {17, -1, 1, 17, 7, {nome(16, 2), nome(15, 2), nome(14, 2), nome(13, 2), nome(12, 2)}, 2, molte},
  };
  for (const Pressione& p : pressioni) {
    SCOPED_TRACE(std::to_string(p.da) + (p.passo < 0 ? " Precedente" : " Successivo"));
    Storico_Primo = p.primo;
    Storico_Ultimo = p.ultimo;
    Elaborazione_Corrente = p.da;
    Col_Intestazione[1] = "in vista";
    Rs_Griglia = Risultato(2);
    const data::Recordset* in_vista = Rs_Griglia.get();
    comandi.clear();
    const size_t box_prima = host.shown().size();
    if (!p.saltate.empty()) host.expect(p.fine);

    EXPECT_EQ(Carica_Layout(p.passo, "", false), p.arrivo != 0);

    EXPECT_EQ(host.shown().size(), box_prima + (p.saltate.empty() ? 0 : 1));
    if (p.arrivo == 0) {
      EXPECT_EQ(Elaborazione_Corrente, p.da);
      EXPECT_EQ(Col_Intestazione[1], "in vista");
      EXPECT_EQ(Rs_Griglia.get(), in_vista);
      EXPECT_TRUE(comandi.empty());
    } else {
      EXPECT_EQ(Elaborazione_Corrente, p.arrivo);
      EXPECT_EQ(Col_Intestazione[1], "elaborazione " + std::to_string(p.arrivo));
      EXPECT_EQ(Numero_Record, 4);
    }
    if (p.saltate.empty() || host.shown().size() == box_prima) continue;
    const std::string& testo = host.shown().back().text;
    const std::string atteso =
        p.saltate.size() == 1 ? "Impossibile caricare l'elaborazione" : "Impossibile caricare le elaborazioni";
    size_t da = 0;
    for (const std::string& f : p.saltate) {
      const size_t dove = testo.find(voce(f) + "\r" + Storico(f) + "\r", da);
      EXPECT_NE(dove, std::string::npos) << f << " not named after the previous one in:\n" << testo;
      if (dove != std::string::npos) da = dove + 1;
    }
    EXPECT_EQ(testo.rfind(atteso, 0), 0u) << testo;
    const std::string conto = "\r... e altre " + std::to_string(p.altre) + "\r";
    EXPECT_EQ(testo.find(conto) != std::string::npos, p.altre > 0) << testo;
    EXPECT_EQ(testo.find(nome(11, 2)), std::string::npos) << testo;
    EXPECT_EQ(testo.find(nome(6, 1)), std::string::npos) << testo;
    EXPECT_EQ(testo.find(nome(6, 2)), std::string::npos) << testo;
    EXPECT_EQ(testo.find('\\'), std::string::npos) << testo;
    EXPECT_EQ(testo.substr(testo.size() - p.fine.size()), p.fine);
  }
  // The links stay as they were.
  for (const auto& [n, parte] : {std::pair{5, 1}, {6, 1}, {6, 2}}) EXPECT_TRUE(files::exists(Storico(nome(n, parte))));
}

// A layout file cut short is no entry to show: cut inside its last column's keys, after its
// fifteen header lines, or to its first line. "Precedente" passes over it to the entry before,
// which it shows, and one box names it by its number, its title and date where the cut left them,
// its file and why.
TEST_F(Layout, SteppingPassesOverALayoutFileCutShort) {
  Modello();
  const std::string data = "16/12/2026 02:24:21";
  for (int32_t n : {1, 2, 3}) {
    const std::string titolo = "E0" + std::to_string(n);
    agganci_layout::Titolo_Elaborazione = [titolo] { return titolo; };
    Elaborazione_Corrente = n;
    Col_Intestazione[1] = "elaborazione " + std::to_string(n);
    Salva_Layout("ADD", 0);
    ASSERT_TRUE(ini::IniFile(File_Storico(File_Storico_2, n)).Write("Q-KRE", "_Data____", data));
  }
  const std::string intero = Leggi(Storico("KYX_E_000002_2.DAT"));
  const std::vector<std::string> righe = Righe(intero);
  ASSERT_EQ(righe[15], "C_001_Hea=elaborazione 2");
  const auto prime = [&](size_t n) {
    std::string t;
    for (size_t i = 0; i < n; ++i) t += righe[i] + "\r\n";
    return t;
  };
  const size_t ultima_colonna = intero.find("C_003_Cal=");
  ASSERT_NE(ultima_colonna, std::string::npos);
  const struct {
    const char* come;
    std::string testo;
    std::string voce;
  } tagli[] = {
      {"inside the last column's keys", intero.substr(0, ultima_colonna + 12), ": E02  " + data},
      {"after the header", prime(15), ": E02  " + data},
      {"to its first line", prime(1), ""},
  };
  for (const auto& t : tagli) {
    SCOPED_TRACE(t.come);
    dir.write("Dati/STORICO/KYX_E_000002_2.DAT", t.testo);
    Storico_Primo = 1;
    Storico_Ultimo = Elaborazione_Corrente = 3;
    host.expect("L'elaborazione \xE8 stata saltata.");
    EXPECT_TRUE(Carica_Layout(-1, "", false));
    EXPECT_EQ(Elaborazione_Corrente, 1);
    EXPECT_EQ(Col_Intestazione[1], "elaborazione 1");
    EXPECT_EQ(Numero_Record, 4);
    ASSERT_FALSE(host.shown().empty());
    const std::string& box = host.shown().back().text;
    const std::string atteso = "Impossibile caricare l'elaborazione\rElaborazione 2" + t.voce + "\r" +
                               Storico("KYX_E_000002_2.DAT") + "\ril file \xE8 incompleto";
    EXPECT_EQ(box.rfind(atteso, 0), 0u) << box;
  }
}

// A link in the history folder under the name of a new entry's layout file (the numbers go past
// a link, which is none of them) or of the shown entry's: the save and the single keys write the
// history's own file, never the file the link points to.
TEST_F(Layout, SavingWritesNoFileThroughALinkInTheHistory) {
  Modello();
  TempDir fuori;
  const std::string altro = "[Q-KRE]\r\n_Elab____=altro\r\n_CMax____=000\r\nPA_9____V=\r\n";
  fuori.write("KYX_E_000001_2.DAT", altro);
  fuori.write("KYX_E_000001_1.DAT", "risultato");
  for (const char* parte : {"_1.DAT", "_2.DAT"})
    ASSERT_EQ(::symlink(fuori.file(std::string("KYX_E_000001") + parte).c_str(),
                        Storico(std::string("KYX_E_000004") + parte).c_str()),
              0);
  ASSERT_EQ(::symlink(fuori.file("KYX_E_000001_2.DAT").c_str(), Storico("KYX_E_000005_2.DAT").c_str()), 0);
  Elaborazione_Corrente = 5;
  Modo_Griglia = 3;
  for (const char* op : {"BLK", "ORD", "DIM", "VIS"}) Salva_Layout(op, 2);
  Elaborazione_Corrente = 4;
  Salva_Layout("ADD", 0);
  EXPECT_EQ(Leggi(fuori.file("KYX_E_000001_2.DAT")), altro);
  EXPECT_EQ(Leggi(fuori.file("KYX_E_000001_1.DAT")), "risultato");
  EXPECT_TRUE(files::file_exists(Storico("KYX_E_000004_2.DAT"), files::Links::skip));
  EXPECT_TRUE(files::file_exists(Storico("KYX_E_000004_1.DAT"), files::Links::skip));
  EXPECT_EQ(ini::IniFile(Storico("KYX_E_000004_2.DAT")).Read("Q-KRE", "_Elab____", ""), "Vendite per area  Area");
}

}  // namespace
}  // namespace kyx::test
