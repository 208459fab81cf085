// Every fault our data server can play, at every request kind of the four remote actions (a
// login, a description update, a data-set refresh and an elaboration in server mode): the reply
// dropped before it starts, dropped half-way, one byte short, stalled, a number garbled, its
// payload replaced by random bytes, a refused status; and on a later block of a data set and of
// a result, where the blocks before it were taken in already, every fault that spoils a reply.
// Each case must end with one message that names the reply (a message box, or the status bar
// where the login shows none), within the reply deadline (one second here, through the
// environment), with the local databases as they were (their tables read back through SQLite and
// compared), and the same action working once the fault is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/impostazioni.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb0.h"
#include "db/mdb2.h"
#include "engine/agganci_motore.h"
#include "engine/elaborazione.h"
#include "engine/stato_motore.h"
#include "server/agganci_server.h"
#include "server/collegamento.h"
#include "server/dati_locali.h"
#include "server/descrizioni_server.h"
#include "server/risposta.h"
#include "server/socket.h"
#include "tests/server/ambiente_collegamento.h"
#include "tests/server/server_dati.h"
#include "tools/dataserver/faults.h"
#include "tools/dataserver/server.h"

namespace kyx {
namespace {

namespace ds = dataserver;
using Clock = std::chrono::steady_clock;
using ds::FaultType;
using ds::RequestKind;

enum class Azione { Login, Descrizioni, Dati, Elaborazione };

struct Caso {
  Azione azione;
  RequestKind richiesta;
  FaultType guasto;
  int scambio = 1;  // the exchange of its kind the fault fires on (1 = the first of the action)
};

// The later blocks the faults are armed on: the third block of the data set (two of its nine
// blocks handed to the storing thread already) and the second of a result of three.
constexpr int kBlocco_Dati = 2;
constexpr int kBlocco_Risultato = 1;

const char* Nome_Azione(Azione a) {
  switch (a) {
    case Azione::Login: return "Login";
    case Azione::Descrizioni: return "Descrizioni";
    case Azione::Dati: return "DatiLocali";
    case Azione::Elaborazione: return "Elaborazione";
  }
  return "?";
}

const char* Nome_Guasto(FaultType f) {
  switch (f) {
    case FaultType::kDropBefore: return "CadutaAllInizio";
    case FaultType::kDropMidReply: return "CadutaAMeta";
    case FaultType::kShortPayload: return "UnByteInMeno";
    case FaultType::kSilence: return "Silenzio";
    case FaultType::kGarbledNumber: return "NumeroGuasto";
    case FaultType::kStatus: return "StatoRifiutato";
    case FaultType::kRandomPayload: return "PayloadCasuale";
    case FaultType::kStatusPayload: return "StatoConPayload";
    case FaultType::kOversized: return "LunghezzaEccessiva";
    case FaultType::kDropAfter: return "CadutaDopo";
    default: return "Altro";
  }
}

std::string Nome_Caso(const ::testing::TestParamInfo<Caso>& i) {
  std::string kind = ds::KindName(i.param.richiesta);
  kind.erase(std::remove_if(kind.begin(), kind.end(), [](char c) { return c == ' ' || c == '-'; }), kind.end());
  return std::string(Nome_Azione(i.param.azione)) + "_" + kind + "_" + Nome_Guasto(i.param.guasto);
}

// The case as its test name shows it.
void PrintTo(const Caso& c, std::ostream* os) {
  *os << Nome_Caso(::testing::TestParamInfo<Caso>(c, 0));
}

// The part of the failure text that names the reply that did not come or was refused.
std::string Nome_Atteso(RequestKind k) {
  if (k == RequestKind::kGreeting) return "saluto iniziale";
  if (k == RequestKind::kLogin) return "login";
  return std::string("(richiesta \"") + ds::RequestLetter(k) + "\")";
}

class MatriceGuasti : public test::AmbienteCollegamento, public ::testing::WithParamInterface<Caso> {
 protected:
  MatriceGuasti() {
    // The reply deadline as a user's installation gets it: from the environment (ctest sets it).
    Attese = Attese_Socket{};
    stato_motore::reset();
    agganci_motore::reset();
    agganci_motore::Salva_Layout = [this](const std::string&, int16_t) { ++salvataggi_; };
    server_ = test::Avvia_Server_Dati(dir, Campione(GetParam()));
    Ini("[001]\nNome=VENDITE\n");
    // Every box is collected rather than answered by a script: each case counts them.
    host.on_failure = [](const std::string&) {};
  }
  ~MatriceGuasti() override {
    sock::reset();
    server_->Stop();
    stato_motore::reset();
    agganci_motore::reset();
  }

  bool Accedi() {
    int32_t hWnd = 0;
    Connesso = Collegamento_Server(hWnd);
    return Connesso;
  }

  // The set 1 of VENDITE downloaded (ORDINI, kept on SQL Server by the sample, left out).
  void Prepara_Dati() {
    Menu_Dati m;
    m.Elemento_Nuovo = m.Elemento_Carica = 1;
    ASSERT_TRUE(Registra_Dati_Locali(m, [](const std::string& f, const std::string&) { return f; }));
    ASSERT_TRUE(Cn_MDB2->Execute("DELETE FROM KYX_CARICATI WHERE IDX=1 AND SINF<>'VENDITE'").ok());
    Carica_Dati_Locali(m);
    ASSERT_TRUE(Insieme_Completo());
  }
  // Set 1 holds records and is marked complete.
  bool Insieme_Completo() const {
    const auto r = test::Sql(Mdb(2), "SELECT COUNT(*) FROM KYX_CARICATI WHERE IDX=1 AND NUM_REC>0 AND STATO=' '");
    return r.size() == 1 && r[0].size() == 1 && r[0][0] == "1";
  }

  // The sample the server serves: the small one, or for a fault on a later result block one with
  // more rows and products, so that the customers by product fill three blocks.
  static ds::GeneratorOptions Campione(const Caso& c) {
    ds::GeneratorOptions o = ds::SizeOptions(ds::SampleSize::kSmall, 1);
    if (c.richiesta == RequestKind::kNextBlock) {
      o.data_set_rows = 3000;
      o.products = 100;
    }
    return o;
  }

  // The layout of the sample that the elaboration runs: zones and agents by year, or customers
  // by product for a fault on a later result block.
  static void Prepara_Elaborazione(const Caso& c) {
    Layout_Corrente = 1;
    Liv_Riga_Chiave.fill(-1);
    Liv_Colonna_Chiave.fill(-1);
    const bool Blocchi = c.richiesta == RequestKind::kNextBlock;
    Liv_Riga_Chiave[0] = Blocchi ? 9 : 7;
    Liv_Riga_Chiave[1] = Blocchi ? 10 : 8;
    Parametri_Valore[0] = "2024";
  }

  // Every table of a local database, its rows sorted, as one text.
  std::string Dump(int n) const {
    std::string out;
    for (const std::string& t : test::Tabelle(Mdb(n))) {
      std::vector<std::string> righe;
      for (const auto& r : test::Sql(Mdb(n), "SELECT * FROM \"" + t + "\"")) {
        std::string riga;
        for (const auto& c : r) riga += c + "|";
        righe.push_back(riga);
      }
      std::sort(righe.begin(), righe.end());
      out += "[" + t + "]\n";
      for (const auto& r : righe) out += r + "\n";
    }
    return out;
  }

  // Runs the action; true when it reports success.
  bool Esegui(Azione a) {
    switch (a) {
      case Azione::Login:
        return Accedi();
      case Azione::Descrizioni:
        return Aggiorna_Descrizioni_Server("Numero");
      case Azione::Dati: {
        Menu_Dati m;
        m.Elemento_Carica = 1;
        const int32_t Errori = Errori_Risposta;
        Carica_Dati_Locali(m);
        return Errori_Risposta == Errori && Insieme_Completo();
      }
      case Azione::Elaborazione:
        return Esegui_Elaborazione();
    }
    return false;
  }

  // Where the fault garbles a number of the reply: the login's three indexes, the server time,
  // every byte of a data-set or result block (so every packed value is no number); the head's
  // length for the replies whose numbers are all binary. Random bytes are drawn from seed 1 (and
  // the kind and exchange), so a failing case replays as it failed; KYX_SEME_GUASTI draws them
  // from another seed, to try other bytes by hand. A few bytes may happen to make a valid reply
  // (a one-byte description block "C" in place of its "X"): such a seed proves nothing.
  static ds::Fault Guasto(const Caso& c) {
    ds::Fault f;
    f.type = c.guasto;
    f.status = '9';
    f.on = c.scambio;
    const char* seme = std::getenv("KYX_SEME_GUASTI");
    f.seed = seme ? std::strtoull(seme, nullptr, 10) : 1;
    if (c.guasto == FaultType::kGarbledNumber) {
      switch (c.richiesta) {
        case RequestKind::kLogin: f.garble_at = 52; f.garble_length = 9; break;
        case RequestKind::kTime: f.garble_at = 1; f.garble_length = 14; break;
        case RequestKind::kDataSetFirst:
        case RequestKind::kDataSetNext:
        case RequestKind::kQuery:
        case RequestKind::kNextBlock: f.garble_at = 1; f.garble_length = 1 << 20; break;
        default: f.garble_at = 0; break;
      }
    }
    return f;
  }

  // The one failure text of the case: the message box, or the status bar's when there is none.
  std::string Messaggio() const {
    if (!host.shown().empty()) return host.shown().front().text;
    return Esito_Collegamento;
  }

  std::unique_ptr<ds::DataServer> server_;
  int salvataggi_ = 0;
};

TEST_P(MatriceGuasti, OneMessageWithinTheDeadlineNothingLostAndTheNextActionWorks) {
  const Caso c = GetParam();
  ASSERT_EQ(Attese.Attesa_Risposta, std::chrono::milliseconds(1000)) << "KYX_ATTESA_RISPOSTA not taken";
  ASSERT_TRUE(Accedi());
  ASSERT_TRUE(Apri_MDB2(false, false));
  if (c.azione == Azione::Dati) {
    Prepara_Dati();
  }
  if (c.azione == Azione::Elaborazione) {
    Prepara_Elaborazione(c);
    ASSERT_TRUE(Esegui_Elaborazione());
  }
  if (c.azione == Azione::Login) {
    Disconnetti();
    Connesso = false;
  }
  if (c.azione == Azione::Descrizioni) Scrivi_Ini("001", "Data", "00000000000000");
  ASSERT_TRUE(host.shown().empty()) << host.shown().front().text;
  const std::string db0 = Dump(0), db1 = Dump(1), db2 = Dump(2);
  const std::string data = Leggi_Ini("001", "Data", "");
  const int salvati = salvataggi_;

  // A fault on a later block has blocks after it: the setup's own run without faults asked for them.
  if (c.richiesta == RequestKind::kDataSetNext || c.richiesta == RequestKind::kNextBlock) {
    int blocchi = 0;
    for (const auto& r : server_->Requests()) blocchi += r.kind == c.richiesta;
    ASSERT_GT(blocchi, c.scambio) << "no block follows the faulty one";
  }
  server_->ClearRequests();
  server_->Arm(c.richiesta, Guasto(c));
  const auto inizio = Clock::now();
  const bool riuscito = Esegui(c.azione);
  const auto durata = Clock::now() - inizio;
  int chieste = 0;
  for (const auto& r : server_->Requests()) chieste += r.kind == c.richiesta;
  ASSERT_TRUE(chieste >= c.scambio || c.richiesta == RequestKind::kGreeting) << "the faulty exchange never came";

  // One message, naming the reply.
  const std::size_t messaggi = host.shown().size() + (host.shown().empty() && !Esito_Collegamento.empty() ? 1 : 0);
  EXPECT_EQ(messaggi, 1u) << Messaggio();
  EXPECT_NE(Messaggio().find(Nome_Atteso(c.richiesta)), std::string::npos) << Messaggio();
  // A length above a block is told as such, not as a link that broke.
  if (c.guasto == FaultType::kOversized) {
    EXPECT_NE(Messaggio().find("annuncia 9000 byte"), std::string::npos) << Messaggio();
  }
  // Ended within one deadline of silence (and the work around it).
  EXPECT_LT(durata, Attese.Attesa_Risposta + std::chrono::seconds(4));
  // A failure leaves no half state: the link is either whole or closed, and the program says
  // it is connected only when it is.
  if (!Collegamento_Attivo()) {
    EXPECT_FALSE(Connesso);
  }
  if (c.azione == Azione::Login) {
    EXPECT_EQ(riuscito, Connesso);
  } else {
    EXPECT_FALSE(riuscito);
  }
  // Nothing stored from the faulty exchange.
  EXPECT_EQ(Dump(0), db0);
  EXPECT_EQ(Dump(1), db1);
  EXPECT_EQ(Dump(2), db2);
  EXPECT_EQ(Leggi_Ini("001", "Data", ""), data);
  EXPECT_EQ(salvataggi_, salvati);

  // With the fault gone, the action works again (after connecting again when the link went).
  server_->ClearFaults();
  const std::size_t mostrati = host.shown().size();
  if (c.azione == Azione::Login && Connesso) {
    Disconnetti();
    Connesso = false;
  }
  if (c.azione != Azione::Login && !Connesso) {
    ASSERT_TRUE(Accedi());
  }
  if (c.azione == Azione::Dati || c.azione == Azione::Elaborazione) {
    ASSERT_TRUE(Apri_MDB2(false, false));
  }
  EXPECT_TRUE(Esegui(c.azione));
  EXPECT_EQ(host.shown().size(), mostrati);
  if (c.azione == Azione::Elaborazione) {
    EXPECT_EQ(salvataggi_, salvati + 1);
  }
}

std::vector<Caso> Casi() {
  const std::vector<FaultType> guasti = {FaultType::kDropBefore,    FaultType::kDropMidReply, FaultType::kShortPayload,
                                         FaultType::kSilence,       FaultType::kGarbledNumber, FaultType::kStatus,
                                         FaultType::kRandomPayload};
  // A later block is spoilt every way a reply can be: besides those, a refusal with its payload,
  // a length above a block, and the link dropped right after it (before the block it asked for).
  std::vector<FaultType> guasti_blocco = guasti;
  guasti_blocco.insert(guasti_blocco.end(), {FaultType::kStatusPayload, FaultType::kOversized, FaultType::kDropAfter});
  const std::vector<std::pair<Azione, std::vector<RequestKind>>> azioni = {
      {Azione::Login,
       {RequestKind::kGreeting, RequestKind::kLogin, RequestKind::kLibrary, RequestKind::kUserFile,
        RequestKind::kElements, RequestKind::kDrill, RequestKind::kTime, RequestKind::kDescriptions}},
      {Azione::Descrizioni, {RequestKind::kTime, RequestKind::kDescriptions}},
      {Azione::Dati, {RequestKind::kLayout, RequestKind::kDataSetFirst}},
      {Azione::Elaborazione, {RequestKind::kLayout, RequestKind::kQuery}},
  };
  std::vector<Caso> casi;
  for (const auto& [a, richieste] : azioni)
    for (const RequestKind r : richieste)
      for (const FaultType g : guasti) casi.push_back(Caso{a, r, g});
  for (const FaultType g : guasti_blocco) {
    casi.push_back(Caso{Azione::Dati, RequestKind::kDataSetNext, g, kBlocco_Dati});
    casi.push_back(Caso{Azione::Elaborazione, RequestKind::kNextBlock, g, kBlocco_Risultato});
  }
  return casi;
}

INSTANTIATE_TEST_SUITE_P(Guasti, MatriceGuasti, ::testing::ValuesIn(Casi()), Nome_Caso);

}  // namespace
}  // namespace kyx
