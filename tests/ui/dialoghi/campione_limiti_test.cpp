// The program from Main on the data server's sample of every legal value ("edge"), wired as it
// starts: "/AUTO" logs in without a message, the trees are built around stale structure rows
// (layouts 65 and 256, area 200, key 99) and odd areas, and the ordinary layouts still elaborate
// under the user's filter with its new rows.
#include <string>

#include "common/avvio.h"
#include "common/impostazioni.h"
#include "layouts/installa/installa_layout.h"
#include "tests/ui/ambiente_struttura.h"
#include "tests/ui/dialoghi/ambiente_server.h"
#include "tests/ui/dialoghi/finestre_installate.h"
#include "ui/dialoghi/frm_menu_livelli.h"
#include "ui/dialoghi/installa_livelli.h"
#include "ui/installa_filtri.h"
#include "ui/installa_motore.h"
#include "ui/installa_viste.h"

namespace kyx::test {
namespace {

class CampioneLimiti : public AmbienteServer {
 protected:
  CampioneLimiti() {
    // The server opens its file at every connection: the sample can be replaced before the first.
    EXPECT_TRUE(dataserver::GenerateEdgeSample(dir.file("server.db"), 7).ok());
    Scrivi_Profilo(1, Profilo_Server());
    stato::reset();
    Installa_Finestre();
  }
  ~CampioneLimiti() override {
    delete frmMenuLivelli.peek();
    Azzera_Motore_Layout();
  }
};

TEST_F(CampioneLimiti, AutoLogsInWithoutAMessageAndTheOrdinaryLayoutsStillElaborate) {
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  for (const auto& m : host.shown()) ADD_FAILURE() << "message: " << m.text;
  ASSERT_TRUE(Connesso);
  EXPECT_EQ(Leggi_Ini("001", "Data", "").size(), 14u);
  FrmBase& base = *frmBase;

  // "Vendite per zona" (area "Anagrafiche", key "Zona") asks nothing: one row level, rows shown.
  ASSERT_TRUE(base.twL->Exists("A002K007L005"));
  base.twL_NodeClick(base.twL->Nodes("A002K007L005"));
  ASSERT_EQ(frmMenuLivelli.peek(), nullptr);
  EXPECT_EQ(Layout_Corrente, 5);
  EXPECT_EQ(Numero_Livelli, 1);
  EXPECT_GT(base.Grid1->Rows(), base.Grid1->FixedRows() + 1);
  // The structure rows of the first user's new records: layouts 1 and 3 under "Prodotti" and
  // "Anno" (area 4, key 1).
  EXPECT_TRUE(base.twL->Exists("A004K001L001"));
  EXPECT_TRUE(base.twL->Exists("A004K001L003"));
  EXPECT_TRUE(host.shown().empty());
}

}  // namespace
}  // namespace kyx::test
