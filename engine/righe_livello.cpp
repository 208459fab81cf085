#include "engine/righe_livello.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/modello.h"
#include "common/stato_db.h"
#include "db/mdb3.h"
#include "engine/avanzamento.h"
#include "engine/campi.h"
#include "engine/dati_memoria.h"
#include "engine/esecuzione_query.h"
#include "engine/passo_corrente.h"
#include "engine/righe_totale.h"
#include "engine/stato_motore.h"
#include "platform/data/cell_store.h"
#include "platform/data/collation.h"
#include "platform/data/connection.h"
#include "platform/data/recordset.h"
#include "platform/data/table_recordset.h"
#include "platform/host/host.h"
#include "platform/host/long_work.h"
#include "platform/vb/vb.h"

namespace kyx {
namespace {

using motore::Cifre;

size_t C(int n) { return static_cast<size_t>(n); }

std::string Colonna(int i) { return "c" + Cifre(i, 3); }

// Outline columns: R(l) is the column of the "#R<l + 1>(" token, 0 when the layout has none.
std::array<int, 9> Colonne_Schema() {
  std::array<int, 9> R{};
  for (int c = 0; c <= Numero_Colonne; ++c) {
    if (!vb::Like(Col_Calcolo[C(c)], "[#]R[1-9](*")) continue;
    const int l = static_cast<int>(vb::Val(vb::Mid(Col_Calcolo[C(c)], 3))) - 1;
    if (l >= 0 && l < 9) R[C(l)] = c;
  }
  return R;
}

// What the walk does to DATI: a detail row gets its new key (and, with a detail outline, its
// outline cell), and head and subtotal rows are added, each made as a recordset adds it (every cell
// set through its field).
class Destinazione {
 public:
  virtual ~Destinazione() = default;
  // Row n of the walk's rows: its key c000, and the outline column's cell when `schema` is set.
  virtual void Chiave(size_t n, const std::string& c000, int colonna_schema, const std::string* schema) = 0;
  virtual void Nuova(std::vector<data::Value>&& riga) = 0;
};

// The rows of DATI the walk reads, every cell of each, in the order of the index DATI_L (row key,
// then key codes).
struct Righe_Ordinate {
  const data::CellStore* celle = nullptr;
  std::vector<size_t> ordine;
};

// A code as the key-code columns hold it: blank-padded to the level's width, as the merge writes
// it, so that the second query pass finds the subtotal rows by their codes.
std::string Codice(std::string codice, int larghezza) {
  if (static_cast<int>(codice.size()) < larghezza) codice.append(C(larghezza - static_cast<int>(codice.size())), ' ');
  return codice;
}

// The walk over the rows in key order: each detail renumbered, a head row before each new group of
// a level and a subtotal row after each closed one. A close of the program meanwhile (the run ends
// without a result) stops it at the next row: false.
bool Percorri(const Righe_Ordinate& righe, const std::vector<data::FieldInfo>& campi,
              const std::array<int32_t, 10>& Livelli, const std::array<int32_t, 10>& Larghezze, int32_t Ultimo_Valore,
              const std::array<int16_t, 256>& Colonne_Valore, Destinazione& dest) {
  const std::array<int, 9> R = Colonne_Schema();
  const auto chiave_colonna = [](int c) { return c >= 0 && c <= 255 ? Col_Chiave[C(c)] : int16_t{-1}; };
  // Depth: the grouped levels are 0 .. T - 1; the detail rows are at level T.
  const int T = std::clamp(Numero_Livelli - 1 + (Livello_Contatore_2 >= 1 ? 1 : 0), 0, 9);
  const int V = std::clamp<int>(Ultimo_Valore, -1, 255);
  const int RT = T < 9 ? R[C(T)] : 0;
  const bool schema_dettaglio = RT > 0 && R[0] > 0;
  // A column number as the table's columns go (c000 .. c255); a cell past the row's reads empty.
  const auto colonna = [&](int c) { return std::clamp(c, 0, 255); };
  std::vector<int> descrizioni;  // the columns of the "R" description levels
  for (int m = 1; m <= Livello_Contatore_1 && m <= 256; ++m)
    if (Col_Lavoro_3[C(m - 1)] == "R") descrizioni.push_back(colonna(Col_Lavoro_2[C(m - 1)]));
  const int n_chiavi = std::max<int>(Numero_Chiavi_DATI, 0);
  std::vector<int> campo_chiave(C(n_chiavi), -1);  // the fields of k001, k002, ...
  for (int k = 0; k < n_chiavi; ++k)
    for (size_t f = 0; f < campi.size(); ++f)
      if (campi[f].name == "k" + Cifre(k + 1, 3)) campo_chiave[C(k)] = static_cast<int>(f);

  // Key values of the current and the previous row per level; at T the row key itself.
  std::vector<std::string> cur(C(T + 1)), prev(C(T + 1));
  bool primo = true;
  std::vector<std::vector<Totale>> accumulatori(C(T), std::vector<Totale>(C(V + 1)));

  std::vector<data::Value> nuova;
  const auto imposta = [&](int c, const data::Value& v) {
    return c >= 0 ? Imposta_Cella(campi, nuova, C(c), v) : data::Status::Ok();
  };
  const auto nuova_riga = [&](const std::string& c000) {
    nuova.assign(campi.size(), data::Value::Null());
    for (int i = 0; i <= Numero_Colonne; ++i) imposta(i, Col_Valore[C(i)]);
    imposta(0, data::Value(c000));
  };
  // The subtotal row of the group of level l that ends with the row whose values are `v`.
  const auto subtotale = [&](int l, const std::vector<std::string>& v) {
    nuova_riga(vb::Left(v[C(T)], 6) + "3" + Cifre(9 - l, 1) + Cifre(chiave_colonna(Livelli[C(l)]), 3));
    if (R[C(l)] > 0 && R[0] > 0) imposta(R[0], data::Value(v[C(l)]));
    for (int i = 0; i <= V; ++i)
      Totale_Rifiutato(Colonne_Valore[C(i)], imposta(Colonne_Valore[C(i)], accumulatori[C(l)][C(i)].Valore()));
    std::vector<std::string> K(C(n_chiavi));
    const auto aggiungi = [&](int f, const std::string& testo) {
      if (f < 0 || f >= static_cast<int>(Col_Chiave_DATI.size())) return;
      const int k = Col_Chiave_DATI[C(f)];
      if (k >= 1 && k <= n_chiavi) K[C(k - 1)] += testo;
    };
    for (int f = 0; f <= l; ++f) aggiungi(f, Codice(v[C(f)], Larghezze[C(f)]));
    for (int f = l + 1; f <= T; ++f) aggiungi(f, vb::String(std::clamp(Larghezze[C(f)], 0, 255), '\xBF'));
    for (int k = 0; k < n_chiavi; ++k) imposta(campo_chiave[C(k)], data::Value(K[C(k)]));
    dest.Nuova(std::move(nuova));
  };

  const data::CellStore& celle = *righe.celle;
  data::Value w;
  const auto testo = [&](size_t r, int c) {
    if (C(c) >= celle.columns()) return std::string();
    celle.Read(r, C(c), &w);
    return w.kind() == data::Value::Kind::Text ? std::string(w.text()) : w.AsText();
  };
  Avanzamento avanzamento(static_cast<int64_t>(righe.ordine.size()));
  for (size_t i = 0; i < righe.ordine.size(); ++i) {
    if (host::LongWork::Closing()) return false;
    avanzamento.Riga();
    const size_t n = righe.ordine[i];
    // Renumbered in key-code order: the merged details all carry the same key.
    std::string c000 = Cifre(static_cast<int64_t>(i + 1), 6) + "2";
    for (int l = 0; l < T; ++l) cur[C(l)] = testo(n, colonna(Livelli[C(l)]));
    cur[C(T)] = c000;
    // A group changes when any key of its prefix does: an outer change closes and reopens every
    // inner group. The keys are compared one by one, since joined codes of different widths can
    // spell the same text, and as the grouping compared them (JET: no case, no trailing blanks).
    int cambio = T;  // first level whose prefix differs
    for (int l = 0; l < T && !primo; ++l)
      if (!data::JetEqual(cur[C(l)], prev[C(l)])) {
        cambio = l;
        break;
      }
    if (primo) cambio = 0;
    if (!primo)
      for (int l = T - 1; l >= cambio; --l) subtotale(l, prev);
    for (int l = cambio; l < T; ++l) {
      nuova_riga(vb::Left(c000, 6) + "1" + Cifre(l + 1, 1) + Cifre(chiave_colonna(Livelli[C(l)]), 3));
      if (R[C(l)] > 0 && R[0] > 0) imposta(R[0], data::Value(cur[C(l)]));
      for (int k = 0; k < n_chiavi; ++k) imposta(campo_chiave[C(k)], data::Value("-"));
      dest.Nuova(std::move(nuova));
      std::fill(accumulatori[C(l)].begin(), accumulatori[C(l)].end(), Totale());
    }
    for (int i2 = 0; i2 <= V; ++i2) {
      const int c = colonna(Colonne_Valore[C(i2)]);
      if (C(c) >= celle.columns()) continue;
      celle.Read(n, C(c), &w);
      if (w.is_null()) continue;
      for (int l = 0; l < T; ++l) accumulatori[C(l)][C(i2)] += w;
    }
    if (schema_dettaglio) {
      std::string schema;
      if (chiave_colonna(RT) >= 0) {
        schema = testo(n, RT);
        c000 += Cifre(T + 1, 1) + Cifre(chiave_colonna(RT), 3);
      } else {
        // No key of its own: the outline shows the descriptions of the "R" description levels.
        for (int d : descrizioni) schema += testo(n, d) + " ";
        schema = vb::Left(schema, 30);
        if (schema.empty()) schema = " ";
        c000 += Cifre(T + 1, 1) + "999";
      }
      dest.Chiave(n, c000, R[0], &schema);
    } else {
      dest.Chiave(n, c000, 0, nullptr);
    }
    cur[C(T)] = c000;
    prev = cur;
    primo = false;
  }
  if (!primo)
    for (int l = T - 1; l >= 0; --l) subtotale(l, prev);
  return true;
}

// DATI itself: every row read first, in one go, so that the rows added and renumbered never disturb
// the walk; the keys renumbered by row id and the new rows added through the table's recordset, in
// one transaction.
class Tabella : public Destinazione {
 public:
  bool Leggi() {
    campi_ = Rs_Dati->Fields();
    std::string sql = "SELECT rowid";
    for (const data::FieldInfo& f : campi_) sql += ", " + Cn_MDB3->QuoteName(f.name);
    sql += " FROM DATI ORDER BY c000";
    for (int k = 1; k <= Numero_Chiavi_DATI; ++k) sql += ", k" + Cifre(k, 3);
    std::unique_ptr<data::Statement> st;
    if (!Cn_MDB3->Prepare(sql, &st).ok()) return false;
    bool riga = false;
    celle_.Reset(campi_.size());
    std::vector<data::Value> valori(campi_.size());
    Avanzamento avanzamento;
    while (!host::LongWork::Closing() && st->Step(&riga).ok() && riga) {
      avanzamento.Riga();
      rowid_.push_back(st->Read(0).AsInteger());
      for (size_t i = 0; i < valori.size(); ++i) st->Read(static_cast<int>(1 + i), &valori[i]);
      righe_.ordine.push_back(celle_.Append(valori));
    }
    righe_.celle = &celle_;
    return !rowid_.empty();
  }
  const Righe_Ordinate& Righe() const { return righe_; }
  const std::vector<data::FieldInfo>& Campi() const { return campi_; }

  void Chiave(size_t n, const std::string& c000, int colonna_schema, const std::string* schema) override {
    data::Statement* st =
        schema
            ? Prepara(chiave_schema_, "UPDATE DATI SET c000 = ?, " + Colonna(colonna_schema) + " = ? WHERE rowid = ?")
            : Prepara(chiave_, "UPDATE DATI SET c000 = ? WHERE rowid = ?");
    if (!st) return;
    st->Reset();
    int p = 1;
    (void)st->Bind(p++, data::Value(c000));
    if (schema) (void)st->Bind(p++, data::Value(*schema));
    (void)st->Bind(p, data::Value(rowid_[n]));
    (void)st->Run();
  }
  void Nuova(std::vector<data::Value>&& riga) override {
    if (!Rs_Dati->AddNew().ok()) return;
    for (size_t i = 0; i < riga.size(); ++i) (void)Rs_Dati->Set(static_cast<int>(i), riga[i]);
    if (!Rs_Dati->Update().ok()) Rs_Dati->CancelUpdate();
  }
  // The rows read go back to the allocator.
  void Libera() {
    celle_ = data::CellStore();
    std::vector<int64_t>().swap(rowid_);
    righe_ = Righe_Ordinate();
  }

 private:
  data::Statement* Prepara(std::unique_ptr<data::Statement>& st, const std::string& sql) {
    if (!st && !Cn_MDB3->Prepare(sql, &st).ok()) st.reset();
    return st.get();
  }
  std::vector<data::FieldInfo> campi_;
  data::CellStore celle_;
  std::vector<int64_t> rowid_;
  Righe_Ordinate righe_;
  std::unique_ptr<data::Statement> chiave_, chiave_schema_;
};

// The copy of DATI in memory: keys and cells set in place, as the statements set them; the new rows
// join it at its end, in the order they were made, and take their row ids when it is written.
class Copia : public Destinazione {
 public:
  explicit Copia(Dati_Memoria& m) : m_(m) {
    righe_.celle = &m.celle;
    righe_.ordine = Ordine_DATI_L(m);
  }
  const Righe_Ordinate& Righe() const { return righe_; }

  void Chiave(size_t n, const std::string& c000, int colonna_schema, const std::string* schema) override {
    // A value its column refuses (a text longer than the column) leaves the row as it was, as
    // the table refuses the statement.
    data::Value chiave, cella;
    if (!Accetta(0, data::Value(c000), &chiave)) return;
    if (schema && !Accetta(colonna_schema, data::Value(*schema), &cella)) return;
    m_.Scrivi_Cella(n, 0, chiave);
    if (schema) m_.Scrivi_Cella(n, C(colonna_schema), cella);
  }
  void Nuova(std::vector<data::Value>&& riga) override { nuove_.push_back(std::move(riga)); }
  bool Accetta(int colonna, const data::Value& v, data::Value* x) const {
    if (C(colonna) >= m_.campi.size()) return false;
    if (!data::Recordset::Coerce(m_.campi[C(colonna)], v, true, x).ok()) return false;
    // The statements store the text as it is given.
    *x = v;
    return true;
  }
  void Concludi() {
    // The new rows join the index by their codes as the other rows are in it.
    for (const auto& nuova : nuove_) m_.Indicizza_Riga(m_.Aggiungi(nuova, 0));
    m_.modificata = true;
  }

 private:
  Dati_Memoria& m_;
  Righe_Ordinate righe_;
  std::vector<std::vector<data::Value>> nuove_;
};

}  // namespace

void Espandi_Righe_R(const std::array<int32_t, 10>& Livelli, const std::array<int32_t, 10>& Larghezze,
                     int32_t Ultimo_Valore, const std::array<int16_t, 256>& Colonne_Valore) {
  Passo_Corrente passo("Espandi_Righe_R");
  if (Dati_Memoria* m = Dati_In_Memoria()) {
    if (m->Righe() > 0) {
      Copia copia(*m);
      if (Percorri(copia.Righe(), m->campi, Livelli, Larghezze, Ultimo_Valore, Colonne_Valore, copia)) copia.Concludi();
    }
  } else if (Cn_MDB3 && Rs_Dati && Rs_Dati->IsOpen()) {
    Tabella tabella;
    if (tabella.Leggi()) {
      const bool transazione = !Cn_MDB3->InTransaction() && Cn_MDB3->BeginTransaction().ok();
      Percorri(tabella.Righe(), tabella.Campi(), Livelli, Larghezze, Ultimo_Valore, Colonne_Valore, tabella);
      // The commit writes out the pages of every row renumbered, and the rows read go back to the
      // allocator: on hundreds of thousands of rows each takes a while, longer on a busy machine.
      // They run on a thread of their own while the window, gated for the run, keeps its events.
      host::LongWork::Aside([&] {
        if (transazione) (void)Cn_MDB3->Commit();
        tabella.Libera();
      });
      (void)Rs_Dati->MoveFirst();
    }
  }
  // From here on the outline columns are no plain key columns.
  for (int c = 0; c <= Numero_Colonne; ++c)
    if (vb::Like(Col_Calcolo[C(c)], "[#]R[1-9](*")) Col_Chiave[C(c)] = -2;
}

void Espandi_Righe_R() {
  std::array<int32_t, 10> livelli{}, larghezze{};
  const int NL = std::clamp<int>(Numero_Livelli, 0, 9);
  for (int l = 0; l < 9; ++l) livelli[C(l)] = Colonna_Livello[C(l + 1)];
  for (int l = 0; l < NL; ++l) larghezze[C(l)] = Lunghezza_Livello[C(l + 1)];
  // A detail level of "D" tokens below the row levels: its fillers are as wide as its code, as in
  // the subtotal queries of the second pass.
  if (Livello_Contatore_1 > 0 && NL < 10) {
    const int c = std::clamp(Col_Lavoro_2[0], 0, 255);
    larghezze[C(NL)] = Col_Tipo[C(c)];
  }
  Espandi_Righe_R(livelli, larghezze, Ultimo_Valore_Elaborazione(), Query_Colonna);
}

}  // namespace kyx
