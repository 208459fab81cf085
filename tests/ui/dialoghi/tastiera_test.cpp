// The dialogs and pop-ups answer the keyboard as a desktop user expects, in the program as it
// starts (every real service, our data server on 127.0.0.1): Enter presses a dialog's main button,
// Esc closes or cancels every pop-up and dialog, by real key events to the control with the focus.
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
#include "ui/dialoghi/frm_menu_preferiti_menu.h"
#include "ui/dialoghi/frm_menu_preferiti_modifica.h"
#include "ui/dialoghi/frm_opzioni.h"
#include "ui/dialoghi/frm_stampante.h"
#include "ui/dialoghi/installa_dialoghi.h"
#include "ui/frm_menu_colonna.h"
#include "ui/frm_menu_colonna4.h"
#include "ui/frm_menu_colonne.h"
#include "ui/frm_menu_dati.h"
#include "ui/frm_menu_filtro.h"
#include "ui/frm_menu_opzioni.h"
#include "ui/frm_menu_riga.h"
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
    for (ui::KyForm* f : std::vector<ui::KyForm*>{
             frmMenuLivelli.peek(), frmMenuDati.peek(), frmStampante.peek(), frmMenuColonne.peek(),
             frmMenuOpzioni.peek(), frmMenuPreferitiModifica.peek(), frmMenuPreferitiMenu.peek(),
             frmMenuPreferiti.peek(), frmOpzioni.peek(), frmMenuColonna2.peek(), frmMenuColonna3.peek(), frmMenuColonna4.peek(),
             frmMenuColonna.peek(), frmMenuRiga.peek()})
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

// Every pop-up and dialog of the main window closes on Esc and gives back the window it took
// the keys from: a sub-menu its column menu, the favourites' menu and edit dialog the favourites
// window, the rest the main window. Where one pop-up opened another, each Esc closes the one in
// front and leaves the one behind it open, until the main window is given back.
TEST_F(Tastiera, EscClosesEveryPopUpAndDialogAndGivesTheWindowBehindItBack) {
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  FrmBase& base = *frmBase;
  base.resize(1000, 700);
  base.Ridimensiona();
  // "Vendite per zona e agente": its reference year in the levels dialog, then Enter. Its result
  // has a column with a filter of its own (the column menu's last item opens its viewer).
  const auto livelli = [&base] { base.twL_NodeClick(base.twL->Nodes("A002K007L001")); };
  livelli();
  ASSERT_TRUE(frmMenuLivelli.Loaded());
  frmMenuLivelli->pa_Valore[1]->SetText("2024");
  Tasto(*frmMenuLivelli, Qt::Key_Return);
  ASSERT_FALSE(frmMenuLivelli.Loaded());
  ASSERT_GE(base.Grid1->Rows(), 3);
  using Forma = std::function<ui::KyForm*()>;
  const auto forma = [](auto& istanza) -> Forma {
    return [&istanza] { return static_cast<ui::KyForm*>(istanza.peek()); };
  };
  const auto pulsante = [&base](const char* chiave) {
    return [&base, chiave] { base.Esegui_Pulsante(base.Toolbar1->Buttons(chiave), ui::vbLeftButton); };
  };
  // A press of the right button on the title of column 1 in the header strip, and on a cell of
  // the grid's first data row, as the user makes them.
  const auto destro = [](QWidget* w, QPoint p) {
    const QPoint g = w->mapToGlobal(p);
    ui::SetCursorPos(g.x(), g.y());
    QTest::mousePress(w, Qt::RightButton, {}, p);
    QTest::mouseRelease(w, Qt::RightButton, {}, p);
    QApplication::processEvents();
  };
  const auto x_colonna = [&base](int c) {
    return static_cast<int>((base.Grid1->ColPos(c) + base.Grid1->ColWidth(c) / 2.0) / Twips_Pixel_X);
  };
  const auto menu_colonna = [&] { destro(base.KyHead, QPoint(x_colonna(1), 5)); };
  // The pointer onto item i of the column menu opens that item's sub-menu; for the filter's
  // viewer, the menu is first moved to the filtered column with the Right key.
  const auto voce = [&](int i) {
    return [&, i] {
      menu_colonna();
      ASSERT_TRUE(frmMenuColonna.Loaded());
      for (int passi = 0; i == 7 && passi < 10 && !frmMenuColonna->Item[7]->isEnabled(); ++passi) {
        QTest::keyClick(frmMenuColonna.peek(), Qt::Key_Right);
      }
      ASSERT_TRUE(frmMenuColonna->Item[i]->isEnabled()) << "item " << i;
      frmMenuColonna->Item_MouseMove(i);
    };
  };
  const auto preferiti_menu = [&] {
    pulsante("Preferiti")();
    ASSERT_TRUE(frmMenuPreferiti.Loaded());
    FrmMenuPreferiti& p = *frmMenuPreferiti;
    p.twP_MouseDown(ui::vbRightButton, 0, 5, 5);
    p.twP_MouseUp(ui::vbRightButton, 0, 5, 5);
  };
  struct Caso {
    const char* nome;
    std::function<void()> apri;
    std::vector<Forma> davanti;  // the forms Esc closes, the one in front first
  };
  // The result's pop-ups first: "DatiLocali" puts the list of data sets in the grid.
  const std::vector<Caso> casi = {
      {"levels dialog", livelli, {forma(frmMenuLivelli)}},
      {"column menu", menu_colonna, {forma(frmMenuColonna)}},
      {"row filter", voce(4), {forma(frmMenuColonna2), forma(frmMenuColonna)}},
      {"row search", voce(5), {forma(frmMenuColonna2), forma(frmMenuColonna)}},
      {"fit", voce(6), {forma(frmMenuColonna3), forma(frmMenuColonna)}},
      {"column filter", voce(7), {forma(frmMenuColonna4), forma(frmMenuColonna)}},
      {"element card",
       [&] { destro(base.Grid1, QPoint(x_colonna(1), base.Grid1->RowPos(1) / static_cast<int>(Twips_Pixel_Y) + 3)); },
       {forma(frmMenuRiga)}},
      {"Colonne", pulsante("Colonne"), {forma(frmMenuColonne)}},
      {"Visualizza", pulsante("Visualizza"), {forma(frmMenuOpzioni)}},
      {"SetStampa", pulsante("SetStampa"), {forma(frmStampante)}},
      {"Opzioni", pulsante("Opzioni"), {forma(frmOpzioni)}},
      {"Preferiti", pulsante("Preferiti"), {forma(frmMenuPreferiti)}},
      {"favourites' menu", preferiti_menu, {forma(frmMenuPreferitiMenu), forma(frmMenuPreferiti)}},
      {"favourites' edit dialog",
       [&] {
         preferiti_menu();
         ASSERT_TRUE(frmMenuPreferitiMenu.Loaded());
         frmMenuPreferitiMenu->Item_Click(2);  // "Nuova cartella"
       },
       {forma(frmMenuPreferitiModifica), forma(frmMenuPreferiti)}},
      {"DatiLocali", pulsante("DatiLocali"), {forma(frmMenuDati)}},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    c.apri();
    for (std::size_t i = 0; i < c.davanti.size(); ++i) {
      ui::KyForm* f = c.davanti[i]();
      ASSERT_TRUE(f && f->isVisible()) << "not open: form " << i;
      Tasto(*f, Qt::Key_Escape);
      f = c.davanti[i]();
      EXPECT_TRUE(!f || !f->isVisible()) << "still open after Esc: form " << i;
      if (f && f->isVisible()) f->Unload();
      if (i + 1 < c.davanti.size()) {
        ui::KyForm* dietro = c.davanti[i + 1]();
        ASSERT_TRUE(dietro && dietro->isVisible()) << "the Esc closed the window behind it too";
        EXPECT_TRUE(dietro->Enabled()) << "the window behind is not given back";
      }
    }
    EXPECT_TRUE(base.Enabled());
    if (!base.Enabled()) base.SetEnabled(true);
  }
  EXPECT_TRUE(host.shown().empty());
}

}  // namespace
}  // namespace kyx::test
