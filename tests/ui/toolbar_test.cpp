// The toolbars' hit test and the dispatcher Esegui_Pulsante: its frame, the operator and mouse
// mode steps, the connection button, the chart switch, the exit, and the keyboard shortcuts.
#include <QTest>

#include "platform/ui/colours.h"
#include "platform/ui/vb_events.h"
#include "tests/ui/ambiente_ui.h"
#include "ui/mappa_aiuto.h"

namespace kyx::test {
namespace {

// Fixture on AmbienteUi that loads the main window once and records in `azioni`, in order of
// running, the toolbar actions that reach their hooks. Its helpers turn a button key and a pixel
// offset into the toolbar's mouse events.
class Pulsantiera : public AmbienteUi {
 protected:
  Pulsantiera() : f(Carica()) {
    for (const char* k : {"SInf", "Preferiti", "Visualizza", "Colonne", "SetStampa", "Opzioni",
                          "Salva"}) {
      // Each replaced hook logs its own key, so a test compares `azioni` to see which actions ran
      // and how many times. `k` points at a string literal, so capturing the pointer by value
      // outlives the constructor.
      agganci_base::Azioni[k] = [this, k] { azioni.push_back(k); };
    }
    // The data-sets button is seen through this loader hook, logged as "DatiLocali", not through
    // `Azioni`.
    agganci_base::frmMenuDati_Carica = [this](const std::string&) { azioni.push_back("DatiLocali"); };
  }
  // A point of a button in twips of its toolbar: (dx, dy) pixels from its top left corner.
  static std::pair<float, float> Punto(ui::ToolbarButton& b, double dx, double dy) {
    // Pixels become twips at 15 per pixel, the unit the toolbar mouse handlers take. For example,
    // Left 100 and dx 5 give x = 1575.
    return {static_cast<float>((b.Left() + dx) * 15), static_cast<float>((b.Top() + dy) * 15)};
  }
  void Premi(const char* chiave, double dx, double dy, int tasto = ui::vbLeftButton) {
    auto [x, y] = Punto(f.Toolbar1->Buttons(chiave), dx, dy);
    // A press alone only marks the button held (Pulsante_Premuto). Nothing runs until a matching
    // release.
    f.Toolbar_MouseDown(*f.Toolbar1, tasto, 0, x, y);
  }
  void Muovi(const char* chiave, double dx, double dy) {
    auto [x, y] = Punto(f.Toolbar1->Buttons(chiave), dx, dy);
    f.Toolbar_MouseMove(*f.Toolbar1, ui::vbLeftButton, 0, x, y);
  }
  void Rilascia(const char* chiave, double dx, double dy, int tasto = ui::vbLeftButton) {
    auto [x, y] = Punto(f.Toolbar1->Buttons(chiave), dx, dy);
    f.Toolbar_MouseUp(*f.Toolbar1, tasto, 0, x, y);
  }
  void Clic(const char* chiave, int tasto = ui::vbLeftButton) {
    // Press and release at the same point inside the button, so its action runs exactly once.
    Premi(chiave, 5, 5, tasto);
    Rilascia(chiave, 5, 5, tasto);
  }

  // One window reference shared by every helper and test step. State set on it carries across the
  // steps of a test.
  FrmBase& f;
  std::vector<std::string> azioni;
};

TEST_F(Pulsantiera, PressMoveOffAndBackFollowsThePointer) {
  Premi("Colonne", 5, 5);
  // While held, Pulsante_Premuto keeps the button's index and the button is drawn pressed.
  EXPECT_EQ(Pulsante_Premuto, f.Toolbar1->Buttons("Colonne").Index());
  EXPECT_EQ(f.Toolbar1->Buttons("Colonne").Value(), ui::tbrPressed);
  // Moving to dy 40 counts as leaving the button, as the unpressed value shows. Moving back in
  // redraws it pressed.
  Muovi("Colonne", 5, 40);
  EXPECT_EQ(f.Toolbar1->Buttons("Colonne").Value(), ui::tbrUnpressed);
  Muovi("Colonne", 6, 6);
  EXPECT_EQ(f.Toolbar1->Buttons("Colonne").Value(), ui::tbrPressed);
  Rilascia("Colonne", 6, 6);
  EXPECT_EQ(azioni, std::vector<std::string>{"Colonne"});
  EXPECT_EQ(f.Toolbar1->Buttons("Colonne").Value(), ui::tbrUnpressed);
  // After the release, Pulsante_Premuto returns to 0, meaning no button is held.
  EXPECT_EQ(Pulsante_Premuto, 0);

  // Press, move off, release: nothing runs.
  Premi("Colonne", 5, 5);
  Muovi("Colonne", 5, 40);
  Rilascia("Colonne", 5, 40);
  // Still one entry: a release outside the button runs nothing, and it also clears the held state.
  EXPECT_EQ(azioni.size(), 1u);
  EXPECT_EQ(f.Toolbar1->Buttons("Colonne").Value(), ui::tbrUnpressed);
  EXPECT_EQ(Pulsante_Premuto, 0);
}

TEST_F(Pulsantiera, DisabledButtonsSeparatorsAndEmptySpacePressNothing) {
  ASSERT_FALSE(f.Toolbar1->Buttons("Server").Enabled());  // no password
  Premi("Server", 5, 5);
  EXPECT_EQ(Pulsante_Premuto, 0);
  // Button index 2 is a separator. A press 3 pixels into it, at y 75 twips (5 pixels), must hold
  // nothing.
  f.Toolbar_MouseDown(*f.Toolbar1, 1, 0, (f.Toolbar1->Buttons(2).Left() + 3) * 15.0f, 75);
  ASSERT_EQ(f.Toolbar1->Buttons(2).Style(), ui::tbrSeparator);
  EXPECT_EQ(Pulsante_Premuto, 0);
  // A press past the toolbar's right end lands on no button.
  f.Toolbar_MouseDown(*f.Toolbar1, 1, 0, (f.Toolbar1->width() + 50) * 15.0f, 75);
  EXPECT_EQ(Pulsante_Premuto, 0);
  // A stray release with nothing held runs no action.
  f.Toolbar_MouseUp(*f.Toolbar1, 1, 0, 75, 75);
  EXPECT_TRUE(azioni.empty());
}

TEST_F(Pulsantiera, EdgePixelsCountAsHits) {
  auto& b = f.Toolbar1->Buttons("Opzioni");
  // Both corners, offset 0 and offset Width/Height, count as hits, so the far edges are inclusive.
  for (auto [dx, dy] : {std::pair{0.0, 0.0}, std::pair{double(b.Width()), double(b.Height())}}) {
    Premi("Opzioni", dx, dy);
    Rilascia("Opzioni", dx, dy);
  }
  EXPECT_EQ(azioni, (std::vector<std::string>{"Opzioni", "Opzioni"}));
}

// A real Qt click goes through the widget's own event translation. A right-button click still
// dispatches the action.
TEST_F(Pulsantiera, RealClickOnTheToolbarDispatches) {
  f.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  auto& b = f.Toolbar1->Buttons("Salva");
  b.SetEnabled(true);
  // QTest works in widget pixels, so no twips conversion is applied here.
  const QPoint centro(b.Left() + b.Width() / 2, b.Top() + b.Height() / 2);
  QTest::mouseClick(f.Toolbar1, Qt::RightButton, {}, centro);
  EXPECT_EQ(azioni, std::vector<std::string>{"Salva"});
}

TEST_F(Pulsantiera, FrameGatesTheWindowTimesTheActionAndKeepsItGatedForPopups) {
  f.StatusBar1->Panels("Stato").SetText("vecchio");
  f.StatusBar1->Panels("Numero").SetText("7");
  agganci_base::Azioni["Colonne"] = [&] {
    // Inside the action the frame shows the hourglass, disables the window and blanks the Stato
    // and Numero panels.
    EXPECT_EQ(f.Toolbar1->MousePointer(), ui::vbHourglass);
    EXPECT_FALSE(f.Enabled());
    EXPECT_EQ(f.StatusBar1->Panels("Stato").Text(), "");
    EXPECT_EQ(f.StatusBar1->Panels("Numero").Text(), "");
    // `ora` is the clock the frame reads. Adding 1234.5678 seconds gives " 1,234.568 ": thousands
    // separator, three decimals, a blank at each end.
    ora += 1234.5678;
    azioni.push_back("Colonne");
  };
  Clic("Colonne");
  ASSERT_EQ(azioni.size(), 1u);
  EXPECT_EQ(f.StatusBar1->Panels("Progress").Text(), " 1,234.568 ");
  EXPECT_EQ(f.Toolbar1->MousePointer(), ui::vbDefault);
  EXPECT_FALSE(f.Enabled()) << "the column chooser gives the window back when it closes";

  // Which keys leave the window gated after the action.
  struct Caso {
    const char* chiave;
    bool abilitata;
  };
  // Pop-up buttons leave the window disabled for their pop-up to hand it back. The others
  // re-enable it.
  for (const Caso c : {Caso{"Opzioni", false}, Caso{"SInf", false}, Caso{"SetStampa", false},
                       Caso{"Visualizza", false}, Caso{"Preferiti", false},
                       Caso{"DatiLocali", false}, Caso{"Help_1", false}, Caso{"Salva", true},
                       Caso{"FiltroPulizia", true}, Caso{"MouseTipo", true},
                       Caso{"Help", true}}) {
    SCOPED_TRACE(c.chiave);
    f.SetEnabled(true);
    // This program folder has no help file: the help button says so (as a build without help does).
    if (std::string(c.chiave) == "Help") {
      // Which error the help button shows depends on Guida_Compilata.
      host.expect(Guida_Compilata ? "Impossibile aprire il file della guida" : "La guida non \xE8 installata");
    }
    f.Esegui_Pulsante(f.Toolbar1->Buttons(c.chiave), ui::vbLeftButton);
    EXPECT_EQ(f.Enabled(), c.abilitata);
    // The clock does not move here, so each frame shows " 0.000 ".
    EXPECT_EQ(f.StatusBar1->Panels("Progress").Text(), " 0.000 ");
    // Help_1 switches the screen pointer to vbCustom (context help). Esc (27) leaves that mode so
    // the next case starts clean.
    if (Puntatore_Schermo == ui::vbCustom) {
      int esc = 27;
      f.Form_KeyPress(esc);
    }
  }
}

TEST_F(Pulsantiera, ActionAcrossMidnightShowsThePositiveElapsedTime) {
  ora = 86399.5;
  agganci_base::Azioni["Salva"] = [this] { ora = 1.25; };
  // Crossing midnight: 86400 − 86399.5 + 1.25 = 1.75 seconds, not a negative value.
  f.Esegui_Pulsante(f.Toolbar1->Buttons("Salva"), ui::vbLeftButton);
  EXPECT_EQ(f.StatusBar1->Panels("Progress").Text(), " 1.750 ");
}

TEST_F(Pulsantiera, FilterOperatorStepsWithTheMouseButton) {
  f.Flt_txt[1]->setText("A");
  f.Flt_txt[0]->setText("B");
  Filtro_Valori = {"b", "a"};
  Intervallo_Passo = 1;
  struct Passo {
    int tasto;
    uint8_t operatore;
    bool svuota;
  };
  // Start 1: left 2, left 3 (empties), left 1, right 3 (empties), right 2, right 1, right 3.
  const Passo passi[] = {{1, 2, false}, {1, 3, true},  {1, 1, false}, {2, 3, true},
                         {2, 2, false}, {4, 1, false}, {2, 3, true}};
  for (const Passo& p : passi) {
    // The boxes and values are refilled before every step, so each clearing is checked on its own.
    f.Flt_txt[1]->setText("A");
    f.Flt_txt[0]->setText("B");
    Filtro_Valori = {"b", "a"};
    f.Esegui_Pulsante(f.Toolbar1->Buttons("FiltroTipo"), p.tasto);
    EXPECT_EQ(Operatore_Filtro, p.operatore);
    EXPECT_EQ(f.Toolbar1->Buttons("FiltroTipo").ImageKey(),
              "FiltroTipo" + std::to_string(p.operatore));
    EXPECT_EQ(f.Flt_txt[1]->text().isEmpty(), p.svuota);
    EXPECT_EQ(f.Flt_txt[0]->text().isEmpty(), p.svuota);
    EXPECT_EQ(Filtro_Valori[1].empty(), p.svuota);
    if (p.svuota) {
      // Clearing also resets the range stepping: Intervallo_Passo goes to 0 and Intervallo_Chiave
      // to −1.
      EXPECT_EQ(Intervallo_Passo, 0);
      EXPECT_EQ(Intervallo_Chiave, -1);
    }
  }
}

TEST_F(Pulsantiera, MouseModeStepsForwardWithEitherButton) {
  Funzione_Mouse = 3;
  // Either button steps forward: 3→4 on the right button, then 4 wraps to 1 on the left. The
  // picture follows the mode number.
  Clic("MouseTipo", ui::vbRightButton);
  EXPECT_EQ(Funzione_Mouse, 4);
  EXPECT_EQ(f.Toolbar1->Buttons("MouseTipo").ImageKey(), "MouseTipo4");
  Clic("MouseTipo");
  EXPECT_EQ(Funzione_Mouse, 1);
  EXPECT_EQ(f.Toolbar1->Buttons("MouseTipo").ImageKey(), "MouseTipo1");
}

TEST_F(Pulsantiera, ServerFollowsThePictureNotTheFlag) {
  int collegamenti = 0, scollegamenti = 0;
  // The first login attempt fails and the second succeeds (the counter reaches 2).
  agganci_base::Collegamento_Server = [&](int32_t) { return ++collegamenti == 2; };
  agganci_base::Disconnetti = [&] {
    ++scollegamenti;
    return false;
  };
  // A non-empty password enables the Server button.
  Password_Utente = "segreto^^^";
  Connesso = true;
  f.Imposta_Bar();
  Connesso = false;
  // The second refresh, with Connesso false, sets the picture that the click then acts on.
  f.Imposta_Bar();
  ASSERT_TRUE(f.Toolbar1->Buttons("Server").Enabled());
  traccia.clear();
  Clic("Server");  // a failed login: nothing more happens
  EXPECT_FALSE(Connesso);
  EXPECT_TRUE(traccia.empty());
  Clic("Server");
  EXPECT_TRUE(Connesso);
  // A successful login reloads both trees and then the header, in this order.
  EXPECT_EQ(traccia, (std::vector<std::string>{"Carica_Albero_Struttura", "Carica_Albero_Chiavi",
                                               "KyHead_Aggiorna"}));
  EXPECT_EQ(f.Toolbar1->Buttons("Server").ImageKey(), "Stop");
  Connesso = false;  // the connection was lost meanwhile: "Stop" still disconnects
  Clic("Server");
  EXPECT_EQ(scollegamenti, 1);
  EXPECT_EQ(f.Toolbar1->Buttons("Server").ImageKey(), "Start");
}

// With grid mode 3 and one level the chart button is active. The switch redraws the grid before
// the chart, resets Prima_Riga to −1 and shows "Dati".
TEST_F(Pulsantiera, ChartSwitchAndHistoryStepRedisplay) {
  Modo_Griglia = 3;
  Numero_Livelli = 1;
  f.Imposta_Bar();
  traccia.clear();
  Clic("Grafico");
  EXPECT_TRUE(Grafico_Visibile);
  EXPECT_EQ(Prima_Riga, -1);
  EXPECT_EQ(f.Toolbar1->Buttons("Grafico").ImageKey(), "Dati");
  EXPECT_TRUE(Prima("Visualizza_Griglia", "Visualizza_Grafico"));

  std::vector<int> passi;
  agganci_base::Carica_Layout = [&](int16_t p, const std::string&, bool) { passi.push_back(p); };
  Storico_Primo = 1;
  Storico_Ultimo = 3;
  // The current run 2 lies between history ends 1 and 3, so both steps are enabled. Each step
  // passes −1 or +1 to Carica_Layout.
  Elaborazione_Corrente = 2;
  f.Imposta_Bar();
  Clic("Precedente");
  Clic("Successivo");
  EXPECT_EQ(passi, (std::vector<int>{-1, 1}));
  EXPECT_EQ(Riga_Evidenziata, -1);
}

TEST_F(Pulsantiera, ElaborateMarksTheLayoutNodeAndCountsTheRows) {
  f.twL->Add("", ui::tvwLast, "L1", "Primo", "Esegui");
  f.twL->Add("", ui::tvwLast, "L2", "Secondo", "Esegui");
  agganci_base::Esegui_Elaborazione = [] { Elaborazione_Corrente = 4; };
  agganci_base::Record_Risultato = [] { return 1234567; };
  Chiave_Layout = "L1";
  f.Imposta_Bar();
  Clic("Elabora");
  // The layout node of the finished run gets the "Esegui1" picture. The row count is shown as "
  // 1,234,567 ".
  EXPECT_EQ(f.twL->Nodes("L1").Image(), "Esegui1");
  EXPECT_EQ(f.StatusBar1->Panels("Numero").Text(), " 1,234,567 ");
  Chiave_Layout = "L2";
  Clic("Elabora");
  // A second run moves the mark: the previous node gets back "Esegui", and the new one is drawn
  // blue.
  EXPECT_EQ(f.twL->Nodes("L1").Image(), "Esegui");
  EXPECT_EQ(f.twL->Nodes("L2").Image(), "Esegui1");
  EXPECT_EQ(f.twL->Nodes("L2").ForeColor(), ui::RGB(0, 0, 255));
}

TEST_F(Pulsantiera, ExitShutsDownAndEndsTheProgram) {
  traccia.clear();
  Clic("Uscita");
  ASSERT_FALSE(traccia.empty());
  EXPECT_EQ(traccia.back(), "Termina 0");
  // Shutdown order: the work database closes before the socket stops, and termination with code 0
  // comes last.
  EXPECT_TRUE(Prima("Chiudi_MDB3", "Sock_Stop"));
  EXPECT_TRUE(Prima("Sock_Stop", "Termina 0"));
}

TEST_F(Pulsantiera, CtrlShortcutsAndEscape) {
  f.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  struct Caso {
    Qt::Key tasto;
    uint8_t operatore;
  };
  // Ctrl+A and Ctrl+D select operator 3, Ctrl+S 1, Ctrl+N 2. Each also updates the button picture.
  for (const Caso c : {Caso{Qt::Key_A, 3}, Caso{Qt::Key_S, 1}, Caso{Qt::Key_N, 2},
                       Caso{Qt::Key_D, 3}}) {
    QTest::keyClick(f.Grid1, c.tasto, Qt::ControlModifier);
    EXPECT_EQ(Operatore_Filtro, c.operatore);
    EXPECT_EQ(f.Toolbar1->Buttons("FiltroTipo").ImageKey(),
              "FiltroTipo" + std::to_string(c.operatore));
  }
  // The range keys do not empty the filter boxes.
  f.Flt_txt[1]->setText("X");
  QTest::keyClick(f.Grid1, Qt::Key_A, Qt::ControlModifier);
  // Unlike a mouse step onto 3, a shortcut onto 3 keeps the box text.
  EXPECT_EQ(f.Flt_txt[1]->text(), "X");
  // Ctrl+P opens the favourites from the grid.
  QTest::keyClick(f.Grid1, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(azioni, std::vector<std::string>{"Preferiti"});
  // Esc only in context-help mode.
  f.SetEnabled(true);
  // Outside context-help mode, Esc changes neither the window nor the pointer.
  QTest::keyClick(f.Grid1, Qt::Key_Escape);
  EXPECT_TRUE(f.Enabled());
  EXPECT_EQ(Puntatore_Schermo, 0);
  f.Esegui_Pulsante(f.Toolbar1->Buttons("Help_1"), ui::vbLeftButton);
  EXPECT_EQ(Puntatore_Schermo, ui::vbCustom);
  EXPECT_FALSE(f.Enabled());
  QTest::keyClick(f.Grid1, Qt::Key_Escape);
  EXPECT_EQ(Puntatore_Schermo, 0);
  EXPECT_TRUE(f.Enabled());
}

TEST_F(Pulsantiera, APopupNotYetInTheProgramLeavesTheWindowUsable) {
  // Without their pop-ups these buttons used to gate the window for good: nothing would ever
  // give it back.
  for (const char* k : {"Preferiti", "DatiLocali", "Visualizza", "Colonne", "SetStampa"}) {
    agganci_base::Azioni.erase(k);
  }
  agganci_base::frmMenuDati_Carica = nullptr;
  // Each says that it is not there rather than doing nothing (the data-sets button still shows
  // the list of loaded sets).
  for (const char* k : {"Preferiti", "DatiLocali", "Visualizza", "Colonne", "SetStampa"}) {
    SCOPED_TRACE(k);
    f.SetEnabled(true);
    // Each of these, except the data-sets button, must show exactly this message. host.pending()
    // being 0 confirms it was shown and consumed.
    if (std::string(k) != "DatiLocali") host.expect("Funzione non ancora disponibile");
    f.Esegui_Pulsante(f.Toolbar1->Buttons(k), ui::vbLeftButton);
    EXPECT_EQ(host.pending(), 0u);
    EXPECT_TRUE(f.Enabled());
    // Without a pop-up to hand the window back, the frame must restore both the window and the
    // default pointer itself.
    EXPECT_EQ(f.Toolbar1->MousePointer(), ui::vbDefault);
  }
  host.expect("Funzione non ancora disponibile");
  QTest::keyClick(f.Grid1, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_TRUE(f.Enabled()) << "Ctrl+P";
  EXPECT_TRUE(azioni.empty());
}

TEST_F(Pulsantiera, EnterInTheFilterBoxes) {
  std::vector<std::string> comandi;
  agganci_base::Carica_Filtro_Modifica = [&](int16_t k, const std::string& v1,
                                             const std::string& v2, uint8_t op,
                                             const std::string& cmd, bool agg) {
    comandi.push_back(std::to_string(k) + "|" + v1 + "|" + v2 + "|" + std::to_string(op) + "|" +
                      cmd + (agg ? "|T" : "|F"));
  };
  Modo_Griglia = 1;
  Chiave_Elenco = 5;
  Operatore_Filtro = 3;
  f.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // Lays out the filter boxes before they take focus and keys.
  f.Ridimensiona();
  f.Flt_txt[1]->setText("01/2024");
  f.Flt_txt[0]->setText("12/2024");
  f.Flt_txt[1]->setFocus();
  QTest::keyClick(f.Flt_txt[1], Qt::Key_Return);
  // Enter in the first box only moves on. It applies no filter.
  EXPECT_TRUE(comandi.empty());
  QTest::keyClick(f.Flt_txt[0], Qt::Key_Return);
  // Enter in the second box applies the range: key 5, both values, operator 3, command "P+", then
  // true.
  EXPECT_EQ(comandi, std::vector<std::string>{"5|01/2024|12/2024|3|P+|T"});
  EXPECT_EQ(f.StatusBar1->Panels("Progress").Text(), "") << "no frame for the Enter key";
  Clic("FiltroPulizia");
  // FiltroPulizia clears with key 0, blank values, operator 0 and command "T-".
  EXPECT_EQ(comandi.back(), "0| | |0|T-|T");
}

}  // namespace
}  // namespace kyx::test
