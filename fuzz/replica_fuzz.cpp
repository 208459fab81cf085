// Fuzz target: what the replication program reads from outside: the server's records, read by
// polling (Sock_Leggi) from bytes that arrive in pieces, and the entries of its settings file,
// unscrambled (Decodifica_Parametri) into their fields (Campi_Da_Blocco), saved and loaded again.
//
// Input: byte 0 gives the number of reads (1 + byte % 16), then two bytes per read its length
// (most significant first, % 8196 - 1: also lengths no read takes), one byte the size of the
// pieces the server sends (1 + byte * 64), and the rest is what the server sends. Its first
// 151 characters are also an entry block as stored, and as loaded.
//
// The server is this program: the far end of a socket pair, sending a piece each time the read
// lets the window's events run, and closing its end when all is sent.
//
// Besides the sanitizers' findings, an input fails when
// - a read gives other bytes than the next ones sent, or fails while they are all there, or
//   succeeds with a length no read takes, or a failed read does not keep what had arrived;
// - an entry's fields are wider than the block gives them, or the entry, saved and loaded again,
//   is not the entry that was saved (past the first save, which fills the defaults and cases).
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/codifica_parametri.h"
#include "fuzz/scratch.h"
#include "platform/host/host.h"
#include "replica/socket_replica.h"
#include "replica/voci.h"
#include "server/socket.h"

namespace {

[[noreturn]] void Guasto(const char* testo) { kyx::fuzz::Fail_Input("replica_fuzz", testo); }

// The server's end: what is left to send, a piece at a time.
struct Server {
  int Lato = -1;
  std::string_view Resto;
  size_t Pezzo = 1;
} Dati_Server;

void Servi() {
  if (Dati_Server.Lato < 0) return;
  if (!Dati_Server.Resto.empty()) {
    const size_t n = std::min(Dati_Server.Pezzo, Dati_Server.Resto.size());
    const ssize_t inviati = ::send(Dati_Server.Lato, Dati_Server.Resto.data(), n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (inviati > 0) Dati_Server.Resto.remove_prefix(static_cast<size_t>(inviati));
  }
  if (Dati_Server.Resto.empty()) {
    ::shutdown(Dati_Server.Lato, SHUT_WR);
    Dati_Server.Lato = -1;
  }
}

class Host_Fuzz : public kyx::host::Host {
 public:
  int MsgBox(std::string_view, int style, std::string_view) override { return kyx::host::default_answer(style); }
  void DoEvents() override { Servi(); }
  void DebugLog(std::string_view) override {}
  void SetPointer(int) override {}
  void SetPanel(std::string_view, std::string_view) override {}
} Host;

bool Prepara() {
  kyx::host::set_host(&Host);
  // Every empty try lets the server send: it never runs out of tries, and never sleeps.
  kyx::Attese_Replica.Tentativi_Massimi = 1 << 30;
  kyx::Attese_Replica.Pausa = std::chrono::milliseconds(0);
  // The entries' settings file in the scratch folder.
  ::setenv("KYX_HOME", kyx::fuzz::Scratch_Folder().c_str(), 1);
  return true;
}

void Letture(std::string_view lunghezze, std::string_view inviato, size_t pezzo) {
  int lati[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, lati) != 0) Guasto("no socket pair");
  kyx::Socket_Aperti[1] = lati[0];
  kyx::Byte_In_Buffer = 0;
  Dati_Server = Server{lati[1], inviato, pezzo};
  size_t letti = 0;
  for (size_t k = 0; k + 1 < lunghezze.size(); k += 2) {
    const auto l = static_cast<int32_t>(((static_cast<uint8_t>(lunghezze[k]) << 8) | static_cast<uint8_t>(lunghezze[k + 1])) %
                                        8196) - 1;
    int32_t indice = 1, lunghezza = l;
    const int32_t prima = kyx::Byte_In_Buffer;
    const bool ok = kyx::Sock_Leggi(indice, lunghezza);
    if (l < 1 || l > 8192) {
      if (ok || kyx::Byte_In_Buffer != prima) Guasto("a read of a length no read takes succeeds or changes the buffer");
      continue;
    }
    const bool ci_sono = letti + static_cast<size_t>(l) <= inviato.size();
    if (ok != ci_sono) Guasto("a read fails while its bytes are all there, or succeeds without them");
    if (!ok) {
      // Everything was sent and has arrived: it stays buffered for a shorter read.
      if (static_cast<size_t>(kyx::Byte_In_Buffer) != inviato.size() - letti)
        Guasto("a failed read does not keep what had arrived");
      if (std::memcmp(kyx::Buffer_Ricezione.data(), inviato.data() + letti, inviato.size() - letti) != 0)
        Guasto("a failed read does not keep what had arrived");
      continue;
    }
    if (std::memcmp(kyx::Buffer_Record.data(), inviato.data() + letti, static_cast<size_t>(l)) != 0)
      Guasto("a read gives other bytes than the next ones sent");
    letti += static_cast<size_t>(l);
  }
  kyx::Socket_Aperti[1] = -1;
  ::close(lati[0]);
  if (Dati_Server.Lato >= 0) Dati_Server.Lato = -1;
  ::close(lati[1]);
}

// The block's fields, no wider than the block gives them (or their defaults, where empty).
void Larghezze(const kyx::Campi_Voce& c) {
  using kyx::Campi_Voce;
  static const struct {
    std::string Campi_Voce::*campo;
    size_t larghezza;
  } kCampi[] = {{&Campi_Voce::txtASConn, 50},    {&Campi_Voce::txtASPorta, 5},      {&Campi_Voce::txtASUtente, 10},
                {&Campi_Voce::txtASPassword, 10}, {&Campi_Voce::txtSQLServer, 20},   {&Campi_Voce::txtSQLDataBase, 20},
                {&Campi_Voce::txtSQLUtente, 10},  {&Campi_Voce::txtSQLPassword, 10}, {&Campi_Voce::txtSistemaInf, 10},
                {&Campi_Voce::txtIdxSi, 5}};
  static const Campi_Voce predefiniti = kyx::Campi_Da_Blocco("");
  for (const auto& x : kCampi)
    if ((c.*x.campo).size() > x.larghezza && c.*x.campo != predefiniti.*x.campo)
      Guasto("an entry's field is wider than its block gives it");
  if (c.Check1 != 0 && c.Check1 != 1) Guasto("an entry's check is neither 0 nor 1");
}

void Voce(const std::string& blocco) {
  const kyx::Campi_Voce caricata = kyx::Campi_Da_Blocco(blocco);
  Larghezze(caricata);
  if (caricata.Check1 != (blocco.size() >= 151 && blocco[150] == 'S' ? 1 : 0))
    Guasto("an entry's check is not the block's flag");
  const std::string salvato = kyx::Blocco_Voce(caricata);
  if (salvato.size() != static_cast<size_t>(kyx::kLunghezza_Blocco_Voce))
    Guasto("a saved entry is not a block's length");
  const kyx::Campi_Voce una = kyx::Campi_Da_Blocco(salvato);
  const kyx::Campi_Voce due = kyx::Campi_Da_Blocco(kyx::Blocco_Voce(una));
  if (!(una == due)) Guasto("an entry saved and loaded again is another entry");
  // Through the settings file, as the window saves and loads it.
  if (kyx::Scrivi_Voce(1, 1, una)) {
    kyx::Campi_Voce letta;
    if (kyx::Leggi_Voce(1, letta) != kyx::Esito_Voce::kCaricata || !(letta == due))
      Guasto("an entry written to the settings file loads back otherwise");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool pronto = Prepara();
  (void)pronto;
  if (size < 1 || size > 1 << 16) return 0;
  const size_t letture = 1 + data[0] % 16;
  if (size < 2 + 2 * letture) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view lunghezze = input.substr(1, 2 * letture);
  const size_t pezzo = 1 + static_cast<size_t>(data[1 + 2 * letture]) * 64;
  const std::string_view inviato = input.substr(2 + 2 * letture);
  Letture(lunghezze, inviato, pezzo);

  const std::string blocco(inviato.substr(0, 151));
  Voce(blocco);
  std::string chiaro, check;
  kyx::Decodifica_Parametri(chiaro, blocco, check);
  Voce(chiaro);
  return 0;
}
