// A result sorted by a value from its column header, in the program as it starts (every real
// service, our data server on 127.0.0.1): the result stays the current elaboration, so that its
// toolbar commands ("Salva", "Stampa", "Precedente") are there and run when pressed.
#include <string>
#include <vector>

#include "common/avvio.h"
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

class OrdinaRisultato : public AmbienteServer {
 protected:
  OrdinaRisultato() {
    Scrivi_Profilo(1, Profilo_Server());
    stato::reset();
    ini::IniFile(dir.file("KYX.INI")).Write("001", "Data", "20000101010101");
    Installa_Finestre();
    // The commands the test presses, recorded where the export and the printing would start.
    agganci_base::Azioni["Salva"] = [this] { comandi.push_back("Salva"); };
    agganci_base::Stampa_Documento = [this] { comandi.push_back("Stampa"); };
  }
  ~OrdinaRisultato() override {
    delete frmMenuLivelli.peek();
    Azzera_Motore_Layout();
  }
  // Runs the layout of a node of the structure tree that asks nothing.
  static void Esegui(FrmBase& base, const std::string& nodo) {
    ASSERT_TRUE(base.twL->Exists(nodo)) << nodo;
    base.twL_NodeClick(base.twL->Nodes(nodo));
    ASSERT_EQ(frmMenuLivelli.peek(), nullptr) << nodo << " asked for levels";
  }
  // A left press and release on a toolbar button, where the user presses it.
  static void Premi(FrmBase& base, const char* chiave) {
    ui::ToolbarButton& b = base.Toolbar1->Buttons(chiave);
    const float x = static_cast<float>((b.Left() + 5) * Twips_Pixel_X), y = static_cast<float>((b.Top() + 5) * Twips_Pixel_Y);
    base.Toolbar_MouseDown(*base.Toolbar1, ui::vbLeftButton, 0, x, y);
    base.Toolbar_MouseUp(*base.Toolbar1, ui::vbLeftButton, 0, x, y);
  }

  std::vector<std::string> comandi;
};

TEST_F(OrdinaRisultato, AfterASortByValueTheResultCanStillBeSavedPrintedAndLeft) {
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  ASSERT_TRUE(Connesso);
  FrmBase& base = *frmBase;
  Esegui(base, "A002K007L005");  // an earlier result, for "Precedente"
  Esegui(base, "A002K007L007");  // the outline of zones and agents
  ASSERT_EQ(Layout_Corrente, 7);
  const int32_t corrente = Elaborazione_Corrente;
  int importo = -1;
  for (int c = 1; c <= Numero_Colonne; ++c)
    if (vb::Trim(Col_Intestazione[static_cast<size_t>(c)]) == "Importo") importo = c;
  ASSERT_GT(importo, 0);

  // Twice on the header of "Importo": descending after ascending, both through the group keys.
  for (const char* verso : {" ASC", " DESC"}) {
    SCOPED_TRACE(verso);
    const double x = (base.Grid1->ColPos(importo) + base.Grid1->ColWidth(importo) / 2.0) / Twips_Pixel_X;
    base.KyHead_MouseDown(ui::vbLeftButton, 0, static_cast<float>(x), 5);
    base.KyHead_MouseUp(ui::vbLeftButton, 0, static_cast<float>(x), 5);
    ASSERT_EQ(Colonna_Ordinamento, importo);
    EXPECT_EQ(Verso_Ordinamento, verso);
    EXPECT_EQ(Elaborazione_Corrente, corrente);
    EXPECT_EQ(Modo_Griglia, 3);
    EXPECT_TRUE(base.Enabled());
    for (const char* chiave : {"Salva", "Stampa", "Precedente"})
      EXPECT_TRUE(base.Toolbar1->Buttons(chiave).Enabled()) << chiave;
  }
  Premi(base, "Salva");
  Premi(base, "Stampa");
  EXPECT_EQ(comandi, (std::vector<std::string>{"Salva", "Stampa"}));
  Premi(base, "Precedente");
  EXPECT_EQ(Elaborazione_Corrente, corrente - 1);
  EXPECT_EQ(Layout_Corrente, 5);
  EXPECT_TRUE(host.shown().empty());
}

}  // namespace
}  // namespace kyx::test
