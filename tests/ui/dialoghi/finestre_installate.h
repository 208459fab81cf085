#pragma once
// The engine, layouts, levels dialog, views and filters wired to the main window as the program
// wires them at start-up, after the engine's and the layouts' state is reset: the set-up of the
// tests that drive the whole program through its windows.
#include <gtest/gtest.h>

#include <string>

#include "layouts/installa/installa_layout.h"
#include "tests/ui/ambiente_struttura.h"
#include "ui/dialoghi/frm_menu_livelli.h"
#include "ui/dialoghi/installa_livelli.h"
#include "ui/frm_base.h"
#include "ui/installa_filtri.h"
#include "ui/installa_motore.h"
#include "ui/installa_viste.h"

namespace kyx::test {

inline void Installa_Finestre() {
  Azzera_Motore_Layout();
  Installa_Motore();
  Installa_Layout();
  Installa_Livelli();
  Installa_Viste();
  Installa_Filtri();
}

// Runs the layout of a node of the structure tree that asks nothing (no levels dialog opens).
inline void Esegui_Nodo(FrmBase& base, const std::string& nodo) {
  ASSERT_TRUE(base.twL->Exists(nodo)) << nodo;
  base.twL_NodeClick(base.twL->Nodes(nodo));
  ASSERT_EQ(frmMenuLivelli.peek(), nullptr) << nodo << " asked for levels";
}

}  // namespace kyx::test
