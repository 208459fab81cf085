#include "common/descrizioni_memoria.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "common/stato_db.h"
#include "platform/data/collation.h"
#include "platform/data/table_recordset.h"

namespace kyx::descrizioni_memoria {

namespace {

// A key's codes are read all at once after this many seeks for codes not yet seen, or after one
// seek per 256 rows of the key when that is more: a result that names a few hundred codes of a
// key of half a million does not read the whole key.
constexpr uint32_t kSeek_Prima_Di_Leggere = 256;
constexpr int64_t kQuota_Chiave = 256;

// A code as the collation compares it: trailing blanks gone, letters in upper case.
std::string Forma(std::string_view codice) {
  while (!codice.empty() && codice.back() == ' ') codice.remove_suffix(1);
  std::string f(codice);
  for (char& c : f) c = static_cast<char>(data::JetUpper(static_cast<unsigned char>(c)));
  return f;
}

uint64_t Hash(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h ^ (h >> 29);
}

// The answers known for description n of one key: an open-addressing table over one text arena,
// a few bytes per code beyond the texts themselves.
class Tabella {
 public:
  // The answer for a code in its collation form, or nullptr when unknown (for a fully read key:
  // a code it does not have).
  const Voce* Trova(std::string_view forma, Voce* out) const {
    if (slot_.empty()) return nullptr;
    const size_t mask = slot_.size() - 1;
    for (size_t i = Hash(forma) & mask;; i = (i + 1) & mask) {
      const uint32_t e = slot_[i];
      if (e == 0) return nullptr;
      const Riga& r = righe_[e - 1];
      if (std::string_view(testi_).substr(r.codice, r.lunghezza_codice) != forma) continue;
      out->trovata = (r.segni & kTrovata) != 0;
      out->annullata = (r.segni & kAnnullata) != 0;
      out->nulla = (r.segni & kNulla) != 0;
      out->testo.assign(testi_, r.testo, r.lunghezza_testo);
      return out;
    }
  }
  // Adds an answer for a code not in the table yet (a later one for the same code is ignored:
  // the first row in index order wins).
  void Aggiungi(std::string_view forma, const Voce& v) {
    if ((righe_.size() + 1) * 2 > slot_.size()) Allarga();
    const size_t mask = slot_.size() - 1;
    size_t i = Hash(forma) & mask;
    for (; slot_[i] != 0; i = (i + 1) & mask) {
      const Riga& r = righe_[slot_[i] - 1];
      if (std::string_view(testi_).substr(r.codice, r.lunghezza_codice) == forma) return;
    }
    Riga r;
    r.codice = testi_.size();
    r.lunghezza_codice = static_cast<uint32_t>(forma.size());
    testi_.append(forma);
    r.testo = testi_.size();
    r.lunghezza_testo = static_cast<uint32_t>(v.testo.size());
    testi_.append(v.testo);
    r.segni = static_cast<uint8_t>((v.trovata ? kTrovata : 0) | (v.annullata ? kAnnullata : 0) | (v.nulla ? kNulla : 0));
    righe_.push_back(r);
    slot_[i] = static_cast<uint32_t>(righe_.size());
  }
  void Svuota() { *this = Tabella(); }

 private:
  static constexpr uint8_t kTrovata = 1, kAnnullata = 2, kNulla = 4;
  struct Riga {
    size_t codice = 0, testo = 0;
    uint32_t lunghezza_codice = 0, lunghezza_testo = 0;
    uint8_t segni = 0;
  };
  void Allarga() {
    std::vector<uint32_t> nuovi(std::max<size_t>(64, slot_.size() * 2), 0);
    const size_t mask = nuovi.size() - 1;
    for (size_t e = 0; e < righe_.size(); ++e) {
      const Riga& r = righe_[e];
      size_t i = Hash(std::string_view(testi_).substr(r.codice, r.lunghezza_codice)) & mask;
      while (nuovi[i] != 0) i = (i + 1) & mask;
      nuovi[i] = static_cast<uint32_t>(e + 1);
    }
    slot_.swap(nuovi);
  }

  std::string testi_;
  std::vector<Riga> righe_;
  std::vector<uint32_t> slot_;
};

struct Stato_Chiave {
  Tabella voci;
  bool letta = false;     // every row of the key is in `voci`
  uint32_t seek = 0;      // seeks for codes not seen before
  int64_t righe = -1;     // rows of the key (-1 not counted yet)
};

struct Memoria {
  std::map<std::pair<int64_t, int>, Stato_Chiave> chiavi;  // (key, description number)
  bool transazione = false;  // this Ambito began the read transaction
  std::function<void(int64_t)> attesa;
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

int64_t Conta(int64_t chiave) {
  std::unique_ptr<data::Statement> st;
  if (!Cn_MDB1 || !Cn_MDB1->Prepare("SELECT count(*) FROM KYX_DS_20F WHERE S_DS_KEY = ?1", &st).ok()) return -1;
  bool riga = false;
  if (!st->Bind(1, data::Value(chiave)).ok() || !st->Step(&riga).ok() || !riga) return -1;
  const int64_t n = st->Read(0).AsInteger();
  st->Reset();
  return n;
}

// Every row of the key, in index order, into s.voci; false (and s left as it was) when the read
// fails.
bool Leggi_Chiave(int64_t chiave, int n, Stato_Chiave& s) {
  std::unique_ptr<data::Statement> st;
  if (!Cn_MDB1 || !Cn_MDB1->Prepare("SELECT S_DS_CODI, S_DS_STAT, " + Colonna(n) +
                                        " FROM KYX_DS_20F WHERE S_DS_KEY = ?1 ORDER BY S_DS_CODI",
                                    &st)
                       .ok())
    return false;
  if (!st->Bind(1, data::Value(chiave)).ok()) return false;
  Tabella t;
  data::Value codice, stato, testo;
  Voce v;
  bool riga = false;
  int64_t letti = 0;
  data::Status esito;
  while ((esito = st->Step(&riga)).ok() && riga) {
    st->Read(0, &codice);
    st->Read(1, &stato);
    st->Read(2, &testo);
    v.trovata = true;
    v.annullata = stato.kind() == data::Value::Kind::Text && stato.text() == "A";
    v.nulla = testo.is_null();
    v.testo = v.nulla ? std::string() : testo.kind() == data::Value::Kind::Text ? testo.text() : testo.AsText();
    t.Aggiungi(Forma(codice.is_null() ? std::string() : codice.AsText()), v);
    if ((++letti & 4095) == 0 && memoria->attesa) memoria->attesa(letti);
  }
  st->Reset();
  if (!esito.ok()) return false;
  s.voci = std::move(t);
  s.letta = true;
  return true;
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

bool Cerca(int64_t chiave, const std::string& codice, int n, Voce* voce) {
  if (!Descrizioni_Aperte() || n < 1 || n > 16) return false;
  if (!memoria) return Seek(chiave, codice, n, voce);
  Stato_Chiave& s = memoria->chiavi[{chiave, n}];
  const std::string forma = Forma(codice);
  if (s.voci.Trova(forma, voce)) return true;
  if (s.letta) {
    *voce = Voce();
    return true;
  }
  if (++s.seek >= kSeek_Prima_Di_Leggere) {
    if (s.righe < 0) {
      s.righe = Conta(chiave);
      if (s.righe < 0) s.righe = INT64_MAX;  // not counted: seeks go on
    }
    if (static_cast<int64_t>(s.seek) >= s.righe / kQuota_Chiave) {
      if (Leggi_Chiave(chiave, n, s)) {
        if (!s.voci.Trova(forma, voce)) *voce = Voce();
        return true;
      }
      s.righe = INT64_MAX;  // the key cannot be read whole: seeks go on
    }
  }
  if (!Seek(chiave, codice, n, voce)) return false;
  s.voci.Aggiungi(forma, *voce);
  return true;
}

}  // namespace kyx::descrizioni_memoria
