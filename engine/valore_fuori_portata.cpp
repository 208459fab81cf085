#include "engine/valore_fuori_portata.h"

#include <algorithm>
#include <array>

#include "common/formatta_valore.h"
#include "common/modello.h"
#include "engine/campi.h"
#include "engine/precedenze.h"
#include "engine/stato_motore.h"
#include "platform/vb/vb.h"

namespace kyx {
namespace {

size_t C(int n) { return static_cast<size_t>(n); }

// Code `Codice` of row level n as the grid shows it on a detail row: by the attributes of the
// level's column (its format, "#MID(2,5)#" showing "C00013" as "00013"; a period as a date), or
// by its key's when the level has no column.
std::string Codice_Mostrato(int n, const std::string& Codice) {
  const int c = n >= 1 && n <= 9 ? Colonna_Livello[C(n)] : 0;
  if (c >= 1 && c <= 255)
    return Formatta_Valore(0, Codice, 0, static_cast<int16_t>(c), motore::Cifre(0, 6) + "2" + std::to_string(n));
  return Formatta_Valore(n >= 1 && n <= 9 ? Liv_Riga_Chiave[C(n - 1)] : 0, Codice, 0, -1, "");
}

data::Status Rifiuto(const std::string& Testo) { return data::Status::Error(data::kNumericOverflow, Testo); }

}  // namespace

std::string Titolo_Colonna(int Colonna) {
  std::string t = Colonna >= 0 && Colonna < 256 ? Intestazione_Espansa(C(Colonna)) : std::string();
  std::replace(t.begin(), t.end(), '|', ' ');
  t = vb::Trim(t);
  return t.empty() ? std::to_string(Colonna) : t;
}

data::Status Totale_Fuori_Portata(int Colonna) {
  return Rifiuto("Un totale della colonna \"" + Titolo_Colonna(Colonna) + "\" supera le 17 cifre ammesse");
}

data::Status Cella_Fuori_Portata(int Colonna, const std::vector<std::string>& Codici) {
  std::string riga;
  for (size_t l = 0; l < Codici.size() && l < 9; ++l) {
    const std::string codice = vb::Trim(Codici[l]);
    if (codice.empty()) continue;
    riga += (riga.empty() ? "" : " ") + vb::Trim(Codice_Mostrato(static_cast<int>(l + 1), codice));
  }
  return Rifiuto("Il valore della colonna \"" + Titolo_Colonna(Colonna) + "\"" +
                 (riga.empty() ? std::string() : " alla riga " + riga) + " supera le 17 cifre ammesse");
}

data::Status Valore_Fuori_Portata(int Colonna, const std::function<data::Value(int)>& Cella) {
  const data::Value c000 = Cella(0);
  const std::string chiave = c000.is_null() ? std::string() : c000.AsText();
  if (chiave.size() <= 6 || chiave[6] != '2') return Totale_Fuori_Portata(Colonna);
  // The codes of the row's level columns; the levels of an outline may share their column, whose
  // code is then told once.
  std::vector<std::string> codici(C(std::clamp<int>(Numero_Livelli, 0, 9)));
  std::array<bool, 256> vista{};
  for (size_t l = 0; l < codici.size(); ++l) {
    const int c = Colonna_Livello[l + 1];
    if (c < 1 || c > 255 || vista[C(c)]) continue;
    vista[C(c)] = true;
    const data::Value v = Cella(c);
    if (!v.is_null()) codici[l] = v.AsText();
  }
  return Cella_Fuori_Portata(Colonna, codici);
}

}  // namespace kyx
