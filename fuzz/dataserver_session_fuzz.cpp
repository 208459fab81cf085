// Fuzz target: our data server's reading of a client's requests (tools/dataserver/session.cpp),
// which any local process can reach through its port. One session serves the small generated
// sample over one end of a socket pair; this program sends the input from the other end as a
// client would, reads every answer, and hangs up once the input is sent.
//
// Besides the sanitizers' findings, an input fails when the session does not end once the client
// has hung up (within eight seconds: the session is then stopped as a stopping server stops its
// own, and the inputs after it meet a new server), or its answers pass their bounds: an answer
// that is not a head of a known status and five zoned digits followed by a payload of that
// length, a payload over 8192 bytes, more answers than the greeting and one per request read, a
// block of a file longer than the byte count asked for, a data-set block that is not whole records
// of the length asked for, or more of them than asked for.
//
// The server stops what a request runs on its database once the client has hung up, so the query
// of an input's last request may be answered as failed ("2"); a seed whose requests should all be
// answered in full ends with the server time ("k"), which runs nothing there.
//
// With KYX_FUZZ_SEMI set to a folder, the harness writes its seeds there instead (fuzz/semi.sh):
// the requests the program sends to the sample (a login with its downloads and descriptions, a
// data-set download), whole and cut, and requests of the replication program and of an
// elaboration written after the protocol (tools/dataserver/PROTOCOL.md), among them select lists
// with an empty item; those sent after a login follow the login request alone.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz/campione.h"
#include "fuzz/scratch.h"
#include "fuzz/server_finto.h"
#include "fuzz/sessione_vista.h"
#include "tools/dataserver/code_table.h"
#include "tools/dataserver/generator.h"
#include "tools/dataserver/server.h"
#include "tools/dataserver/session.h"

#ifndef KYX_TABELLA
#error "KYX_TABELLA: the path of the code table KYX.Tbl (fuzz/CMakeLists.txt)"
#endif

namespace {

namespace ds = kyx::dataserver;

[[noreturn]] void Guasto(const std::string& Testo) { kyx::fuzz::Fail_Input("dataserver_session_fuzz", Testo); }

kyx::fuzz::Sessione_Vista Vista;

ds::ServerOptions Opzioni;
std::unique_ptr<ds::DataServer> Server;
// The servers of sessions that did not end even when stopped: they still use them.
std::vector<ds::DataServer*> Lasciati;

bool Prepara() {
  Opzioni.database = kyx::fuzz::Scratch_Folder() + "server.db";
  if (!ds::GenerateSample(Opzioni.database, ds::SizeOptions(ds::SampleSize::kSmall, 1)).ok()) Guasto("no sample");
  std::string errore;
  if (!Opzioni.table.Load(KYX_TABELLA, &errore)) Guasto(errore);
  Opzioni.clock = [] { return std::string("20240701120000"); };
  // Sessions are made here, on a socket pair each: the server does not listen.
  Server = std::make_unique<ds::DataServer>(Opzioni);
  return true;
}

void Pronto() {
  static const bool pronto = Prepara();
  (void)pronto;
}

// A session still running after the harness's wait, ended as a stopping server ends its own (every
// wait of a session, and whatever it runs on the database, ends within a slice), so that its input
// fails with what the harness found and not with a thread left joinable. The next inputs meet a new
// server: a stopped one serves nothing. A session that does not end even so is left running, with
// the server and the socket it still uses.
void Ferma_Sessione(std::thread& sessione, std::future<void>& finita, const int lati[2]) {
  Server->Stop();
  if (finita.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
    sessione.join();
    ::close(lati[1]);
  } else {
    sessione.detach();
    Lasciati.push_back(Server.release());
  }
  ::close(lati[0]);
  Server = std::make_unique<ds::DataServer>(Opzioni);
}

// A number of `n` digits at 1-based position `p` of a decoded request; -1 when it is none.
int64_t Numero(const std::string& r, std::size_t p, std::size_t n) {
  if (r.size() < p - 1 + n) return -1;
  int64_t v = 0;
  for (std::size_t i = p - 1; i < p - 1 + n; ++i) {
    if (r[i] < '0' || r[i] > '9') return -1;
    v = v * 10 + (r[i] - '0');
  }
  return v;
}

// ---- Seeds ------------------------------------------------------------------------------------

void Semi(const std::string& cartella) {
  const std::string& lavoro = kyx::fuzz::Scratch_Folder();
  kyx::fuzz::Campione c(lavoro, KYX_TABELLA);
  if (!kyx::fuzz::Accedi(lavoro, KYX_TABELLA) || !kyx::fuzz::Registra_Set_1()) Guasto("the login to the sample failed");
  const std::size_t dopo_login = c.Connessioni().at(0).Richieste.size();
  kyx::fuzz::Carica_Set_1();
  const std::string tutto = c.Connessioni().at(0).Richieste;
  const std::string login = tutto.substr(0, dopo_login);
  kyx::fuzz::Put_Seed(cartella, "login", login);
  // The login request alone (the first exchange is the greeting), which the seeds below follow
  // with requests of their own.
  const std::string u = login.substr(0, kyx::fuzz::Scambi(c.Connessioni().at(0)).at(1).Richiesta.size());
  const std::string ora = kyx::fuzz::In_Wire("k00000");
  // The login request and the data-set download.
  kyx::fuzz::Put_Seed(cartella, "dati", u + tutto.substr(dopo_login) + ora);
  // Cut inside a request, and at the first of each kind.
  kyx::fuzz::Put_Seed(cartella, "tagliato", login.substr(0, u.size() + 16));
  const auto In_Wire = [](const std::string& t) { return kyx::fuzz::In_Wire(t); };
  const std::string utente = "ROSSI     ALFA      ";
  kyx::fuzz::Put_Seed(cartella, "replica",
                      In_Wire("r00085" + utente + "KYX-Replica    " + "127.0.0.1      " + "12345" + std::string(20, 'h') +
                              "0000000001") +
                          In_Wire("s00085" + std::string("BIANCHI   ") + std::string(10, ' ') + "KYX-Replica    " +
                                  "127.0.0.1      " + "12345" + std::string(20, 'h') + "0000000001") +
                          In_Wire("a00012000000000512") + In_Wire("c00012000819200360"));
  const std::string query = "SELECT k_007,CHAR('ii', 2),decimal(sum(V_001_01+V_001_02), 17, 3) FROM LIBVEN/KYX_D0_00F "
                            "where (k_007 in('NOR')) group by k_007";
  const auto h = [&](const std::string& q) {
    char testa[8];
    std::snprintf(testa, sizeof testa, "h%05zu", q.size());
    return In_Wire(testa + q);
  };
  const std::string tracciato = In_Wire("l04462" + std::string(4462 + 6, ' '));
  kyx::fuzz::Put_Seed(cartella, "elaborazione", u + tracciato + h(query) + In_Wire("i00000") + In_Wire("i00000"));
  // Select lists with an empty item, then a query that runs: the first two fail, the session goes on.
  kyx::fuzz::Put_Seed(cartella, "elemento_vuoto",
                      u + tracciato + h("SELECT k_007, FROM LIBVEN/KYX_D0_00F") + h("SELECT FROM LIBVEN/KYX_D0_00F") +
                          h(query) + ora);
  // A query no machine finishes (the data table joined with itself five times): stopped when the
  // client hangs up.
  std::string prodotto = "SELECT decimal(sum(a.V_001_01), 17, 3) FROM LIBVEN/KYX_D0_00F a";
  for (const char t : std::string("bcde")) prodotto += std::string(", LIBVEN/KYX_D0_00F ") + t;
  kyx::fuzz::Put_Seed(cartella, "prodotto_cartesiano", u + tracciato + h(prodotto));
  kyx::fuzz::Put_Seed(cartella, "descrizioni", u + In_Wire("k00000d00015" + std::string(14, '0') + "0d0001520240701120000" + "1"));
  kyx::fuzz::Put_Seed(cartella, "testa_errata", u + In_Wire("a0x012000000000512"));
  kyx::fuzz::Put_Seed(cartella, "blocco_zero", u + In_Wire("b00017" "0000080" "00000" "00001" "m00017" "0000000" "99999" "00001"));
}

}  // namespace

const kyx::fuzz::Sessione_Vista& kyx::fuzz::Ultima_Sessione() { return Vista; }

kyx::dataserver::DataServer& kyx::fuzz::Server_Della_Sessione() {
  Pronto();
  return *Server;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) { return kyx::fuzz::Seeds_On_Request(Semi); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Pronto();
  const ds::CodeTable& tabella = Server->table();
  Server->ClearRequests();
  int lati[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, lati) != 0) Guasto("no socket pair");
  // The server's end blocks, as an accepted connection does.
  const int flags = ::fcntl(lati[1], F_GETFL);
  ::fcntl(lati[1], F_SETFL, flags & ~O_NONBLOCK);
  std::promise<void> fine;
  std::future<void> finita = fine.get_future();
  std::thread sessione([fd = lati[1], &server = *Server, fine = std::move(fine)]() mutable {
    ds::Session(server, fd, 1).Run();
    fine.set_value();
  });

  // Send the input while reading the answers, then hang up and read to the end.
  std::string risposte;
  std::size_t inviati = 0;
  bool chiuso = false;
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  for (;;) {
    if (inviati == size && !chiuso) {
      ::shutdown(lati[0], SHUT_WR);
      chiuso = true;
    }
    pollfd p{lati[0], static_cast<short>(POLLIN | (chiuso ? 0 : POLLOUT)), 0};
    ::poll(&p, 1, 50);
    if (p.revents & POLLOUT) {
      const ssize_t n = ::send(lati[0], data + inviati, size - inviati, MSG_NOSIGNAL);
      if (n > 0) inviati += static_cast<std::size_t>(n);
      else inviati = size;  // the server hung up: the rest cannot go
    }
    if (p.revents & (POLLIN | POLLHUP)) {
      char b[16384];
      const ssize_t n = ::recv(lati[0], b, sizeof b, 0);
      if (n == 0) break;
      if (n > 0) risposte.append(b, static_cast<std::size_t>(n));
    }
    if (std::chrono::steady_clock::now() > limite) {
      Ferma_Sessione(sessione, finita, lati);
      Guasto("the session did not end after the client hung up");
    }
  }
  sessione.join();
  ::close(lati[0]);
  ::close(lati[1]);

  // Every answer whole and within its bounds, one per request read at most.
  const auto richieste = Server->Requests();
  std::vector<std::string> payload;
  Vista = {};
  for (const auto& r : richieste) Vista.richieste.push_back(r.text);
  for (std::size_t p = 0; p < risposte.size();) {
    if (risposte.size() - p < 6) Guasto("an answer ends inside its head");
    const char stato = tabella.Decode(static_cast<uint8_t>(risposte[p]));
    Vista.stati += stato;
    if (std::string_view("012389").find(stato) == std::string_view::npos)
      Guasto(std::string("an answer has the status \"") + stato + "\"");
    std::size_t n = 0;
    for (std::size_t k = 1; k < 6; ++k) {
      const auto b = static_cast<uint8_t>(risposte[p + k]);
      if ((b >> 4) != 0xF || (b & 15) > 9) Guasto("an answer's length is not five zoned digits");
      n = n * 10 + (b & 15);
    }
    if (n > ds::kMaxPayload) Guasto("an answer of " + std::to_string(n) + " bytes");
    if (risposte.size() - p - 6 < n) Guasto("an answer ends before its payload");
    payload.push_back(risposte.substr(p + 6, n));
    p += 6 + n;
  }
  if (payload.size() > 1 + richieste.size()) {
    Guasto(std::to_string(payload.size()) + " answers to " + std::to_string(richieste.size()) + " requests");
  }
  int64_t lunghezza_set = 0;
  for (std::size_t i = 0; i + 1 < payload.size(); ++i) {
    const std::string& r = richieste[i].text;
    const std::string& a = payload[i + 1];
    if (r.empty()) continue;
    const char lettera = r[0];
    if (lettera == 'e') lunghezza_set = Numero(r, 12, 5);
    if ((lettera == 'a' || lettera == 'b' || lettera == 'c' || lettera == 'm') &&
        static_cast<int64_t>(a.size()) > std::max<int64_t>(Numero(r, 14, 5), 0)) {
      Guasto("a block of " + std::to_string(a.size()) + " bytes for \"" + r.substr(0, 18) + "\"");
    }
    if ((lettera == 'e' || lettera == 'f') && !a.empty()) {
      const int64_t per_blocco = Numero(r, 7, 5);
      if (lunghezza_set <= 0 || a.size() % static_cast<std::size_t>(lunghezza_set) != 0 ||
          static_cast<int64_t>(a.size()) / lunghezza_set > per_blocco) {
        Guasto("a data-set block of " + std::to_string(a.size()) + " bytes for \"" + r.substr(0, 16) +
               "\" (records of " + std::to_string(lunghezza_set) + ")");
      }
    }
  }
  return 0;
}
