#include "common/descrizioni_memoria.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/stato_db.h"
#include "platform/data/collation.h"
#include "platform/data/columnar_cache.h"
#include "platform/data/page_cache.h"
#include "platform/data/sqlite_connection.h"
#include "platform/data/table_recordset.h"
#include "platform/host/long_work.h"
#include "platform/host/threads.h"

namespace kyx::descrizioni_memoria {

namespace {

std::function<void()> gancio_conteggio;  // see SetCountHookForTest

// A key's codes are read all at once after this many seeks for codes not yet seen, or after one
// seek per 256 rows of the key when that is more: a result that names a few hundred codes of a
// key of half a million does not read the whole key.
constexpr uint32_t kSeek_Prima_Di_Leggere = 256;
constexpr int64_t kQuota_Chiave = 256;
// Pages of the descriptions database's cache while a key is read whole.
constexpr int64_t kPagine_Lettura = 512;

// A code as the collation compares it: trailing blanks gone, letters in upper case. Written into
// `f`, whose buffer is reused from one code to the next.
void Forma(std::string_view codice, std::string& f) {
  while (!codice.empty() && codice.back() == ' ') codice.remove_suffix(1);
  f.assign(codice);
  for (char& c : f) c = static_cast<char>(data::JetUpper(static_cast<unsigned char>(c)));
}

// Eight bytes at a time, mixed by multiplication: codes are short, and millions of them are hashed
// when a key is read whole.
uint64_t Hash(std::string_view s) {
  constexpr uint64_t kM = 0x9E3779B97F4A7C15ull;
  uint64_t h = s.size() * kM;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * kM;
    h ^= h >> 32;
  }
  if (i < s.size()) {
    uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ w) * kM;
  }
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

// The codes of a key read whole, each once (in its collation form), numbered in the order they
// were first met: an open-addressing table over one text arena. A slot holds the code's number
// + 1 in its low half and the high half of its hash in the other, so that a probe rarely reads a
// code that is not the one sought.
class Codici {
 public:
  static constexpr size_t kNessuno = SIZE_MAX;

  void Riserva(size_t codici) {
    inizio_.reserve(codici + 1);
    size_t slot = 64;
    while (slot * 2 < (codici + 1) * 3) slot *= 2;
    if (slot > slot_.size()) Allarga(slot);
  }
  size_t Trova(std::string_view forma, uint64_t h) const {
    if (slot_.empty()) return kNessuno;
    const size_t mask = slot_.size() - 1;
    const uint64_t marca = h & ~uint64_t{0xFFFFFFFF};
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      const uint64_t s = slot_[i];
      if (s == 0) return kNessuno;
      if ((s & ~uint64_t{0xFFFFFFFF}) == marca && Codice(static_cast<uint32_t>(s) - 1) == forma)
        return static_cast<uint32_t>(s) - 1;
    }
  }
  // The number of the code, added when new (`nuovo` says so).
  size_t Aggiungi(std::string_view forma, uint64_t h, bool* nuovo) {
    if ((numero() + 1) * 3 > slot_.size() * 2) Allarga(std::max<size_t>(64, slot_.size() * 2));
    const size_t mask = slot_.size() - 1;
    const uint64_t marca = h & ~uint64_t{0xFFFFFFFF};
    size_t i = h & mask;
    for (; slot_[i] != 0; i = (i + 1) & mask) {
      const uint64_t s = slot_[i];
      if ((s & ~uint64_t{0xFFFFFFFF}) == marca && Codice(static_cast<uint32_t>(s) - 1) == forma) {
        *nuovo = false;
        return static_cast<uint32_t>(s) - 1;
      }
    }
    if (inizio_.empty()) inizio_.push_back(0);
    testi_.insert(testi_.end(), forma.begin(), forma.end());
    inizio_.push_back(testi_.size());
    const size_t n = numero() - 1;
    slot_[i] = marca | (n + 1);
    *nuovo = true;
    return n;
  }
  size_t numero() const { return inizio_.empty() ? 0 : inizio_.size() - 1; }
  // Whether code n is `forma`.
  bool E(size_t n, std::string_view forma) const { return n < numero() && Codice(n) == forma; }

 private:
  std::string_view Codice(size_t n) const {
    return std::string_view(testi_.data() + inizio_[n], inizio_[n + 1] - inizio_[n]);
  }
  void Allarga(size_t dimensione) {
    data::BulkVector<uint64_t> nuovi(dimensione, 0);
    const size_t mask = nuovi.size() - 1;
    for (size_t n = 0; n < numero(); ++n) {
      const uint64_t h = Hash(Codice(n));
      size_t i = h & mask;
      while (nuovi[i] != 0) i = (i + 1) & mask;
      nuovi[i] = (h & ~uint64_t{0xFFFFFFFF}) | (n + 1);
    }
    slot_.swap(nuovi);
  }

  // Half a million codes and more: the arrays lie on large pages where the system allows it.
  data::BulkVector<char> testi_;
  data::BulkVector<size_t> inizio_;  // code n is testi_[inizio_[n], inizio_[n + 1])
  data::BulkVector<uint64_t> slot_;
};

// Description n of every code of a key read whole, by the code's number: per code its place in
// one text arena and its flags, 0 for a code that has no answer yet.
class Testi {
 public:
  void Riserva(size_t codici) { voce_.reserve(codici); }
  void Riserva_Testi(size_t byte) { testi_.reserve(byte); }
  size_t Byte() const { return testi_.size(); }
  bool Ha(size_t codice) const { return codice < voce_.size() && voce_[codice] != 0; }
  void Metti(size_t codice, bool annullata, bool nulla, std::string_view testo) {
    if (voce_.size() <= codice) voce_.resize(codice + 1, 0);
    const uint64_t segni = kTrovata | (annullata ? kAnnullata : 0) | (nulla ? kNulla : 0);
    voce_[codice] = (static_cast<uint64_t>(testi_.size()) << 24) | (uint64_t{testo.size()} << 3) | segni;
    testi_.insert(testi_.end(), testo.begin(), testo.end());
  }
  // False for a code the key does not have.
  bool Leggi(size_t codice, Voce* out) const {
    if (!Ha(codice)) return false;
    const uint64_t v = voce_[codice];
    out->trovata = true;
    out->annullata = (v & kAnnullata) != 0;
    out->nulla = (v & kNulla) != 0;
    out->testo.assign(testi_.data() + (v >> 24), static_cast<size_t>((v >> 3) & kLunghezza));
    return true;
  }
  // Descriptions fit in 21 bits of length, and the arena of one key in 40 bits of place.
  static bool Entra(size_t lunghezza) { return lunghezza <= kLunghezza; }
  bool Pieno() const { return testi_.size() >= (uint64_t{1} << 40); }

 private:
  static constexpr uint64_t kTrovata = 1, kAnnullata = 2, kNulla = 4, kLunghezza = (1u << 21) - 1;
  data::BulkVector<char> testi_;
  data::BulkVector<uint64_t> voce_;
};

// What is known of one key: its row count, the descriptions a pass announced, and once read
// whole, its codes and the descriptions read with them.
struct Chiave {
  int64_t righe = -1;  // rows of the key (-1 not counted yet)
  std::set<int> previste;
  std::unique_ptr<Codici> codici;
  std::map<int, Testi> testi;
  size_t ultimo = Codici::kNessuno;  // the number of the code found last
};

// Description n of one key.
struct Stato {
  std::unordered_map<std::string, Voce> viste;  // answers of seeks, by code form
  const Testi* testi = nullptr;                 // the description read whole, when it was
  uint32_t seek = 0;                            // seeks for codes not seen before
};

struct Memoria {
  std::map<std::pair<int64_t, int>, Stato> stati;  // (key, description number)
  std::map<int64_t, Chiave> chiavi;
  bool transazione = false;  // this Ambito began the read transaction
  std::function<void(int64_t)> attesa;
  std::string forma;  // working buffer
};

int profondita = 0;
std::unique_ptr<Memoria> memoria;

bool Descrizioni_Aperte() { return Rs_Descrizioni && Rs_Descrizioni->IsOpen(); }

// One seek of Rs_Descrizioni; false when the database refused it.
bool Seek(int64_t chiave, const std::string& codice, int n, Voce* v) {
  *v = Voce();
  if (n + 2 >= Rs_Descrizioni->FieldCount()) return false;
  if (!Rs_Descrizioni->Seek({data::Value(chiave), data::Value(codice)}).ok()) return false;
  if (Rs_Descrizioni->AfterLast() || Rs_Descrizioni->BeforeFirst()) return true;
  // The fields are status, key, code, then descriptions 1 to 16: description n is field n + 2.
  v->trovata = true;
  const data::Value& stato = Rs_Descrizioni->Field(0);
  v->annullata = stato.kind() == data::Value::Kind::Text && stato.text() == "A";
  const data::Value& testo = Rs_Descrizioni->Field(n + 2);
  v->nulla = testo.is_null();
  if (!v->nulla) v->testo = testo.kind() == data::Value::Kind::Text ? testo.text() : testo.AsText();
  return true;
}

std::string Colonna(int n) { return std::string("S_DS_D_") + static_cast<char>('0' + n / 10) + static_cast<char>('0' + n % 10); }

int64_t Conta(data::Connection& cn, int64_t chiave) {
  std::unique_ptr<data::Statement> st;
  if (!cn.Prepare("SELECT count(*) FROM KYX_DS_20F WHERE S_DS_KEY = ?1", &st).ok()) return -1;
  bool riga = false;
  if (!st->Bind(1, data::Value(chiave)).ok() || !st->Step(&riga).ok() || !riga) return -1;
  const int64_t n = st->Read(0).AsInteger();
  st->Reset();
  return n;
}

// The rows of key `chiave` for a pass with its wait `attesa`. On a large descriptions database the
// count walks a good part of the key's index, a tenth of a second and more: it is made on a reader
// connection of its own, on a thread of its own, while the window's events run through the pass's
// wait (which puts the pass's recordset back where it stood). Without a wait, or where no reader
// can be opened on the database's file, the count is made here through the window's connection.
int64_t Conta_Chiave(int64_t chiave, const std::function<void(int64_t)>& attesa) {
  const auto* sqlite = dynamic_cast<const data::SqliteConnection*>(Cn_MDB1.get());
  if (attesa && sqlite && !sqlite->path().empty()) {
    const std::string percorso = sqlite->path();
    const int64_t n = host::LongWork::Aside(
        [&] {
          if (gancio_conteggio) gancio_conteggio();
          data::SqliteConnection cn;
          return cn.OpenReader(percorso, 1024).ok() ? Conta(cn, chiave) : int64_t{-1};
        },
        [&] { attesa(0); }, std::chrono::milliseconds(40));
    if (n >= 0) return n;
  }
  if (!Cn_MDB1) return -1;
  if (gancio_conteggio) gancio_conteggio();
  return Conta(*Cn_MDB1, chiave);
}

// The rows of a key read whole: its codes, each numbered, and per description number the texts
// of the codes.
struct Lettura {
  std::unique_ptr<Codici> codici;
  std::vector<int> numeri;
  std::vector<Testi> testi;  // by the place of their number in `numeri`
};

// Every row of the key (of `righe` rows, -1 when not counted), in index order, through `cn`, with
// descriptions l.numeri, into `l`, whose codes, when it has some already, keep their numbers.
// `attesa` is called every few thousand rows with the rows read so far, and stops the read when
// it answers false. A code met again (equal for the collation) keeps the answer of its first row.
// False when the read fails or is stopped.
bool Leggi_Righe(data::Connection& cn, int64_t chiave, int64_t righe, Lettura& l, std::string& forma,
                 const std::function<bool(int64_t)>& attesa) {
  std::string sql = "SELECT S_DS_CODI, S_DS_STAT";
  for (int x : l.numeri) sql += ", " + Colonna(x);
  sql += " FROM KYX_DS_20F WHERE S_DS_KEY = ?1 ORDER BY S_DS_CODI";
  // The key's rows lie together, in code order, in the index and in the table: each page is read
  // once, and a page cache of half a million codes' rows would be memory for nobody.
  data::PageCacheLimit poche_pagine(&cn, kPagine_Lettura);
  std::unique_ptr<data::Statement> st;
  if (!cn.Prepare(sql, &st).ok()) return false;
  if (!st->Bind(1, data::Value(chiave)).ok()) return false;

  if (!l.codici) l.codici = std::make_unique<Codici>();
  Codici& codici = *l.codici;
  const size_t attese = righe > 0 && righe < INT32_MAX ? static_cast<size_t>(righe) : 0;
  codici.Riserva(attese);
  std::vector<Testi>& testi = l.testi;
  testi.clear();
  testi.resize(l.numeri.size());
  for (Testi& t : testi) t.Riserva(attese);
  data::Value codice, stato;
  std::vector<data::Value> descrizioni(l.numeri.size());
  bool riga = false;
  int64_t letti = 0;
  data::Status esito;
  while ((esito = st->Step(&riga)).ok() && riga) {
    st->Read(0, &codice);
    if (codice.kind() == data::Value::Kind::Text) Forma(codice.text(), forma);
    else if (codice.is_null()) forma.clear();
    else Forma(codice.AsText(), forma);
    bool nuovo = false;
    const size_t numero = codici.Aggiungi(forma, Hash(forma), &nuovo);
    if (nuovo || !testi[0].Ha(numero)) {
      st->Read(1, &stato);
      const bool annullata = stato.kind() == data::Value::Kind::Text && stato.text() == "A";
      for (size_t i = 0; i < l.numeri.size(); ++i) {
        if (testi[i].Ha(numero)) continue;
        data::Value& d = descrizioni[i];
        st->Read(static_cast<int>(2 + i), &d);
        std::string altro;
        std::string_view testo;
        if (d.kind() == data::Value::Kind::Text) testo = d.text();
        else if (!d.is_null()) testo = altro = d.AsText();
        if (!Testi::Entra(testo.size()) || testi[i].Pieno()) return false;
        testi[i].Metti(numero, annullata, d.is_null(), testo);
      }
    }
    // The texts' room for the whole key, from the length of the first ones.
    if (++letti == 1024 && attese > 2048)
      for (Testi& t : testi) t.Riserva_Testi(t.Byte() / 1024 * attese * 9 / 8 + 64);
    if ((letti & 4095) == 0 && attesa && !attesa(letti)) {
      st->Reset();
      return false;
    }
  }
  st->Reset();
  return esito.ok();
}

// ---- Reading ahead ----------------------------------------------------------------------------

// One key read ahead on a thread of its own. What the thread writes (lettura, letta) is read by
// the window's thread only once the thread has ended.
struct Anticipo {
  int64_t chiave = 0;
  std::vector<int> numeri;
  std::atomic<bool> ferma{false};
  std::atomic<int64_t> letti{0};
  std::promise<void> finita;
  std::future<void> fine = finita.get_future();
  std::thread thread;
  bool letta = false;
  Lettura lettura;
};

// The readings ahead of the run, on the window's thread only; ended with the program at the latest.
struct Anticipi {
  std::vector<std::unique_ptr<Anticipo>> lista;
  ~Anticipi() { Chiudi(); }
  void Chiudi() {
    for (auto& a : lista) a->ferma = true;
    for (auto& a : lista)
      if (a->thread.joinable()) a->thread.join();
    lista.clear();
  }
} anticipi;

// The reading ahead of `chiave` with every description of `numeri`, once it is over (waited for
// with `attesa` called every 40 ms): its rows go into `l` and the reading leaves the list. False
// when there is none, or it read nothing.
bool Da_Anticipo(int64_t chiave, const std::vector<int>& numeri, Lettura* l,
                 const std::function<void(int64_t)>& attesa) {
  for (auto it = anticipi.lista.begin(); it != anticipi.lista.end(); ++it) {
    Anticipo& a = **it;
    if (a.chiave != chiave) continue;
    for (int n : numeri)
      if (std::find(a.numeri.begin(), a.numeri.end(), n) == a.numeri.end()) return false;
    while (a.fine.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready)
      if (attesa) attesa(a.letti);
    a.thread.join();
    const bool letta = a.letta;
    if (letta) *l = std::move(a.lettura);
    anticipi.lista.erase(it);
    return letta;
  }
  return false;
}

// Every row of the key, with description n and those announced for the key that are not read yet,
// from its reading ahead when there is one; false (and the key left as it was) when the read
// fails.
bool Leggi_Chiave(int64_t chiave, int n, Chiave& k) {
  std::vector<int> numeri{n};
  for (int p : k.previste)
    if (p != n && !k.testi.count(p)) numeri.push_back(p);
  Lettura l;
  // Read ahead: only while no description of the key was read whole, whose codes' numbers the
  // new texts would have to share.
  if (k.codici || !Da_Anticipo(chiave, numeri, &l, memoria->attesa)) {
    if (!Cn_MDB1) return false;
    l = Lettura();
    if (k.codici) l.codici = std::make_unique<Codici>(*k.codici);
    l.numeri = numeri;
    const auto attesa = [](int64_t letti) {
      if (memoria->attesa) memoria->attesa(letti);
      return true;
    };
    if (!Leggi_Righe(*Cn_MDB1, chiave, k.righe, l, memoria->forma, attesa)) return false;
  }
  k.codici = std::move(l.codici);
  for (size_t i = 0; i < l.numeri.size(); ++i) {
    k.testi[l.numeri[i]] = std::move(l.testi[i]);
    memoria->stati[{chiave, l.numeri[i]}].testi = &k.testi[l.numeri[i]];
  }
  return true;
}

// The answer of a key read whole. A pass asks for the codes in the order of its rows, which mostly
// is the codes' own order, the order they were read and numbered in, forwards or (a pass walking
// its rows from the last) backwards: the code found last and its two neighbours are tried before
// the table, whose probes land anywhere in its memory (on half a million codes, a few cache misses
// a lookup).
void Da_Chiave(Chiave& k, const Testi& t, const std::string& forma, Voce* voce) {
  size_t numero = Codici::kNessuno;
  if (k.ultimo != Codici::kNessuno) {
    if (k.codici->E(k.ultimo, forma)) numero = k.ultimo;
    else if (k.codici->E(k.ultimo + 1, forma)) numero = k.ultimo + 1;
    else if (k.codici->E(k.ultimo - 1, forma)) numero = k.ultimo - 1;  // none before code 0: out of range
  }
  if (numero == Codici::kNessuno) numero = k.codici->Trova(forma, Hash(forma));
  if (numero != Codici::kNessuno) k.ultimo = numero;
  if (numero == Codici::kNessuno || !t.Leggi(numero, voce)) *voce = Voce();
}

}  // namespace

Ambito::Ambito(std::function<void(int64_t)> attesa) {
  if (profondita++ > 0) return;
  memoria = std::make_unique<Memoria>();
  memoria->attesa = std::move(attesa);
  // One read transaction for every lookup of the pass, instead of one per seek.
  if (Cn_MDB1 && Cn_MDB1->IsOpen() && !Cn_MDB1->InTransaction())
    memoria->transazione = Cn_MDB1->BeginTransaction().ok();
}

Ambito::~Ambito() {
  if (--profondita > 0) return;
  if (memoria && memoria->transazione && Cn_MDB1 && Cn_MDB1->InTransaction()) (void)Cn_MDB1->Commit();
  memoria.reset();
}

void Anticipa(int64_t chiave, const std::vector<int>& numeri, int64_t righe,
              std::function<std::unique_ptr<data::Connection>()> apri) {
  if (!apri || numeri.empty() || righe < kSeek_Prima_Di_Leggere) return;
  for (const auto& a : anticipi.lista)
    if (a->chiave == chiave) return;
  auto a = std::make_unique<Anticipo>();
  a->chiave = chiave;
  a->numeri = numeri;
  Anticipo* p = a.get();
  const auto lavoro = [p, righe, apri = std::move(apri)] {
    if (std::unique_ptr<data::Connection> cn = apri()) {
      // As the finishing's lookups decide: the key is read whole once they have asked for
      // kSeek_Prima_Di_Leggere codes not seen before, and one per kQuota_Chiave rows of the key.
      const int64_t conta = Conta(*cn, p->chiave);
      if (conta >= 0 && righe >= conta / kQuota_Chiave) {
        p->lettura.numeri = p->numeri;
        std::string forma;
        p->letta = Leggi_Righe(*cn, p->chiave, conta, p->lettura, forma, [p](int64_t letti) {
          p->letti = letti;
          return !p->ferma;
        });
      }
      (void)cn->Close();
    }
    p->finita.set_value();
  };
  if (host::StartThread(a->thread, lavoro)) anticipi.lista.push_back(std::move(a));
}

void Chiudi_Anticipi() { anticipi.Chiudi(); }

void Prevedi(int64_t chiave, int n) {
  if (memoria && n >= 1 && n <= 16) memoria->chiavi[chiave].previste.insert(n);
}

bool Cerca(int64_t chiave, const std::string& codice, int n, Voce* voce) {
  if (!Descrizioni_Aperte() || n < 1 || n > 16) return false;
  if (!memoria) return Seek(chiave, codice, n, voce);
  Stato& s = memoria->stati[{chiave, n}];
  std::string& forma = memoria->forma;
  Forma(codice, forma);
  if (s.testi) {
    Da_Chiave(memoria->chiavi[chiave], *s.testi, forma, voce);
    return true;
  }
  if (auto it = s.viste.find(forma); it != s.viste.end()) {
    *voce = it->second;
    return true;
  }
  if (++s.seek >= kSeek_Prima_Di_Leggere) {
    Chiave& k = memoria->chiavi[chiave];
    if (k.righe < 0) {
      k.righe = Conta_Chiave(chiave, memoria->attesa);
      if (k.righe < 0) k.righe = INT64_MAX;  // not counted: seeks go on
    }
    if (static_cast<int64_t>(s.seek) >= k.righe / kQuota_Chiave) {
      if (Leggi_Chiave(chiave, n, k)) {
        s.viste.clear();
        Forma(codice, forma);
        Da_Chiave(k, *s.testi, forma, voce);
        return true;
      }
      k.righe = INT64_MAX;  // the key cannot be read whole: seeks go on
    }
  }
  if (!Seek(chiave, codice, n, voce)) return false;
  s.viste.emplace(forma, *voce);
  return true;
}

void SetCountHookForTest(std::function<void()> hook) { gancio_conteggio = std::move(hook); }

}  // namespace kyx::descrizioni_memoria
