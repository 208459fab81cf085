// Fuzz target: the download of a local data set from the data server (Carica_Dati_Locali, one
// system): the reply to the data-set record, then the blocks of fixed-width records of key texts
// and packed numbers, each checked whole before it is stored, stored beside the set's records of
// before in one transaction that takes their place only when the download ends.
//
// The definitions are our data server's small sample (fuzz/campione.h), downloaded once by a real
// login; set 1 is registered for the sales system, and once downloaded whole from the sample.
// Input: byte 0: bit 0 set 1 holds that download before this one (else it holds no record),
// bit 1 the data-set database is compacted after the download; byte 1: the menu's "Annulla" is
// pressed when the server receives that request (0: never); then the replies, as segments
// (fuzz/server_finto.h), in the order of the requests: "l" (the data-set record), "e" (the first
// block), "f" (each further block), "g" (the cancel).
//
// The harness works out by itself, from the protocol and the record layout the data-set table
// has (its key columns' widths, then its value columns, nine packed bytes each on the wire), what
// the download must ask, store and keep, and besides the sanitizers' findings an input fails when
// - the requests are other than the protocol gives for the replies;
// - a download that failed (a set with records before) left the set or its register row other
//   than before;
// - a download that ended, or was stopped, or failed on a set without records before, left other
//   records than the whole valid records of its blocks, in their order, or a register row that
//   does not count them or calls an unfinished download whole;
// - the records counted pass the records stored;
// - a stored key passes its column's width.
//
// With KYX_FUZZ_SEMI set to a folder, the harness writes its seeds there instead (fuzz/semi.sh):
// the replies of the sample's download, whole (its first blocks and its last), stopped, cut,
// refused, and with a number that is no packed number, a length that is negative or a payload
// that ends inside a record.
#include <sqlite3.h>

#include <algorithm>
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
#include "db/mdb2.h"
#include "fuzz/campione.h"
#include "fuzz/scratch.h"
#include "fuzz/server_finto.h"
#include "platform/files/files.h"
#include "platform/text/cp1252.h"
#include "server/dati_locali.h"
#include "server/socket.h"

#ifndef KYX_TABELLA
#error "KYX_TABELLA: the path of the code table KYX.Tbl (fuzz/CMakeLists.txt)"
#endif

namespace {

using kyx::fuzz::Letture;

constexpr char kSistema[] = "VENDITE";

[[noreturn]] void Guasto(const std::string& Testo) {
#ifdef KYX_FUZZ_RIPETI
  throw std::runtime_error(Testo);
#else
  std::fprintf(stderr, "dati_locali_fuzz: %s\n", Testo.c_str());
  std::abort();
#endif
}

// The record layout of the data-set table: the widths of its key columns, then whether each
// value column is numeric(17,3) (whole thousandths; else a double).
struct Forma {
  std::vector<std::size_t> Chiavi;
  std::vector<bool> Decimali;
  std::size_t Lunghezza() const {
    std::size_t r = 9 * Decimali.size();
    for (const std::size_t l : Chiavi) r += l;
    return r;
  }
};
Forma Tracciato;

// A stored record, each field as text: "T:" and a text, "I:" and an integer, "R:" and a double
// written exactly, "N" for Null.
using Record = std::vector<std::string>;

std::string Cella(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL: return "N";
    case SQLITE_INTEGER: return "I:" + std::to_string(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: {
      char b[40];
      std::snprintf(b, sizeof b, "R:%.17g", sqlite3_column_double(st, i));
      return b;
    }
    default: return "T:" + kyx::text::from_utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
  }
}

// Rows of a query on KYX_2.MDB, read through SQLite itself.
std::vector<Record> Leggi(const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(kyx::File_MDB2.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    Guasto("KYX_2.MDB cannot be opened");
  }
  sqlite3_create_collation(db, "JET", SQLITE_UTF8, nullptr, [](void*, int la, const void* a, int lb, const void* b) {
    const int c = std::memcmp(a, b, static_cast<std::size_t>(std::min(la, lb)));
    return c != 0 ? c : la - lb;
  });
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    const std::string e = sqlite3_errmsg(db);
    sqlite3_close(db);
    Guasto("KYX_2.MDB cannot be read: " + e);
  }
  std::vector<Record> righe;
  while (sqlite3_step(st) == SQLITE_ROW) {
    Record r;
    for (int i = 0; i < sqlite3_column_count(st); ++i) r.push_back(Cella(st, i));
    righe.push_back(std::move(r));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return righe;
}

std::vector<Record> Record_Del_Set() {
  return Leggi(std::string("SELECT * FROM KYX_D0_00F_") + kSistema + " WHERE IDX=1 ORDER BY rowid");
}
std::vector<Record> Registro() {
  return Leggi(std::string("SELECT NUM_REC, STATO, DATAORA FROM KYX_CARICATI WHERE IDX=1 AND SINF='") + kSistema + "'");
}

// The layout from the table's declared columns (IDX first): text(n) a key, anything else a value.
Forma Forma_Della_Tabella() {
  Forma f;
  for (const Record& c : Leggi(std::string("SELECT type FROM pragma_table_info('KYX_D0_00F_") + kSistema + "') ORDER BY cid")) {
    std::string tipo = c[0].substr(2);
    for (char& ch : tipo) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (tipo.rfind("TEXT(", 0) == 0 || tipo.rfind("VARCHAR(", 0) == 0) {
      f.Chiavi.push_back(std::strtoul(tipo.substr(tipo.find('(') + 1).c_str(), nullptr, 10));
    } else if (!f.Decimali.empty() || !f.Chiavi.empty() || tipo.find("INT") == std::string::npos) {
      f.Decimali.push_back(tipo.rfind("NUMERIC", 0) == 0 || tipo.rfind("DECIMAL", 0) == 0);
    }
  }
  return f;
}

// ---- What the download must do ----------------------------------------------------------------

// A 9-byte packed number: 17 digits, then the sign half-byte (10..15; B and D negative). False
// when it is not one.
bool Packed(std::string_view b, int64_t* millesimi) {
  int64_t n = 0;
  for (std::size_t k = 0; k < 9; ++k) {
    const int alto = static_cast<uint8_t>(b[k]) >> 4, basso = static_cast<uint8_t>(b[k]) & 15;
    if (alto > 9 || (k < 8 ? basso > 9 : basso <= 9)) return false;
    n = n * 10 + alto;
    if (k < 8) n = n * 10 + basso;
  }
  const int segno = static_cast<uint8_t>(b[8]) & 15;
  *millesimi = segno == 0xB || segno == 0xD ? -n : n;
  return true;
}

// The value of a field: exact thousandths for a numeric(17,3) column; for a double column the
// double nearest to the number (read from its decimal text, which strtod rounds correctly).
std::string Valore(int64_t millesimi, bool decimale) {
  if (decimale) return "I:" + std::to_string(millesimi);
  const uint64_t m = millesimi < 0 ? 0 - static_cast<uint64_t>(millesimi) : static_cast<uint64_t>(millesimi);
  char testo[40], b[40];
  std::snprintf(testo, sizeof testo, "%s%llu.%03llu", millesimi < 0 ? "-" : "", static_cast<unsigned long long>(m / 1000),
                static_cast<unsigned long long>(m % 1000));
  const double d = std::strtod(testo, nullptr);
  std::snprintf(b, sizeof b, "R:%.17g", d == 0 ? 0.0 : d);
  return b;
}

enum class Fine { kCompleto, kInterrotto, kFallito };

struct Atteso {
  Fine Esito = Fine::kFallito;
  std::vector<Record> Registrati;   // the records stored, without IDX
  std::vector<std::string> Richieste;  // the letter and the numbers of each request
};

// What the download must ask and store: the data-set record's reply read and dropped (any
// length; status "0" to go on); blocks of B = 8186 / R records asked for with "e", then "f" at
// once after every full block, the reply to it read before anything else is asked; a payload of
// L bytes holds L / R whole records (the bytes after them are no record); a block with a value
// that is not a packed number is refused whole (the reply already asked for read and dropped);
// a block short of B records, an empty one included, is the last; a length below 0, a refused or
// lost reply fails. "Annulla" is seen before each request of a block: the reply asked for is read
// and dropped, then "g" asked and its reply read.
Atteso Atteso_Di(const std::vector<std::pair<kyx::fuzz::Modo, std::string>>& segmenti, std::size_t annulla) {
  Atteso a;
  Letture l(segmenti);
  const auto Chiedi = [&](std::string r) {
    a.Richieste.push_back(std::move(r));
    l.Richiesta();
  };
  const auto Letta = [](const Letture::Lettura& x) {  // Base_File__Lettura() >= 0
    return x.Come == Letture::Esito::kRisposta || (x.Come == Letture::Esito::kVuota && x.Lunghezza >= 0);
  };
  Chiedi("l");
  if (l.Scarta().Come != Letture::Esito::kRisposta) return a;
  const auto R = static_cast<int32_t>(Tracciato.Lunghezza());
  const int32_t B = kyx::kMassimo_Blocco / R;
  const std::string b = std::to_string(B);
  bool primo = true, chiesto = false;
  for (;;) {
    if (annulla > 0 && a.Richieste.size() >= annulla) {
      if (chiesto && !Letta(l.Leggi())) return a;
      Chiedi("g");
      if (Letta(l.Leggi())) a.Esito = Fine::kInterrotto;
      return a;
    }
    if (primo) Chiedi("e" + b + "/" + std::to_string(R));
    else if (!chiesto) Chiedi("f" + b);
    chiesto = false;
    const Letture::Lettura x = l.Leggi();
    if (!Letta(x)) return a;
    if (x.Come == Letture::Esito::kVuota) break;
    const int32_t n = x.Lunghezza / R;
    if (n == B) {
      Chiedi("f" + b);
      chiesto = true;
    }
    std::vector<Record> blocco;
    for (int32_t i = 0; i < n; ++i) {
      std::string_view r = std::string_view(x.Payload).substr(static_cast<std::size_t>(i * R), static_cast<std::size_t>(R));
      Record rec;
      for (const std::size_t L : Tracciato.Chiavi) {
        rec.push_back("T:" + kyx::fuzz::Da_Wire(r.substr(0, L)));
        r.remove_prefix(L);
      }
      for (const bool d : Tracciato.Decimali) {
        int64_t m = 0;
        if (!Packed(r.substr(0, 9), &m)) {
          if (chiesto) l.Leggi();
          return a;
        }
        rec.push_back(Valore(m, d));
        r.remove_prefix(9);
      }
      blocco.push_back(std::move(rec));
    }
    a.Registrati.insert(a.Registrati.end(), blocco.begin(), blocco.end());
    primo = false;
    if (n != B) break;
  }
  a.Esito = Fine::kCompleto;
  return a;
}

// The requests as the model writes them, from those the program sent (decoded).
std::vector<std::string> Richieste_Inviate(const std::vector<std::string>& inviate) {
  std::vector<std::string> r;
  for (const std::string& q : inviate) {
    const auto Numero = [&q](std::size_t da) { return std::to_string(std::strtol(q.substr(da, 5).c_str(), nullptr, 10)); };
    if (q.rfind("l04462D", 0) == 0 && q.size() == 6 + 4462 + 6) r.push_back("l");
    else if (q.rfind("e00532", 0) == 0 && q.size() == 6 + 532) r.push_back("e" + Numero(6) + "/" + Numero(11));
    else if (q.rfind("f00005", 0) == 0 && q.size() == 11) r.push_back("f" + Numero(6));
    else if (q == "g00000") r.push_back("g");
    else r.push_back("?" + q.substr(0, 20));
  }
  return r;
}

// ---- The program's side -----------------------------------------------------------------------

kyx::fuzz::Server_Finto Server;
kyx::Menu_Dati* Menu = nullptr;
std::size_t Annulla_Alla = 0;

// The menu's "Annulla" pressed once the server has received that many requests.
class Host_Dati : public kyx::fuzz::Host_Fuzz {
 public:
  void DoEvents() override {
    Server.Servi();
    if (Menu && Annulla_Alla > 0 && Server.Richieste.size() >= Annulla_Alla) Menu->Annulla = true;
  }
};
Host_Dati Host;

std::string Vuoto, Pieno;  // KYX_2.MDB with set 1 registered: no record, the sample's download
std::vector<Record> Record_Pieno, Registro_Vuoto, Registro_Pieno;
std::vector<std::string> Scambi_Campione;  // the replies of the sample's download (for the seeds)

void Scrivi_Db(const std::string& byte) {
  kyx::Chiudi_MDB2();
  if (!kyx::files::write_file_atomic(kyx::File_MDB2, byte)) Guasto("KYX_2.MDB cannot be written");
}

std::string Db() {
  kyx::Chiudi_MDB2();
  std::string byte;
  if (!kyx::files::read_file(kyx::File_MDB2, byte)) Guasto("KYX_2.MDB cannot be read");
  return byte;
}

bool Prepara() {
  kyx::host::set_host(&Host);
  const std::string& cartella = kyx::fuzz::Scratch_Folder();
  {
    kyx::fuzz::Campione c(cartella, KYX_TABELLA);
    if (!kyx::fuzz::Accedi(cartella, KYX_TABELLA)) Guasto("the login to the sample failed: " + Host.Ultimo_Messaggio);
    if (!kyx::fuzz::Registra_Set_1()) Guasto("set 1 cannot be registered");
    Vuoto = Db();
    Registro_Vuoto = Registro();
    if (!kyx::Apri_MDB2(false, false)) Guasto("KYX_2.MDB cannot be opened");
    const std::size_t prima = c.Connessioni().at(0).Risposte.size();
    kyx::fuzz::Carica_Set_1();
    Record_Pieno = Record_Del_Set();
    Registro_Pieno = Registro();
    if (Record_Pieno.empty() || Registro_Pieno.at(0).at(1) != "T: ") Guasto("the sample's data set did not come whole");
    Pieno = Db();
    kyx::Sock_Close(1);
    // The replies of that download, for the seeds.
    kyx::fuzz::Registratore::Connessione d = c.Connessioni().at(0);
    const auto tutti = kyx::fuzz::Scambi(d);
    std::size_t p = 0;
    for (const auto& s : tutti) {
      if (p >= prima && !s.Richiesta.empty()) Scambi_Campione.push_back(s.Richiesta.substr(0, 1) + s.Risposta);
      p += s.Risposta.size();
    }
  }
  Tracciato = Forma_Della_Tabella();
  if (Tracciato.Chiavi.empty() || Tracciato.Decimali.empty()) Guasto("the data-set table has no keys or no values");
  kyx::Attese.Passo = std::chrono::milliseconds(0);
  kyx::Attese.Attesa_Risposta = std::chrono::milliseconds(5000);
  kyx::Compatta_Dati = 1;
  return true;
}

// ---- Seeds ------------------------------------------------------------------------------------

void Semi(const std::string& cartella) {
  Prepara();
  using kyx::fuzz::Segmento;
  std::string l;
  std::vector<std::string> blocchi;  // payloads of "e" and "f"
  for (const std::string& s : Scambi_Campione) {
    if (s[0] == 'l') l = s.substr(1 + 6);
    if (s[0] == 'e' || s[0] == 'f') blocchi.push_back(s.substr(1 + 6));
  }
  if (blocchi.size() < 3) Guasto("the sample's download has fewer than three blocks");
  const auto Seme = [&cartella](const std::string& nome, char flag, char annulla, const std::string& segmenti) {
    kyx::fuzz::Put_Seed(cartella, nome, std::string(1, flag) + std::string(1, annulla) + segmenti);
  };
  const auto R = Tracciato.Lunghezza();
  // The first two blocks and the last one (short: it ends the download).
  const std::string testa = Segmento(kyx::fuzz::kRisposta, l);
  const std::string due = testa + Segmento(kyx::fuzz::kRisposta, blocchi[0]) + Segmento(kyx::fuzz::kRisposta, blocchi[1]);
  const std::string ultimo = Segmento(kyx::fuzz::kRisposta, blocchi.back());
  for (const char flag : {0, 1, 2}) Seme("campione_" + std::to_string(flag), flag, 0, due + ultimo);
  Seme("vuoto", 1, 0, testa + Segmento(kyx::fuzz::kRisposta, ""));
  Seme("annullato", 1, 3, due + Segmento(kyx::fuzz::kRisposta, "") + Segmento(kyx::fuzz::kRisposta, ""));
  Seme("annullato_subito", 0, 1, testa + Segmento(kyx::fuzz::kRisposta, ""));
  // A value that is no packed number: in the short last block, and in a full one (whose successor
  // was asked for already).
  std::string errato = blocchi.back();
  errato[R + R - 1] = '\xFA';
  Seme("non_numerico", 0, 0, testa + Segmento(kyx::fuzz::kRisposta, errato));
  std::string pieno = blocchi[0];
  pieno[R - 5] = '\x0A';
  Seme("non_numerico_pieno", 1, 0, testa + Segmento(kyx::fuzz::kRisposta, pieno) + ultimo);
  const std::string e = kyx::fuzz::Testa('0', blocchi[0].size()) + blocchi[0];
  Seme("tagliato", 1, 0, testa + Segmento(kyx::fuzz::kGrezza, e.substr(0, e.size() - R / 2)));
  Seme("negativo", 0, 0, testa + Segmento(kyx::fuzz::kGrezza, e.substr(0, 5) + "\xD5"));
  Seme("resto", 0, 0, testa + Segmento(kyx::fuzz::kRisposta, blocchi.back() + blocchi.back().substr(0, R - 1)));
  Seme("l_rifiutato", 1, 0, Segmento(kyx::fuzz::kStato, kyx::fuzz::In_Wire("2") + "xyz") + Segmento(kyx::fuzz::kRisposta, ""));
  Seme("l_con_payload", 0, 0, Segmento(kyx::fuzz::kRisposta, "ignored bytes") + ultimo);
  Seme("perso", 1, 0, due + Segmento(kyx::fuzz::kChiudi, ""));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* cartella = std::getenv("KYX_FUZZ_SEMI")) {
    Semi(std::string(cartella) + "/");
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool pronto = Prepara();
  (void)pronto;
  if (size < 2) return 0;
  const bool pieno = (data[0] & 1) != 0;
  kyx::Compattare = (data[0] & 2) != 0;
  Annulla_Alla = data[1];
  const auto segmenti = kyx::fuzz::Segmenti(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));

  Scrivi_Db(pieno ? Pieno : Vuoto);
  if (!kyx::Apri_MDB2(false, false) || !kyx::MDB2_Aperto()) Guasto("KYX_2.MDB cannot be opened");
  Host.Azzera();
  kyx::Menu_Dati m;
  m.Elemento_Carica = 1;
  Menu = &m;
  Server.Apri(segmenti);
  kyx::Carica_Dati_Locali(m);
  Server.Servi();
  Server.Chiudi();
  Menu = nullptr;
  kyx::Chiudi_MDB2();

  const Atteso a = Atteso_Di(segmenti, Annulla_Alla);
  const auto inviate = Richieste_Inviate(Server.Richieste);
  if (inviate != a.Richieste) {
    std::string t;
    for (const auto& q : inviate) t += " " + q;
    t += " where the replies ask";
    for (const auto& q : a.Richieste) t += " " + q;
    Guasto("the download asked" + t);
  }
  const std::vector<Record> dopo = Record_Del_Set();
  const std::vector<Record> registro = Registro();
  for (const Record& r : dopo)
    for (std::size_t k = 0; k < Tracciato.Chiavi.size() && k + 1 < r.size(); ++k)
      if (r[k + 1].size() - 2 > Tracciato.Chiavi[k]) Guasto("a stored key passes its column's width: " + r[k + 1]);
  const bool tieni = a.Esito != Fine::kFallito || !pieno;
  if (!tieni) {
    if (dopo != Record_Pieno) Guasto("a failed download changed the records stored before it");
    if (registro != Registro_Pieno) Guasto("a failed download changed the register row of the set");
  } else {
    if (dopo.size() != a.Registrati.size()) {
      Guasto("the download stored " + std::to_string(dopo.size()) + " records, the blocks hold " +
             std::to_string(a.Registrati.size()));
    }
    for (std::size_t i = 0; i < dopo.size(); ++i) {
      if (Record(dopo[i].begin() + 1, dopo[i].end()) != a.Registrati[i]) {
        std::string t;
        for (std::size_t k = 1; k < dopo[i].size(); ++k) t += " " + dopo[i][k] + " / " + a.Registrati[i][k - 1] + ";";
        Guasto("record " + std::to_string(i + 1) + " is stored otherwise than its block holds it (stored / sent):" + t);
      }
    }
    const std::string stato = a.Esito == Fine::kCompleto ? "T: " : "T:*";
    if (registro.size() != 1 || registro[0][0] != "I:" + std::to_string(a.Registrati.size()) || registro[0][1] != stato) {
      Guasto("the register row says " + (registro.empty() ? std::string("nothing") : registro[0][0] + " " + registro[0][1]) +
             " after a download of " + std::to_string(a.Registrati.size()) + " records");
    }
  }
  if (m.Record_Sistema != static_cast<int64_t>(a.Registrati.size()) || m.Record_Totali != m.Record_Sistema) {
    Guasto("the download counted " + std::to_string(m.Record_Sistema) + " records of " + std::to_string(a.Registrati.size()));
  }
  return 0;
}
