#include "engine/valore_fuori_portata.h"

#include <algorithm>
#include <array>

#include "common/modello.h"
#include "engine/precedenze.h"
#include "engine/stato_motore.h"
#include "platform/vb/vb.h"

namespace kyx {
namespace {

// The heading as the grid shows it, on one line: a cross-tab column's placeholders expanded,
// "Venduto|in euro" as "Venduto in euro"; a column without one by its number.
std::string Titolo(int Colonna) {
  std::string t = Colonna >= 0 && Colonna < 256 ? Intestazione_Espansa(static_cast<size_t>(Colonna)) : std::string();
  std::replace(t.begin(), t.end(), '|', ' ');
  t = vb::Trim(t);
  return t.empty() ? std::to_string(Colonna) : t;
}

data::Status Rifiuto(const std::string& Testo) { return data::Status::Error(data::kNumericOverflow, Testo); }

}  // namespace

data::Status Totale_Fuori_Portata(int Colonna) {
  return Rifiuto("Un totale della colonna \"" + Titolo(Colonna) + "\" supera le 17 cifre ammesse");
}

data::Status Cella_Fuori_Portata(int Colonna, const std::string& Chiavi) {
  return Rifiuto("Il valore della colonna \"" + Titolo(Colonna) + "\"" +
                 (Chiavi.empty() ? std::string() : " alla riga " + Chiavi) + " supera le 17 cifre ammesse");
}

data::Status Valore_Fuori_Portata(int Colonna, const std::function<data::Value(int)>& Cella) {
  const data::Value c000 = Cella(0);
  const std::string chiave = c000.is_null() ? std::string() : c000.AsText();
  if (chiave.size() > 6 && chiave[6] == '2') return Cella_Fuori_Portata(Colonna, Chiavi_Riga(Cella));
  return Totale_Fuori_Portata(Colonna);
}

std::string Chiavi_Riga(const std::function<data::Value(int)>& Cella) {
  std::string chiavi;
  std::array<bool, 256> vista{};  // the levels of an outline may share their column
  for (int l = 1; l <= std::min<int>(Numero_Livelli, 9); ++l) {
    const int c = Colonna_Livello[static_cast<size_t>(l)];
    if (c < 1 || c > 255 || vista[static_cast<size_t>(c)]) continue;
    vista[static_cast<size_t>(c)] = true;
    const data::Value v = Cella(c);
    const std::string codice = v.is_null() ? std::string() : vb::Trim(v.AsText());
    if (codice.empty()) continue;
    chiavi += (chiavi.empty() ? "" : " ") + codice;
  }
  return chiavi;
}

}  // namespace kyx
