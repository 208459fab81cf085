#pragma once
// What the harnesses that read the data server's replies share: the data server of an input, on
// the far end of a socket pair joined to socket 1 of the program, answering each whole request in
// the window event pump (which the socket module runs while it waits, here without pause) with
// the next reply of the input; and the harnesses' own account of what the program reads of those
// replies, written from the protocol and not from the program's reader, to compare with what the
// program did.
//
// An input's replies are segments: a mode byte, two bytes of length (most significant first, cut
// to what the input holds) and the bytes. Mode % 4:
//   0  a reply of status "0" whose payload is these bytes (the head is written here);
//   1  a reply whose status is the first byte (a character) and whose payload is the rest;
//   2  these bytes as they stand (a head or not, cut short, longer than announced, followed by
//      more), after which the server hangs up;
//   3  no reply: the server hangs up.
// A request with no segment left is answered by hanging up. Hanging up shuts the sending side
// only: the program's later requests still arrive and are recorded.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/host/host.h"
#include "server/socket.h"

namespace kyx::fuzz {

enum Modo : uint8_t { kRisposta = 0, kStato = 1, kGrezza = 2, kChiudi = 3 };

// The segments of an input, from `resto` on.
inline std::vector<std::pair<Modo, std::string>> Segmenti(std::string_view resto) {
  std::vector<std::pair<Modo, std::string>> s;
  while (resto.size() >= 3) {
    const auto modo = static_cast<Modo>(static_cast<uint8_t>(resto[0]) % 4);
    const std::size_t n = (std::size_t{static_cast<uint8_t>(resto[1])} << 8) | static_cast<uint8_t>(resto[2]);
    resto.remove_prefix(3);
    s.emplace_back(modo, std::string(resto.substr(0, n)));
    resto.remove_prefix(std::min(n, resto.size()));
  }
  return s;
}

// One segment in the input's form (for the seeds).
inline std::string Segmento(Modo modo, std::string_view byte) {
  if (byte.size() > 0xFFFF) Fail_Input("fuzz", "a segment of " + std::to_string(byte.size()) + " bytes for a seed");
  std::string s(1, static_cast<char>(modo));
  s += static_cast<char>(byte.size() >> 8);
  s += static_cast<char>(byte.size() & 0xFF);
  s += byte;
  return s;
}

// Wire bytes of a Windows-1252 text, and back, through the loaded code table.
inline std::string In_Wire(std::string_view testo) {
  std::string out;
  for (const char c : testo) out += static_cast<char>(Tabella_Inversa[static_cast<uint8_t>(c)]);
  return out;
}
// NUL shows as "Ø", as the program reads text fields.
inline std::string Da_Wire(std::string_view wire) {
  std::string out;
  for (const char c : wire) {
    const auto b = static_cast<uint8_t>(c);
    out += b != 0 ? static_cast<char>(Tabella_Caratteri[b]) : '\xD8';
  }
  return out;
}

// The head of a reply: the status (a wire byte) and the length in five zoned digits, as the data
// server writes them (high half-byte F).
inline std::string Testa_Wire(char stato, std::size_t lunghezza) {
  std::string t(1, stato);
  for (std::size_t d = 10000; d >= 1; d /= 10) t += static_cast<char>(0xF0 | ((lunghezza / d) % 10));
  return t;
}
inline std::string Testa(char stato, std::size_t lunghezza) { return Testa_Wire(In_Wire(std::string(1, stato))[0], lunghezza); }

// A number of zoned digits (one a byte, in its low half), negative when the last byte's high
// half is B or D. False when a low half-byte is no digit.
inline bool Zoned(std::string_view b, int32_t* n) {
  *n = 0;
  for (const char c : b) {
    if ((static_cast<uint8_t>(c) & 15) > 9) return false;
    *n = *n * 10 + (static_cast<uint8_t>(c) & 15);
  }
  const int segno = static_cast<uint8_t>(b.back()) >> 4;
  if (segno == 0xB || segno == 0xD) *n = -*n;
  return true;
}

// The bytes the server sends for a segment.
inline std::string Byte_Segmento(Modo modo, const std::string& byte) {
  switch (modo) {
    case kRisposta: return Testa('0', byte.size()) + byte;
    case kStato: return byte.empty() ? Testa('0', 0) : Testa_Wire(byte[0], byte.size() - 1) + byte.substr(1);
    case kGrezza: return byte;
    case kChiudi: return {};
  }
  return {};
}

// The data server of one input.
class Server_Finto {
 public:
  // Joins socket 1 of the program to a new server that answers with `segmenti`.
  void Apri(std::vector<std::pair<Modo, std::string>> segmenti) {
    Chiudi();
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, Lati_) != 0) Fail_Input("fuzz", "no socket pair for the data server");
    Socket_Aperti[1] = Lati_[0];
    Byte_In_Buffer = 0;
    Segmenti_.assign(segmenti.begin(), segmenti.end());
    Richieste.clear();
    Ricevuto_.clear();
    Da_Inviare_.clear();
    Chiuso_ = false;
    Chiudi_Dopo_ = false;
  }
  // Closes both ends (the program may have closed its own: a lost link closes socket 1).
  void Chiudi() {
    if (Lati_[0] >= 0 && Socket_Aperti[1] == Lati_[0]) {
      Socket_Aperti[1] = -1;
      ::close(Lati_[0]);
    }
    if (Lati_[1] >= 0) ::close(Lati_[1]);
    Lati_[0] = Lati_[1] = -1;
  }
  ~Server_Finto() { Chiudi(); }

  // Takes the requests that came and answers each whole one; sends what the socket takes.
  void Servi() {
    if (Lati_[1] < 0) return;
    char blocco[8192];
    for (;;) {
      const ssize_t n = ::recv(Lati_[1], blocco, sizeof blocco, MSG_DONTWAIT);
      if (n <= 0) break;
      Ricevuto_.append(blocco, static_cast<std::size_t>(n));
    }
    // letter, five digits of body length, the body (and the six blanks after a layout record).
    while (Ricevuto_.size() >= 6) {
      const std::string testa = Da_Wire(std::string_view(Ricevuto_).substr(0, 6));
      const std::size_t corpo = std::strtoul(testa.substr(1).c_str(), nullptr, 10) + (testa[0] == 'l' ? 6 : 0);
      if (Ricevuto_.size() < 6 + corpo) break;
      Richieste.push_back(Da_Wire(std::string_view(Ricevuto_).substr(0, 6 + corpo)));
      Ricevuto_.erase(0, 6 + corpo);
      Rispondi();
    }
    Invia();
  }

  // Every request received, decoded.
  std::vector<std::string> Richieste;

 private:
  void Rispondi() {
    if (Chiuso_ || Chiudi_Dopo_) return;
    if (Segmenti_.empty()) {
      Chiudi_Dopo_ = true;
      return;
    }
    const auto [modo, byte] = Segmenti_.front();
    Segmenti_.pop_front();
    Da_Inviare_ += Byte_Segmento(modo, byte);
    if (modo == kGrezza || modo == kChiudi) Chiudi_Dopo_ = true;
  }

  void Invia() {
    while (!Da_Inviare_.empty()) {
      const ssize_t n = ::send(Lati_[1], Da_Inviare_.data(), Da_Inviare_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n <= 0) return;  // full: the rest goes at the next pump
      Da_Inviare_.erase(0, static_cast<std::size_t>(n));
    }
    if (Chiudi_Dopo_ && !Chiuso_) {
      ::shutdown(Lati_[1], SHUT_WR);
      Chiuso_ = true;
    }
  }

  int Lati_[2] = {-1, -1};
  std::deque<std::pair<Modo, std::string>> Segmenti_;
  std::string Ricevuto_;
  std::string Da_Inviare_;
  bool Chiudi_Dopo_ = false;  // hang up once what is due is sent
  bool Chiuso_ = false;
};

// The host of a harness: message boxes counted and answered with their default button, the last
// text of each status panel kept, the event pump serving the input's data server.
class Host_Fuzz : public host::Host {
 public:
  int MsgBox(std::string_view testo, int style, std::string_view) override {
    ++Messaggi;
    Ultimo_Messaggio.assign(testo);
    return host::default_answer(style);
  }
  void DoEvents() override {
    if (Finto) Finto->Servi();
  }
  void DebugLog(std::string_view) override {}
  void SetPointer(int) override {}
  void SetPanel(std::string_view chiave, std::string_view testo) override { Pannelli[std::string(chiave)] = testo; }
  std::string Panel(std::string_view chiave) const override {
    const auto p = Pannelli.find(std::string(chiave));
    return p == Pannelli.end() ? std::string() : p->second;
  }
  void Azzera() {
    Messaggi = 0;
    Ultimo_Messaggio.clear();
    Pannelli.clear();
  }

  Server_Finto* Finto = nullptr;
  int Messaggi = 0;
  std::string Ultimo_Messaggio;
  std::map<std::string, std::string> Pannelli;
};

// What the program must read of the replies: each request takes the next segment, the bytes the
// server sent form one stream, and a reply is framed as the protocol says (a head of a status and
// five zoned digits, a negative length when the last digit carries the sign B or D; a payload of
// that length). Written apart from the program's reader.
class Letture {
 public:
  enum class Esito {
    kRisposta,   // status "0" and a payload of 1..8192 bytes
    kVuota,      // status "0" and a length below 1 (nothing more read)
    kRifiutata,  // another status, its payload read and dropped: the link stays
    kPersa,      // the link is lost: a head or payload that does not come, a length no number or too long
  };
  struct Lettura {
    Esito Come = Esito::kPersa;
    int32_t Lunghezza = 0;
    std::string Payload;  // wire bytes
  };

  explicit Letture(std::vector<std::pair<Modo, std::string>> segmenti)
      : Segmenti_(segmenti.begin(), segmenti.end()) {}

  // The program sends a request: the server answers with the next segment (or hangs up).
  void Richiesta() {
    if (!Aperto_) return;
    if (Segmenti_.empty()) {
      Aperto_ = false;
      return;
    }
    const auto [modo, byte] = Segmenti_.front();
    Segmenti_.pop_front();
    Flusso_ += Byte_Segmento(modo, byte);
    if (modo == kGrezza || modo == kChiudi) Aperto_ = false;
  }

  // The program reads a reply head and drops the payload it announces (of any length), whatever
  // its status: kRisposta (nothing kept) for status "0".
  Lettura Scarta() {
    Lettura l;
    if (Resto() < 6) return l;
    const std::string_view testa = std::string_view(Flusso_).substr(Pos_, 6);
    Pos_ += 6;
    if (!Zoned(testa.substr(1), &l.Lunghezza)) return l;
    if (l.Lunghezza > 0) {
      if (Resto() < static_cast<std::size_t>(l.Lunghezza)) return l;
      Pos_ += static_cast<std::size_t>(l.Lunghezza);
    }
    l.Come = Da_Wire(testa.substr(0, 1)) == "0" ? Esito::kRisposta : Esito::kRifiutata;
    return l;
  }

  // The program reads a reply.
  Lettura Leggi() {
    Lettura l;
    if (Resto() < 6) return l;
    const std::string_view testa = std::string_view(Flusso_).substr(Pos_, 6);
    Pos_ += 6;
    if (!Zoned(testa.substr(1), &l.Lunghezza)) return l;
    const int32_t n = l.Lunghezza;
    if (Da_Wire(testa.substr(0, 1)) != "0") {
      if (n > 0) {
        if (Resto() < static_cast<std::size_t>(n)) return l;
        Pos_ += static_cast<std::size_t>(n);
      }
      l.Come = Esito::kRifiutata;
      return l;
    }
    if (n < 1) {
      l.Come = Esito::kVuota;
      return l;
    }
    if (n > 8192 || Resto() < static_cast<std::size_t>(n)) return l;
    l.Payload = Flusso_.substr(Pos_, static_cast<std::size_t>(n));
    Pos_ += static_cast<std::size_t>(n);
    l.Come = Esito::kRisposta;
    return l;
  }

 private:
  std::size_t Resto() const { return Flusso_.size() - Pos_; }

  std::deque<std::pair<Modo, std::string>> Segmenti_;
  std::string Flusso_;
  std::size_t Pos_ = 0;
  bool Aperto_ = true;
};

}  // namespace kyx::fuzz
