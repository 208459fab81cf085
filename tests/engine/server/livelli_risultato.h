#pragma once
// What the tests that run one layout on the data server and again elsewhere (locally, on an SQL
// database) share: the engine's state the levels dialog leaves for a run, and the result table
// read back in a form that the two runs can be compared in.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/stato.h"
#include "engine/stato_motore.h"
#include "tests/db/ambiente_db.h"

namespace kyx::test {

// The engine's state for a run of `layout`: these row and column keys and parameters, every other
// level and parameter unset.
inline void Prepara_Livelli(int16_t layout, const std::vector<int16_t>& righe, const std::vector<int16_t>& colonne,
                            const std::vector<std::string>& parametri) {
  stato_motore::reset();
  Layout_Corrente = layout;
  Liv_Riga_Chiave.fill(-1);
  Liv_Colonna_Chiave.fill(-1);
  for (size_t i = 0; i < righe.size(); ++i) Liv_Riga_Chiave[i] = righe[i];
  for (size_t i = 0; i < colonne.size(); ++i) Liv_Colonna_Chiave[i] = colonne[i];
  for (auto& v : Parametri_Valore) v.clear();
  for (size_t i = 0; i < parametri.size(); ++i) Parametri_Valore[i] = parametri[i];
}

// The result table DATI of the work database `mdb3`, rows in row-key order, numbers to hundredths
// (the server hands out thousandths, the local sums carry the binary noise of doubles).
inline std::vector<std::vector<std::string>> Risultato_Al_Centesimo(const std::string& mdb3) {
  std::vector<std::vector<std::string>> righe = Sql(mdb3, "SELECT * FROM DATI ORDER BY c000, k001");
  for (auto& r : righe)
    for (auto& c : r) {
      char* fine = nullptr;
      const double v = std::strtod(c.c_str(), &fine);
      if (!c.empty() && fine && *fine == '\0' && c.find('.') != std::string::npos)
        c = std::to_string(std::round(v * 100) / 100);
    }
  return righe;
}

}  // namespace kyx::test
