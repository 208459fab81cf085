#pragma once
// "Nuovo ( da Filtro )" of the data-sets menu without its window: set 1 of every system
// downloaded for the user's filter, the filter's text built as the menu builds it, the queries of
// another system rewritten as the engine rewrites them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/filtri_sql.h"
#include "engine/scambio_server.h"
#include "platform/vb/vb.h"
#include "server/dati_locali.h"

namespace kyx::test {

inline void Scarica_Dati_Da_Filtro() {
  std::string Filtro;
  Chiavi_Filtro Chiavi{};
  ASSERT_TRUE(Filtro_Chiave_SQL(Filtro, Chiavi, ""));
  Menu_Dati m;
  m.Elemento_Nuovo = m.Elemento_Carica = 1;
  m.Filtro = Filtro.empty() ? "" : "where " + vb::Mid(Filtro, 6) + " ";
  ASSERT_TRUE(Registra_Dati_Locali(m, [](const std::string& file, const std::string& sistema) {
    int32_t Livello = 0;
    return Traduci_Chiavi_Server(file, sistema, Livello);
  }));
  Carica_Dati_Locali(m);
}

}  // namespace kyx::test
