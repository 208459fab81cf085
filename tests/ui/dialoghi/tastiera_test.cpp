// The dialogs and pop-ups answer the keyboard as a desktop user expects, in the program as it
// starts (every real service, our data server on 127.0.0.1): Enter presses a dialog's main button,
// Esc closes or cancels it, by real key events to the control with the focus.
#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "common/avvio.h"
#include "tests/ui/dialoghi/ambiente_server.h"
#include "tests/ui/dialoghi/finestre_installate.h"
#include "ui/dialoghi/frm_menu_preferiti.h"
#include "ui/dialoghi/frm_stampante.h"
#include "ui/dialoghi/installa_dialoghi.h"
#include "ui/frm_menu_colonna.h"
#include "ui/frm_menu_colonne.h"
#include "ui/frm_menu_dati.h"
#include "ui/frm_menu_opzioni.h"
#include "ui/installa_dati_locali.h"
#include "ui/installa_grafico.h"
#include "ui/installa_stampa.h"

namespace kyx::test {
namespace {

class Tastiera : public AmbienteServer {
 protected:
  Tastiera() {
    Scrivi_Profilo(1, Profilo_Server());
    stato::reset();
    Installa_Finestre();
    Installa_Dati_Locali();
    Installa_Stampa();
    Installa_Popup();
    Installa_Grafico();
  }
  ~Tastiera() override {
    for (ui::KyForm* f : std::vector<ui::KyForm*>{frmMenuLivelli.peek(), frmMenuDati.peek(), frmStampante.peek(),
                                                  frmMenuColonne.peek(), frmMenuOpzioni.peek(), frmMenuPreferiti.peek()})
      delete f;
    Azzera_Motore_Layout();
  }
  // A key pressed where the user types: the control with the focus in the form, or the form.
  static void Tasto(ui::KyForm& f, Qt::Key tasto) {
    QWidget* w = f.focusWidget() ? f.focusWidget() : &f;
    QTest::keyClick(w, tasto);
    QApplication::processEvents();
  }
};

// The levels dialog: the year typed in its parameter box and Enter run the elaboration, as its
// lightning button does; Esc leaves it without running anything.
TEST_F(Tastiera, TheLevelsDialogRunsOnEnterAndLeavesOnEsc) {
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  FrmBase& base = *frmBase;
  const auto apri = [&]() -> FrmMenuLivelli* {
    base.twL_NodeClick(base.twL->Nodes("A001K001L002"));
    FrmMenuLivelli* d = frmMenuLivelli.peek();
    if (!d || !d->isVisible()) return nullptr;
    d->tw_NodeClick(0, d->tw[0]->Nodes("L1K007"));
    d->pa_Valore[1]->setFocus();
    return d;
  };

  FrmMenuLivelli* d = apri();
  ASSERT_NE(d, nullptr);
  const int32_t prima = Elaborazione_Corrente;
  Tasto(*d, Qt::Key_Escape);
  EXPECT_FALSE(frmMenuLivelli.Loaded());
  EXPECT_EQ(Elaborazione_Corrente, prima);
  EXPECT_TRUE(base.Enabled());

  d = apri();
  ASSERT_NE(d, nullptr);
  Tasto(*d, Qt::Key_Return);
  EXPECT_FALSE(frmMenuLivelli.Loaded());
  EXPECT_EQ(Layout_Corrente, 2);
  EXPECT_GT(Elaborazione_Corrente, prima) << "Enter did not run the elaboration";
  EXPECT_TRUE(base.Enabled());
  EXPECT_TRUE(host.shown().empty());
}

// The row level is chosen with the keys alone: the arrows to the key, Space to choose it, then
// Enter runs the elaboration on it.
TEST_F(Tastiera, TheLevelsDialogsRowLevelIsChosenWithTheKeys) {
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  FrmBase& base = *frmBase;
  base.twL_NodeClick(base.twL->Nodes("A001K001L002"));
  FrmMenuLivelli* d = frmMenuLivelli.peek();
  ASSERT_TRUE(d && d->isVisible());
  QTreeWidget* albero = d->tw[0]->view();
  ui::TreeNode& zona = d->tw[0]->Nodes("L1K007");
  albero->setFocus();
  // The arrows walk the tree to the key; the walk itself chooses nothing.
  albero->setCurrentItem(albero->topLevelItem(0));
  for (int passi = 0; passi < 40 && d->tw[0]->SelectedItem() != &zona; ++passi) {
    QTest::keyClick(albero, d->tw[0]->SelectedItem() && d->tw[0]->SelectedItem()->Children() > 0 &&
                                    !d->tw[0]->SelectedItem()->Expanded()
                                ? Qt::Key_Right
                                : Qt::Key_Down);
  }
  ASSERT_EQ(d->tw[0]->SelectedItem(), &zona) << "the arrows did not reach the key";
  EXPECT_NE(Liv_Riga_Chiave[0], 7);
  QTest::keyClick(albero, Qt::Key_Space);
  EXPECT_EQ(Liv_Riga_Chiave[0], 7) << "Space did not choose the key";
  Tasto(*d, Qt::Key_Return);
  EXPECT_FALSE(frmMenuLivelli.Loaded());
  EXPECT_EQ(Layout_Corrente, 2);
  EXPECT_EQ(Liv_Riga_Chiave[0], 7);
  EXPECT_TRUE(host.shown().empty());
}

// The pop-ups and dialogs of the toolbar close on Esc and give the main window back.
TEST_F(Tastiera, EscClosesTheToolbarsPopUpsAndDialogs) {
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  FrmBase& base = *frmBase;
  base.resize(1000, 700);
  base.Ridimensiona();
  Esegui_Nodo(base, "A002K007L007");  // the columns and the view options are a result's
  struct Caso {
    const char* pulsante;
    std::function<ui::KyForm*()> forma;
  };
  const std::vector<Caso> casi = {
      {"DatiLocali", [] { return static_cast<ui::KyForm*>(frmMenuDati.peek()); }},
      {"SetStampa", [] { return static_cast<ui::KyForm*>(frmStampante.peek()); }},
      {"Visualizza", [] { return static_cast<ui::KyForm*>(frmMenuOpzioni.peek()); }},
      {"Preferiti", [] { return static_cast<ui::KyForm*>(frmMenuPreferiti.peek()); }},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.pulsante);
    base.Esegui_Pulsante(base.Toolbar1->Buttons(c.pulsante), ui::vbLeftButton);
    ui::KyForm* f = c.forma();
    if (!f || !f->isVisible()) {
      ADD_FAILURE() << "no window opened";
      continue;
    }
    Tasto(*f, Qt::Key_Escape);
    f = c.forma();
    EXPECT_TRUE(!f || !f->isVisible()) << "still open after Esc";
    EXPECT_TRUE(base.Enabled());
  }
  EXPECT_TRUE(host.shown().empty());
}

}  // namespace
}  // namespace kyx::test
