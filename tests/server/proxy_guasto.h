#pragma once
// A TCP proxy on 127.0.0.1 between the program and our data server that spoils the server's
// replies without touching their framing: from payload byte `Da` (from 0) of the reply to the
// first request that begins with `Richiesta`, the next `Byte.size()` payload bytes are XORed with
// `Byte` (or replaced by them), running on into the payloads of the replies after it. Reply heads
// are forwarded as they are, so every length stays right: what arrives is a well-framed reply
// whose payload is garbage. One connection at a time; requests pass unchanged.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "tools/dataserver/code_table.h"

namespace kyx::test {

class Proxy_Guasto {
 public:
  struct Modifica {
    std::string Richiesta;  // the beginning of the request whose reply is spoilt ("a000220289664")
    std::size_t Da = 0;     // payload byte of that reply where the change starts
    std::string Byte;       // the bytes XORed into (or written over) the payload
    bool Xor = true;
  };

  Proxy_Guasto(uint16_t Porta_Server, const dataserver::CodeTable& Tabella, Modifica M)
      : Porta_Server_(Porta_Server), Tabella_(Tabella), M_(std::move(M)) {
    Ascolto_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(Ascolto_, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(Ascolto_, 4) != 0 ||
        ::getsockname(Ascolto_, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
      return;
    }
    Porta_ = ntohs(a.sin_port);
    Filo_ = std::thread([this] { Corri(); });
  }
  ~Proxy_Guasto() {
    Fermo_ = true;
    if (Filo_.joinable()) Filo_.join();
    ::close(Ascolto_);
  }
  Proxy_Guasto(const Proxy_Guasto&) = delete;
  Proxy_Guasto& operator=(const Proxy_Guasto&) = delete;

  uint16_t Porta() const { return Porta_; }
  // Payload bytes changed so far (0: the reply was never asked for).
  std::size_t Cambiati() const { return Cambiati_; }

 private:
  static constexpr int kAttesa_Ms = 20;

  // Waits for `fd` to be readable, giving up when the proxy stops.
  bool Pronto(int fd) const {
    pollfd p{fd, POLLIN, 0};
    while (!Fermo_) {
      if (::poll(&p, 1, kAttesa_Ms) > 0) return true;
    }
    return false;
  }

  void Corri() {
    while (Pronto(Ascolto_)) {
      const int Client = ::accept(Ascolto_, nullptr, nullptr);
      if (Client < 0) continue;
      const int Server = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(Porta_Server_);
      if (::connect(Server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) Inoltra(Client, Server);
      ::close(Server);
      ::close(Client);
    }
  }

  // Forwards both ways until either side closes.
  void Inoltra(int Client, int Server) {
    Richiesta_.clear();
    Ultima_.clear();
    Testa_.clear();
    Restanti_ = 0;
    Leggibile_ = true;
    char Buffer[16384];
    while (!Fermo_) {
      pollfd p[2] = {{Client, POLLIN, 0}, {Server, POLLIN, 0}};
      if (::poll(p, 2, kAttesa_Ms) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = ::recv(p[i].fd, Buffer, sizeof Buffer, 0);
        if (n <= 0) return;
        std::string Dati(Buffer, static_cast<std::size_t>(n));
        if (i == 0) Richieste(Dati); else Risposte(Dati);
        for (std::size_t Inviati = 0; Inviati < Dati.size();) {
          const ssize_t k = ::send(p[1 - i].fd, Dati.data() + Inviati, Dati.size() - Inviati, MSG_NOSIGNAL);
          if (k <= 0) return;
          Inviati += static_cast<std::size_t>(k);
        }
      }
    }
  }

  // Numbers of the request and reply heads: five digits through the code table; -1 otherwise.
  long Cinque_Cifre(const std::string& Testo) const {
    long v = 0;
    for (std::size_t k = 1; k <= 5; ++k) {
      const char c = Tabella_.Decode(static_cast<uint8_t>(Testo[k]));
      if (c < '0' || c > '9') return -1;
      v = v * 10 + (c - '0');
    }
    return v;
  }

  // Every request is a letter, five digits of body length and the body.
  void Richieste(const std::string& Dati) {
    Richiesta_ += Dati;
    while (Richiesta_.size() >= 6) {
      const long n = Cinque_Cifre(Richiesta_);
      if (n < 0 || Richiesta_.size() < 6 + static_cast<std::size_t>(n)) return;
      Ultima_ = Tabella_.DecodeText(Richiesta_.substr(0, 6 + static_cast<std::size_t>(n)));
      Richiesta_.erase(0, 6 + static_cast<std::size_t>(n));
    }
  }

  // Every reply (the greeting too) is a 6-byte head, status and five digits, and the payload.
  void Risposte(std::string& Dati) {
    for (char& b : Dati) {
      if (!Leggibile_) return;
      if (Restanti_ == 0) {
        Testa_ += b;
        if (Testa_.size() < 6) continue;
        const long n = Cinque_Cifre(Testa_);
        Testa_.clear();
        if (n < 0) {
          Leggibile_ = false;  // not our framing any more: forwarded as it is
          continue;
        }
        Restanti_ = static_cast<std::size_t>(n);
        if (!Partito_ && Ultima_.rfind(M_.Richiesta, 0) == 0) {
          Partito_ = true;
          Inizio_ = Posizione_ + M_.Da;
        }
        continue;
      }
      --Restanti_;
      const std::size_t g = Posizione_++;
      if (Partito_ && g >= Inizio_ && g - Inizio_ < M_.Byte.size()) {
        const char m = M_.Byte[g - Inizio_];
        b = M_.Xor ? static_cast<char>(b ^ m) : m;
        ++Cambiati_;
      }
    }
  }

  uint16_t Porta_Server_;
  const dataserver::CodeTable& Tabella_;
  Modifica M_;
  int Ascolto_ = -1;
  uint16_t Porta_ = 0;
  std::thread Filo_;
  std::atomic<bool> Fermo_{false};
  std::atomic<std::size_t> Cambiati_{0};
  // The proxy's thread only.
  std::string Richiesta_, Ultima_, Testa_;
  std::size_t Restanti_ = 0;
  std::size_t Posizione_ = 0;  // payload bytes forwarded, over every reply
  std::size_t Inizio_ = 0;
  bool Partito_ = false;
  bool Leggibile_ = true;
};

}  // namespace kyx::test
