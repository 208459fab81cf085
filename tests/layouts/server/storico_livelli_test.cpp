// Entries of the history shown again after other runs and after a restart, against our real data
// server's sample: each shows what the run showed, whatever ran before it. The outline column of
// "Prodotti per linea" (lines "#R1(011)", their products "#R2(010)" in the same column) shows the
// codes as the sample's keys show them: a line as it is ("LA"), a product by its format
// "#MID(3,6)#" (the six digits of "LA000019"); a chart is labelled by the entry's own level.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/formatta_valore.h"
#include "common/modello.h"
#include "common/stato_db.h"
#include "db/mdb0.h"
#include "engine/elaborazione.h"
#include "layouts/drill_livelli.h"
#include "layouts/stato_layout.h"
#include "platform/vb/vb.h"
#include "tests/layouts/server/ambiente_storico.h"
#include "views/griglia.h"

namespace kyx {
namespace {

struct Layout_Campione {
  int16_t numero;
  const char* chiave;  // its node in the structure tree
  const char* titolo;
  std::vector<int16_t> livelli;  // the keys of its row levels
};
const Layout_Campione kProdotti{3, "A001K011L003", "Prodotti per linea", {11, 10}};
const Layout_Campione kZone{5, "A001K007L005", "Vendite per zona", {7}};
const Layout_Campione kZoneAgenti{7, "A001K007L007", "Zone e agenti", {7, 8}};

class StoricoLivelli : public test::AmbienteStorico {
 protected:
  StoricoLivelli() : AmbienteStorico("") {}

  // A run as the levels dialog starts it: the layout's levels settled, then the run.
  void Esegui(const Layout_Campione& l) {
    Layout_Corrente = l.numero;
    chiave_ = l.chiave;
    titolo_ = l.titolo;
    ASSERT_TRUE(livelli::Prepara(0).Trovato) << l.titolo;
    for (size_t i = 0; i < 9; ++i)
      ASSERT_EQ(Liv_Riga_Chiave[i], i < l.livelli.size() ? l.livelli[i] : -1) << l.titolo << " level " << i + 1;
    ASSERT_TRUE(Esegui_Elaborazione()) << l.titolo;
  }

  // The program started again on the same folders: nothing of the last session's elaborations in
  // memory, the definitions database reopened from its file, not connected.
  static void Riavvio() {
    sock::reset();
    Connesso = false;
    ASSERT_TRUE(Chiudi_MDB0());
    modello::reset();
    stato_motore::reset();
    stato_layout::reset();
    formatta_valore::reset();
    ASSERT_TRUE(Apri_MDB0(false));
  }
};

// The outline column's cells as the grid shows them, against what the sample's codes give by the
// keys' rules, row by row. Returns the rows checked of each level.
std::pair<int, int> Verifica_Linee(data::Recordset& rs) {
  int linee = 0, prodotti = 0;
  std::string linea;
  for ((void)rs.MoveFirst(); !rs.AfterLast(); (void)rs.MoveNext()) {
    const std::string c000 = rs.Field(0).AsText();
    const std::string codice = vb::RTrim(rs.Field(1).AsText());
    if (c000.size() < 8 || c000[6] == '4') continue;
    const int d = c000[7] - '0';
    const int livello = c000[6] == '3' ? 10 - d : d;
    const std::string mostrato = Testo_Cella(rs, 1);
    SCOPED_TRACE(c000 + " " + codice);
    if (livello == 1) {
      ++linee;
      linea = codice;
      EXPECT_TRUE(vb::Like(codice, "L[A-F]")) << "not a line of the sample";
      EXPECT_EQ(mostrato, codice);
    } else {
      EXPECT_EQ(livello, 2);
      ++prodotti;
      EXPECT_EQ(codice.size(), 8u);
      EXPECT_EQ(codice.substr(0, 2), linea) << "a product outside its line";
      EXPECT_EQ(mostrato, codice.substr(2, 6));
    }
  }
  return {linee, prodotti};
}

TEST_F(StoricoLivelli, AnOutlineEntryShowsItsCodesWhateverRanBefore) {
  ASSERT_TRUE(Connesso);
  struct Caso {
    const char* prima;  // what happened between the entry's run and "Precedente"
    std::function<void()> passi;
  };
  const Caso casi[] = {
      {"a layout without outline levels", [&] { Esegui(kZone); }},
      {"an outline of other keys", [&] { Esegui(kZoneAgenti); }},
      {"a restart", [&] { Esegui(kZone); Riavvio(); }},  // the last: the session ends there
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.prima);
    Esegui(kProdotti);
    const int32_t voce = Elaborazione_Corrente;
    const auto mostrate = Verifica_Linee(*Rs_Griglia);
    EXPECT_GT(mostrate.first, 1);
    EXPECT_GT(mostrate.second, mostrate.first);

    c.passi();
    if (::testing::Test::HasFatalFailure()) return;
    Storico_Primo = 1;
    Elaborazione_Corrente = Storico_Ultimo;
    ASSERT_TRUE(Carica_Layout(-1, "", false));
    ASSERT_EQ(Elaborazione_Corrente, voce);
    EXPECT_EQ(Verifica_Linee(*Rs_Griglia), mostrate);
  }
}

// The chart of an entry is labelled by the columns of its only row level, whatever ran before:
// "Vendite per zona" by its zone (column 1) and the zone's description (column 2) after the two
// levels of "Zone e agenti"; the two levels of "Prodotti per linea" by none after it.
TEST_F(StoricoLivelli, AnEntrysChartTakesItsOwnLevelColumns) {
  ASSERT_TRUE(Connesso);
  const struct {
    const Layout_Campione& voce;
    const Layout_Campione& dopo;
    int16_t chiave, descrizione;
  } casi[] = {{kZone, kZoneAgenti, 1, 2}, {kProdotti, kZone, -1, -1}};
  for (const auto& c : casi) {
    SCOPED_TRACE(std::string(c.voce.titolo) + " after " + c.dopo.titolo);
    Esegui(c.voce);
    const int32_t voce = Elaborazione_Corrente;
    EXPECT_EQ(Grafico_Chiave, c.chiave);
    EXPECT_EQ(Grafico_Chiave_Descrizione, c.descrizione);
    Esegui(c.dopo);
    Storico_Primo = 1;
    Elaborazione_Corrente = Storico_Ultimo;
    ASSERT_TRUE(Carica_Layout(-1, "", false));
    ASSERT_EQ(Elaborazione_Corrente, voce);
    EXPECT_EQ(Grafico_Chiave, c.chiave);
    EXPECT_EQ(Grafico_Chiave_Descrizione, c.descrizione);
  }
}

}  // namespace
}  // namespace kyx
