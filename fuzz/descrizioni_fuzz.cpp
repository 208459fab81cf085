// Fuzz target: the description update (Aggiorna_Descrizioni_Server) over the data server's
// replies: the server's time, then the blocks of description rows, each walked by the update's
// own position arithmetic and stored into a copy of KYX_1.MDB put in place when the update ends.
//
// Input: byte 0: bit 0 the descriptions database holds rows of its own before the update (else it
// is empty, and the update adds codes without looking them up), bit 1 the database is compacted
// (when it has room to give back) every three rows; then the replies, as segments
// (fuzz/server_finto.h), in the order of the requests: "k" (the time), then "d" (the blocks).
//
// The harness works out by itself, from the protocol and the rules of a description row, what the
// update must do with the replies, and besides the sanitizers' findings an input fails when
// - an update that failed left the stored descriptions or the profile's "Data" other than before,
//   or the copy it worked on behind;
// - the update failed where the replies make a whole update, or succeeded where they do not;
// - an update that succeeded left other rows than the rules make of the rows it read, "Data"
//   other than the server's time, or a count of rows other than those it read;
// - a stored code or description passes its column's width (30 and 40 characters);
// - a request left other than the protocol says ("k00000", then "d00015", "Data" and "0" for
//   the first block, "1" for each further one).
//
// With KYX_FUZZ_SEMI set to a folder, the harness writes its seeds there instead (fuzz/semi.sh):
// the program logs in to our data server's small sample (fuzz/campione.h), and the replies of
// its description update, whole, cut, refused and with rows bent past every rule, become inputs.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/impostazioni.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb1.h"
#include "fuzz/campione.h"
#include "fuzz/scratch.h"
#include "fuzz/server_finto.h"
#include "platform/data/collation.h"
#include "platform/files/files.h"
#include "platform/text/cp1252.h"
#include "server/descrizioni_server.h"
#include "server/socket.h"

#ifndef KYX_TABELLA
#error "KYX_TABELLA: the path of the code table KYX.Tbl (fuzz/CMakeLists.txt)"
#endif

namespace {

using kyx::fuzz::Letture;

constexpr char kData_Prima[] = "20240101000000";

[[noreturn]] void Guasto(const std::string& Testo) { kyx::fuzz::Fail_Input("descrizioni_fuzz", Testo); }

// A row of KYX_DS_20F.
struct Riga {
  std::string Stato;
  std::optional<int64_t> Chiave;  // none: Null
  std::string Codice;
  std::array<std::string, 16> D;
  bool operator<(const Riga& o) const {
    return std::tie(Chiave, Codice, Stato, D) < std::tie(o.Chiave, o.Codice, o.Stato, o.D);
  }
  bool operator==(const Riga& o) const {
    return Stato == o.Stato && Chiave == o.Chiave && Codice == o.Codice && D == o.D;
  }
};

std::string Mostra(const Riga& r) {
  std::string s = "[" + r.Stato + "|" + (r.Chiave ? std::to_string(*r.Chiave) : "Null") + "|" + r.Codice;
  for (const auto& d : r.D) s += "|" + d;
  return s + "]";
}

// The rows the descriptions database holds before the update, when it holds any: codes that
// differ from the server's only by letter case or accents, the widest code and description.
std::vector<Riga> Righe_Proprie() {
  std::vector<Riga> r;
  const auto Una = [&r](int64_t k, std::string c, std::vector<std::string> d) {
    Riga x;
    x.Stato = " ";
    x.Chiave = k;
    x.Codice = std::move(c);
    for (std::size_t j = 0; j < d.size(); ++j) x.D[j] = d[j];
    r.push_back(std::move(x));
  };
  Una(1, "P001", {"Penne", "Blu"});
  Una(1, "p002", {"Matite"});
  Una(2, "C01", {"Rossi"});
  Una(3, "\xC9" "1", {"\xC8lite"});
  Una(7, std::string(30, 'Q'), {std::string(40, 'd'), "", "", "", "", "", "", "", "", "", "", "", "", "", "", "ultima"});
  Una(0, "", {"vuoto"});
  Una(32767, "MAX", {"chiave massima"});
  return r;
}

// ---- What the update must do ------------------------------------------------------------------

struct Riga_Server {
  std::string Stato;
  int64_t Chiave, Progressivo;
  std::string Codice, Descrizione;
};

enum class Blocco { kAltro, kFine, kErrato };

// The rows of a block payload (wire bytes): a mark "X" (the last block) or "C" (more follow) as its
// last byte, or rows of a 9-byte head (status, key, progressive, code length, description
// length; numbers unsigned binary of two bytes) and their texts; a payload that ends between
// rows is a block all the same.
Blocco Righe_Del_Blocco(std::string_view p, std::vector<Riga_Server>& righe) {
  const auto B2 = [&p](std::size_t i) {
    return int64_t{static_cast<uint8_t>(p[i])} * 256 + static_cast<uint8_t>(p[i + 1]);
  };
  std::size_t i = 0;
  while (i < p.size()) {
    const std::string stato = kyx::fuzz::Da_Wire(p.substr(i, 1));
    if (stato == "X" || stato == "C") {
      if (i + 1 != p.size()) return Blocco::kErrato;
      return stato == "X" ? Blocco::kFine : Blocco::kAltro;
    }
    if (p.size() - i < 9) return Blocco::kErrato;
    const int64_t c = B2(i + 5), d = B2(i + 7);
    if (p.size() - i - 9 < static_cast<std::size_t>(c + d)) return Blocco::kErrato;
    righe.push_back({stato, B2(i + 1), B2(i + 3), kyx::fuzz::Da_Wire(p.substr(i + 9, static_cast<std::size_t>(c))),
                     kyx::fuzz::Da_Wire(p.substr(i + 9 + static_cast<std::size_t>(c), static_cast<std::size_t>(d)))});
    i += 9 + static_cast<std::size_t>(c + d);
  }
  return Blocco::kAltro;
}

// A row applied to the table by the rules of a description row: a progressive outside 1..16 and a
// code longer than its 30 characters (blanks after it aside) leave it alone; a description is cut
// to its 40; "A" with progressive 2 or more blanks the description it names; the code (the key and
// the code as the index compares them) is added when it is not there, with status " " and empty
// descriptions; progressive 1 sets the status, after clearing every description when a blank
// status comes to a code marked "A". A key the key column cannot hold (above 32767) is Null, and
// a Null key is never found again.
void Applica(std::vector<Riga>& t, const Riga_Server& r) {
  if (r.Progressivo < 1 || r.Progressivo > 16) return;
  const std::size_t ultimo = r.Codice.find_last_not_of(' ');
  if (ultimo != std::string::npos && ultimo >= 30) return;
  const std::string codice = r.Codice.substr(0, 30);
  std::string descrizione = r.Descrizione.substr(0, 40);
  if (r.Stato == "A" && r.Progressivo >= 2) descrizione = " ";
  const std::optional<int64_t> chiave = r.Chiave <= 32767 ? std::optional<int64_t>(r.Chiave) : std::nullopt;
  Riga* x = nullptr;
  for (Riga& y : t)
    if (chiave && y.Chiave == chiave && kyx::data::JetEqual(y.Codice, codice)) x = &y;
  if (!x) {
    Riga n;
    n.Stato = " ";
    n.Chiave = chiave;
    n.Codice = codice;
    t.push_back(std::move(n));
    x = &t.back();
  }
  if (r.Progressivo == 1) {
    if (r.Stato == " " && x->Stato == "A") x->D.fill("");
    x->Stato = r.Stato;
  }
  x->D[static_cast<std::size_t>(r.Progressivo - 1)] = descrizione;
}

// "yyyymmddhhnnss" of a real date and time.
bool Data_Ora(const std::string& t) {
  if (t.size() != 14 || t.find_first_not_of("0123456789") != std::string::npos) return false;
  const auto N = [&t](std::size_t i, std::size_t n) { return std::stoi(t.substr(i, n)); };
  const int a = N(0, 4), m = N(4, 2), g = N(6, 2);
  if (a < 1 || m < 1 || m > 12 || g < 1 || N(8, 2) > 23 || N(10, 2) > 59 || N(12, 2) > 59) return false;
  const int giorni[] = {31, (a % 4 == 0 && a % 100 != 0) || a % 400 == 0 ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return g <= giorni[m - 1];
}

struct Atteso {
  bool Riuscito = false;
  std::string Ora;  // the server's time; "" when it sent none
  std::vector<Riga> Tabella;
  int64_t Righe = 0;  // rows read
};

Atteso Atteso_Di(const std::vector<std::pair<kyx::fuzz::Modo, std::string>>& segmenti, std::vector<Riga> tabella) {
  Atteso a;
  Letture l(segmenti);
  l.Richiesta();
  const Letture::Lettura ora = l.Leggi();
  if (ora.Come == Letture::Esito::kRisposta) {
    a.Ora = kyx::fuzz::Da_Wire(std::string_view(ora.Payload).substr(0, 14));
    if (!Data_Ora(a.Ora)) return a;
  } else if (ora.Come != Letture::Esito::kVuota || ora.Lunghezza < 0) {
    return a;
  }
  for (;;) {
    l.Richiesta();
    const Letture::Lettura b = l.Leggi();
    if (b.Come != Letture::Esito::kRisposta) return a;
    std::vector<Riga_Server> righe;
    const Blocco e = Righe_Del_Blocco(b.Payload, righe);
    if (e == Blocco::kErrato) return a;
    for (const Riga_Server& r : righe) Applica(tabella, r);
    a.Righe += static_cast<int64_t>(righe.size());
    if (e == Blocco::kFine) break;
  }
  // The codes marked "A" (exactly) are gone at the end.
  std::erase_if(tabella, [](const Riga& r) { return r.Stato == "A"; });
  a.Riuscito = true;
  a.Tabella = std::move(tabella);
  return a;
}

// ---- The program's side -----------------------------------------------------------------------

kyx::fuzz::Server_Finto Server;
kyx::fuzz::Host_Fuzz Host;
std::string Modello_Vuoto, Modello_Pieno;  // the two databases an input starts from

std::string Percorso_MDB1() { return kyx::fuzz::Scratch_Folder() + "KYX_1.MDB"; }

// Every row of KYX_DS_20F, read through SQLite itself.
std::vector<Riga> Tabella() {
  std::vector<Riga> t;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(Percorso_MDB1().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    Guasto("KYX_1.MDB cannot be opened");
  }
  // Declared on the text columns; a plain comparison is enough for reading.
  sqlite3_create_collation(db, "JET", SQLITE_UTF8, nullptr, [](void*, int la, const void* a, int lb, const void* b) {
    const int c = std::memcmp(a, b, static_cast<std::size_t>(std::min(la, lb)));
    return c != 0 ? c : la - lb;
  });
  std::string sql = "SELECT S_DS_STAT, S_DS_KEY, S_DS_CODI";
  for (int j = 1; j <= 16; ++j) sql += std::string(", S_DS_D_") + (j < 10 ? "0" : "") + std::to_string(j);
  sql += " FROM KYX_DS_20F";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    Guasto("KYX_DS_20F cannot be read");
  }
  const auto Testo = [&st](int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return p ? kyx::text::from_utf8(p) : std::string();
  };
  while (sqlite3_step(st) == SQLITE_ROW) {
    Riga r;
    r.Stato = Testo(0);
    if (sqlite3_column_type(st, 1) != SQLITE_NULL) r.Chiave = sqlite3_column_int64(st, 1);
    r.Codice = Testo(2);
    for (int j = 0; j < 16; ++j) r.D[static_cast<std::size_t>(j)] = Testo(3 + j);
    t.push_back(std::move(r));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  std::sort(t.begin(), t.end());
  return t;
}

void Scrivi_Modello(const std::string& byte) {
  kyx::Chiudi_MDB1();
  if (!kyx::files::write_file_atomic(Percorso_MDB1(), byte)) Guasto("KYX_1.MDB cannot be written");
  kyx::files::remove_file(Percorso_MDB1() + ".NEW");
}

std::string Ini(const std::string& data) { return "[001]\r\nNome=VENDITE\r\nData=" + data + "\r\n"; }

bool Prepara() {
  kyx::host::set_host(&Host);
  Host.Finto = &Server;
  if (!kyx::fuzz::Programma_In(kyx::fuzz::Scratch_Folder(), KYX_TABELLA)) Guasto("the program's folder cannot be made");
  kyx::Attese.Passo = std::chrono::milliseconds(0);
  kyx::Attese.Attesa_Risposta = std::chrono::milliseconds(5000);
  kyx::Intervallo_Eventi_Descrizioni = std::chrono::milliseconds(0);
  kyx::fuzz::Put_File("KYX.INI", Ini(kData_Prima));

  // The two databases: empty, and with the rows of its own.
  kyx::files::remove_file(Percorso_MDB1());
  if (!kyx::Apri_MDB1(true, false)) Guasto("KYX_1.MDB cannot be made");
  kyx::Chiudi_MDB1();
  kyx::files::read_file(Percorso_MDB1(), Modello_Vuoto);
  if (!kyx::Apri_MDB1(false, false)) Guasto("KYX_1.MDB cannot be opened");
  for (const Riga& r : Righe_Proprie())
    for (int p = 1; p <= 16; ++p)
      if (p == 1 || !r.D[static_cast<std::size_t>(p - 1)].empty())
        if (!kyx::Applica_Descrizione(r.Stato, *r.Chiave, p, r.Codice, r.D[static_cast<std::size_t>(p - 1)]))
          Guasto("the rows of its own cannot be stored");
  kyx::Chiudi_MDB1();
  kyx::files::read_file(Percorso_MDB1(), Modello_Pieno);
  auto proprie = Righe_Proprie();
  std::sort(proprie.begin(), proprie.end());
  if (Tabella() != proprie) Guasto("the rows of its own are not stored as written");
  return true;
}

// ---- Seeds ------------------------------------------------------------------------------------

// One row of a block in wire bytes.
std::string Riga_Wire(const Riga_Server& r) {
  std::string s = kyx::fuzz::In_Wire(r.Stato.substr(0, 1));
  for (const int64_t n : {r.Chiave, r.Progressivo, static_cast<int64_t>(r.Codice.size()), static_cast<int64_t>(r.Descrizione.size())}) {
    s += static_cast<char>((n >> 8) & 0xFF);
    s += static_cast<char>(n & 0xFF);
  }
  return s + kyx::fuzz::In_Wire(r.Codice) + kyx::fuzz::In_Wire(r.Descrizione);
}

void Semi(const std::string& cartella) {
  kyx::host::set_host(&Host);
  const std::string& lavoro = kyx::fuzz::Scratch_Folder();
  kyx::fuzz::Campione c(lavoro, KYX_TABELLA);
  if (!kyx::fuzz::Accedi(lavoro, KYX_TABELLA)) Guasto("the login to the sample failed: " + Host.Ultimo_Messaggio);
  std::string ora;
  std::vector<std::string> blocchi;  // payloads
  for (const auto& s : kyx::fuzz::Scambi(c.Connessioni().at(0))) {
    if (s.Richiesta.rfind("k", 0) == 0) ora = s.Risposta.substr(6);
    if (s.Richiesta.rfind("d", 0) == 0) blocchi.push_back(s.Risposta.substr(6));
  }
  if (ora.empty() || blocchi.empty()) Guasto("the login asked for no descriptions");
  using kyx::fuzz::Segmento;
  const std::string fine = kyx::fuzz::In_Wire("X");
  const auto Seme = [&cartella](const std::string& nome, char flag, const std::string& segmenti) {
    kyx::fuzz::Put_Seed(cartella, nome, std::string(1, flag) + segmenti);
  };
  // The first blocks (then the end), or every block when they are few.
  std::string inizio = Segmento(kyx::fuzz::kRisposta, ora);
  const std::size_t n = std::min<std::size_t>(blocchi.size(), 3);
  for (std::size_t b = 0; b < n; ++b) inizio += Segmento(kyx::fuzz::kRisposta, blocchi[b]);
  if (n < blocchi.size()) inizio += Segmento(kyx::fuzz::kRisposta, fine);
  for (const char flag : {0, 1, 2, 3}) Seme("campione_" + std::to_string(flag), flag, inizio);
  const std::string primo = Segmento(kyx::fuzz::kRisposta, blocchi[0]);
  Seme("senza_ora", 1, Segmento(kyx::fuzz::kRisposta, "") + primo + Segmento(kyx::fuzz::kRisposta, fine));
  Seme("ora_errata", 0, Segmento(kyx::fuzz::kRisposta, kyx::fuzz::In_Wire("20241301000000")) + primo);
  const std::string k = Segmento(kyx::fuzz::kRisposta, ora);
  Seme("rifiutato", 1, k + Segmento(kyx::fuzz::kStato, kyx::fuzz::In_Wire("2") + blocchi[0]));
  const std::string intero = kyx::fuzz::Testa('0', blocchi[0].size()) + blocchi[0];
  Seme("tagliato", 1, k + Segmento(kyx::fuzz::kGrezza, intero.substr(0, intero.size() / 2)));
  Seme("due_risposte", 0, k + Segmento(kyx::fuzz::kGrezza, intero + kyx::fuzz::Testa('0', 1) + fine));

  // The rows of the first block bent: codes too long (with and without blanks after them),
  // descriptions too long, progressives out of range, keys the column cannot hold, deletions of
  // a code and of one description, the same code in other letters, a code back after its deletion.
  std::vector<Riga_Server> righe;
  Righe_Del_Blocco(blocchi[0], righe);
  if (righe.size() < 4) Guasto("the first block has few rows");
  std::vector<Riga_Server> p(righe.begin(), righe.begin() + 4);
  const Riga_Server& r = righe[0];
  p.push_back({" ", r.Chiave, 1, std::string(31, 'L'), "troppo lungo"});
  p.push_back({" ", r.Chiave, 1, std::string(29, 'B') + std::string(10, ' '), "blank dopo"});
  p.push_back({" ", r.Chiave, 2, r.Codice, std::string(60, 'x')});
  p.push_back({" ", r.Chiave, 0, r.Codice, "zero"});
  p.push_back({" ", r.Chiave, 17, r.Codice, "diciassette"});
  p.push_back({" ", 40000, 1, "N1", "chiave Null"});
  p.push_back({" ", 40000, 2, "N1", "ancora Null"});
  p.push_back({"A", righe[1].Chiave, 1, righe[1].Codice, ""});
  p.push_back({"A", righe[2].Chiave, 2, righe[2].Codice, "via"});
  std::string minuscolo = righe[3].Codice;
  for (char& ch : minuscolo) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  p.push_back({" ", righe[3].Chiave, 3, minuscolo, "altre lettere"});
  p.push_back({" ", 1, 1, "P001", "dopo"});
  p.push_back({" ", 1, 1, "P001", "ancora"});
  std::string piegato, riaperto;
  for (const Riga_Server& x : p) piegato += Riga_Wire(x);
  riaperto = Riga_Wire({" ", righe[1].Chiave, 1, righe[1].Codice, "di nuovo"}) + Riga_Wire({" ", righe[1].Chiave, 5, righe[1].Codice, "cinque"});
  for (const char flag : {0, 1}) {
    Seme("piegato_" + std::to_string(flag), flag,
         k + Segmento(kyx::fuzz::kRisposta, piegato + kyx::fuzz::In_Wire("C")) + Segmento(kyx::fuzz::kRisposta, riaperto + fine));
  }
  // A row whose texts run past the payload; a mark before the end.
  Seme("oltre", 0, k + Segmento(kyx::fuzz::kRisposta, piegato.substr(0, piegato.size() - 3)));
  Seme("segno", 0, k + Segmento(kyx::fuzz::kRisposta, Riga_Wire(r) + fine + Riga_Wire(r)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return kyx::fuzz::Seeds_On_Request(Semi); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool pronto = Prepara();
  (void)pronto;
  if (size < 1) return 0;
  const bool proprie = (data[0] & 1) != 0;
  kyx::Compattare = (data[0] & 2) != 0;
  kyx::Compatta_Descrizioni = 3;
  const auto segmenti = kyx::fuzz::Segmenti(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  kyx::fuzz::Put_File("KYX.INI", Ini(kData_Prima));
  Scrivi_Modello(proprie ? Modello_Pieno : Modello_Vuoto);
  if (!kyx::Apri_MDB1(false, false)) Guasto("KYX_1.MDB cannot be opened");
  std::vector<Riga> prima = proprie ? Righe_Proprie() : std::vector<Riga>{};
  std::sort(prima.begin(), prima.end());
  Host.Azzera();
  kyx::Data_Descrizioni.clear();
  Server.Apri(segmenti);
  const bool riuscito = kyx::Aggiorna_Descrizioni_Server("Numero");
  Server.Servi();  // the requests still on the way
  Server.Chiudi();
  kyx::Chiudi_MDB1();

  if (kyx::File_MDB1 != Percorso_MDB1()) Guasto("File_MDB1 still names the copy: " + kyx::File_MDB1);
  if (kyx::files::file_exists(Percorso_MDB1() + ".NEW")) Guasto("the copy of KYX_1.MDB was left behind");
  const std::vector<Riga> dopo = Tabella();
  for (const Riga& r : dopo) {
    bool larga = r.Codice.size() > 30 || r.Stato.size() > 1;
    for (const auto& d : r.D) larga = larga || d.size() > 40;
    if (larga) Guasto("a stored row passes its column's width: " + Mostra(r));
  }
  const std::string data_dopo = kyx::Leggi_Ini("001", "Data", "");

  // The requests: the time, then the blocks.
  const auto& richieste = Server.Richieste;
  for (std::size_t i = 0; i < richieste.size(); ++i) {
    const std::string giusta = i == 0 ? "k00000" : std::string("d00015") + kData_Prima + (i == 1 ? "0" : "1");
    if (richieste[i] != giusta)
      Guasto("request " + std::to_string(i + 1) + " is \"" + richieste[i] + "\", not \"" + giusta + "\"");
  }

  Atteso a = Atteso_Di(segmenti, prima);
  if (riuscito != a.Riuscito) {
    Guasto(std::string("the update ") + (riuscito ? "succeeded" : "failed") + " where the replies make it " +
           (a.Riuscito ? "succeed" : "fail") + " (" + Host.Ultimo_Messaggio + ")");
  }
  if (!riuscito) {
    if (dopo != prima) Guasto("a failed update changed the stored descriptions");
    if (data_dopo != kData_Prima) Guasto("a failed update moved \"Data\" to " + data_dopo);
    return 0;
  }
  std::sort(a.Tabella.begin(), a.Tabella.end());
  if (dopo != a.Tabella) {
    std::string diff;
    for (const Riga& r : dopo)
      if (!std::binary_search(a.Tabella.begin(), a.Tabella.end(), r)) diff += " stored " + Mostra(r);
    for (const Riga& r : a.Tabella)
      if (!std::binary_search(dopo.begin(), dopo.end(), r)) diff += " expected " + Mostra(r);
    Guasto("the update stored other rows than the rules make:" + diff);
  }
  if (!a.Ora.empty() ? data_dopo != a.Ora : !Data_Ora(data_dopo))
    Guasto("\"Data\" is " + data_dopo + " after the update");
  if (kyx::Data_Descrizioni != data_dopo) Guasto("Data_Descrizioni is not the new \"Data\"");
  std::string cifre;
  for (const char c : Host.Panel("Numero"))
    if (c >= '0' && c <= '9') cifre += c;
  if ((cifre.empty() ? 0 : std::stoll(cifre)) != a.Righe) {
    Guasto("the count shown is \"" + Host.Panel("Numero") + "\", the rows read " + std::to_string(a.Righe));
  }
  return 0;
}
