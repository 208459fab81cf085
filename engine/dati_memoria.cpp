#include "engine/dati_memoria.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "common/stato_db.h"
#include "engine/avanzamento.h"
#include "engine/passo_corrente.h"
#include "platform/data/bulk_memory.h"
#include "platform/data/catalog.h"
#include "platform/data/collation.h"
#include "platform/data/connection.h"
#include "platform/data/page_cache.h"
#include "platform/data/recordset.h"
#include "platform/data/release_memory.h"
#include "platform/data/table_recordset.h"
#include "platform/host/host.h"
#include "platform/host/long_work.h"

namespace kyx {
namespace {

Dati_Memoria copia;

}  // namespace

Dati_Memoria& Copia_Dati() { return copia; }

Dati_Memoria* Dati_In_Memoria() { return copia.aperta ? &copia : nullptr; }

namespace {

void Aggiungi_Codice(std::string_view t, std::string& h) {
  size_t n = t.size();
  while (n > 0 && t[n - 1] == ' ') --n;
  for (size_t i = 0; i < n; ++i) h += static_cast<char>(data::JetUpper(static_cast<unsigned char>(t[i])));
  h += '\x01';
}

}  // namespace

std::string Chiave_Dati_Memoria(const std::vector<data::Value>& chiave) {
  std::string h;
  for (const data::Value& v : chiave) {
    if (v.kind() == data::Value::Kind::Text) Aggiungi_Codice(v.text(), h); else Aggiungi_Codice(v.AsText(), h);
  }
  return h;
}

void Chiave_Dati_Memoria(const std::vector<std::string>& chiave, std::string& h) {
  h.clear();
  for (const std::string& t : chiave) Aggiungi_Codice(t, h);
}

// ---- The index ------------------------------------------------------------------------------

void Indice_Dati_Memoria::Libera(Tabella& t) {
  data::FreeBulk(t.p, t.n * sizeof(Posto));
  t = Tabella{};
}

void Indice_Dati_Memoria::Svuota() {
  Libera(posti_);
  Libera(vecchi_);
  spostati_ = 0;
  chiavi_ = 0;
}

void Indice_Dati_Memoria::Metti(Tabella& t, const Posto& p) {
  size_t i = p.hash & (t.n - 1);
  while (t.p[i].riga != 0) i = (i + 1) & (t.n - 1);
  t.p[i] = p;
}

void Indice_Dati_Memoria::Sposta(size_t quanti) {
  const size_t fine = std::min(vecchi_.n, spostati_ + quanti);
  for (; spostati_ < fine; ++spostati_)
    if (vecchi_.p[spostati_].riga != 0) Metti(posti_, vecchi_.p[spostati_]);
  if (spostati_ == vecchi_.n) {
    Libera(vecchi_);
    spostati_ = 0;
  }
}

uint32_t Indice_Dati_Memoria::Hash(std::string_view chiave) {
  // FNV-1a, folded to 32 bits.
  uint64_t h = 1469598103934665603ull;
  for (const unsigned char c : chiave) h = (h ^ c) * 1099511628211ull;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

void Indice_Dati_Memoria::Aggiungi(std::string_view chiave, size_t r) {
  // Eight places moved per addition: the old table (n places, n / 4 keys when it grew) is empty
  // after n / 8 additions, well before the new one (2n places) is half full again.
  constexpr size_t kPer_Aggiunta = 8;
  Sposta(kPer_Aggiunta);
  if (2 * (chiavi_ + 1) > posti_.n) {
    Sposta(vecchi_.n);  // a growth before the last one was over: never with the pace above
    const size_t n = std::max<size_t>(1024, 2 * posti_.n);
    auto* p = static_cast<Posto*>(data::AllocateBulkZeroed(n * sizeof(Posto)));
    vecchi_ = posti_;
    posti_ = Tabella{p, n};
    spostati_ = 0;
    Sposta(kPer_Aggiunta);
  }
  Metti(posti_, Posto{static_cast<uint32_t>(r + 1), Hash(chiave)});
  ++chiavi_;
}

// ---- The rows -------------------------------------------------------------------------------

data::Value Dati_Memoria::Cella(size_t r, size_t c) const {
  data::Value v;
  Leggi_Cella(r, c, &v);
  return v;
}

void Dati_Memoria::Leggi_Cella(size_t r, size_t c, data::Value* v) const {
  if (r < celle.rows() && c < celle.columns()) celle.Read(r, c, v); else v->SetNull();
}

void Dati_Memoria::Scrivi_Cella(size_t r, size_t c, const data::Value& v) {
  if (r < celle.rows() && c < celle.columns()) celle.Replace(r, c, v);
}

void Dati_Memoria::Chiave_Riga(size_t r, std::string* h) const {
  h->clear();
  for (size_t c = static_cast<size_t>(std::max(prima_k, 0)); c < celle.columns(); ++c) {
    if (celle.KindAt(r, c) == data::Value::Kind::Text) {
      Aggiungi_Codice(celle.TextAt(r, c), *h);
    } else {
      Aggiungi_Codice(Cella(r, c).AsText(), *h);
    }
  }
}

int64_t Dati_Memoria::Trova(std::string_view chiave) const {
  return indice.Trova(chiave, [this](size_t r, std::string* h) { Chiave_Riga(r, h); }, chiave_);
}

size_t Dati_Memoria::Aggiungi(const std::vector<data::Value>& riga, int64_t id) {
  const size_t r = celle.Append(riga);
  rowid.push_back(id);
  return r;
}

void Dati_Memoria::Indicizza_Riga(size_t r, std::string_view chiave) {
  if (Trova(chiave) < 0) indice.Aggiungi(chiave, r);
}

void Dati_Memoria::Indicizza_Riga(size_t r) {
  // A copy without key cells has no index.
  if (static_cast<size_t>(std::max(prima_k, 0)) >= celle.columns()) return;
  static std::string h;  // reused from row to row
  Chiave_Riga(r, &h);
  Indicizza_Riga(r, h);
}

void Indicizza_Dati_Memoria(Dati_Memoria& m) {
  m.indice.Svuota();
  for (size_t i = 0; i < m.Righe(); ++i) m.Indicizza_Riga(i);
}

namespace {

// The key of row r in the order of DATI_L as bytes that compare as the row's cells do, when its
// key cells are Null or texts of plain ASCII (no NUL): per cell, a Null before any text, then the
// text's characters in upper case without its trailing blanks, ended by a byte below any of them.
// Empty when a cell is anything else: the row is then compared cell by cell.
std::string Chiave_Ordine(const Dati_Memoria& m, size_t r, const std::vector<size_t>& campi) {
  std::string k;
  for (size_t c : campi) {
    const data::Value::Kind genere = m.celle.KindAt(r, c);
    if (genere == data::Value::Kind::Null) {
      k += '\x01';
      continue;
    }
    if (genere != data::Value::Kind::Text) return {};
    std::string_view t = m.celle.TextAt(r, c);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    k += '\x02';
    for (const char ch : t) {
      const auto u = static_cast<unsigned char>(ch);
      if (u == 0 || u >= 0x80) return {};
      k += static_cast<char>(data::JetUpper(u));
    }
    k += '\x00';
  }
  return k;
}

}  // namespace

std::vector<size_t> Ordine_DATI_L(const Dati_Memoria& m) {
  std::vector<size_t> campi{0};
  for (int k = 1; k <= Numero_Chiavi_DATI; ++k)
    if (static_cast<size_t>(m.prima_k + k - 1) < m.nomi.size()) campi.push_back(static_cast<size_t>(m.prima_k + k - 1));
  std::vector<size_t> ordine(m.Righe());
  for (size_t i = 0; i < ordine.size(); ++i) ordine[i] = i;
  const data::CellStore& celle = m.celle;
  const auto confronta = [&](size_t a, size_t b, size_t c) {
    const bool na = celle.KindAt(a, c) == data::Value::Kind::Null, nb = celle.KindAt(b, c) == data::Value::Kind::Null;
    if (na || nb) return static_cast<int>(nb) - static_cast<int>(na);
    if (celle.KindAt(a, c) == data::Value::Kind::Text && celle.KindAt(b, c) == data::Value::Kind::Text)
      return data::JetCompare(celle.TextAt(a, c), celle.TextAt(b, c));
    return data::JetCompare(m.Cella(a, c).AsText(), m.Cella(b, c).AsText());
  };
  // A row still without a row id takes one after every other when it is written.
  const auto id = [&](size_t r) { return m.rowid[r] > 0 ? m.rowid[r] : INT64_MAX; };
  const auto prima = [&](size_t a, size_t b) {
    for (size_t c : campi) {
      const int d = confronta(a, b, c);
      if (d != 0) return d < 0;
    }
    return id(a) < id(b);
  };
  // The merge of a data server's rows leaves them in that order already: then they are only
  // checked. An SQL database hands its groups out in no order: hundreds of thousands of rows are
  // sorted, by their keys as bytes where they have them (the same order, at a fraction of the
  // cost). Either way on a thread of its own while the window keeps its events: the check alone
  // takes a few tenths of a second on a million rows.
  host::LongWork::Aside([&] {
    if (std::is_sorted(ordine.begin(), ordine.end(), prima)) return;
    std::vector<std::string> chiavi(m.Righe());
    for (size_t r = 0; r < chiavi.size(); ++r) chiavi[r] = Chiave_Ordine(m, r, campi);
    const auto prima_chiave = [&](size_t a, size_t b) {
      if (chiavi[a].empty() || chiavi[b].empty()) return prima(a, b);
      const int d = chiavi[a].compare(chiavi[b]);
      return d != 0 ? d < 0 : id(a) < id(b);
    };
    std::stable_sort(ordine.begin(), ordine.end(), prima_chiave);
  });
  return ordine;
}

void Tieni_Righe(Dati_Memoria& m, const std::vector<char>& tieni) {
  data::CellStore celle;
  celle.Reset(m.celle.columns());
  std::vector<data::Value> r;
  size_t n = 0;
  for (size_t i = 0; i < m.Righe() && i < tieni.size(); ++i) {
    if (!tieni[i]) continue;
    m.Leggi_Riga(i, &r);
    celle.Append(r);
    m.rowid[n++] = m.rowid[i];
  }
  m.celle = std::move(celle);
  m.rowid.resize(n);
  m.rowid.shrink_to_fit();
  Indicizza_Dati_Memoria(m);
  m.modificata = true;
}

data::Status Imposta_Cella(const std::vector<data::FieldInfo>& campi, std::vector<data::Value>& r, size_t c,
                           const data::Value& v) {
  if (c >= r.size() || c >= campi.size())
    return data::Status::Error(data::kItemNotFound, "Item cannot be found in the collection: field " + std::to_string(c));
  data::Value x;
  const data::Status s = data::Recordset::Coerce(campi[c], v, true, &x);
  if (s.ok()) r[c] = std::move(x);
  return s;
}

data::Status Imposta_Cella_Memoria(const Dati_Memoria& m, std::vector<data::Value>& r, size_t c, const data::Value& v) {
  return Imposta_Cella(m.campi, r, c, v);
}

data::Status Imposta_Cella_Memoria(Dati_Memoria& m, size_t r, size_t c, const data::Value& v) {
  if (c >= m.campi.size())
    return data::Status::Error(data::kItemNotFound, "Item cannot be found in the collection: field " + std::to_string(c));
  data::Value x;
  const data::Status s = data::Recordset::Coerce(m.campi[c], v, true, &x);
  if (s.ok()) m.Scrivi_Cella(r, c, x);
  return s;
}

bool Apri_Dati_Memoria() {
  if (copia.aperta) return true;
  if (!Rs_Dati_L2 || !Rs_Dati_L2->IsOpen()) return false;
  Completa_Dati();  // read in the order of DATI_L2
  // The pages the databases' caches hold from earlier work (a login's descriptions, a download)
  // go back before the run's rows take their place.
  data::ReleaseCaches({Cn_MDB1.get(), Cn_MDB2.get(), Cn_MDB3.get()});
  copia = Dati_Memoria{};
  copia.campi = Rs_Dati_L2->Fields();
  for (const auto& f : copia.campi) copia.nomi.push_back(f.name);
  copia.celle.Reset(copia.nomi.size());
  const int k = Rs_Dati_L2->FieldIndex("k001");
  copia.prima_k = k < 0 ? static_cast<int>(copia.nomi.size()) : k;
  if (!(Rs_Dati_L2->BeforeFirst() && Rs_Dati_L2->AfterLast()) && Rs_Dati_L2->MoveFirst().ok()) {
    Passo_Corrente passo("Apri_Dati_Memoria");
    Avanzamento avanzamento;
    std::vector<data::Value> r(copia.nomi.size());
    // A run the user closed meanwhile ends without a result: the copy is not written back.
    for (; !Rs_Dati_L2->AfterLast() && !host::LongWork::Closing(); (void)Rs_Dati_L2->MoveNext()) {
      avanzamento.Riga();
      for (size_t i = 0; i < r.size(); ++i) r[i] = Rs_Dati_L2->Field(static_cast<int>(i));
      // The rows read go back emptied table first: row ids from 1 in the order read.
      copia.celle.Append(r);
      copia.rowid.push_back(static_cast<int64_t>(copia.Righe()));
      copia.sostituisci = true;
    }
  }
  Indicizza_Dati_Memoria(copia);
  copia.aperta = true;
  return true;
}

namespace {

// The indexes of DATI are dropped before the copy is written and built again afterwards, each in
// one sorted pass over the rows: that takes about half the time of keeping two collated indexes
// in step row by row. False, with the indexes as they were, when one cannot be dropped.
bool Togli_Indici(std::vector<data::IndexInfo>* indici) {
  data::Catalog catalogo(*Cn_MDB3);
  if (!catalogo.Indexes("DATI", indici).ok()) return false;
  for (size_t i = 0; i < indici->size(); ++i) {
    if (catalogo.DropIndex("DATI", (*indici)[i].name).ok()) continue;
    for (size_t j = 0; j < i; ++j) (void)catalogo.CreateIndex("DATI", (*indici)[j].name, (*indici)[j].columns);
    return false;
  }
  return true;
}

// False when the user closed the program meanwhile: its run ends without a result, and no
// further index is built for it. A close during a build stops that build too (a big result's
// index takes a second or more on a busy machine): SQLite then takes back the whole write, which
// leaves DATI as it was before it, indexes and all.
bool Rimetti_Indici(const std::vector<data::IndexInfo>& indici, bool thread_di_ordinamento = true) {
  data::Catalog catalogo(*Cn_MDB3);
  for (const data::IndexInfo& indice : indici) {
    if (host::LongWork::Closing()) return false;
    const data::Status s =
        catalogo.CreateIndex("DATI", indice.name, indice.columns, thread_di_ordinamento, host::LongWork::Closing);
    if (!s.ok() && host::LongWork::Closing()) return false;
  }
  return true;
}

// What the last write of the copy left to do: the copy itself, when its write was put off (a
// first pass's last), DATI's indexes to build again (none when they were not dropped) and its
// transaction to commit. `accanto` runs it while the window's thread goes on.
struct Completamento {
  bool da_fare = false;
  std::weak_ptr<char> vita;  // of the connection written on: a file made anew has nothing left to do
  std::unique_ptr<Dati_Memoria> copia;  // the rows still to write
  std::vector<data::IndexInfo> indici;
  bool transazione = false;
  std::optional<host::LongWork::Beside> accanto;
};
Completamento completamento;

// Pages of DATI's cache while its completion runs beside the finishing (8 MB of 4 KB pages).
constexpr int64_t kPagine_Accanto = 2048;

// Writes the copy into DATI in one transaction, left open, with DATI's indexes dropped for the
// write: what is left to do goes to the completion. On the window's thread the write moves the
// progress bar (and the window's events run with it) and the copy's memory goes back aside; on
// another thread it does neither. A close meanwhile stops the write at its next row: the
// completion then takes back what it wrote.
void Scrivi(Dati_Memoria& m, bool finestra) {
  // The row id first: given for the rows that have one, Null (the next free one) for the others.
  std::string sql = "INSERT INTO DATI (rowid", segnaposti = "?";
  for (const std::string& nome : m.nomi) {
    sql += "," + Cn_MDB3->QuoteName(nome);
    segnaposti += ",?";
  }
  sql += ") VALUES (" + segnaposti + ")";
  const bool transazione = !Cn_MDB3->InTransaction() && Cn_MDB3->BeginTransaction().ok();
  if (m.sostituisci) (void)Cn_MDB3->Execute("DELETE FROM DATI");
  std::vector<data::IndexInfo> indici;
  const bool senza_indici = Togli_Indici(&indici);
  // The rows still without a row id take the next free ones in their order, as the table would
  // give them. The rows go in the order they stand, which is the order of their row ids (a row of
  // the merge has its place + 1, a row added later the next free one): the table grows at its end,
  // and its indexes are built afterwards.
  int64_t ultimo = 0;
  for (const int64_t id : m.rowid) ultimo = std::max(ultimo, id);
  for (int64_t& id : m.rowid)
    if (id <= 0) id = ++ultimo;
  std::unique_ptr<data::Statement> st;
  std::optional<Passo_Corrente> passo;
  std::optional<Avanzamento> avanzamento;
  if (finestra) {
    passo.emplace("Scrivi_Dati_Memoria");
    avanzamento.emplace(static_cast<int64_t>(m.Righe()));
  }
  if (Cn_MDB3->Prepare(sql, &st).ok()) {
    std::vector<data::Value> r;
    for (size_t n = 0; n < m.Righe() && !host::LongWork::Closing(); ++n) {
      if (avanzamento) avanzamento->Riga();
      m.Leggi_Riga(n, &r);
      (void)st->Bind(1, data::Value(m.rowid[n]));
      // The row stays as it is until its insertion is done: its texts are bound where they are.
      for (size_t i = 0; i < r.size(); ++i) (void)st->BindForRun(static_cast<int>(i + 2), r[i]);
      (void)st->Run();
    }
  }
  st.reset();
  // The copy is in the table now: its memory goes back before the indexes' sorts take theirs, so
  // that the two never stand side by side (on the window's thread aside: giving back a large copy
  // takes a while). The heaps are not trimmed here: a trim walks a heap with it locked, and the
  // window's thread would wait on it; the memory freed here serves what follows.
  if (finestra) host::LongWork::Aside([&m] { m = Dati_Memoria{}; });
  else m = Dati_Memoria{};
  completamento.indici = senza_indici ? std::move(indici) : std::vector<data::IndexInfo>{};
  completamento.transazione = transazione;
}

// Each index one statement of a few tenths of a second on a big result, then the commit, then the
// pages written going back. Beside the finishing, which holds the display copy and the
// descriptions meanwhile, the completion adds little to that: the cache is kept small (a put-off
// copy's pages go to the file as the write goes), and each index is sorted on this thread alone,
// in batches of the cache's size (worker threads each take memory of their own, which stays with
// the process after them).
void Completa(bool accanto) {
  if (!Cn_MDB3 || !Cn_MDB3->IsOpen()) return;
  {
    std::optional<data::PageCacheLimit> poche_pagine;
    if (accanto) poche_pagine.emplace(Cn_MDB3.get(), kPagine_Accanto);
    if (std::unique_ptr<Dati_Memoria> m = std::move(completamento.copia)) Scrivi(*m, false);
    // A run being thrown away gets no indexes: what its last write put into DATI goes back with
    // the write's own transaction, which costs a small part of building a big result's indexes
    // again and leaves DATI as it was before, indexes and all.
    const bool rimessi = Rimetti_Indici(completamento.indici, !accanto);
    if (completamento.transazione && Cn_MDB3->InTransaction())
      (void)(rimessi ? Cn_MDB3->Commit() : Cn_MDB3->Rollback());
  }
  data::ReleaseCaches({Cn_MDB3.get()});
}

// The copy taken out of memory for its write: null when there is nothing to write (the user
// closed the program, and the copy is let go unwritten, aside: a big one takes a while; or the
// copy holds what DATI holds).
std::unique_ptr<Dati_Memoria> Da_Scrivere() {
  if (!copia.aperta) return nullptr;
  // A write before left DATI to complete: its indexes are dropped again, from whole ones.
  Completa_Dati();
  auto m = std::make_unique<Dati_Memoria>(std::move(copia));
  copia = Dati_Memoria{};
  if (host::LongWork::Closing()) {
    host::LongWork::Aside([&m] { m.reset(); });
    return nullptr;
  }
  if (!m->modificata || !Cn_MDB3 || !Cn_MDB3->IsOpen()) return nullptr;
  completamento.vita = Cn_MDB3->LifeToken();
  completamento.da_fare = true;
  return m;
}

}  // namespace

void Completa_Dati() {
  Passo_Corrente passo("Completa_Dati");
  if (completamento.accanto) {
    completamento.accanto->Finish();
    completamento.accanto.reset();
  }
  if (!completamento.da_fare) return;
  completamento.da_fare = false;
  if (completamento.vita.expired()) {
    completamento.copia.reset();
    return;
  }
  Scrivi_Dati_Da_Scrivere();
  host::LongWork::Aside([] { Completa(false); });
}

void Completa_Dati_Accanto() {
  if (!completamento.da_fare || completamento.accanto) return;
  completamento.da_fare = false;
  if (completamento.vita.expired()) completamento.copia.reset();
  else completamento.accanto.emplace([] { Completa(true); });
}

void Scrivi_Dati_Memoria() {
  if (std::unique_ptr<Dati_Memoria> m = Da_Scrivere()) Scrivi(*m, true);
}

void Rimanda_Dati_Memoria() {
  std::unique_ptr<Dati_Memoria> m = Da_Scrivere();
  if (!m) return;
  // Nothing looks a row up by its key again before the write (a pass that does reads DATI back
  // after completing it): the index's memory goes now.
  m->indice.Svuota();
  completamento.copia = std::move(m);
}

Dati_Memoria* Dati_Da_Scrivere() { return completamento.copia.get(); }

void Scrivi_Dati_Da_Scrivere() {
  if (std::unique_ptr<Dati_Memoria> m = std::move(completamento.copia)) Scrivi(*m, true);
}

}  // namespace kyx
