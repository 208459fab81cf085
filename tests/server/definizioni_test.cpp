// Garbage in the definitions download never reaches the definitions database: the login to our
// real data server through a proxy that spoils the payload of one reply (its head, and so every
// length, left right) either refuses the download with one message naming the reply and the
// block, the stored definitions and the profile's "Data" as they were, or stores exactly what a
// good login stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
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

// One record made wrong, in one download, as a real server never sends it.
struct Caso {
  const char* nome;
  std::string richiesta;
  std::size_t da;     // payload byte of the first block of the download
  std::string testo;  // written over the payload there, through the code table
  std::string byte;   // or these bytes as they are
  const char* campo;  // what the message names
};

std::ostream& operator<<(std::ostream& o, const Caso& c) { return o << c.nome; }

const std::string kControllo(1, '\x05');  // a wire byte the code table reads as a control character

const Caso kCasi[] = {
    // Systems list: slot 2 (in use) with a marker neither blank nor "A"; a key map beyond the 128
    // keys; a control byte in a code.
    {"UsedSystemSlotTurnedToGarbage", kSistemi, 384 + 383, "X", "", "segno del posto"},
    {"KeyMapBeyondTheKeys", kSistemi, 72, "", Numero(200), "KEY_E della chiave 1"},
    {"ControlByteInASystemCode", kSistemi, 384 + 2, "", kControllo, "SINF"},
    // Keys and values of the current system.
    {"UnknownKeyKind", kChiavi, 349, "Q", "", "KINDB"},
    {"KeyNumberBeyond128", kChiavi, 384, "", Numero(200), "IDX"},
    {"ControlByteInAKeyTitle", kChiavi, 8, "", kControllo, "TESTO"},
    {"ValueNumberZero", kValori, 0, "", Numero(0), "IDX"},
    {"ControlByteInAnAreaCode", kAree, 64 + 2, "", kControllo, "AREA"},
    // Layouts: a parameter key the system lacks, a flag out of its set.
    {"LayoutParameterKeyUnknown", kLayout, 520, "", Numero(99), "PKEY_1"},
    {"LayoutWorkbookFlagOutOfItsSet", kLayout, 576 + 159, "Q", "", "XLSSTD"},
    // Elements: a system not in the list, an operator, a filter key the system lacks.
    {"ElementOfAnUnknownSystem", kElementi, 150, "NESSUNO   ", "", "SINF"},
    {"ElementFilterOperatorOutOfItsSet", kElementi, 323, "X", "", "OPER del filtro 1"},
    {"ElementFilterKeyUnknown", kElementi_3, 2 * 2320 + 320, "", Numero(99), "KEY del filtro 1"},
    // Drill rows: a layout and a key that do not exist.
    {"DrillToAnUnknownLayout", kDrill, 4, "", Numero(99), "LAY"},
    {"DrillLevelKeyUnknown", kDrill, 6, "", Numero(99), "KEYV1"},
    // User filter and structure (whose release garbled would drop it all).
    {"UserFilterOperatorOutOfItsSet", kFiltro, 2, "X", "", "OPER"},
    {"UserFilterKeyUnknown", kFiltro, 64, "", Numero(99), "KEY"},
    {"StructureReleaseGarbled", kStruttura, 4 + 12, "X", "", "rilascio"},
    {"StructureAreaUnknown", kStruttura, 36, "", Numero(99), "AREA"},
    {"UsedStructureSlotWithoutAreaAndKey", kStruttura, 36, "", std::string(4, '\0'), "senza area"},
};

class RecordGuasto : public DefinizioniTest, public ::testing::WithParamInterface<Caso> {};

// The login refuses the download with one message naming the reply, the block, the record and the
// field; the status bar says the same; the stored definitions and "Data" stay as they were.
TEST_P(RecordGuasto, RefusesTheLoginWithOneMessageAndKeepsTheStoredDefinitions) {
  const Caso& c = GetParam();
  Definizioni_Di(ds::sample::kUser, ds::sample::kPassword);
  const std::string prima = Definizioni();
  host.expect("Errore 014 - Base_File__Lettura");
  const std::string byte = c.testo.empty() ? c.byte : Wire(c.testo);
  EXPECT_FALSE(Accedi(Proxy_Guasto::Modifica{c.richiesta, c.da, byte, false}));
  ASSERT_EQ(host.shown().size(), 1u);
  const std::string& testo = host.shown().back().text;
  EXPECT_NE(testo.find(Nome_Risposta(c.richiesta)), std::string::npos) << testo;
  const std::string blocco = "il blocco dall'offset " + std::to_string(std::stoi(c.richiesta.substr(6, 7)));
  EXPECT_NE(testo.find(blocco), std::string::npos) << testo;
  EXPECT_NE(testo.find(c.campo), std::string::npos) << testo;
  EXPECT_NE(testo.find("Niente di questa risposta \xE8 stato registrato"), std::string::npos) << testo;
  EXPECT_EQ(host.Panel("Stato"), Esito_Collegamento);
  EXPECT_NE(Esito_Collegamento.find(blocco), std::string::npos) << Esito_Collegamento;
  EXPECT_NE(Esito_Collegamento.find(c.campo), std::string::npos) << Esito_Collegamento;
  EXPECT_EQ(Definizioni(), prima);
  EXPECT_EQ(Leggi_Ini("001", "Data", ""), kData_Prima);
}

INSTANTIATE_TEST_SUITE_P(Definizioni, RecordGuasto, ::testing::ValuesIn(kCasi),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// The records as the server sends them pass every check: through the proxy, changing nothing, the
// login stores exactly what it stored before and moves "Data".
TEST_F(DefinizioniTest, TheServersOwnRecordsStillLoadExactlyAsBefore) {
  Definizioni_Di(ds::sample::kUser, ds::sample::kPassword);
  const std::string prima = Definizioni();
  EXPECT_TRUE(Accedi(Proxy_Guasto::Modifica{kSistemi, 0, std::string(16, '\0'), true}));
  EXPECT_TRUE(host.shown().empty());
  EXPECT_EQ(Definizioni(), prima);
  EXPECT_EQ(Leggi_Ini("001", "Data", ""), "20240701120000");
}

// Where 256 bytes of noise start: a reply and a payload byte of it.
struct Punto {
  const char* nome;
  std::string richiesta;
  std::size_t da;
};

std::ostream& operator<<(std::ostream& o, const Punto& p) { return o << p.nome; }

const Punto kPunti[] = {
    {"SystemsListSlot1", kSistemi, 100}, {"SystemsListSlots2And3", kSistemi, 600}, {"Keys", kChiavi, 1900},
    {"Values", kValori, 0},             {"Areas", kAree, 40},                     {"Layouts", kLayout, 1000},
    {"Elements", kElementi, 2500},      {"Drill", kDrill, 100},                   {"UserFilter", kFiltro, 500},
    {"UserStructure", kStruttura, 30},
};

class Rumore : public DefinizioniTest, public ::testing::WithParamInterface<Punto> {};

// 256 bytes of a reply XORed with noise (every byte changed, lengths untouched): whatever the noise
// hits, the login either refuses (definitions and "Data" as they were) or, when it only hit bytes
// nothing reads, stores exactly what a good login stores. Never a success with other data.
TEST_P(Rumore, LeavesTheDefinitionsAsTheyWereOrAsAGoodLoginStoresThem) {
  const Punto& p = GetParam();
  Definizioni_Di(ds::sample::kUser, ds::sample::kPassword);
  const std::string buone = Definizioni();
  // The definitions before: those of another user of the same system (its own filter and
  // structure), so that "as they were" and "as a good login stores them" differ.
  Definizioni_Di(ds::sample::kSecondUser, "");
  const std::string altre = Definizioni();
  ASSERT_NE(altre, buone);

  std::string rumore(256, '\0');
  uint32_t x = 2463534242u;
  for (char& b : rumore) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<char>(x | 1u);
  }
  std::vector<std::string> messaggi;
  host.on_failure = [&](const std::string& m) { messaggi.push_back(m); };
  const bool ok = Accedi(Proxy_Guasto::Modifica{p.richiesta, p.da, rumore, true});
  host.on_failure = nullptr;
  if (ok) {
    EXPECT_TRUE(messaggi.empty());
    EXPECT_EQ(Definizioni(), buone);
  } else {
    EXPECT_EQ(messaggi.size(), 1u);
    EXPECT_EQ(Definizioni(), altre);
    EXPECT_EQ(Leggi_Ini("001", "Data", ""), kData_Prima);
  }
}

INSTANTIATE_TEST_SUITE_P(Definizioni, Rumore, ::testing::ValuesIn(kPunti),
                         [](const ::testing::TestParamInfo<Punto>& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace kyx
