#include "engine/ordinamento.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/modello.h"
#include "engine/campi.h"
#include "engine/stato_motore.h"
#include "platform/data/collation.h"
#include "platform/data/static_recordset.h"
#include "platform/host/long_work.h"
#include "platform/vb/vb.h"

namespace kyx {
namespace {

using motore::Cifre;

std::string Nome_Colonna(int c) { return "c" + Cifre(c, 3); }  // Format(c, "\c000")

data::StaticRecordset* Griglia() {
  auto* rs = dynamic_cast<data::StaticRecordset*>(Rs_Griglia.get());
  return rs && rs->IsOpen() ? rs : nullptr;
}

// Characters 7 and 8 of a row key (the row kind and the level digit), 0 where the key is shorter.
struct Tipo {
  char tipo = 0, livello = 0;
  // Mid(c000, 7, 2) equal to the two characters of `t`.
  bool operator==(const char* t) const { return livello != 0 && tipo == t[0] && livello == t[1]; }
};

// Six digits, as Format(n, "000000"); more when n needs them.
void Aggiungi_Cifre(std::string& testo, int64_t n) {
  if (n >= 0 && n <= 999999) {
    char c[6];
    for (int i = 5; i >= 0; --i, n /= 10) c[i] = static_cast<char>('0' + n % 10);
    testo.append(c, 6);
  } else {
    testo += Cifre(n, 6);
  }
}

// The rows in the order of `sort`, as bookmarks, with the recordset left in that order.
std::vector<int64_t> Righe_In_Ordine(data::StaticRecordset& rs, const std::string& sort) {
  std::vector<int64_t> righe;
  righe.reserve(static_cast<size_t>(std::max<int64_t>(0, rs.RecordCount())));
  (void)rs.SetSort(sort);
  for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) righe.push_back(rs.Bookmark());
  return righe;
}

// Gives field `campo` of the rows `righe` (bookmarks) the texts `valore(i)`, as Set and Update
// row by row would; a value the field refuses leaves the row as it was.
template <class Valore>
void Scrivi(data::StaticRecordset& rs, int campo, const std::vector<int64_t>& righe, const Valore& valore) {
  if (!rs.IsConnected()) {
    data::Value v;
    for (size_t i = 0; i < righe.size(); ++i) {
      v.AssignText(valore(i));
      (void)rs.SetFieldOf(righe[i], campo, v);
    }
    return;
  }
  // Connected, each change goes to the table too: through the rows themselves.
  std::unordered_map<int64_t, size_t> dove;
  for (size_t i = 0; i < righe.size(); ++i) dove[righe[i]] = i;
  for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) {
    const auto it = dove.find(rs.Bookmark());
    if (it == dove.end()) continue;
    if (!rs.Set(campo, data::Value(std::string(valore(it->second)))).ok() || !rs.Update().ok()) rs.CancelUpdate();
  }
}

}  // namespace

// The passes below are those of the sort as first written (the subtotal rows of each level ranked
// by the asked column, then every row given the rank of the subtotal that closes its group,
// walking backwards in key order), made on the rows held in memory: the two orders are taken once
// from the recordset's own sort, the row keys are read once, and the group keys are written once.
// Rows are named by their key text, as the passes always named them: rows that share their key
// (an outline has none, Espandi_Righe_R) share one group key.
void Ordina_Per_Valore() {
  data::StaticRecordset* griglia = Griglia();
  if (!griglia || (griglia->BeforeFirst() && griglia->AfterLast())) return;
  data::StaticRecordset& rs = *griglia;
  const int G = Numero_Colonne + 1, W = Numero_Colonne + 2;
  if (W >= rs.FieldCount()) return;
  const std::string ordine = Nome_Colonna(Colonna_Ordinamento) + Verso_Ordinamento;
  const int passate = std::clamp((Numero_Livelli == 1 ? 1 : Numero_Livelli - 1) + (Livello_Contatore_2 > 0 ? 1 : 0), 0, 9);

  // Backwards in key order, then in the order of the asked column (the order the recordset is
  // left in, as the passes left it).
  const std::vector<int64_t> indietro = Righe_In_Ordine(rs, "c000 DESC ");
  const std::vector<int64_t> per_valore = Righe_In_Ordine(rs, ordine);
  int64_t massimo = -1;
  for (const int64_t b : indietro) massimo = std::max(massimo, b);
  const auto n = static_cast<size_t>(massimo + 1);

  // The kind and level of every row, and the number of its key text. Equal texts sort next to
  // each other backwards in key order (among the texts equal for the collation, equal bytes are
  // looked for).
  std::vector<Tipo> tipo(n);
  std::vector<int> numero(n, -1);
  int numeri = 0;
  {
    std::string testi;                       // the texts of the current run of equal keys
    std::vector<std::pair<size_t, size_t>> gruppo;  // their place in `testi`, with their number
    std::vector<int> numeri_gruppo;
    std::string precedente;
    for (size_t i = 0; i < indietro.size(); ++i) {
      const auto b = static_cast<size_t>(indietro[i]);
      const data::Value& v = rs.FieldOf(indietro[i], 0);
      std::string_view testo;
      std::string altro;
      if (v.kind() == data::Value::Kind::Text) {
        testo = v.text();
      } else {
        altro = v.AsText();
        testo = altro;
      }
      if (testo.size() >= 7) tipo[b].tipo = testo[6];
      if (testo.size() >= 8) tipo[b].livello = testo[7];
      if (i == 0 || testo != precedente) {
        if (i == 0 || !data::JetEqual(testo, precedente)) {
          testi.clear();
          gruppo.clear();
          numeri_gruppo.clear();
        }
        for (size_t j = 0; j < gruppo.size() && numero[b] < 0; ++j)
          if (std::string_view(testi).substr(gruppo[j].first, gruppo[j].second) == testo) numero[b] = numeri_gruppo[j];
        if (numero[b] < 0) {
          numero[b] = numeri++;
          gruppo.emplace_back(testi.size(), testo.size());
          numeri_gruppo.push_back(numero[b]);
          testi += testo;
        }
        precedente.assign(testo);
      } else {
        numero[b] = numero[static_cast<size_t>(indietro[i - 1])];
      }
    }
  }
  // The group key of each number, and whether the passes gave it one (as an entry of a map).
  std::vector<std::string> chiavi(static_cast<size_t>(numeri));
  std::vector<char> presente(static_cast<size_t>(numeri), 0);

  std::vector<int64_t> subtotali;
  std::vector<std::string> ranghi;
  for (int p = 1; p <= passate; ++p) {
    const char S[2] = {'3', static_cast<char>('0' + 10 - p)}, H[2] = {'1', static_cast<char>('0' + p)};
    // a. The subtotal rows of this pass ranked by their value.
    subtotali.clear();
    ranghi.clear();
    for (const int64_t b : per_valore) {
      if (!(tipo[static_cast<size_t>(b)] == S)) continue;
      subtotali.push_back(b);
      // The rank is read before the vector grows: within one call the order of the arguments is
      // the compiler's choice, and one that grows the vector first would rank from 2.
      const auto rango = static_cast<int64_t>(ranghi.size()) + 1;
      Aggiungi_Cifre(ranghi.emplace_back(), rango);
    }
    Scrivi(rs, W, subtotali, [&](size_t i) -> const std::string& { return ranghi[i]; });
    // b. Backwards in key order every row meets the subtotal that closes its group first.
    std::string corrente = "999999";
    for (const int64_t b : indietro) {
      const Tipo t = tipo[static_cast<size_t>(b)];
      const bool subtotale = t == S;
      const auto k = static_cast<size_t>(numero[static_cast<size_t>(b)]);
      if (subtotale) corrente = rs.FieldOf(b, W).AsText();
      std::string& chiave = chiavi[k];
      presente[k] = 1;
      if (p == 1) chiave.clear();
      chiave += corrente;
      if (t == H) chiave += "000000";
      if (subtotale) chiave += "999999";
    }
  }
  // The details of a group by their own value.
  int64_t contatore = 0;
  const bool solo_valore = Numero_Livelli == 1 && Livello_Contatore_2 == 0;
  for (const int64_t b : per_valore) {
    if (tipo[static_cast<size_t>(b)].tipo != '2') continue;
    const auto k = static_cast<size_t>(numero[static_cast<size_t>(b)]);
    std::string& chiave = chiavi[k];
    // A row the passes did not reach goes on from the key text it has.
    if (solo_valore) chiave.clear();
    else if (!presente[k]) chiave = rs.FieldOf(b, G).AsText();
    Aggiungi_Cifre(chiave, ++contatore);
    presente[k] = 1;
  }

  // The group keys grow by up to twelve characters per level, so a deep outline can make them
  // longer than their column: then each key is replaced by its rank among the keys (six digits,
  // by byte order, equal keys sharing one), which sorts the same way.
  const int larghezza = rs.Fields()[static_cast<size_t>(G)].size;
  size_t lunghezza = 0;
  for (size_t k = 0; k < chiavi.size(); ++k)
    if (presente[k]) lunghezza = std::max(lunghezza, chiavi[k].size());
  if (larghezza > 0 && lunghezza > static_cast<size_t>(larghezza)) {
    std::vector<int> ordinati;
    for (size_t k = 0; k < chiavi.size(); ++k)
      if (presente[k]) ordinati.push_back(static_cast<int>(k));
    std::sort(ordinati.begin(), ordinati.end(),
              [&](int a, int b) { return chiavi[static_cast<size_t>(a)] < chiavi[static_cast<size_t>(b)]; });
    std::vector<std::string> rango(chiavi.size());
    int64_t r = 0;
    for (size_t i = 0; i < ordinati.size(); ++i) {
      const auto k = static_cast<size_t>(ordinati[i]);
      if (i == 0 || chiavi[k] != chiavi[static_cast<size_t>(ordinati[i - 1])]) ++r;
      Aggiungi_Cifre(rango[k], r);
    }
    for (int k : ordinati) chiavi[static_cast<size_t>(k)] = std::move(rango[static_cast<size_t>(k)]);
  }
  // Written once, every row that has a group key (backwards in key order: the keys were made in
  // that order and lie in memory that way).
  std::vector<int64_t> scritte;
  scritte.reserve(indietro.size());
  for (const int64_t b : indietro)
    if (presente[static_cast<size_t>(numero[static_cast<size_t>(b)])]) scritte.push_back(b);
  Scrivi(rs, G, scritte, [&](size_t i) -> const std::string& {
    return chiavi[static_cast<size_t>(numero[static_cast<size_t>(scritte[i])])];
  });
}

namespace {

void Applica_Ordinamento(data::StaticRecordset* rs) {
  const std::string colonna = Nome_Colonna(Colonna_Ordinamento);
  // A sort column the result no longer has (left by an earlier result) sorts by the row key alone.
  if (Modo_Griglia == 3 && (Colonna_Ordinamento < 0 || Colonna_Ordinamento > Numero_Colonne ||
                            Colonna_Ordinamento >= rs->FieldCount())) {
    (void)rs->SetSort("c000 ASC ");
    return;
  }
  if (Modo_Griglia == 3 && Livelli_Visibili >= 1 && Numero_Livelli >= 1) {
    if (Verso_Ordinamento == " ASC" && Colonna_Ordinamento == Livelli_Visibili) {
      (void)rs->SetSort("c000 ASC ");
    } else {
      Ordina_Per_Valore();
      (void)rs->SetSort(Nome_Colonna(Numero_Colonne + 1) + " ASC ");
    }
  } else if (Modo_Griglia == 3) {
    // Rows stay in key order; the details of a group, which share their key, follow the column.
    (void)rs->SetSort("c000 ASC, " + colonna + Verso_Ordinamento);
  } else {
    (void)rs->SetSort(colonna + Verso_Ordinamento);
  }
}

}  // namespace

void Imposta_Ordinamento() {
  data::StaticRecordset* rs = Griglia();
  if (!rs) return;
  // Sorting half a million rows takes a good part of a second: it runs on a thread of its own
  // while the window's events run. It works on the shown recordset and the order's settings only,
  // which the long work keeps the user away from meanwhile; the grid shows its own copy of the
  // page's texts until it is filled again.
  // The step gives no memory back to the system: the program's threads share two heaps, and
  // giving a heap's free pages back holds its lock for as long as the pages take, tenths of a
  // second after a long run, while the window's thread, painting meanwhile, waits on that lock
  // for every allocation. The sort's buffers stay with the recordset for the next sort; what else
  // it frees serves the next allocations, and the finishing gives the heaps back on the window's
  // thread at its end.
  host::LongWork::Aside([rs] {
    Applica_Ordinamento(rs);
    return 0;
  });
}

}  // namespace kyx
