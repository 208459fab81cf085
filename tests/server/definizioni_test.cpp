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

const std::string kControllo(1, '\x01');  // a wire byte the code table reads as a control character

const std::string kFuori_Byte = std::string{'\x01', '\0'};  // 256 in a two-byte number read into a byte

const Caso kCasi[] = {
    // Systems list: a key map entry and a code that cannot be stored.
    {"KeyMapEntryBeyondAByte", kSistemi, 72, "", kFuori_Byte, "un numero non sta nel suo campo"},
    {"ControlByteInASystemCode", kSistemi, 384 + 2, "", kControllo, "SINF"},
    {"ControlByteMarksASystemsSlot", kSistemi, 384 + 383, "", kControllo, "segno del posto"},
    {"ControlByteWhereAKeyCouldEndTheDownload", kChiavi, 383, "", kControllo, "byte di fine record"},
    // Keys of the current system: a number beyond the 128 keys, a data key without a code.
    {"KeyNumberBeyond128", kChiavi, 384, "", Numero(200), "IDX"},
    {"DataKeyCodeOfLength0", kChiavi, 2, "", Numero(0), "LUN"},
    {"ControlByteInAKeyTitle", kChiavi, 8, "", kControllo, "TESTO"},
    {"ControlByteInAKeyFlag", kChiavi, 95, "", kControllo, "TOT_3"},
    {"ValueElementsBeyondAByte", kValori, 2, "", kFuori_Byte, "un numero non sta nel suo campo"},
    {"ControlByteInAnAreaCode", kAree, 64 + 2, "", kControllo, "AREA"},
    // Layouts: a number beyond the list, a flag holding a control code.
    {"LayoutNumberBeyond256", kLayout, 576, "", std::string{'\x01', '\x01'}, "numero del layout"},
    {"ControlByteInALayoutFlag", kLayout, 576 + 159, "", kControllo, "XLSSTD"},
    // Elements: a heading, and the value and key of a filter part that makes rows.
    {"ControlByteInAnElementHeading", kElementi, 10, "", kControllo, "INTE"},
    {"ControlByteInAnElementFilterValue", kElementi_3, 2 * 2320 + 324, "", kControllo, "VALO del filtro 1"},
    {"ElementFilterKeyBeyondAByte", kElementi_3, 2 * 2320 + 320, "", kFuori_Byte, "un numero non sta nel suo campo"},
    // Drill rows: a layout that no byte can hold, a description holding a control code.
    {"DrillLayoutBeyondAByte", kDrill, 4, "", kFuori_Byte, "un numero non sta nel suo campo"},
    {"ControlByteInADrillDescription", kDrill, 42, "", kControllo, "DESC"},
    {"DrillNumberBeyondItsColumn", kDrill, 2, "", std::string{'\x80', '\0'}, "K_IDX"},
    // User filter and structure.
    {"ControlByteInAUserFilterValue", kFiltro, 3, "", kControllo, "VALO"},
    {"UserFilterKeyBeyondAByte", kFiltro, 64, "", kFuori_Byte, "un numero non sta nel suo campo"},
    {"ControlByteInTheStructureRelease", kStruttura, 4 + 12, "", kControllo, "rilascio"},
    {"StructureAreaBeyondAByte", kStruttura, 36, "", kFuori_Byte, "un numero non sta nel suo campo"},
    {"StructureFirstRecordKeyBeyondAByte", kStruttura, 0, "", std::string("\x00\x01\x01\x00", 4),
     "un numero non sta nel suo campo"},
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

// One field of a good reply changed to another value a server may send: a flag, kind or operator
// the program reads with a meaning of its own for letters it does not know, a NUL where the
// server left a field unfilled (on the wire it reads as "\xD8"), letters in an order, a number
// that fits its field, a reference to something the definitions lack (looked up where it is
// used).
struct Legale {
  const char* nome;
  std::string richiesta;
  std::size_t da;
  std::string testo;  // written through the code table
  std::string byte;   // or as they are
  const char* sql;    // what the definitions then hold
  const char* atteso;
};

std::ostream& operator<<(std::ostream& o, const Legale& c) { return o << c.nome; }

const std::string kNul(1, '\0');

const Legale kLegali[] = {
    {"KeyMapEntry255", kSistemi, 72, "", std::string{'\0', '\xFF'}, "SELECT KEY_E FROM CHIAVI_EXT WHERE SINF='VENDITE' AND KEY_I=1", "255"},
    {"SystemsSlotMarkedOtherwise", kSistemi, 384 + 383, "X", "", "SELECT COUNT(*) FROM SINF", "1"},
    {"KeyKindLowerCaseA", kChiavi, 349, "a", "", "SELECT KINDB FROM CHIAVI WHERE SINF='VENDITE' AND IDX=1", "a"},
    {"KeyKindLowerCaseK", kChiavi, 349, "k", "", "SELECT KINDB FROM CHIAVI WHERE SINF='VENDITE' AND IDX=1", "k"},
    {"DataKeyCodeLongerThan30", kChiavi, 2, "", Numero(40), "SELECT LUN FROM CHIAVI WHERE SINF='VENDITE' AND IDX=1", "40"},
    {"KeyCodeOfAKindWithoutColumn", kChiavi, 12 * 384 + 2, "", Numero(64), "SELECT LUN FROM CHIAVI WHERE SINF='VENDITE' AND IDX=13",
     "64"},
    {"KeyTotalFlagUnfilled", kChiavi, 95, "", kNul, "SELECT TOT_3 FROM CHIAVI WHERE SINF='VENDITE' AND IDX=1", "\xC3\x98"},
    {"KeyVisibilityUnfilled", kChiavi, 348, "", kNul, "SELECT VIS FROM CHIAVI WHERE SINF='VENDITE' AND IDX=1", "\xC3\x98"},
    {"KeyAttributeUnfilled", kChiavi, 362, "", kNul, "SELECT ATTR FROM CHIAVI WHERE SINF='VENDITE' AND IDX=1", "\xC3\x98"},
    {"KeyOrderWithLetters", kChiavi, 341, "AB1", "", "SELECT ORDINA FROM CHIAVI WHERE SINF='VENDITE' AND IDX=1", "AB110"},
    {"KeyDescriptionKey200", kChiavi, 346, "", Numero(200), "SELECT KEY_D FROM CHIAVI WHERE SINF='VENDITE' AND IDX=1", "200"},
    {"KeyNumberTwice", kChiavi, 384, "", Numero(1), "SELECT LUN FROM CHIAVI WHERE SINF='VENDITE' AND IDX=1", "4"},
    {"ValueNumberZero", kValori, 0, "", Numero(0), "SELECT COUNT(*) FROM VALORI WHERE SINF='VENDITE' AND IDX=0", "1"},
    {"LayoutWorkbookFlagUnfilled", kLayout, 159, "", kNul, "SELECT XLSSTD FROM LAYOUT WHERE IDX=1", "\xC3\x98"},
    {"LayoutServerModeUnfilled", kLayout, 538, "", kNul, "SELECT MODEST FROM LAYOUT WHERE IDX=1", "\xC3\x98"},
    {"LayoutOrderWithLetters", kLayout, 86, "ZZ", "", "SELECT ORDINA FROM LAYOUT WHERE IDX=1", "ZZ010"},
    {"LayoutParameterKeyUnknown", kLayout, 520, "", Numero(99), "SELECT PKEY_1 FROM LAYOUT WHERE IDX=1", "99"},
    {"ElementHiddenButShowable", kElementi, 8, "P", "", "SELECT VIS FROM LAY_ELEM WHERE LAY=1 AND IDX=1", "P"},
    {"ElementTotalU", kElementi, 9, "U", "", "SELECT TOT FROM LAY_ELEM WHERE LAY=1 AND IDX=1", "U"},
    {"ElementSubtotalFlagsUnfilled", kElementi, 160, "", std::string(2, '\0'),
     "SELECT SNINT || SNTOT FROM LAY_ELEM WHERE LAY=1 AND IDX=1", "\xC3\x98\xC3\x98"},
    {"ElementOfAnUnlistedSystem", kElementi, 150, "NESSUNO   ", "", "SELECT SINF FROM LAY_ELEM WHERE LAY=1 AND IDX=1",
     "NESSUNO"},
    {"ElementFilterOperatorD", kElementi_3, 2 * 2320 + 323, "D", "",
     "SELECT COUNT(*) FROM LAY_FILTRO WHERE LAY=1 AND IDX=9 AND VALO_1='GD'", "0"},
    {"ElementFilterBlockK", kElementi_3, 2 * 2320 + 322, "K", "",
     "SELECT BLOCCO FROM LAY_FILTRO WHERE LAY=1 AND IDX=9 AND VALO_1='GD'", "K"},
    {"ElementFilterRelationUnfilled", kElementi_3, 2 * 2320 + 384, "", kNul,
     "SELECT RELAZ FROM LAY_FILTRO WHERE LAY=1 AND IDX=9 AND VALO_1='GD'", "\xC3\x98"},
    {"ElementFilterAllNul", kElementi_3, 2 * 2320 + 320, "", std::string(80, '\0'),
     "SELECT COUNT(*) FROM LAY_FILTRO WHERE LAY=1 AND IDX=9 AND VALO_1='GD'", "0"},
    {"DrillToAMissingLayout", kDrill, 4, "", Numero(99), "SELECT LAY FROM LAY_DRILL WHERE K_LAY=1 AND K_KEY=7", "99"},
    {"UserFilterOperatorD", kFiltro, 2, "D", "", "SELECT COUNT(*) FROM FILTRO WHERE KEY=1", "0"},
    {"UserFilterOnAMissingKey", kFiltro, 0, "", Numero(99), "SELECT VALO_1 FROM FILTRO WHERE KEY=99", "2024"},
    {"StructureOfAnotherRelease", kStruttura, 4 + 12, "X", "", "SELECT COUNT(*) FROM STRUTTURA", "0"},
    {"StructureOnAMissingArea", kStruttura, 36, "", Numero(99), "SELECT COUNT(*) > 0 FROM STRUTTURA WHERE AREA=99", "1"},
};

class Legali : public DefinizioniTest, public ::testing::WithParamInterface<Legale> {};

// The login stores the record as the loaders store any other, without a word, and moves "Data".
TEST_P(Legali, LoadWithoutAWordAsTheLoadersStoreThem) {
  const Legale& c = GetParam();
  EXPECT_TRUE(Accedi(Proxy_Guasto::Modifica{c.richiesta, c.da, c.testo.empty() ? c.byte : Wire(c.testo), false}));
  EXPECT_TRUE(host.shown().empty()) << host.shown().front().text;
  const auto righe = test::Sql(Mdb(0), c.sql);
  ASSERT_EQ(righe.size(), 1u);
  EXPECT_EQ(righe[0][0], c.atteso);
  EXPECT_EQ(Leggi_Ini("001", "Data", ""), "20240701120000");
}

INSTANTIATE_TEST_SUITE_P(Definizioni, Legali, ::testing::ValuesIn(kLegali),
                         [](const ::testing::TestParamInfo<Legale>& i) { return std::string(i.param.nome); });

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

// Where 256 bytes of noise start: a reply and a payload byte of it. A slot of the systems list
// whose last byte is not a blank is free, whatever that byte holds: noise there can only drop the
// slot, which no check can tell from a free one, so the noise stays inside the slots.
struct Punto {
  const char* nome;
  std::string richiesta;
  std::size_t da;
};

std::ostream& operator<<(std::ostream& o, const Punto& p) { return o << p.nome; }

const Punto kPunti[] = {
    {"SystemsListSlot1", kSistemi, 100}, {"SystemsListSlot2", kSistemi, 400}, {"Keys", kChiavi, 1900},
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
