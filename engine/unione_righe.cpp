#include "engine/unione_righe.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/modello.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb3.h"
#include "engine/avanzamento.h"
#include "engine/campi.h"
#include "engine/dati_memoria.h"
#include "engine/passo_corrente.h"
#include "engine/stato_motore.h"
#include "engine/valore_fuori_portata.h"
#include "platform/data/collation.h"
#include "platform/data/connection.h"
#include "platform/data/static_recordset.h"
#include "platform/data/table_recordset.h"
#include "platform/host/long_work.h"
#include "platform/vb/vb.h"

namespace kyx {
namespace {

using motore::Cerca;
using motore::Cifre;
using motore::Numero;

constexpr int kUltima_Colonna = 252;

size_t C(int n) { return static_cast<size_t>(n); }

// The sum of two cells as BASIC adds variants: Null with anything is Null, two whole numbers stay
// whole, a decimal and a decimal or whole number stay an exact decimal, anything else is a Double.
data::Value Somma(const data::Value& a, const data::Value& b) {
  if (a.is_null() || b.is_null()) return data::Value::Null();
  if (a.kind() == data::Value::Kind::Integer && b.kind() == data::Value::Kind::Integer) return data::Value(a.integer() + b.integer());
  if (a.kind() == data::Value::Kind::Double || b.kind() == data::Value::Kind::Double) return data::Value(a.AsDouble() + b.AsDouble());
  data::ExactSum s;
  s.Add(a);
  s.Add(b);
  return s.Result();
}

// What one run of the merge knows about its query.
struct Query {
  int16_t q = 0;
  int32_t passata = 1;
  int32_t mancanti = 0;  // leading row levels the query's system lacks
  bool conta = false;       // "Select ": each matched row counts 1
  bool incrociata = false;  // "sELECT " / "select "
  int slot = 1;             // S: data-set slots of the query's system
  int prima = 0;            // f: first entry of the item map
  int ultima = 0;           // c: index of the last item
  std::vector<bool> coperti;  // slot s - 1 read by the query
  // Row levels actually taken (a level whose key is unset or unknown has no field in the work
  // rows): the work field of level n, or -1; and how many there are, the offset of the first
  // description code.
  std::vector<int> campo_livello;
  int livelli = 0;
};

// The taken levels of the run: those with a code width (Chiavi_Riga gives one to every level it
// takes and none to the levels it skips).
void Livelli_Presi(Query& Q) {
  Q.campo_livello.assign(C(std::max<int>(Numero_Livelli, 0) + 1), -1);
  Q.livelli = 0;
  for (int n = 1; n <= Numero_Livelli && n < static_cast<int>(Lunghezza_Livello.size()); ++n)
    if (Lunghezza_Livello[C(n)] > 0) Q.campo_livello[C(n)] = Q.livelli++;
}

// The user closed the program: a merge stops at its next row (the window's events run between
// blocks of rows, and the close comes with them), and the run ends without a result.
bool Chiusura() { return host::LongWork::Closing(); }

int unione_aperta = 0;  // Inizia_Unione without Concludi_Unione
int64_t riga = -1;      // the current result row in the copy of DATI (-1: none)

bool Apri_Immagine() { return Apri_Dati_Memoria(); }

// The copy written back. DATI is then read or changed by its keys at once, unless the write is
// the first pass's last (`completa` false): the write itself, its indexes and commit are left to
// whatever reads it next, or to the finishing, which runs them beside its own passes.
void Scrivi_Immagine(bool completa = true) {
  riga = -1;
  if (!completa) return Rimanda_Dati_Memoria();
  Scrivi_Dati_Memoria();
  Completa_Dati();
}

// The first cell of the merge that refused its value (Accumula_Totali): ok while none did.
data::Status rifiuto;

// The cell c of the current result row.
data::Value Cella(int c) { return riga >= 0 ? Copia_Dati().Cella(static_cast<size_t>(riga), C(c)) : Rs_Dati_L2->Field(c); }
// The cell takes v converted to its column's type, in the copy as in the table: a count of 1
// into an exact column is 1.000, not one thousandth. A sum beyond what the column holds is the
// merge's failure.
void Imposta_Cella(int c, const data::Value& v) {
  const data::Status s =
      riga >= 0 ? Imposta_Cella_Memoria(Copia_Dati(), static_cast<size_t>(riga), C(c), v) : Rs_Dati_L2->Set(c, v);
  if (Fuori_Portata(s) && rifiuto.ok()) rifiuto = Valore_Fuori_Portata(c, Cella);
}

int Colonna_Voce(const Query& Q, int j) { return Query_Colonna[C(Q.prima + j)]; }

// The work field (counted after the description codes, as Accumula_Totali counts it) of value j
// of the query for data-set slot s: with the slot key among the row levels every value comes once
// per slot, value by value; else once.
int Scarto_Voce(const Query& Q, int j, int s) { return Livello_Indice > 0 ? Q.livelli + j * Q.slot + s - 1 : Q.livelli + j; }

// A cross-tab query whose values go to the generated column that the code in the work row names;
// one spread by the slot key alone (no slot row level) gives value j of the row to column j.
bool Per_Codice(const Query& Q) {
  return Q.incrociata && (Livello_Indice > 0 || Col_VCK[C(std::clamp(Colonna_Voce(Q, 0), 0, 255))] != Sinf_Idx_Key);
}

// The work field (counted as Scarto_Voce counts) of the value of slot s of a cross-tab row; the
// column code stands right before the values.
int Scarto_Incrociato(const Query& Q, int s) { return Q.livelli + (Livello_Indice > 0 ? s : 1); }

// The item of the query whose generated column has the code `codice`, or -1. The code compares
// as the grouping did (JET): the code list and the value query may each spell a code of several
// spellings ("NORD", "nord") their own way.
int Voce_Codice(const Query& Q, const std::string& codice) {
  for (int j = 0; j <= Q.ultima; ++j)
    if (data::JetEqual(Col_VCC[C(std::clamp(Colonna_Voce(Q, j), 0, 255))], codice)) return j;
  return -1;
}

// The generated column of the query whose code is `codice`, or -1.
int Colonna_Codice(const Query& Q, const std::string& codice) {
  const int j = Voce_Codice(Q, codice);
  return j < 0 ? -1 : Colonna_Voce(Q, j);
}

// The slots the query reads: the key-selection flags of its first element (every element of one
// query has the same flags). Without an element to ask, every slot counts.
std::vector<bool> Slot_Coperti(const Query& Q) {
  std::vector<bool> coperti(C(std::max(Q.slot, 0)), true);
  for (int e = 1; e <= Numero_Elementi && e < 256; ++e) {
    if (Elem_Colonna[C(e)] != Colonna_Voce(Q, 0) || Elem_Riga[C(e)] != Query_Riga[C(Q.prima)]) continue;
    for (int s = 1; s <= Q.slot && s <= 64; ++s) coperti[C(s - 1)] = Col_Where_Flag[C(e)][C(s - 1)] != 0;
    break;
  }
  return coperti;
}

std::string Campo_Lavoro(int i) { return Rs_Lavoro->Field(i).AsText(); }

// A work row's codes and the key of its result row, kept from row to row so that finding a row
// already made allocates nothing.
struct Chiave_Lavoro {
  std::vector<std::string> chiave;       // one text per key-code column of DATI
  std::vector<std::string> livelli;      // the codes of the level columns
  std::vector<std::string> descrizioni;  // the codes of the description columns
  std::string h;                         // the key as the copy of DATI indexes it
};

// Text t of the work row's field i.
void Testo_Lavoro(int i, std::string& t) {
  const data::Value& v = Rs_Lavoro->Field(i);
  if (v.kind() == data::Value::Kind::Text) t.assign(v.text()); else t = v.AsText();
}

// The key of the result row of the current work row (slot s at the slot level), one text per
// key-code column of DATI, and the codes of its level columns.
void Chiave_Risultato(const Query& Q, int s, Chiave_Lavoro& k) {
  k.chiave.resize(C(std::max<int>(Numero_Chiavi_DATI, 0)));
  for (std::string& t : k.chiave) t.clear();
  // Padded to the code's width: direction A cuts the codes out of k001 by those widths.
  const auto aggiungi = [&](int campo, const std::string& codice, int larghezza) {
    if (campo < 0 || campo >= static_cast<int>(Col_Chiave_DATI.size())) return;
    const int n = Col_Chiave_DATI[C(campo)];
    if (n < 1 || n > static_cast<int>(k.chiave.size())) return;
    std::string& t = k.chiave[C(n - 1)];
    t += codice;
    if (static_cast<int>(codice.size()) < larghezza) t.append(C(larghezza - static_cast<int>(codice.size())), ' ');
  };
  k.livelli.resize(C(std::max<int>(Numero_Livelli, 0)));
  for (int n = 1; n <= Numero_Livelli; ++n) {
    std::string& codice = k.livelli[C(n - 1)];
    const int campo = Q.campo_livello[C(n)];
    if (campo < 0) {  // a level not taken has no code
      codice.clear();
      continue;
    }
    if (n == Livello_Indice) codice = Cifre(s, 2); else Testo_Lavoro(campo, codice);
    // The key codes of DATI are those of the taken levels, in order.
    aggiungi(campo, codice, Lunghezza_Livello[C(n)]);
  }
  k.descrizioni.resize(C(std::max<int>(Livello_Contatore_1, 0)));
  for (int m = 1; m <= Livello_Contatore_1; ++m) {
    std::string& codice = k.descrizioni[C(m - 1)];
    Testo_Lavoro(Q.livelli + m - 1, codice);
    aggiungi(Q.livelli + m - 1, codice, Col_Tipo[C(std::clamp(Col_Lavoro_2[C(m - 1)], 0, 255))]);
  }
  Chiave_Dati_Memoria(k.chiave, k.h);
}

// Makes the result row of the current work row current in the copy of DATI, adding it when it is
// missing.
void Riga_Risultato(const Query& Q, int s) {
  static Chiave_Lavoro k;
  Chiave_Risultato(Q, s, k);
  Dati_Memoria& immagine = Copia_Dati();
  if (!k.chiave.empty()) {
    riga = immagine.Trova(k.h);
    if (riga >= 0) return;
  }
  static std::vector<data::Value> r;
  r.assign(immagine.nomi.size(), data::Value());
  const auto imposta = [&](int c, const data::Value& v) {
    // Column 0 is the row key: a level or description column is never there.
    if (c > 0 && C(c) < r.size()) r[C(c)] = v;
  };
  for (int i = 0; i <= Numero_Colonne && C(i) < r.size(); ++i) r[C(i)] = Col_Valore[C(i)];
  for (int n = 1; n <= Numero_Livelli; ++n)
    if (Q.campo_livello[C(n)] >= 0) imposta(Colonna_Livello[C(n)], data::Value(k.livelli[C(n - 1)]));
  for (int m = 1; m <= Livello_Contatore_1; ++m) imposta(Col_Lavoro_2[C(m - 1)], data::Value(k.descrizioni[C(m - 1)]));
  for (size_t j = 0; j < k.chiave.size() && C(immagine.prima_k) + j < r.size(); ++j)
    r[C(immagine.prima_k) + j] = data::Value(k.chiave[j]);
  const size_t n = immagine.Aggiungi(r, static_cast<int64_t>(immagine.Righe() + 1));
  if (!k.chiave.empty()) immagine.Indicizza_Riga(n, k.h);
  riga = static_cast<int64_t>(n);
  immagine.modificata = true;
}

void Salva() {
  if (riga >= 0) {
    riga = -1;
    return;
  }
  if (!Rs_Dati_L2->Update().ok()) Rs_Dati_L2->CancelUpdate();
}

// The value of a cross-tab work row for slot s goes to the generated column whose code it names.
void Valore_Incrociato(const Query& Q, int s) {
  const int col = Colonna_Codice(Q, Campo_Lavoro(Q.livelli + Livello_Contatore_1));
  if (col >= 0) Accumula_Totali(Q.conta, col, Scarto_Incrociato(Q, s), Q.passata);
}

// Runs a walk over DATI's own rows in one transaction (the work database needs no durability).
template <typename F>
void In_Transazione(F&& f) {
  const bool t = Cn_MDB3 && Cn_MDB3->IsOpen() && !Cn_MDB3->InTransaction() && Cn_MDB3->BeginTransaction().ok();
  f();
  if (t) (void)Cn_MDB3->Commit();
}

// Direction B: every work row into its result row. The work fields: the codes of the taken row
// levels, the description codes, the items; an item's offset counts from the first of them.
void Direzione_B(const Query& Q) {
  Passo_Corrente passo("Direzione_B");
  if (Rs_Lavoro->BeforeFirst() && Rs_Lavoro->AfterLast()) return;
  if (!Rs_Lavoro->MoveFirst().ok()) return;
  const int NL = Numero_Livelli;
  if (NL <= 0) {  // B2: the fixed rows of a layout without row levels
    // Item j goes into the fixed row of its element. A cross-tab query's generated columns all
    // come from one element, on its row: a row spread by the slot key gives value j to column j
    // as a value query does; one by another key gives its one value to the column of its code.
    // So a layout run with no row level (its level not chosen, or left out) shows in its
    // cross-tab columns what the same data grouped by any level add up to, not 0.
    const auto voce = [&](int j, int scarto) {
      const std::string chiave = Cifre(Query_Riga[C(Q.prima + j)], 6) + "2";
      if (!Rs_Dati_L2->Seek({data::Value(chiave)}).ok() || Rs_Dati_L2->AfterLast()) return;
      Accumula_Totali(Q.conta, Colonna_Voce(Q, j), scarto, Q.passata);
      Salva();
    };
    Scrivi_Immagine();
    In_Transazione([&] {
      Avanzamento avanzamento(Rs_Lavoro->RecordCount());
      for (; !Rs_Lavoro->AfterLast() && rifiuto.ok() && !Chiusura(); (void)Rs_Lavoro->MoveNext()) {
        avanzamento.Riga();
        if (Per_Codice(Q)) {
          const int j = Voce_Codice(Q, Campo_Lavoro(Q.livelli + Livello_Contatore_1));
          if (j >= 0) voce(j, Scarto_Incrociato(Q, 1));
          continue;
        }
        for (int j = 0; j <= Q.ultima; ++j) voce(j, j);
      }
    });
    return;
  }
  if (!Apri_Immagine()) return;
  Avanzamento avanzamento(Rs_Lavoro->RecordCount());
  for (; !Rs_Lavoro->AfterLast() && rifiuto.ok() && !Chiusura(); (void)Rs_Lavoro->MoveNext()) {
    avanzamento.Riga();
    if (Livello_Indice > 0) {  // B1: one result row per data-set slot
      for (int s = 1; s <= std::min<int>(Sinf_Idx_Max, Q.slot); ++s) {
        if (!Q.coperti[C(s - 1)]) continue;
        Riga_Risultato(Q, s);
        if (!Per_Codice(Q)) {
          for (int j = 0; j <= Q.ultima; ++j) Accumula_Totali(Q.conta, Colonna_Voce(Q, j), Scarto_Voce(Q, j, s), Q.passata);
        } else {
          Valore_Incrociato(Q, s);
        }
        Salva();
      }
    } else {  // B3
      Riga_Risultato(Q, 0);
      if (!Per_Codice(Q)) {
        for (int j = 0; j <= Q.ultima; ++j) Accumula_Totali(Q.conta, Colonna_Voce(Q, j), Scarto_Voce(Q, j, 0), Q.passata);
      } else {
        Valore_Incrociato(Q, 1);
      }
      Salva();
    }
  }
}

// The work rows by the codes of their first `livelli` text fields (as DATI2's index compares
// them): the position of the first row of each key.
std::unordered_map<std::string, int64_t> Indice_Lavoro(data::StaticRecordset& lavoro, int livelli) {
  Passo_Corrente passo("Indice_Lavoro");
  std::unordered_map<std::string, int64_t> indice;
  std::vector<int> testi;
  for (int i = 0; i < lavoro.FieldCount() && static_cast<int>(testi.size()) < livelli; ++i)
    if (lavoro.Fields()[C(i)].type == data::FieldType::Text) testi.push_back(i);
  if (lavoro.BeforeFirst() && lavoro.AfterLast()) return indice;
  if (!lavoro.MoveFirst().ok()) return indice;
  std::vector<data::Value> chiave(testi.size());
  Avanzamento avanzamento(lavoro.RecordCount());
  for (int64_t p = 1; !lavoro.AfterLast() && !Chiusura(); (void)lavoro.MoveNext(), ++p) {
    avanzamento.Riga(&lavoro);
    for (size_t i = 0; i < testi.size(); ++i) chiave[i] = lavoro.Field(testi[i]);
    indice.try_emplace(Chiave_Dati_Memoria(chiave), p);
  }
  return indice;
}

// Direction A: every detail and subtotal row of DATI takes the values of its work row.
void Direzione_A(const Query& Q) {
  auto* lavoro = dynamic_cast<data::StaticRecordset*>(Rs_Lavoro.get());
  Scrivi_Immagine();
  if (!lavoro || (Rs_Dati_L2->BeforeFirst() && Rs_Dati_L2->AfterLast())) return;
  const int NL = Numero_Livelli;
  if (NL <= 0) return;
  const auto indice = Indice_Lavoro(*lavoro, Q.livelli);
  if (!Rs_Dati_L2->MoveFirst().ok()) return;
  const char riempitivo = '\xBF';
  Passo_Corrente passo("Direzione_A");
  In_Transazione([&] {
    Avanzamento avanzamento(Rs_Dati_L2->RecordCount());
    for (; !Rs_Dati_L2->AfterLast() && rifiuto.ok() && !Chiusura(); (void)Rs_Dati_L2->MoveNext()) {
      avanzamento.Riga();
      const std::string c000 = Rs_Dati_L2->Field(0).AsText();
      const std::string tipo = vb::Mid(c000, 7, 1);
      if (tipo != "2" && tipo != "3") continue;
      int livello = static_cast<int>(vb::Val(vb::Mid(c000, 8, 1)));
      if (tipo == "3") livello = 10 - livello;
      livello = std::clamp(livello, 0, 9);
      const std::string k001 = Rs_Dati_L2->Field("k001").AsText();
      std::vector<data::Value> chiave;
      std::string t;
      long pos = 1;
      for (int n = 1; n <= NL; ++n) {
        if (Q.campo_livello[C(n)] < 0) continue;  // not taken: no code in the row or the work rows
        const long w = Lunghezza_Livello[C(n)];
        if (n <= Q.mancanti) {
          chiave.emplace_back(vb::String(w, riempitivo));
        } else if (n == Livello_Indice) {
          chiave.emplace_back("ii");
          t = vb::Mid(k001, pos, w);
        } else {
          chiave.emplace_back(vb::Mid(k001, pos, w));
        }
        pos += w;
      }
      int primo = 1, ultimo = 1;
      if (Livello_Indice > 0) {
        if (t == "\xBF\xBF") {
          ultimo = Q.slot;
        } else {
          primo = ultimo = static_cast<int>(vb::Val(t));
        }
        if (primo > Q.slot || primo <= 0) continue;
      }
      const auto trovata = indice.find(Chiave_Dati_Memoria(chiave));
      if (trovata == indice.end() || !lavoro->SetAbsolutePosition(trovata->second).ok()) continue;
      if (!Q.incrociata) {
        for (int s = primo; s <= ultimo; ++s) {
          for (int j = 0; j <= Q.ultima; ++j) {
            const int col = Colonna_Voce(Q, j);
            Accumula_Totali(false, col, Scarto_Voce(Q, j, s), Q.passata);
            if (col >= 0 && col <= 255) Col_Livello_Totale[C(livello)][C(col)] = 0;
          }
        }
      }
      Salva();
    }
  });
}

// What the merge of query q (run in pass Passata) knows about it.
Query Prepara_Query(int16_t q, int32_t Passata, int32_t Livelli_Mancanti) {
  const size_t x = C(q);
  Query Q;
  Q.q = q;
  Q.passata = Passata;
  Q.mancanti = Livelli_Mancanti;
  Q.conta = Query_Testo[x].compare(0, 6, "Select") == 0;
  Q.incrociata = !Query_Testo[x].empty() && Query_Testo[x][0] == 's';
  Q.slot = Sinf_Idx_Max;
  const std::string sistema = vb::Trim(Query_Sistema[x]);
  if (!sistema.empty() && Cerca(Rs_Sinf.get(), {sistema})) Q.slot = static_cast<int>(Numero(*Rs_Sinf, "IDX_MAX"));
  Q.slot = std::clamp(Q.slot, 0, 64);
  Q.prima = Query_Inizio[x];
  Q.ultima = std::min<int>(Query_Ultimo[x], 255 - Q.prima);
  Q.coperti = Slot_Coperti(Q);
  Livelli_Presi(Q);
  return Q;
}

}  // namespace

void Accumula_Totali(bool Conta, int32_t Colonna, int32_t Scarto, int32_t Passata) {
  if (Colonna > kUltima_Colonna || Colonna < 0 || !Rs_Lavoro || (riga < 0 && !Rs_Dati_L2)) return;
  const size_t c = C(Colonna);
  if (Conta) {
    Imposta_Cella(Colonna, Somma(Cella(Colonna), data::Value(1)));
    Totali[0][c] += data::Value(int64_t{1});
    return;
  }
  const int64_t campo = int64_t{Livello_Contatore_1} + Scarto;
  if (campo < 0 || campo >= Rs_Lavoro->FieldCount()) return;  // no such field: nothing changes
  const data::Value& v = Rs_Lavoro->Field(static_cast<int>(campo));
  Imposta_Cella(Colonna, Somma(v, Cella(Colonna)));
  // A Null value cannot join the total: the total keeps what it had.
  if (Passata == 1 && !v.is_null()) Totali[0][c] += v;
}

void Inizia_Unione() { ++unione_aperta; }

void Concludi_Unione() {
  if (unione_aperta > 0) --unione_aperta;
  if (unione_aperta == 0) Scrivi_Immagine(false);
}

Cella_Risultato Cella_Lavoro(int16_t Query_, int Campo, const std::function<data::Value(int)>& Riga) {
  Cella_Risultato cella;
  if (Query_ < 0 || Query_ >= kMassimo_Query) return cella;
  const Query Q = Prepara_Query(Query_, 1, 0);
  const auto testo = [&](int i) {
    const data::Value v = Riga(i);
    return v.is_null() ? std::string() : vb::Trim(v.AsText());
  };
  cella.Codici.assign(C(std::max<int>(Numero_Livelli, 0)), "");
  for (int n = 1; n <= Numero_Livelli; ++n)
    if (Q.campo_livello[C(n)] >= 0) cella.Codici[C(n - 1)] = testo(Q.campo_livello[C(n)]);
  // The field as Accumula_Totali counts it, and the slot whose value it is (0: none).
  const int scarto = Campo - Livello_Contatore_1;
  int slot = 0;
  if (Per_Codice(Q)) {
    for (int s = 1; s <= (Livello_Indice > 0 ? Q.slot : 1) && slot == 0; ++s)
      if (Scarto_Incrociato(Q, s) == scarto) slot = s;
    if (slot > 0) cella.Colonna = Colonna_Codice(Q, testo(Q.livelli + Livello_Contatore_1));
  } else {
    for (int j = 0; j <= Q.ultima && cella.Colonna < 0; ++j)
      for (int s = Livello_Indice > 0 ? 1 : 0; s <= (Livello_Indice > 0 ? Q.slot : 0); ++s)
        if (Scarto_Voce(Q, j, s) == scarto) {
          cella.Colonna = Colonna_Voce(Q, j);
          slot = s;
          break;
        }
  }
  if (Livello_Indice > 0 && Livello_Indice <= Numero_Livelli && slot > 0) cella.Codici[C(Livello_Indice - 1)] = Cifre(slot, 2);
  return cella;
}

data::Status Unisci_Righe(int16_t Query_, int32_t Passata, int32_t Livelli_Mancanti) {
  if (Query_ < 0 || Query_ >= kMassimo_Query) return data::Status::Ok();
  rifiuto = data::Status::Ok();
  const Query Q = Prepara_Query(Query_, Passata, Livelli_Mancanti);
  if (Rs_Dati_L2 && Rs_Dati_L2->IsOpen() && Rs_Lavoro && Rs_Lavoro->IsOpen()) {
    const std::string sistema = vb::Trim(Query_Sistema[C(Query_)]);
    const bool a = !sistema.empty() && Tipo_DB_Server != "3" && Tipo_DB_Server != "4" && Numero_Livelli != 0;
    if (a) Direzione_A(Q);
    else Direzione_B(Q);
  }
  riga = -1;
  // Outside a run's first pass the copy of DATI goes back at once.
  if (unione_aperta == 0) Scrivi_Immagine();
  if (Rs_Lavoro) (void)Rs_Lavoro->Close();
  Rs_Lavoro.reset();
  return std::exchange(rifiuto, data::Status::Ok());
}

}  // namespace kyx
