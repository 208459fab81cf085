// Fuzz target: the greeting and the login reply of the data server, through the login itself
// (Collegamento_Server): the program connects to a loopback port of this program, which sends the
// input as the server's bytes, in the window event pump the socket module runs while it waits.
//
// Input: byte 0 the bytes sent at each pump (0: all at once), then the bytes the server sends:
// the greeting (a head, and as many bytes as it announces), then the login reply (a head and a
// payload of the length it gives). After them the server hangs up.
//
// The harness works out by itself, from the protocol and the fields of the login reply (blanks
// past a reply's end), whether the login is accepted, refused (and why) or broken off, and how
// many bytes the program must read. The server sends no byte past those of an accepted reply:
// a program that read more would fail where it must go on to its first download. Besides the
// sanitizers' findings, an input fails when
// - the login is accepted where the replies refuse it or break it off, or the other way round;
// - a login keeps another system index, library or value separator than its reply's (a reply
//   whose indexes are numbers), or keeps one from before (a login broken off before them);
// - a refusal names another reason than the reply's;
// - the login request is not sent after a good greeting, or is sent after a bad one, or is not
//   the program's 91 characters;
// - the login ends (it cannot download anything here) with the link open, no reason in the status
//   bar, or a definitions database left behind.
//
// With KYX_FUZZ_SEMI set to a folder, the harness writes its seeds there instead (fuzz/semi.sh):
// the greetings and login replies of our data server's small sample (fuzz/campione.h) to the
// sample's user, to a wrong password and to a system it does not have, whole, cut and bent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/stato.h"
#include "common/stato_db.h"
#include "fuzz/campione.h"
#include "fuzz/scratch.h"
#include "fuzz/server_finto.h"
#include "platform/files/files.h"
#include "platform/text/cp1252.h"
#include "server/collegamento.h"
#include "server/risposta.h"
#include "server/socket.h"

#ifndef KYX_TABELLA
#error "KYX_TABELLA: the path of the code table KYX.Tbl (fuzz/CMakeLists.txt)"
#endif

namespace {

using kyx::fuzz::Da_Wire;
using kyx::fuzz::Zoned;

[[noreturn]] void Guasto(const std::string& Testo) { kyx::fuzz::Fail_Input("collegamento_fuzz", Testo); }

// ---- What the login must do -------------------------------------------------------------------

struct Atteso {
  enum class Esito { kSaluto, kRisposta, kRifiuto, kAccolto } Come = Esito::kSaluto;
  std::size_t Letti = 0;      // bytes the program reads (an accepted login)
  std::string Motivo;         // kRifiuto: a part of the message
  int16_t Sistema = 0;
  std::string Libreria, Separatore;
};

std::string Trim(std::string s) {
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The greeting: status "0" and a length of at most 8192 bytes, read and dropped when above 0;
// the login reply: status "0", a length of 1..8192 and that many bytes. Of the reply the program
// reads 94 positions, blanks past its end: "S" at 1 for an accepted user, the indexes of the
// client (52), the system (55) and the user (58) in three zoned digits, the library at 61 (10),
// the separator of filter values at 94 ("," when blank).
Atteso Atteso_Di(std::string_view s) {
  Atteso a;
  int32_t n = 0;
  if (s.size() < 6 || Da_Wire(s.substr(0, 1)) != "0" || !Zoned(s.substr(1, 5), &n) || n > 8192) return a;
  std::size_t p = 6 + static_cast<std::size_t>(std::max(n, 0));
  if (s.size() < p) return a;
  a.Come = Atteso::Esito::kRisposta;
  if (s.size() < p + 6 || Da_Wire(s.substr(p, 1)) != "0" || !Zoned(s.substr(p + 1, 5), &n) || n < 1 || n > 8192 ||
      s.size() < p + 6 + static_cast<std::size_t>(n))
    return a;
  std::string r(s.substr(p + 6, static_cast<std::size_t>(n)));
  a.Letti = p + 6 + static_cast<std::size_t>(n);
  if (r.size() < 94) r.resize(94, static_cast<char>(kyx::Tabella_Inversa[static_cast<uint8_t>(' ')]));
  int32_t client = 0, sistema = 0, utente = 0;
  if (!Zoned(std::string_view(r).substr(51, 3), &client) || !Zoned(std::string_view(r).substr(54, 3), &sistema) ||
      !Zoned(std::string_view(r).substr(57, 3), &utente))
    return a;
  a.Sistema = static_cast<int16_t>(sistema);
  a.Libreria = Trim(Da_Wire(std::string_view(r).substr(60, 10)));
  a.Separatore = Trim(Da_Wire(std::string_view(r).substr(93, 1)));
  if (a.Separatore.empty()) a.Separatore = ",";
  a.Come = Atteso::Esito::kRifiuto;
  if (Da_Wire(std::string_view(r).substr(0, 1)) != "S") a.Motivo = "la password sono errati";
  else if (sistema < 1) a.Motivo = "\xE8 errato";
  else if (client < 0) a.Motivo = "Indice del client errato";
  else if (utente < 0) a.Motivo = "Utente non inserito nelle tabelle";
  else a.Come = Atteso::Esito::kAccolto;
  return a;
}

// ---- The server's side ------------------------------------------------------------------------

// A loopback port the program connects to; the connection of the input is served at the pumps.
class Server_Tcp {
 public:
  void Apri() {
    Ascolto_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    if (Ascolto_ < 0 || ::bind(Ascolto_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(Ascolto_, 4) != 0 ||
        ::getsockname(Ascolto_, reinterpret_cast<sockaddr*>(&a), &l) != 0)
      Guasto("no loopback port");
    Porta = ntohs(a.sin_port);
  }
  // A new input: `byte` sent `passo` at a time (0: all at once), then the server hangs up.
  void Inizia(std::string byte, std::size_t passo) {
    Da_Inviare_ = std::move(byte);
    Passo_ = passo;
    Ricevuto.clear();
    Connessioni = 0;
  }
  void Servi() {
    if (Lato_ < 0) {
      Lato_ = ::accept4(Ascolto_, nullptr, nullptr, SOCK_NONBLOCK);
      if (Lato_ < 0) return;
      ++Connessioni;
      // Closed with a reset, as the program closes: no port waits in TIME_WAIT for each input.
      const linger z{1, 0};
      ::setsockopt(Lato_, SOL_SOCKET, SO_LINGER, &z, sizeof z);
    }
    char b[4096];
    for (ssize_t n; (n = ::recv(Lato_, b, sizeof b, 0)) > 0;) Ricevuto.append(b, static_cast<std::size_t>(n));
    if (Fatto_) return;
    const std::size_t quanti = Passo_ == 0 ? Da_Inviare_.size() : std::min(Passo_, Da_Inviare_.size() - Inviati_);
    const ssize_t n = quanti > 0 ? ::send(Lato_, Da_Inviare_.data() + Inviati_, quanti, MSG_NOSIGNAL) : 0;
    if (n > 0) Inviati_ += static_cast<std::size_t>(n);
    if (Inviati_ == Da_Inviare_.size()) {
      ::shutdown(Lato_, SHUT_WR);
      Fatto_ = true;
    }
  }
  void Chiudi() {
    Servi();
    if (Lato_ >= 0) ::close(Lato_);
    Lato_ = -1;
    Inviati_ = 0;
    Fatto_ = false;
  }

  uint16_t Porta = 0;
  std::string Ricevuto;  // wire bytes
  int Connessioni = 0;

 private:
  int Ascolto_ = -1;
  int Lato_ = -1;
  std::string Da_Inviare_;
  std::size_t Passo_ = 0, Inviati_ = 0;
  bool Fatto_ = false;
};

Server_Tcp Tcp;

class Host_Login : public kyx::fuzz::Host_Fuzz {
 public:
  void DoEvents() override { Tcp.Servi(); }
};
Host_Login Host;

bool Prepara() {
  kyx::host::set_host(&Host);
  if (!kyx::fuzz::Programma_In(kyx::fuzz::Scratch_Folder(), KYX_TABELLA)) Guasto("the program's folder cannot be made");
  Tcp.Apri();
  kyx::Server_Nome = "127.0.0.1";
  kyx::Server_Porta = std::to_string(Tcp.Porta);
  kyx::Nome_Utente = "ROSSI";
  kyx::Password_Utente = "ALFA^^^^^^";
  kyx::Sistema_Informativo = "VENDITE";
  kyx::Attese.Passo = std::chrono::milliseconds(0);
  kyx::Attese.Attesa_Risposta = std::chrono::milliseconds(5000);
  return true;
}

// ---- Seeds ------------------------------------------------------------------------------------

void Semi(const std::string& cartella) {
  kyx::host::set_host(&Host);
  const std::string& lavoro = kyx::fuzz::Scratch_Folder();
  kyx::fuzz::Campione c(lavoro, KYX_TABELLA);
  if (!kyx::fuzz::Accedi(lavoro, KYX_TABELLA)) Guasto("the login to the sample failed: " + Host.Ultimo_Messaggio);
  int32_t finestra = 0;
  kyx::Password_Utente = "SBAGLIATA^";
  kyx::Collegamento_Server(finestra);
  kyx::Password_Utente = "ALFA^^^^^^";
  kyx::Sistema_Informativo = "NESSUNO";
  kyx::Collegamento_Server(finestra);
  const auto connessioni = c.Connessioni();
  if (connessioni.size() < 3) Guasto("the sample was not asked three logins");
  // Greeting and login reply of each login.
  std::vector<std::string> flussi;
  for (std::size_t k = 0; k < 3; ++k) {
    const auto scambi = kyx::fuzz::Scambi(connessioni[k]);
    if (scambi.size() < 2) Guasto("a login of the sample has no reply");
    flussi.push_back(scambi[0].Risposta + scambi[1].Risposta);
  }
  const auto Seme = [&cartella](const std::string& nome, char passo, const std::string& byte) {
    kyx::fuzz::Put_Seed(cartella, nome, std::string(1, passo) + byte);
  };
  const std::string saluto = kyx::fuzz::Scambi(connessioni[0])[0].Risposta;
  const std::string risposta = flussi[0].substr(saluto.size());
  Seme("accolto", 0, flussi[0]);
  Seme("accolto_a_pezzi", 7, flussi[0]);
  Seme("password", 0, flussi[1]);
  Seme("sistema", 1, flussi[2]);
  // A greeting that announces bytes; a reply cut where its fields begin, and short of its
  // separator; a stream cut inside the reply; the indexes negative or no numbers.
  Seme("saluto_lungo", 0, kyx::fuzz::Testa('0', 5) + kyx::fuzz::In_Wire("HELLO") + risposta);
  const std::string payload = risposta.substr(6);
  for (const std::size_t n : {std::size_t{1}, std::size_t{55}, std::size_t{66}, std::size_t{93}})
    Seme("corta_" + std::to_string(n), 0, saluto + kyx::fuzz::Testa('0', n) + payload.substr(0, n));
  Seme("tagliato", 3, flussi[0].substr(0, flussi[0].size() - 20));
  std::string negativo = payload;
  negativo[53] = static_cast<char>((negativo[53] & 0x0F) | 0xD0);
  Seme("client_negativo", 0, saluto + kyx::fuzz::Testa('0', negativo.size()) + negativo);
  std::string lettere = payload;
  lettere[56] = kyx::fuzz::In_Wire("X")[0];
  Seme("indice_lettera", 0, saluto + kyx::fuzz::Testa('0', lettere.size()) + lettere);
  Seme("saluto_rifiutato", 0, kyx::fuzz::Testa('1', 0) + risposta);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return kyx::fuzz::Seeds_On_Request(Semi); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool pronto = Prepara();
  (void)pronto;
  if (size < 1) return 0;
  const std::string_view flusso(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Atteso a = Atteso_Di(flusso);
  // An accepted reply is the last thing the server says.
  Tcp.Inizia(std::string(a.Come == Atteso::Esito::kAccolto ? flusso.substr(0, a.Letti) : flusso), data[0]);
  Host.Azzera();
  // Positions past a short reply must read as blanks, never as an earlier record's bytes.
  kyx::Buffer_Record.fill(0xF5);
  // An earlier login's system, which a login forgets before it connects.
  kyx::Indice_Sistema_Server = 7;
  kyx::Libreria_Sistema = "OLD";
  int32_t finestra = 0;
  const bool collegato = kyx::Collegamento_Server(finestra);
  Tcp.Chiudi();

  std::string ricevuto = Da_Wire(Tcp.Ricevuto);
  if (collegato) Guasto("the login succeeded with no definitions to download");
  if (kyx::Socket_Aperti[1] != -1) Guasto("the login ended with its link open");
  if (kyx::Esito_Collegamento.empty()) Guasto("the login ended with no reason in the status bar");
  for (const char* f : {"KYX_0.MDB", "KYX_0.MDB.NEW"})
    if (kyx::files::file_exists(kyx::fuzz::Scratch_Folder() + f)) Guasto(std::string(f) + " was left behind");
  if (Tcp.Connessioni != 1) Guasto(std::to_string(Tcp.Connessioni) + " connections for one login");

  const std::string richiesta = std::string("u00085") + "ROSSI     " + "ALFA      " + "-KYX-" + "VENDITE   ";
  const bool login_inviato = ricevuto.size() >= 91;
  if (a.Come == Atteso::Esito::kSaluto ? !ricevuto.empty() : !login_inviato || ricevuto.compare(0, richiesta.size(), richiesta) != 0)
    Guasto("the program sent \"" + ricevuto + "\" after this greeting");
  ricevuto.erase(0, std::min<std::size_t>(ricevuto.size(), 91));
  // The first download asks for the systems: the login went on.
  const bool accolto = !ricevuto.empty();
  if (accolto != (a.Come == Atteso::Esito::kAccolto)) {
    Guasto(std::string("the login ") + (accolto ? "went on" : "stopped") + " where the reply " +
           (a.Come == Atteso::Esito::kAccolto ? "accepts it" : "does not") + " (" + kyx::Esito_Collegamento + ")");
  }
  if (a.Come == Atteso::Esito::kAccolto && ricevuto[0] != 'a')
    Guasto("the login's first download asked \"" + ricevuto + "\"");
  // The reply's system index, library and separator are kept before the refusals are looked at,
  // and only from a reply whose indexes are numbers.
  if (a.Come == Atteso::Esito::kAccolto || a.Come == Atteso::Esito::kRifiuto) {
    if (kyx::Indice_Sistema_Server != a.Sistema || kyx::Libreria_Sistema != a.Libreria ||
        kyx::Separatore_Valori != a.Separatore) {
      Guasto("the login keeps system " + std::to_string(kyx::Indice_Sistema_Server) + ", library \"" + kyx::Libreria_Sistema +
             "\", separator \"" + kyx::Separatore_Valori + "\"; the reply gives " + std::to_string(a.Sistema) + ", \"" +
             a.Libreria + "\", \"" + a.Separatore + "\"");
    }
  } else if (kyx::Indice_Sistema_Server != -1 || !kyx::Libreria_Sistema.empty()) {
    Guasto("a login broken off before its reply's indexes keeps system " + std::to_string(kyx::Indice_Sistema_Server) +
           ", library \"" + kyx::Libreria_Sistema + "\"");
  }
  if (a.Come == Atteso::Esito::kRifiuto && kyx::Ultimo_Messaggio_Critico.find(a.Motivo) == std::string::npos)
    Guasto("the refusal says \"" + kyx::Ultimo_Messaggio_Critico + "\", not \"" + a.Motivo + "\"");
  return 0;
}
