// The login and download sequence against a scripted data server on 127.0.0.1: what reaches the
// definitions and descriptions databases, the status texts, the exact requests, the refusals and
// the injected faults.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/impostazioni.h"
#include "server/campo.h"
#include "server/collegamento.h"
#include "server/risposta.h"
#include "tests/server/ambiente_collegamento.h"
#include "tests/support/disco_pieno.h"

namespace kyx {
namespace {

using test::In_Wire;
using test::Record_Wire;
using test::Risposta;
using test::Riga_Descrizione;
using test::Server_Finto;
using Clock = std::chrono::steady_clock;

class CollegamentoTest : public test::AmbienteCollegamento {
 protected:
  // Logs in to `s` (started here); the result of Collegamento_Server.
  bool Accedi(Server_Finto& s) {
    s.Avvia();
    Server_Porta = std::to_string(s.Porta());
    int32_t hWnd = 0;
    return Collegamento_Server(hWnd);
  }
  // A first good login, then the bytes of the data-set database it created.
  std::string Primo_Accesso() {
    Server_Finto s;
    Sistema_Campione(s);
    EXPECT_TRUE(Accedi(s));
    Disconnetti();
    s.Richieste();
    return dir.read("Dati/KYX_2.MDB");
  }
  // The sample system with one more key of kind "K" for VEN: the data-set database no longer
  // fits it, so a structure check would ask to delete the local data.
  void Sistema_Cambiato(Server_Finto& s) {
    Sistema_Campione(s);
    Poni(s.File["aLIBVEN    "], 256, {Chiave(1, "Prodotto", "K"), Chiave(2, "Cliente", "K"),
                                      Chiave(3, "Agente", "K"), Fine(384)});
  }
};

TEST_F(CollegamentoTest, LoginFillsTheDatabasesShowsEachStepAndLeavesNoWorkFile) {
  dir.write("Dati/KYX_E_000001_1.DAT", "history kept in the data folder");
  dir.write("Dati/KYX_L_007.DAT", "left by an earlier login");
  Server_Finto s;
  Sistema_Campione(s);
  ASSERT_TRUE(Accedi(s));
  EXPECT_TRUE(Collegamento_Attivo());

  EXPECT_EQ(Stati(), (std::vector<std::string>{
                         "Aggiornamento Chiavi esterne", "Aggiornamento Chiavi - ACQ", "Aggiornamento Valori - ACQ",
                         "Aggiornamento Chiavi - VEN", "Aggiornamento Valori - VEN", "Aggiornamento Aree",
                         "Aggiornamento Layout", "Aggiornamento elementi Layout", "Aggiornamento Filtro utente",
                         "Aggiornamento Struttura utente", "Aggiornamento Descrizioni", "Ricarica"}));
  EXPECT_EQ(Indice_Sistema_Server, 1);
  EXPECT_EQ(Libreria_Sistema, "LIBVEN");
  EXPECT_EQ(Separatore_Valori, ",");

  EXPECT_EQ(Db0("SELECT SINF, LIBS1, IDX FROM SINF ORDER BY SINF"), "ACQ|LIBACQ|2;VEN|LIBVEN|1");
  EXPECT_EQ(Db0("SELECT SINF, KEY_I, KEY_E FROM CHIAVI_EXT"), "ACQ|1|3");
  EXPECT_EQ(Db0("SELECT SINF, IDX, LUN, TESTO, TOT_2, TI_12, ORDINA, KINDB, AREA_1, ATTR, FORMATO FROM CHIAVI "
                "ORDER BY SINF, IDX"),
            "ACQ|1|10|Fornitore|S|T12|00001|K|A01|1|@@@@;VEN|1|10|Prodotto|S|T12|00001|K|A01|1|@@@@;"
            "VEN|2|10|Cliente|S|T12|00001|K|A01|1|@@@@");
  EXPECT_EQ(Db0("SELECT SINF, IDX, ELEM FROM VALORI ORDER BY SINF"), "ACQ|1|1;VEN|1|2");
  EXPECT_EQ(Db0("SELECT IDX, AREA, DESC, ORDINA FROM AREE ORDER BY IDX"), "1|A01|Vendite|00001;2|A02|Acquisti|00002");
  EXPECT_EQ(Db0("SELECT IDX, DIM_F, DESC, FONT, PARM_9, PKEY_1, MODEST FROM LAYOUT"),
            "1|9|Venduto per prodotto|Arial|P9|1|S");
  EXPECT_EQ(Db0("SELECT LAY, IDX, RIG, COL, DIM_S, INTE, SINF FROM LAY_ELEM"), "1|1|1|2|120|Quantit\u00e0|VEN");
  EXPECT_EQ(Db0("SELECT LAY, IDX, KEY, OPER, VALO_1, VALO_2, BLOCCO, RELAZ FROM LAY_FILTRO ORDER BY VALO_1"),
            "1|1|1|=|P001| |D|E;1|1|1|=|P002| |D|E");
  EXPECT_EQ(Db0("SELECT K_LAY, K_KEY, K_IDX, LAY, DESC FROM LAY_DRILL"), "1|1|4464|1|Dettaglio");
  EXPECT_EQ(Db0("SELECT KEY, OPER, VALO_1, BLOCCO FROM FILTRO ORDER BY VALO_1"), "2|=|C01|N;2|=|C02|N");
  EXPECT_EQ(Db0("SELECT AREA, KEY, LAY FROM STRUTTURA ORDER BY LAY"), "1|1|1;1|1|3");
  EXPECT_EQ(Db1("SELECT S_DS_KEY, S_DS_CODI, S_DS_STAT, S_DS_D_01, S_DS_D_02 FROM KYX_DS_20F ORDER BY S_DS_KEY"),
            "1|P001| |Penne|Blu;2|C01| |Rossi|");
  EXPECT_EQ(Data_Descrizioni, "20240102030405");
  EXPECT_EQ(Leggi_Ini("001", "Data", ""), "20240102030405");

  // The data-set database was created; of the data folder's "KYX_*.DAT" only the history stays,
  // and nothing else is left beside the databases (no new database's hidden folder).
  EXPECT_TRUE(files::file_exists(Mdb(2)));
  EXPECT_EQ(Nel_Dati("KYX_*.DAT"), (std::vector<std::string>{"KYX_E_000001_1.DAT"}));
  EXPECT_EQ(Tutto_Nel_Dati(), (std::vector<std::string>{"KYX_0.MDB", "KYX_1.MDB", "KYX_2.MDB", "KYX_E_000001_1.DAT"}));
  EXPECT_TRUE(host.shown().empty());

  EXPECT_FALSE(Disconnetti());
  EXPECT_FALSE(Collegamento_Attivo());
  const std::vector<std::string> r = s.Richieste();
  ASSERT_EQ(r.size(), 18u);
  // The login: user and blank password (ten "^") padded to ten, the system, the local address,
  // port and host name, the system again; 91 characters.
  ASSERT_EQ(r[0].size(), 91u);
  EXPECT_EQ(r[0].substr(0, 56), "u00085AB                  -KYX-VEN       127.0.0.1      ");
  EXPECT_EQ(r[0].substr(81), "VEN       ");
  const std::string b(10, ' ');
  EXPECT_EQ(std::vector<std::string>(r.begin() + 1, r.end()),
            (std::vector<std::string>{
                "a000220289664" "08064" + b, "a000220297728" "08064" + b, "a000220305792" "08064" + b,
                "a000220313856" "00384" + b,  // the systems list: always 64 records, 21 at a time
                "a000220000256" "08064" "LIBACQ    ", "a000220049408" "08128" "LIBACQ    ",
                "a000220000256" "08064" "LIBVEN    ", "a000220049408" "08128" "LIBVEN    ",
                "a000220106752" "02048" + b, "a000220108800" "08064" + b,
                "b000170000080" "06960" "00001", "m000170000000" "08000" "00001",
                "c000120000000" "08128", "c000120008192" "05796",
                "k00000", "d0001500000000000000" "0", "d0001500000000000000" "1"}));
}

// Three layouts, each with an element and a drill row of its own: each goes into the tables while
// the server makes the first reply of the next, and the server is asked for the same blocks in
// the same order as by one download after the other. A layout whose elements' work file cannot
// be made (a folder stands in its place) keeps the link framed: the reply to the request that had
// already left for them is read and dropped, and the next layouts are asked for as before; the
// login then stops with the definitions of the first one kept, since it cannot load them whole.
TEST_F(CollegamentoTest, LayoutsGoIntoTheTablesAsTheyArriveAndTheRequestsKeepTheirOrder) {
  std::string Definizioni;
  for (const bool Cartella : {false, true}) {
    SCOPED_TRACE(Cartella);
    if (Cartella) std::filesystem::create_directories(dir.file("Dati/KYX_L_002.DAT"));
    Server_Finto s;
    Sistema_Campione(s);
    std::vector<std::string> Elenco;
    for (int n = 1; n <= 3; ++n) {
      const std::string Numero = std::to_string(n);
      Record_Wire l(576);
      l.Bin(1, 2, static_cast<uint32_t>(n)).Bin(3, 2, 9).Bin(5, 2, 1).Testo(7, 40, "Layout " + Numero).Testo(47, 40, "Arial");
      l.Testo(87, 5, "00001").Bin(97, 2, 0).Testo(99, 1, "N").Testo(100, 60, "").Testo(160, 1, "N");
      for (int k = 0; k < 9; ++k) l.Testo(161 + 40 * static_cast<std::size_t>(k), 40, "");
      l.Bin(521, 2, 1).Testo(539, 1, "S").Testo(540, 37, "");
      Elenco.push_back(l.Byte());
      Record_Wire e(2320);
      e.Bin(1, 2, 1).Bin(3, 2, static_cast<uint32_t>(n)).Bin(5, 2, 2).Bin(7, 2, 120).Testo(9, 2, "SS");
      e.Testo(11, 40, "Colonna " + Numero).Testo(51, 40, "#,##0").Testo(91, 60, "").Testo(151, 10, "VEN");
      e.Testo(161, 2, "NN").Testo(163, 60, "").Testo(223, 98, "");
      for (int j = 0; j < 25; ++j) e.Testo(320 + 80 * static_cast<std::size_t>(j) + 3, 78, "");
      const std::string Layout = "0000" + Numero;
      Poni(s.File["b" + Layout], 80, {e.Byte(), Record_Wire(2320).Fine(320).Byte()});
      Record_Wire d(320);
      d.Bin(1, 2, 1).Bin(3, 2, static_cast<uint32_t>(100 + n)).Bin(5, 2, 0).Bin(7, 2, 1).Testo(43, 40, "Dettaglio " + Numero);
      d.Testo(83, 216, "").Testo(299, 22, "");
      Poni(s.File["m" + Layout], 0, {d.Byte(), Fine(320)});
    }
    Elenco.push_back(Fine(576));
    Poni(s.File["a" + std::string(10, ' ')], 108800, Elenco);
    ASSERT_EQ(Accedi(s), !Cartella);
    if (Cartella) {
      EXPECT_EQ(Esito_Collegamento,
                "Collegamento con il server non riuscito: il file di lavoro KYX_L_002.DAT non \xE8 stato scritto");
      EXPECT_TRUE(dir.read("Dati/KYX_0.MDB") == Definizioni) << "the stored definitions were replaced";
    } else {
      EXPECT_EQ(Db0("SELECT IDX, DESC FROM LAYOUT ORDER BY IDX"), "1|Layout 1;2|Layout 2;3|Layout 3");
      EXPECT_EQ(Db0("SELECT LAY, IDX, RIG, INTE FROM LAY_ELEM ORDER BY LAY"),
                "1|1|1|Colonna 1;2|1|2|Colonna 2;3|1|3|Colonna 3");
      EXPECT_EQ(Db0("SELECT K_LAY, K_IDX, DESC FROM LAY_DRILL ORDER BY K_LAY"),
                "1|101|Dettaglio 1;2|102|Dettaglio 2;3|103|Dettaglio 3");
    }
    Disconnetti();
    Definizioni = dir.read("Dati/KYX_0.MDB");
    std::vector<std::string> Layout;
    for (const std::string& r : s.Richieste())
      if (r[0] == 'b' || r[0] == 'm') Layout.push_back(r.substr(0, 1) + r.substr(r.size() - 5));
    EXPECT_EQ(Layout, (std::vector<std::string>{"b00001", "m00001", "b00002", "m00002", "b00003", "m00003"}));
    if (Cartella) std::filesystem::remove(dir.file("Dati/KYX_L_002.DAT"));
  }
}

TEST_F(CollegamentoTest, SecondLoginAppliesOnlyTheChangedDescriptions) {
  Primo_Accesso();
  Server_Finto s;
  Sistema_Campione(s);
  s.Ora = "20240203000000";
  s.Blocchi_Descrizioni = {
      // P001 deleted and back with a new first description: its old ones are gone.
      Riga_Descrizione("A", 1, 1, "P001", "") + Riga_Descrizione(" ", 1, 1, "P001", "Penne nuove") +
          Riga_Descrizione(" ", 1, 16, "P001", "Sedici") +
          // A deleted second description of C01; a progressive beyond 16 changes nothing.
          Riga_Descrizione("A", 2, 2, "C01", "zzz") + Riga_Descrizione(" ", 2, 17, "C01", "nessuna") + In_Wire("C"),
      In_Wire("X")};
  ASSERT_TRUE(Accedi(s));
  EXPECT_EQ(Db1("SELECT S_DS_KEY, S_DS_CODI, S_DS_STAT, S_DS_D_01, S_DS_D_02, S_DS_D_16 FROM KYX_DS_20F "
                "ORDER BY S_DS_KEY"),
            "1|P001| |Penne nuove||Sedici;2|C01| |Rossi| |");
  EXPECT_EQ(Leggi_Ini("001", "Data", ""), "20240203000000");
  Disconnetti();
  const auto r = s.Richieste();
  ASSERT_EQ(r.size(), 18u);
  // Only the rows changed since the first update are asked for.
  EXPECT_EQ(r[16], "d0001520240102030405" "0");
  EXPECT_EQ(host.panels().back(), "Stato=Ricarica");
}

// Each fault comes at one request of a second login whose definitions no longer fit the data-set
// database: the login ends before the structure check (no question), with only its message.
struct Guasto_Caso {
  const char* nome;
  int richiesta;  // 1 login, 2-5 systems, 6-9 keys and values, 10 areas, 11 layouts, ... 17 descriptions
  std::string byte;
  bool chiudi, silenzio;
  const char* messaggio;  // "" = none
};

TEST_F(CollegamentoTest, InjectedFaultsGiveTheirMessageAndLeaveTheDataSetsAlone) {
  const std::string dati_prima = Primo_Accesso();
  ASSERT_FALSE(dati_prima.empty());
  const std::vector<Guasto_Caso> casi = {
      {"silent on the keys", 8, "", false, true, "Errore 012 - Base_File__Lettura"},
      {"dropped on the areas", 10, "", true, false, "Errore 012 - Base_File__Lettura"},
      {"head cut short", 3, "0", false, true, "Errore 012 - Base_File__Lettura"},
      {"refused layouts", 11, "9", false, false, "Errore 013 - Base_File__Lettura"},
      {"oversized filter", 14, "009000", false, true, "Errore 014 - Base_File__Lettura"},
      {"short payload", 15, "000500xxxx", false, true, "Errore 014 - Base_File__Lettura"},
      {"dropped in the elements", 12, "006960yyyyyyyy", true, false, "Errore 014 - Base_File__Lettura"},
      {"silent on the descriptions", 17, "", false, true, "Errore 012 - Base_File__Lettura"},
      {"silent on the login", 1, "", false, true, ""},
      {"login refused by status", 1, "900000", false, true, ""},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.nome);
    const std::size_t mostrati = host.shown().size();
    const std::size_t pannelli = host.panels().size();
    Server_Finto s;
    Sistema_Cambiato(s);
    std::string byte = In_Wire(c.byte);
    if (std::string(c.byte) == "9") byte = Risposta(In_Wire(std::string(120, 'Z')), '9');
    s.Guasti = [&](int n, const std::string&) -> std::optional<Server_Finto::Guasto> {
      if (n != c.richiesta) return std::nullopt;
      return Server_Finto::Guasto{byte, c.chiudi, c.silenzio};
    };
    if (*c.messaggio) host.expect(c.messaggio);
    const auto inizio = Clock::now();
    EXPECT_FALSE(Accedi(s));
    EXPECT_LT(Clock::now() - inizio, std::chrono::seconds(5));
    EXPECT_EQ(host.pending(), 0u);
    EXPECT_EQ(host.shown().size(), mostrati + (*c.messaggio ? 1u : 0u));
    EXPECT_FALSE(Collegamento_Attivo());
    EXPECT_EQ(dir.read("Dati/KYX_2.MDB"), dati_prima);
    for (std::size_t i = pannelli; i < host.panels().size(); ++i) EXPECT_NE(host.panels()[i], "Stato=Ricarica");
    s.Richieste();
  }
}

// A refused reply keeps the link framed: its payload is read and dropped, so the same socket
// still reads the next reply right, and only the refused download is lost.
TEST_F(CollegamentoTest, RefusedReplyIsSkippedWholeAndTheLinkStaysFramed) {
  test::LoopbackPeer peer([](test::PeerConnection& c) {
    c.receive(6 + 22);
    c.send(Risposta(In_Wire(std::string(300, 'Q')), '9'));
    c.receive(6);
    c.send(Risposta(In_Wire("20240506070809")));
    c.wait_for_close();
  });
  std::string Esito;
  ASSERT_EQ(Sock_Connect(1, "127.0.0.1", peer.port(), Esito, 0, false), -1);
  host.expect("Errore 013 - Base_File__Lettura");
  EXPECT_FALSE(Scarica_Aree());
  Invia_Richiesta("k00000");
  ASSERT_EQ(Base_File__Lettura(), 14);
  EXPECT_EQ(Campo("A", 1, 14, 14, 0), "20240506070809");
  EXPECT_TRUE(Collegamento_Attivo());
  Sock_Close(1);
  peer.join();
}

struct Rifiuto_Caso {
  const char* nome;
  std::string esito;
  int client, sistema, utente;
  const char* messaggio;
};

TEST_F(CollegamentoTest, RefusedLoginsShowTheirReasonAndKeepTheDefinitions) {
  const std::vector<Rifiuto_Caso> casi = {
      {"wrong password", "N", 7, 1, 2, "L'utente AB\r e/o la password sono errati"},
      {"no such system", "S", 7, 0, 2, "Il sistema informativo : VEN\r\xE8 errato"},
      {"bad client before bad user", "S", -1, 1, -1, "Indice del client errato"},
      {"user not in the tables", "S", 7, 1, -1, "Utente non inserito nelle tabelle"},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.nome);
    Server_Finto s;
    s.Risposta_Login = Login(c.esito, c.client, c.sistema, c.utente, " ");
    Separatore_Valori = ";";
    host.expect(c.messaggio);
    EXPECT_FALSE(Accedi(s));
    EXPECT_EQ(host.pending(), 0u);
    EXPECT_EQ(host.shown().back().text, c.messaggio);
    EXPECT_EQ(host.shown().back().style, host::vbCritical);
    EXPECT_EQ(host.shown().back().title, "Q-KRE");
    // The reply's fields are taken before the checks; a blank separator becomes ",".
    EXPECT_EQ(Indice_Sistema_Server, c.sistema);
    EXPECT_EQ(Libreria_Sistema, "LIBVEN");
    EXPECT_EQ(Separatore_Valori, ",");
    EXPECT_FALSE(Collegamento_Attivo());
    EXPECT_FALSE(files::file_exists(Mdb(0)));  // never rebuilt for a refused user
    EXPECT_EQ(s.Richieste().size(), 1u);
  }
}

TEST_F(CollegamentoTest, ChangedStructureAsksAndNoEndsTheProgramWithTheDataSetsKept) {
  const std::string dati_prima = Primo_Accesso();
  int fine = 0;
  agganci_server::Fine_Programma = [&] { ++fine; };
  Server_Finto s;
  Sistema_Cambiato(s);
  host.expect("La struttura dei dati locali \xE8 stata modificata.\r\rPremere il pulsante\rS\xEC = per cancellare",
              host::vbNo);
  EXPECT_FALSE(Accedi(s));
  EXPECT_EQ(host.shown().back().style, host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);
  EXPECT_EQ(fine, 1);
  EXPECT_EQ(dir.read("Dati/KYX_2.MDB"), dati_prima);
  Disconnetti();
  s.Richieste();
}

// The greeting is a head alone; bytes it announces after it are dropped, so that the login reply
// is read from its own head, and a greeting announcing more than a reply may hold is refused.
TEST_F(CollegamentoTest, BytesAfterTheGreetingsHeadAreDroppedOrRefused) {
  {
    Server_Finto s;
    Sistema_Campione(s);
    s.Saluto = "ABC";
    EXPECT_TRUE(Accedi(s));
    EXPECT_TRUE(host.shown().empty());
    Disconnetti();
    s.Richieste();
  }
  const std::string definizioni = dir.read("Dati/KYX_0.MDB");
  Server_Finto s;
  Sistema_Campione(s);
  s.Saluto = std::string(9000, 'x');
  EXPECT_FALSE(Accedi(s));
  EXPECT_EQ(Esito_Collegamento, "Il saluto iniziale del server non \xE8 valido: annuncia 9000 byte, al massimo 8192");
  EXPECT_FALSE(Collegamento_Attivo());
  EXPECT_EQ(dir.read("Dati/KYX_0.MDB"), definizioni);
  s.Richieste();
}

// A work file the download cannot write (here a folder stands where the keys go) leaves the login
// nothing to load the keys from: it stops as at a reply error, the stored definitions kept, rather
// than putting definitions without keys in their place and taking the data sets for another
// structure.
TEST_F(CollegamentoTest, AWorkFileThatCannotBeWrittenStopsTheLoginWithTheDefinitionsKept) {
  Primo_Accesso();
  const std::string definizioni = dir.read("Dati/KYX_0.MDB");
  ASSERT_TRUE(files::make_folder(dir.file("Dati/KYX_K.DAT")));
  Server_Finto s;
  Sistema_Campione(s);
  EXPECT_FALSE(Accedi(s));
  EXPECT_TRUE(host.shown().empty());
  EXPECT_EQ(Esito_Collegamento, "Collegamento con il server non riuscito: il file di lavoro KYX_K.DAT non \xE8 stato scritto");
  EXPECT_EQ(Stati().back(), Esito_Collegamento);
  EXPECT_FALSE(Collegamento_Attivo());
  EXPECT_TRUE(dir.read("Dati/KYX_0.MDB") == definizioni) << "the stored definitions were replaced";
  EXPECT_FALSE(files::file_exists(Mdb(0) + ".NEW"));
  // The systems' work file, written before, goes too; the folder in the keys' place stays.
  EXPECT_TRUE(Nel_Dati("KYX_*.DAT").empty());
  EXPECT_TRUE(files::folder_exists(dir.file("Dati/KYX_K.DAT")));
  // Without a file for them the keys are not asked for; the systems list was the last request.
  const std::vector<std::string> r = s.Richieste();
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back().substr(0, 13), "a000220313856");
}

// A disk that fills while a work file is written (here a limit on the size of a file): the
// elements of layout 1, 128 of them, take 245 KB in their work file, past the limit, while every
// other file the login writes stays far below it. The file is made but cut short, and the login
// stops as when it cannot be made: the stored definitions kept, and the data folder left as it
// was (no work file, no new database beside the stored one).
TEST_F(CollegamentoTest, AWorkFileCutShortByAFullDiskStopsTheLoginAndLeavesTheDataFolderAsItWas) {
  Primo_Accesso();
  const std::vector<std::string> prima = Tutto_Nel_Dati();
  const std::string definizioni = dir.read("Dati/KYX_0.MDB");
  Server_Finto s;
  Sistema_Campione(s);
  std::vector<std::string> elementi;
  for (int k = 1; k <= 128; ++k) {
    Record_Wire e(2320);
    e.Bin(1, 2, 1).Bin(3, 2, static_cast<uint32_t>(k)).Bin(5, 2, 2).Bin(7, 2, 120).Testo(9, 2, "SS");
    e.Testo(11, 40, "Colonna " + std::to_string(k)).Testo(51, 40, "#,##0").Testo(91, 60, "").Testo(151, 10, "VEN");
    e.Testo(161, 2, "NN").Testo(163, 60, "").Testo(223, 98, "");
    for (int j = 0; j < 25; ++j) e.Testo(320 + 80 * static_cast<std::size_t>(j) + 3, 78, "");
    elementi.push_back(e.Byte());
  }
  s.File["b00001"].clear();
  Poni(s.File["b00001"], 80, elementi);
  s.Avvia();
  Server_Porta = std::to_string(s.Porta());
  const std::optional<std::string> visto = test::Con_Disco_Pieno(160 * 1024, [&] {
    int32_t hWnd = 0;
    const bool collegato = Collegamento_Server(hWnd);
    return std::string(collegato ? "collegato" : "non collegato") + "\n" + Esito_Collegamento + "\n" +
           std::to_string(host.shown().size()) + " messaggi";
  });
  s.Richieste();
  ASSERT_TRUE(visto.has_value()) << "the login did not end";
  EXPECT_EQ(*visto,
            "non collegato\nCollegamento con il server non riuscito: il file di lavoro KYX_L_001.DAT non \xE8 stato "
            "scritto\n0 messaggi");
  EXPECT_TRUE(dir.read("Dati/KYX_0.MDB") == definizioni) << "the stored definitions were replaced";
  EXPECT_EQ(Tutto_Nel_Dati(), prima);
}

// A run-time error inside the login (here thrown by the program's end hook) ends it with the link
// closed and its reason kept for the window that asked for the connection.
TEST_F(CollegamentoTest, ARunTimeErrorEndsTheLoginWithItsReasonKept) {
  Primo_Accesso();
  agganci_server::Fine_Programma = [] { throw std::runtime_error("prova"); };
  Server_Finto s;
  Sistema_Cambiato(s);
  host.expect("La struttura dei dati locali \xE8 stata modificata.", host::vbNo);
  EXPECT_FALSE(Accedi(s));
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_EQ(Esito_Collegamento, "Collegamento con il server non riuscito: errore imprevisto (prova)");
  EXPECT_FALSE(Collegamento_Attivo());
  s.Richieste();
}

TEST_F(CollegamentoTest, MissingCodeTableRefusesToConnect) {
  sock::reset();
  ASSERT_TRUE(files::remove_file(dir.file("KYX.Tbl")));
  Server_Nome = "127.0.0.1";
  Server_Porta = "1";
  host.expect("KYX.Tbl");
  int32_t hWnd = 0;
  EXPECT_FALSE(Collegamento_Server(hWnd));
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_FALSE(files::file_exists(dir.file("KYX.Tbl")));
}

// A driver that is not installed: the connection fails at once, with the driver manager's reason,
// and nothing of the earlier login is touched. As a data server that cannot be reached, the login
// shows no box of its own: the reason, on one line, is left for the window that asked for it.
TEST_F(CollegamentoTest, SqlProfileWhoseDatabaseCannotBeOpenedSaysWhyAndFails) {
  const std::string definizioni = (Primo_Accesso(), dir.read("Dati/KYX_0.MDB"));
  DataBase_SQL = "KYXMASTER";
  setenv("KYX_ODBC_DRIVER", "Kyx driver assente", 1);
  int32_t hWnd = 0;
  EXPECT_FALSE(Collegamento_Server(hWnd));
  unsetenv("KYX_ODBC_DRIVER");
  EXPECT_TRUE(host.shown().empty()) << host.shown().front().text;
  const std::string inizio = "Errore nell'aggiornamento del database KYXMASTER ";
  EXPECT_EQ(Esito_Collegamento.rfind(inizio, 0), 0u) << Esito_Collegamento;
  EXPECT_GT(Esito_Collegamento.size(), inizio.size());
  EXPECT_FALSE(Esito_Mostrato);
  EXPECT_EQ(dir.read("Dati/KYX_0.MDB"), definizioni);
}

}  // namespace
}  // namespace kyx
