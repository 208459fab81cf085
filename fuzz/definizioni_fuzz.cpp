// Fuzz target: the definitions of a login as the data server's replies bring them, through the
// real block downloads (socket module, reply framing, decoders, work files) and the checks of
// every record; or, for the login through the master database, the work files as the
// replication program stored them, through the same checks.
//
// Input: byte 0 picks the path (bit 0 set: the master database), then segments, each a kind
// byte, three bytes of length (most significant first, cut to what the input holds) and the
// payload. Kind % 11: 0-8 an image in the order of immagini::Immagine (the socket path: the bytes
// of the server file from the image's offset, served block by block as the data server slices
// them; the master path: the local records of the work file), 9 the system whose keys and values
// follow (payload: its code), 10 a new login (payload: the code of the system logged in to, kept
// in the master seeds the harness writes).
// As the login does, each image is downloaded once per login (keys and values once per system),
// and the first download refused ends the input.
//
// The replies travel over a local socket pair: this program plays the data server in the window
// event pump the socket module runs while it waits, answering each block request with the slice
// of the segment it asks for, so the download is the one a login runs, without a network.
//
// With KYX_FUZZ_MASTER set to a file, each input run writes there the same login as the master
// path reads it (the work files the socket path stored), as a seed of the master path
// (fuzz/semi_definizioni.py).
//
// Besides the sanitizers' findings, an input fails when
// - a refused download leaves records in its work file, or a work file holds part of a record;
// - a download that was not refused stored other records than the decoders make of the wire
//   records it read (up to the end mark, whole records only), or one whose number did not fit
//   its field (the checks refuse such a record: storing its low bytes would change the number);
// - a work file the socket path stored is refused by the master path's checks of the same login:
//   the replication program stores what the server sent, so both logins must take the same data.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "common/stato.h"
#include "fuzz/scratch.h"
#include "platform/files/files.h"
#include "platform/host/host.h"
#include "server/blocchi.h"
#include "server/immagini_master.h"
#include "server/risposta.h"
#include "server/scarica.h"
#include "server/socket.h"
#include "server/verifica_definizioni.h"

#ifndef KYX_TABELLA
#error "KYX_TABELLA: the path of the code table KYX.Tbl (fuzz/CMakeLists.txt)"
#endif

namespace {

using kyx::immagini::Immagine;

constexpr int kSistema_In_Corso = 9;
constexpr int kNuovo_Login = 10;
constexpr int kTipi = 11;

// The data server of this program: the far end of the socket pair, and the server file of the
// download under way (its bytes from `Offset`).
struct Server {
  int Lato = -1;
  std::string_view File;
  int64_t Offset = 0;
  std::string Ricevuto;  // request characters not answered yet
};
Server Dati_Server;

std::string In_Wire(std::string_view testo) {
  std::string out;
  for (const char c : testo) out += static_cast<char>(kyx::Tabella_Inversa[static_cast<uint8_t>(c)]);
  return out;
}

void Invia(const std::string& byte) {
  std::size_t inviati = 0;
  while (inviati < byte.size()) {
    const ssize_t n = ::send(Dati_Server.Lato, byte.data() + inviati, byte.size() - inviati, MSG_NOSIGNAL);
    if (n <= 0) return;  // the program closed its end: it reads no more
    inviati += static_cast<std::size_t>(n);
  }
}

// Answers every whole request received: "a", "b", "c", "m" with offset 7 and byte count 5
// digits, each with the slice of the file it asks for (shorter where the file ends, as the data
// server's slices past an image's end: here the segment ends the file).
void Servi() {
  char blocco[4096];
  for (;;) {
    const ssize_t n = ::recv(Dati_Server.Lato, blocco, sizeof blocco, MSG_DONTWAIT);
    if (n <= 0) break;
    for (ssize_t k = 0; k < n; ++k) {
      Dati_Server.Ricevuto += static_cast<char>(kyx::Tabella_Caratteri[static_cast<uint8_t>(blocco[k])]);
    }
  }
  std::string& r = Dati_Server.Ricevuto;
  while (r.size() >= 6) {
    const std::size_t corpo = std::strtoul(r.substr(1, 5).c_str(), nullptr, 10);
    if (r.size() < 6 + corpo) break;
    const int64_t offset = corpo >= 12 ? std::strtoll(r.substr(6, 7).c_str(), nullptr, 10) : 0;
    const int64_t quanti = corpo >= 12 ? std::strtoll(r.substr(13, 5).c_str(), nullptr, 10) : 0;
    r.erase(0, 6 + corpo);
    std::string_view parte;
    const int64_t da = offset - Dati_Server.Offset;
    if (da >= 0 && da < static_cast<int64_t>(Dati_Server.File.size())) {
      parte = Dati_Server.File.substr(static_cast<std::size_t>(da), static_cast<std::size_t>(quanti));
    }
    Invia(In_Wire("0" + kyx::blocchi::Cifre(static_cast<int64_t>(parte.size()), 5)) + std::string(parte));
  }
}

// Message boxes counted, not shown; the event pump is where the server answers.
class Host_Fuzz : public kyx::host::Host {
 public:
  int MsgBox(std::string_view, int style, std::string_view) override {
    ++Messaggi;
    return kyx::host::default_answer(style);
  }
  void DoEvents() override { Servi(); }
  void DebugLog(std::string_view) override {}
  void SetPointer(int) override {}
  void SetPanel(std::string_view, std::string_view) override {}
  int Messaggi = 0;
};
Host_Fuzz Host;

bool Prepara() {
  kyx::host::set_host(&Host);
  std::string descrizione;
  if (!kyx::Sock_Start(descrizione, KYX_TABELLA)) {
    std::fprintf(stderr, "%s\n", descrizione.c_str());
    std::abort();
  }
  // The socket module waits without pause between its tries: the answer comes from the pump.
  kyx::Attese.Passo = std::chrono::milliseconds(0);
  kyx::Attese.Attesa_Risposta = std::chrono::milliseconds(5000);
  kyx::File_Aree = "KYX_A.DAT";
  kyx::File_Chiavi = "KYX_K.DAT";
  kyx::File_Sistemi = "KYX_E.DAT";
  kyx::File_Valori = "KYX_V.DAT";
  kyx::File_Layout = "KYX_L.DAT";
  kyx::File_Layout_Elementi = "KYX_L_###.DAT";
  kyx::File_Drill = "KYX_D_###.DAT";
  kyx::File_Filtro_Utente = "KYX_UF.DAT";
  kyx::File_Struttura_Utente = "KYX_UA.DAT";
  return true;
}

std::string File_Di(Immagine I) {
  switch (I) {
    case Immagine::kAree: return kyx::File_Aree;
    case Immagine::kChiavi: return kyx::File_Chiavi;
    case Immagine::kSistemi: return kyx::File_Sistemi;
    case Immagine::kValori: return kyx::File_Valori;
    case Immagine::kLayout: return kyx::File_Layout;
    case Immagine::kLayout_Elementi: return kyx::File_Per_Layout(kyx::File_Layout_Elementi, 1);
    case Immagine::kDrill: return kyx::File_Per_Layout(kyx::File_Drill, 1);
    case Immagine::kFiltro_Utente: return kyx::File_Filtro_Utente;
    case Immagine::kStruttura_Utente: return kyx::File_Struttura_Utente;
  }
  return {};
}

bool Scarica(Immagine I, kyx::verifica::Definizioni* V) {
  switch (I) {
    case Immagine::kAree: return kyx::Scarica_Aree(V);
    case Immagine::kChiavi: return kyx::Scarica_Chiavi("", V);
    case Immagine::kSistemi: return kyx::Scarica_Sistemi(V);
    case Immagine::kValori: return kyx::Scarica_Valori("", V);
    case Immagine::kLayout: return kyx::Scarica_Elenco_Layout(V);
    case Immagine::kLayout_Elementi: return kyx::Scarica_Layout_Elementi(1, V);
    case Immagine::kDrill: return kyx::Scarica_Drill(1, V);
    case Immagine::kFiltro_Utente: return kyx::Scarica_Filtri_Utente(V);
    case Immagine::kStruttura_Utente: return kyx::Scarica_Utenti_Aree(V);
  }
  return false;
}

// The login as the master path reads it, for KYX_FUZZ_MASTER: segments of the input's form.
std::string Registro;
void Registra(int Tipo, std::string_view Dati) {
  Registro += static_cast<char>(Tipo);
  for (const int k : {16, 8, 0}) Registro += static_cast<char>((Dati.size() >> k) & 0xFF);
  Registro += Dati;
}

[[noreturn]] void Guasto(const std::string& Testo) { kyx::fuzz::Fail_Input("definizioni_fuzz", Testo); }

// What a download that is not refused stores of the wire records `Dati` (the server file from the
// image's offset): each whole record up to the end mark decoded, as blocchi::Scarica does block
// by block. Fails when a record kept had a number that did not fit its field.
std::string Atteso(Immagine I, std::string_view Dati) {
  const kyx::immagini::Formato& F = kyx::immagini::Formato_Di(I);
  const auto L = static_cast<std::size_t>(F.Lunghezza_Wire);
  const kyx::blocchi::Decodifica D = kyx::immagini::Decodificatore(I);
  kyx::blocchi::Record_Locale Rec(F.Lunghezza_Locale);
  std::string Contenuto;
  for (std::size_t r = 0; r < static_cast<std::size_t>(F.Record_Totali) && (r + 1) * L <= Dati.size(); ++r) {
    std::memcpy(kyx::Buffer_Record.data(), Dati.data() + r * L, L);
    if (F.Fine > 0 && kyx::blocchi::Vista_Wire(0, F.Fine, 1) == "A") break;
    Rec.Azzera();
    if (!D(0, Rec)) continue;
    if (Rec.Fuori_Misura())
      Guasto("wire record " + std::to_string(r + 1) + " was stored with a number that did not fit");
    Contenuto += Rec.Dati();
  }
  return Contenuto;
}

// The records of a work file, each through the master path's checks (Estrai_File): "" when all
// pass.
std::string Verifica_Locale(kyx::verifica::Definizioni& V, Immagine I, std::string_view Byte) {
  const std::size_t L = kyx::immagini::Formato_Di(I).Lunghezza_Locale;
  for (std::size_t r = 0; r + L <= Byte.size(); r += L) {
    const auto n = static_cast<int32_t>(r / L + 1);
    if (std::string Motivo = V.Motivo_Locale(I, n, std::string(Byte.substr(r, L))); !Motivo.empty()) {
      return "record " + std::to_string(n) + ": " + Motivo;
    }
  }
  return {};
}

// Socket 1 of the program joined to this program's server by a socket pair, for one input.
class Collegamento {
 public:
  explicit Collegamento(bool Aperto) {
    if (!Aperto) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, Lati_) != 0) Guasto("no socket pair");
    kyx::Socket_Aperti[1] = Lati_[0];
    kyx::Byte_In_Buffer = 0;
    kyx::Buffer_Record.fill(0);
    Dati_Server = Server{};
    Dati_Server.Lato = Lati_[1];
  }
  ~Collegamento() {
    // The download may have closed the link itself (a lost link closes socket 1).
    if (Lati_[0] >= 0 && kyx::Socket_Aperti[1] == Lati_[0]) {
      kyx::Socket_Aperti[1] = -1;
      ::close(Lati_[0]);
    }
    if (Lati_[1] >= 0) ::close(Lati_[1]);
  }
  Collegamento(const Collegamento&) = delete;
  Collegamento& operator=(const Collegamento&) = delete;

 private:
  int Lati_[2] = {-1, -1};
};

// One login.
class Login {
 public:
  explicit Login(bool Master) : Master_(Master) {}

  // False when the login stops here.
  bool Segmento(int Tipo, std::string_view Dati) {
    if (Tipo == kNuovo_Login) {
      Nuovo(Dati.substr(0, 10));
      return true;
    }
    if (Tipo == kSistema_In_Corso) {
      In_Corso_ = std::string(Dati.substr(0, 10));
      V_.Sistema_In_Corso(In_Corso_);
      W_.Sistema_In_Corso(In_Corso_);
      Registra(Tipo, In_Corso_);
      return true;
    }
    const auto I = static_cast<Immagine>(Tipo);
    const bool Per_Sistema = I == Immagine::kChiavi || I == Immagine::kValori;
    const bool Per_Layout = I == Immagine::kLayout_Elementi || I == Immagine::kDrill;
    if (!Per_Layout && !Fatti_.emplace(Tipo, Per_Sistema ? In_Corso_ : std::string()).second) return true;
    return Master_ ? Master(I, Dati) : Socket(I, Dati);
  }

 private:
  void Nuovo(std::string_view Corrente) {
    V_ = kyx::verifica::Definizioni();
    W_ = kyx::verifica::Definizioni();
    In_Corso_.clear();
    Fatti_.clear();
    Registra(kNuovo_Login, Corrente);
  }

  bool Master(Immagine I, std::string_view Dati) { return Verifica_Locale(V_, I, Dati).empty(); }

  bool Socket(Immagine I, std::string_view Dati) {
    const std::string File = File_Di(I);
    Dati_Server.File = Dati;
    Dati_Server.Offset = kyx::immagini::Formato_Di(I).Offset;
    const int32_t Errori = kyx::Errori_Risposta;
    const bool Scaricato = Scarica(I, &V_);
    const bool Rifiutato = kyx::Errori_Risposta != Errori;
    std::string Byte;
    kyx::files::read_file(File, Byte);
    const std::size_t L = kyx::immagini::Formato_Di(I).Lunghezza_Locale;
    if (Byte.size() % L != 0) Guasto(kyx::blocchi::Nome_File(File) + " holds part of a record");
    if (Rifiutato) {
      if (!Byte.empty()) Guasto("a refused download left records in " + kyx::blocchi::Nome_File(File));
      return false;
    }
    if (Byte != Atteso(I, Dati)) Guasto(kyx::blocchi::Nome_File(File) + " holds other records than the wire records make");
    if (const std::string Motivo = Verifica_Locale(W_, I, Byte); !Motivo.empty()) {
      Guasto("the master path refuses what the socket path stored in " + kyx::blocchi::Nome_File(File) + ", " +
             Motivo);
    }
    (void)Scaricato;  // a download cut short without a message: the login goes on, as it does
    Registra(static_cast<int>(I), Byte);
    return true;
  }

  bool Master_;
  kyx::verifica::Definizioni V_;  // the login's checks
  kyx::verifica::Definizioni W_;  // the master path's checks of what the socket path stored
  std::string In_Corso_;
  std::set<std::pair<int, std::string>> Fatti_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool pronto = Prepara();
  (void)pronto;
  if (size < 1) return 0;
  const bool master = (data[0] & 1) != 0;
  std::string_view resto(reinterpret_cast<const char*>(data) + 1, size - 1);

  Collegamento link(!master);
  Registro.clear();
  Login login(master);
  while (resto.size() >= 4) {
    const int tipo = static_cast<uint8_t>(resto[0]) % kTipi;
    const std::size_t lunghezza = (std::size_t{static_cast<uint8_t>(resto[1])} << 16) |
                                  (std::size_t{static_cast<uint8_t>(resto[2])} << 8) | static_cast<uint8_t>(resto[3]);
    resto.remove_prefix(4);
    const std::string_view dati = resto.substr(0, lunghezza);
    resto.remove_prefix(dati.size());
    if (!login.Segmento(tipo, dati)) break;
  }

  if (const char* master_seme = std::getenv("KYX_FUZZ_MASTER")) {
    if (FILE* f = std::fopen(master_seme, "wb")) {
      std::fputc(1, f);
      std::fwrite(Registro.data(), 1, Registro.size(), f);
      std::fclose(f);
    }
  }
  return 0;
}
