#pragma once
// Layout 1 of the data server's sample chosen for a run: zones and agents on two row levels, no
// column level, the year 2024 as its parameter.
#include "common/modello.h"
#include "engine/stato_motore.h"

namespace kyx::test {

inline void Layout_Zone_Agenti() {
  Layout_Corrente = 1;
  Liv_Riga_Chiave.fill(-1);
  Liv_Colonna_Chiave.fill(-1);
  Liv_Riga_Chiave[0] = 7;
  Liv_Riga_Chiave[1] = 8;
  Parametri_Valore[0] = "2024";
}

}  // namespace kyx::test
