// Garbage in the definitions download never reaches the definitions database: the login to our
// real data server through a proxy that spoils the payload of one reply (its head, and so every
// length, left right) either refuses the download with one message naming the reply and the
// block, the stored definitions and the profile's "Data" as they were, or stores exactly what a
// good login stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/impostazioni.h"
#include "server/collegamento.h"
#include "server/richieste.h"
#include "server/risposta.h"
#include "tests/server/ambiente_collegamento.h"
#include "tests/server/proxy_guasto.h"
#include "tests/server/server_dati.h"
#include "tools/dataserver/generator.h"
#include "tools/dataserver/server.h"

namespace kyx {
namespace {

namespace ds = dataserver;
using test::Proxy_Guasto;

constexpr char kData_Prima[] = "20200101000000";
const std::string kVuota(10, ' ');
// The first block of each download of the sample's definitions.
const std::string kSistemi = "a000220289664";
const std::string kChiavi = "a000220000256" "08064" "LIBVEN    ";
const std::string kValori = "a000220049408" "08128" "LIBVEN    ";
const std::string kAree = "a000220106752";
const std::string kLayout = "a000220108800";
const std::string kElementi = "b000170000080" "06960" "00001";
const std::string kElementi_3 = "b000170014000" "06960" "00001";  // elements 7 to 9 of layout 1
const std::string kDrill = "m000170000000" "08000" "00001";
const std::string kFiltro = "c000120000000";
const std::string kStruttura = "c000120008192";

std::string Numero(int n) { return std::string{'\0', static_cast<char>(n)}; }

class DefinizioniTest : public test::AmbienteCollegamento {
 protected:
  DefinizioniTest() {
    server_ = test::Avvia_Server_Dati(dir);
    Ini("[001]\nNome=VENDITE\n");
  }
  ~DefinizioniTest() override {
    sock::reset();
    server_->Stop();
  }

  bool Accedi(uint16_t Porta) {
    Server_Porta = std::to_string(Porta);
    int32_t hWnd = 0;
    const bool Esito = Collegamento_Server(hWnd);
    Disconnetti();
    return Esito;
  }
  bool Accedi(const Proxy_Guasto::Modifica& M) {
    Proxy_Guasto Proxy(server_->port(), server_->table(), M);
    const bool Esito = Accedi(Proxy.Porta());
    EXPECT_GT(Proxy.Cambiati(), 0u) << "the reply to " << M.Richiesta << " was never asked for";
    return Esito;
  }
  // Logs in as `Utente` straight to the server, then moves "Data" back, so that a login that
  // stores anything moves it again.
  void Definizioni_Di(const std::string& Utente, const std::string& Password) {
    Nome_Utente = Utente;
    Password_Utente = text::fixed(Password, 10, '^');
    ASSERT_TRUE(Accedi(server_->port()));
    Scrivi_Ini("001", "Data", kData_Prima);
    Data_Descrizioni = kData_Prima;
    Nome_Utente = ds::sample::kUser;
    Password_Utente = text::fixed(ds::sample::kPassword, 10, '^');
  }
  // Every row of every table of the definitions database, table by table, rows sorted.
  std::string Definizioni() const {
    std::string out;
    for (const std::string t : {"SINF", "CHIAVI_EXT", "CHIAVI", "VALORI", "AREE", "LAYOUT", "LAY_ELEM", "LAY_FILTRO",
                                 "LAY_DRILL", "FILTRO", "STRUTTURA"}) {
      std::vector<std::string> righe;
      for (const auto& r : test::Sql(Mdb(0), "SELECT * FROM " + t)) {
        std::string riga;
        for (const auto& c : r) riga += c + "|";
        righe.push_back(riga);
      }
      std::sort(righe.begin(), righe.end());
      out += t + ":";
      for (const auto& r : righe) out += r + ";";
      out += "\n";
    }
    return out;
  }
  std::string Wire(const std::string& testo) const { return server_->table().EncodeText(testo); }

  std::unique_ptr<ds::DataServer> server_;
};

struct Caso {
  const char* nome;
  std::string richiesta;
  std::size_t da;     // payload byte of the first block of the download
  std::string byte;   // written over the payload there (texts in the wire code)
  const char* campo;  // what the message names
};

// One record made wrong at a time, in every download, each as a real server could never send it:
// the login refuses it and stores nothing.
TEST_F(DefinizioniTest, EachGarbledRecordRefusesTheLoginAndKeepsTheStoredDefinitions) {
  Definizioni_Di(ds::sample::kUser, ds::sample::kPassword);
  const std::string prima = Definizioni();
  const std::string tab(1, '\x05');  // a wire byte the code table reads as a control character
  const std::vector<Caso> casi = {
      // Systems list: slot 2 (in use) with a marker neither blank nor "A"; a key map beyond the
      // 128 keys; a control byte in a code.
      {"slot in use turned to garbage", kSistemi, 384 + 383, Wire("X"), "segno del posto"},
      {"key map beyond the keys", kSistemi, 72, Numero(200), "KEY_E della chiave 1"},
      {"control byte in a system code", kSistemi, 384 + 2, tab, "SINF"},
      // Keys of the current system: a kind, a key number, a title.
      {"unknown key kind", kChiavi, 349, Wire("Q"), "KINDB"},
      {"key number beyond 128", kChiavi, 384, Numero(200), "IDX"},
      {"control byte in a key title", kChiavi, 8, tab, "TESTO"},
      {"value number 0", kValori, 0, Numero(0), "IDX"},
      {"control byte in an area code", kAree, 64 + 2, tab, "AREA"},
      // Layouts: a parameter key the system lacks, a flag out of its set.
      {"layout parameter key unknown", kLayout, 520, Numero(99), "PKEY_1"},
      {"layout workbook flag", kLayout, 576 + 159, Wire("Q"), "XLSSTD"},
      // Elements: a system not in the list, an operator, a filter key the system lacks.
      {"element of an unknown system", kElementi, 150, Wire("NESSUNO   "), "SINF"},
      {"element filter operator", kElementi, 323, Wire("X"), "OPER del filtro 1"},
      {"element filter key unknown", kElementi_3, 2 * 2320 + 320, Numero(99), "KEY del filtro 1"},
      // Drill rows: a layout and a key that do not exist.
      {"drill to an unknown layout", kDrill, 4, Numero(99), "LAY"},
      {"drill level key unknown", kDrill, 6, Numero(99), "KEYV1"},
      // User filter and structure.
      {"user filter operator", kFiltro, 2, Wire("X"), "OPER"},
      {"user filter key unknown", kFiltro, 64, Numero(99), "KEY"},
      {"structure release garbled", kStruttura, 4 + 12, Wire("X"), "rilascio"},
      {"structure area unknown", kStruttura, 36, Numero(99), "AREA"},
      {"structure slot in use without area and key", kStruttura, 36, std::string(4, '\0'), "senza area"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    host.expect("Errore 014 - Base_File__Lettura");
    const std::size_t mostrati = host.shown().size();
    EXPECT_FALSE(Accedi(Proxy_Guasto::Modifica{c.richiesta, c.da, c.byte, false}));
    ASSERT_EQ(host.shown().size(), mostrati + 1);
    const std::string& testo = host.shown().back().text;
    EXPECT_NE(testo.find(Nome_Risposta(c.richiesta)), std::string::npos) << testo;
    EXPECT_NE(testo.find("il blocco dall'offset " + std::to_string(std::stoi(c.richiesta.substr(6, 7)))),
              std::string::npos)
        << testo;
    EXPECT_NE(testo.find(c.campo), std::string::npos) << testo;
    EXPECT_NE(testo.find("Niente di questa risposta \xE8 stato registrato"), std::string::npos) << testo;
    // The status bar says why, and nothing moved.
    EXPECT_EQ(host.Panel("Stato"), Esito_Collegamento);
    EXPECT_NE(Esito_Collegamento.find(c.campo), std::string::npos) << Esito_Collegamento;
    EXPECT_EQ(Definizioni(), prima);
    EXPECT_EQ(Leggi_Ini("001", "Data", ""), kData_Prima);
  }
  // The same records as the server sends them still load exactly as before.
  EXPECT_TRUE(Accedi(Proxy_Guasto::Modifica{kSistemi, 0, std::string(16, '\0'), true}));
  EXPECT_EQ(Definizioni(), prima);
  EXPECT_EQ(Leggi_Ini("001", "Data", ""), "20240701120000");
}

// 256 bytes of one reply XORed with noise, at places spread over the whole download: whatever the
// noise hits, the login either refuses (definitions and "Data" as they were) or, when it only hit
// bytes nothing reads, stores exactly what a good login stores. Never a success with other data.
TEST_F(DefinizioniTest, NoiseInAReplyLeavesTheDefinitionsAsTheyWereOrAsAGoodLoginStoresThem) {
  Definizioni_Di(ds::sample::kUser, ds::sample::kPassword);
  const std::string buone = Definizioni();
  std::string rumore(256, '\0');
  uint32_t x = 2463534242u;
  for (char& b : rumore) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<char>(x | 1u);  // every byte changes
  }
  const struct {
    std::string richiesta;
    std::size_t da;
  } punti[] = {
      {kSistemi, 100},   {kSistemi, 600},    {kChiavi, 1900},   {kValori, 0},     {kAree, 40},
      {kLayout, 1000},   {kElementi, 2500},  {kDrill, 100},     {kFiltro, 500},   {kStruttura, 30},
  };
  int rifiutati = 0;
  for (const auto& p : punti) {
    SCOPED_TRACE(p.richiesta + " at " + std::to_string(p.da));
    // The definitions before: those of another user of the same system (its own filter and
    // structure), so that "as they were" and "as a good login stores them" differ.
    Definizioni_Di(ds::sample::kSecondUser, "");
    const std::string altre = Definizioni();
    ASSERT_NE(altre, buone);
    std::vector<std::string> messaggi;
    host.on_failure = [&](const std::string& m) { messaggi.push_back(m); };
    const bool ok = Accedi(Proxy_Guasto::Modifica{p.richiesta, p.da, rumore, true});
    host.on_failure = nullptr;
    if (ok) {
      EXPECT_TRUE(messaggi.empty());
      EXPECT_EQ(Definizioni(), buone);
    } else {
      ++rifiutati;
      EXPECT_EQ(messaggi.size(), 1u);
      EXPECT_EQ(Definizioni(), altre);
      EXPECT_EQ(Leggi_Ini("001", "Data", ""), kData_Prima);
    }
  }
  // The places were chosen where the records are read: most of them must be caught.
  EXPECT_GE(rifiutati, 8);
}

}  // namespace
}  // namespace kyx
