#pragma once
// What the harnesses take from our data server (tools/dataserver): its small generated sample,
// served in this process through a recorder that keeps every byte of each connection both ways.
// The program logs in to it as the sample's user: a harness gets the definitions it needs stored,
// and the seeds come from what the program and the server really said to each other.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/stato.h"
#include "db/mdb1.h"
#include "platform/files/files.h"
#include "platform/text/cp1252.h"
#include "common/stato_db.h"
#include "server/collegamento.h"
#include "server/dati_locali.h"
#include "server/socket.h"
#include "tools/dataserver/generator.h"
#include "tools/dataserver/server.h"

namespace kyx::fuzz {

// A loopback port that passes every connection on to the data server, one at a time, and keeps
// the bytes of each: the program's requests and the server's replies, in the order they went.
class Registratore {
 public:
  struct Connessione {
    std::string Richieste;
    std::string Risposte;
  };

  explicit Registratore(uint16_t porta_server) : Porta_Server_(porta_server) {
    Ascolto_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    if (Ascolto_ < 0 || ::bind(Ascolto_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(Ascolto_, 4) != 0 ||
        ::getsockname(Ascolto_, reinterpret_cast<sockaddr*>(&a), &l) != 0) {
      std::fprintf(stderr, "campione: no loopback port for the recorder\n");
      std::abort();
    }
    Porta_ = ntohs(a.sin_port);
    Filo_ = std::thread([this] { Lavora(); });
  }
  ~Registratore() {
    Fine_ = true;
    Filo_.join();
    ::close(Ascolto_);
  }
  Registratore(const Registratore&) = delete;
  Registratore& operator=(const Registratore&) = delete;

  uint16_t Porta() const { return Porta_; }
  std::vector<Connessione> Connessioni() {
    std::lock_guard<std::mutex> l(M_);
    return Connessioni_;
  }

 private:
  void Lavora() {
    while (!Fine_) {
      pollfd p{Ascolto_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int cliente = ::accept(Ascolto_, nullptr, nullptr);
      if (cliente < 0) continue;
      const int server = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(Porta_Server_);
      if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        std::fprintf(stderr, "campione: the data server does not answer\n");
        std::abort();
      }
      std::size_t indice;
      {
        std::lock_guard<std::mutex> l(M_);
        indice = Connessioni_.size();
        Connessioni_.emplace_back();
      }
      Passa(cliente, server, indice);
      ::close(cliente);
      ::close(server);
    }
  }

  // Both ways until both ends have closed (or the recorder stops).
  void Passa(int cliente, int server, std::size_t indice) {
    bool aperti[2] = {true, true};  // client -> server, server -> client
    const int da[2] = {cliente, server}, a[2] = {server, cliente};
    char blocco[16384];
    while (!Fine_ && (aperti[0] || aperti[1])) {
      pollfd p[2] = {{cliente, static_cast<short>(aperti[0] ? POLLIN : 0), 0},
                     {server, static_cast<short>(aperti[1] ? POLLIN : 0), 0}};
      if (::poll(p, 2, 20) <= 0) continue;
      for (int k = 0; k < 2; ++k) {
        if (!aperti[k] || !(p[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = ::recv(da[k], blocco, sizeof blocco, 0);
        if (n <= 0) {
          aperti[k] = false;
          ::shutdown(a[k], SHUT_WR);
          continue;
        }
        {
          std::lock_guard<std::mutex> l(M_);
          (k == 0 ? Connessioni_[indice].Richieste : Connessioni_[indice].Risposte).append(blocco, static_cast<std::size_t>(n));
        }
        for (ssize_t inviati = 0; inviati < n;) {
          const ssize_t m = ::send(a[k], blocco + inviati, static_cast<std::size_t>(n - inviati), MSG_NOSIGNAL);
          if (m <= 0) break;
          inviati += m;
        }
      }
    }
  }

  uint16_t Porta_Server_;
  int Ascolto_ = -1;
  uint16_t Porta_ = 0;
  std::atomic<bool> Fine_{false};
  std::mutex M_;
  std::vector<Connessione> Connessioni_;
  std::thread Filo_;
};

// The small sample (seed 1) written into `cartella`/server.db and served, with the profile set to
// log in to it as the sample's user through the recorder. `tabella` is the code table KYX.Tbl.
class Campione {
 public:
  Campione(const std::string& cartella, const std::string& tabella) {
    namespace ds = dataserver;
    const std::string db = cartella + "server.db";
    if (!ds::GenerateSample(db, ds::SizeOptions(ds::SampleSize::kSmall, 1)).ok()) {
      std::fprintf(stderr, "campione: the sample could not be written\n");
      std::abort();
    }
    ds::ServerOptions o;
    o.database = db;
    o.code_table = tabella;
    o.clock = [] { return std::string("20240701120000"); };
    Server_ = std::make_unique<ds::DataServer>(o);
    std::string errore;
    if (!Server_->Start(&errore)) {
      std::fprintf(stderr, "campione: %s\n", errore.c_str());
      std::abort();
    }
    Registro_ = std::make_unique<Registratore>(Server_->port());
    Server_Nome = "127.0.0.1";
    Server_Porta = std::to_string(Registro_->Porta());
    Nome_Utente = ds::sample::kUser;
    Password_Utente = text::fixed(ds::sample::kPassword, 10, '^');
    Sistema_Informativo = ds::sample::kSales;
  }
  ~Campione() {
    Registro_.reset();
    Server_->Stop();
  }

  dataserver::DataServer& Server() { return *Server_; }
  std::vector<Registratore::Connessione> Connessioni() { return Registro_->Connessioni(); }

 private:
  std::unique_ptr<dataserver::DataServer> Server_;
  std::unique_ptr<Registratore> Registro_;
};

// The program's folders in `cartella` (program and data folder at once), with the code table
// `tabella` copied there and the profile's section 001 naming the sample's sales system.
inline bool Programma_In(const std::string& cartella, const std::string& tabella) {
  std::string byte;
  if (!files::read_file(tabella, byte) || !files::write_file_atomic(cartella + "KYX.Tbl", byte)) return false;
  Cartella_Programma = cartella;
  Cartella_Dati = cartella;
  File_Ini = cartella + "KYX.INI";
  Profilo_Corrente = 1;
  Titolo_Programma = "Q-KRE";
  File_MDB0 = cartella + "KYX_0.MDB";
  File_MDB1 = cartella + "KYX_1.MDB";
  File_MDB2 = cartella + "KYX_2.MDB";
  File_MDB3 = cartella + "KYX_3.MDB";
  File_Aree = cartella + "KYX_A.DAT";
  File_Chiavi = cartella + "KYX_K.DAT";
  File_Sistemi = cartella + "KYX_E.DAT";
  File_Valori = cartella + "KYX_V.DAT";
  File_Layout = cartella + "KYX_L.DAT";
  File_Layout_Elementi = cartella + "KYX_L_###.DAT";
  File_Drill = cartella + "KYX_D_###.DAT";
  File_Filtro_Utente = cartella + "KYX_UF.DAT";
  File_Struttura_Utente = cartella + "KYX_UA.DAT";
  DataBase_SQL.clear();
  std::string descrizione;
  return files::write_file_atomic(File_Ini, "[001]\r\nNome=VENDITE\r\n") && Sock_Start(descrizione, cartella + "KYX.Tbl");
}

// The program set up in `cartella` (Programma_In) and logged in to the sample as the tests log
// in: definitions, descriptions and the data-set database's check.
inline bool Accedi(const std::string& cartella, const std::string& tabella) {
  if (!Programma_In(cartella, tabella)) return false;
  Apri_MDB1(false, false);
  int32_t finestra = 0;
  return Collegamento_Server(finestra);
}

// Local data set 1 registered for the sample's sales system only (after Accedi).
inline bool Registra_Set_1() {
  Menu_Dati m;
  m.Elemento_Nuovo = 1;
  return Registra_Dati_Locali(m, [](const std::string& f, const std::string&) { return f; }) &&
         Cn_MDB2->Execute(std::string("DELETE FROM KYX_CARICATI WHERE SINF<>'") + dataserver::sample::kSales + "'").ok();
}

// Downloads set 1 from the sample (after Registra_Set_1).
inline void Carica_Set_1() {
  Menu_Dati m;
  m.Elemento_Carica = 1;
  Carica_Dati_Locali(m);
}

// One request of the program and the reply it got.
struct Scambio {
  std::string Richiesta;  // decoded through the code table
  std::string Risposta;   // wire bytes, head and payload
};

// The exchanges of a connection: the greeting (with an empty request), then each request with
// its reply. The server frames every reply whole; the program's requests are a letter, five
// digits of body length and the body (a layout record has six blanks more).
inline std::vector<Scambio> Scambi(const Registratore::Connessione& c) {
  std::vector<Scambio> s;
  std::size_t q = 0, p = 0;
  for (bool primo = true;; primo = false) {
    Scambio x;
    if (!primo) {
      if (c.Richieste.size() - q < 6) break;
      std::string testa;
      for (std::size_t k = 0; k < 6; ++k) testa += static_cast<char>(Tabella_Caratteri[static_cast<uint8_t>(c.Richieste[q + k])]);
      const std::size_t corpo = std::strtoul(testa.substr(1).c_str(), nullptr, 10) + (testa[0] == 'l' ? 6 : 0);
      if (c.Richieste.size() - q < 6 + corpo) break;
      for (std::size_t k = 0; k < 6 + corpo; ++k)
        x.Richiesta += static_cast<char>(Tabella_Caratteri[static_cast<uint8_t>(c.Richieste[q + k])]);
      q += 6 + corpo;
    }
    if (c.Risposte.size() - p < 6) break;
    std::size_t n = 0;
    for (std::size_t k = 1; k < 6; ++k) n = n * 10 + (static_cast<uint8_t>(c.Risposte[p + k]) & 15);
    if (c.Risposte.size() - p < 6 + n) break;
    x.Risposta = c.Risposte.substr(p, 6 + n);
    p += 6 + n;
    s.push_back(std::move(x));
  }
  return s;
}

}  // namespace kyx::fuzz
