#pragma once
// DATI held in memory while a run assembles its rows: the merge of the first pass fills the copy,
// the zero rows, the subtotal rows of "L" levels and the head and subtotal rows of an outline are
// made on it, and it is written into the table once, by one prepared insertion per row, with the
// table's indexes built afterwards, instead of being written, read back, renumbered and added to
// row by row.
//
// Each row keeps the row id it would have had if it had been written at once: a row of the copy
// is row id position + 1 (the table was empty or emptied), a row added later (a subtotal, a head
// row) takes the next free id, in the order the rows were added, as an insertion into the table
// gives it. So the table ends as it would have row for row, row ids included.
//
// The cells are kept by column (data::CellStore: a few bytes a cell, each text once), and the
// index by key codes holds row numbers only: the key of a row is read from its own cells when a
// search meets it. A result of 400,000 rows so costs what its cells need.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/cell_store.h"
#include "platform/data/field.h"
#include "platform/data/status.h"
#include "platform/data/value.h"
#include "platform/host/long_work.h"

namespace kyx {

// The rows of the copy by their key codes (Chiave_Dati_Memoria of the key cells): the first row
// of each key. Open addressing over row numbers and the hashes of their keys. A table that fills
// up is replaced by one twice its size, into which its places move a few at every addition that
// follows (a search looks in both meanwhile): moving them all at once, at half a million rows,
// held the merge a quarter of a second between two of its pumps.
class Indice_Dati_Memoria {
 public:
  Indice_Dati_Memoria() = default;
  ~Indice_Dati_Memoria() { Svuota(); }
  Indice_Dati_Memoria(const Indice_Dati_Memoria&) = delete;
  Indice_Dati_Memoria& operator=(const Indice_Dati_Memoria&) = delete;
  // A moved-from index is empty.
  Indice_Dati_Memoria(Indice_Dati_Memoria&& o) noexcept { *this = std::move(o); }
  Indice_Dati_Memoria& operator=(Indice_Dati_Memoria&& o) noexcept {
    if (this != &o) {
      Svuota();
      posti_ = std::exchange(o.posti_, Tabella{});
      vecchi_ = std::exchange(o.vecchi_, Tabella{});
      spostati_ = std::exchange(o.spostati_, 0);
      chiavi_ = std::exchange(o.chiavi_, 0);
    }
    return *this;
  }

  void Svuota();
  // The row whose key is `chiave` (-1 when none); `chiave_di(r, &h)` writes the key of row r.
  template <typename Chiave_Di>
  int64_t Trova(std::string_view chiave, const Chiave_Di& chiave_di, std::string& h) const {
    const uint32_t hash = Hash(chiave);
    const int64_t r = Trova_In(posti_, hash, chiave, chiave_di, h);
    return r >= 0 || vecchi_.n == 0 ? r : Trova_In(vecchi_, hash, chiave, chiave_di, h);
  }
  // Adds row r under `chiave`, which no row has yet.
  void Aggiungi(std::string_view chiave, size_t r);
  static uint32_t Hash(std::string_view chiave);
  // The places of the table before the last growth that are still to move into the new one.
  size_t Da_Spostare() const { return vecchi_.n - spostati_; }

 private:
  struct Posto {
    uint32_t riga = 0;  // row number + 1; 0 for a free place
    uint32_t hash = 0;
  };
  // A power of two of places, zero when made (a large table mapped from the system: its pages are
  // not written before their places are, nor left in a heap when it goes).
  struct Tabella {
    Posto* p = nullptr;
    size_t n = 0;
  };
  template <typename Chiave_Di>
  static int64_t Trova_In(const Tabella& t, uint32_t hash, std::string_view chiave, const Chiave_Di& chiave_di,
                          std::string& h) {
    if (t.n == 0) return -1;
    for (size_t i = hash & (t.n - 1);; i = (i + 1) & (t.n - 1)) {
      const Posto& p = t.p[i];
      if (p.riga == 0) return -1;
      if (p.hash != hash) continue;
      chiave_di(p.riga - 1, &h);
      if (h == chiave) return static_cast<int64_t>(p.riga - 1);
    }
  }
  static void Metti(Tabella& t, const Posto& p);
  static void Libera(Tabella& t);
  // Moves up to `quanti` places of the old table into the new one.
  void Sposta(size_t quanti);

  Tabella posti_;   // at most half full, counting the places still in vecchi_
  Tabella vecchi_;  // the table before the last growth, while its places move
  size_t spostati_ = 0;
  size_t chiavi_ = 0;  // keys held, in either table
};

struct Dati_Memoria {
  bool aperta = false;
  bool modificata = false;
  bool sostituisci = false;  // the table had rows: they are deleted before the copy is written
  std::vector<std::string> nomi;  // the fields of DATI in table order
  std::vector<data::FieldInfo> campi;  // and their types
  int prima_k = 0;                // field of k001 (the number of fields when there is none)
  data::CellStore celle;          // the rows, one column per field
  std::vector<int64_t> rowid;  // per row: its row id, 0 for a row that takes the next free one
  Indice_Dati_Memoria indice;

  size_t Righe() const { return celle.rows(); }
  // Cell c of row r (Null outside the row).
  data::Value Cella(size_t r, size_t c) const;
  void Leggi_Cella(size_t r, size_t c, data::Value* v) const;
  void Leggi_Riga(size_t r, std::vector<data::Value>* riga) const { celle.ReadRow(r, riga); }
  // Cell c of row r takes v as it is: a value already of the field's type (a code, a row key);
  // any other goes through Imposta_Cella_Memoria.
  void Scrivi_Cella(size_t r, size_t c, const data::Value& v);
  // The row whose key codes are `chiave` (Chiave_Dati_Memoria), or -1.
  int64_t Trova(std::string_view chiave) const;
  // Adds a row with its row id (not yet in the index) and returns its number.
  size_t Aggiungi(const std::vector<data::Value>& riga, int64_t id);
  // Row r joins the index under `chiave` (the key its key cells make), or under its key cells,
  // unless a row of that key is there already.
  void Indicizza_Riga(size_t r, std::string_view chiave);
  void Indicizza_Riga(size_t r);
  // The key of row r from its key cells, into h.
  void Chiave_Riga(size_t r, std::string* h) const;

 private:
  mutable std::string chiave_;  // the key of the row a search meets (reused)
};

// The copy, open or not.
Dati_Memoria& Copia_Dati();
// The copy when it is open, else null: DATI is then the table itself.
Dati_Memoria* Dati_In_Memoria();

// Opens the copy from the rows of DATI (Rs_Dati_L2); false when DATI is not open.
bool Apri_Dati_Memoria();
// Writes the copy into DATI, when it changed, in one transaction, and closes it. DATI's indexes,
// dropped for the write, and the transaction's commit are left to Completa_Dati: every reader of
// DATI by its keys, and every writer but a plain insertion, calls it first.
void Scrivi_Dati_Memoria();
// The copy closed with its write put off: its rows go into DATI with what a write leaves to do
// (Completa_Dati, or beside the finishing, which takes its display copy from them first). Every
// reader of DATI calls Completa_Dati first, as after a write; a plain insertion goes into the
// rows still to write (Dati_Da_Scrivere).
void Rimanda_Dati_Memoria();
// The rows of a write put off, until it is done; else null.
Dati_Memoria* Dati_Da_Scrivere();
// A write put off done now, on the window's thread; its indexes and commit are still left.
void Scrivi_Dati_Da_Scrivere();
// DATI made whole after a write of the copy: a write put off done, its indexes built again and its
// rows committed, on a thread of its own while the window's events run; nothing to do when
// nothing is left. Waits for a completion started beside.
void Completa_Dati();
// The same started beside the window's thread, which goes on with work that does not touch DATI's
// connection (the finishing's passes on the display copy) and calls Completa_Dati before it
// touches that connection again.
void Completa_Dati_Accanto();

// The key of a row as the index DATI_L2 compares its codes: no case, no trailing blanks.
std::string Chiave_Dati_Memoria(const std::vector<data::Value>& chiave);
// The same of key texts, into h (reused: no allocation once it is large enough).
void Chiave_Dati_Memoria(const std::vector<std::string>& chiave, std::string& h);
// The rows by their key codes built anew: the first row of each key.
void Indicizza_Dati_Memoria(Dati_Memoria& m);

// Cell c of row r takes v as the field takes it through a recordset: converted to the field's
// type (data::Recordset::Coerce, the one conversion of every cell the engine writes: a whole
// number into an exact decimal column counts units, not thousandths). A value the field refuses
// (a text too long, a number beyond the 17 digits of an exact column) leaves the cell as it was,
// and the refusal comes back for the caller to report.
data::Status Imposta_Cella(const std::vector<data::FieldInfo>& campi, std::vector<data::Value>& r, size_t c,
                           const data::Value& v);
data::Status Imposta_Cella_Memoria(const Dati_Memoria& m, std::vector<data::Value>& r, size_t c, const data::Value& v);
data::Status Imposta_Cella_Memoria(Dati_Memoria& m, size_t r, size_t c, const data::Value& v);
// Whether a refusal is of a number beyond what its column holds (an exact column's 17 digits): a
// sum the result cannot show, which fails the query or the run. Any other refusal leaves the
// cell as it was, as a field that a statement cannot set keeps its value.
inline bool Fuori_Portata(const data::Status& s) { return s.number() == data::kNumericOverflow; }

// The rows in the order of the index DATI_L: row key, then key codes, compared as the table
// compares text (Null first); rows of equal keys in the order of their row ids, as the index keeps
// them, the rows still without one last.
std::vector<size_t> Ordine_DATI_L(const Dati_Memoria& m);

// Keeps the rows whose flag in `tieni` is set (they keep their row ids).
void Tieni_Righe(Dati_Memoria& m, const std::vector<char>& tieni);

// Removes the rows for which `via` is true (the others keep their row ids). A close of the program
// meanwhile (its run ends without a result) stops it at the next row, with every row kept.
template <typename F>
void Togli_Righe(Dati_Memoria& m, F&& via) {
  std::vector<char> tieni(m.Righe());
  std::vector<data::Value> r;
  bool togli = false;
  for (size_t i = 0; i < tieni.size(); ++i) {
    if (host::LongWork::Closing()) return;
    m.Leggi_Riga(i, &r);
    tieni[i] = !via(static_cast<const std::vector<data::Value>&>(r));
    togli |= !tieni[i];
  }
  if (togli) Tieni_Righe(m, tieni);
}

}  // namespace kyx
