// frmBase.Imposta_Bar: pictures, tooltips, enabled states, panels and caption by program state.
#include <QFontMetrics>
#include <QLocale>

#include "tests/ui/ambiente_ui.h"

namespace kyx::test {
namespace {

using Barra = AmbienteUi;

// The same form serves every call to Imposta_Bar below, so each block checks only what the globals
// set just before it change; the user name "  ROSSI " comes back trimmed and padded to " ROSSI ".
TEST_F(Barra, ConnectionStateDrivesTheServerButtonAndTheEnvironmentPanel) {
  FrmBase& f = Carica();
  // A reference, so every assertion reads the same button that each Imposta_Bar call updates in
  // place.
  auto& server = f.Toolbar1->Buttons("Server");
  Nome_Utente = "  ROSSI ";
  Server_Nome = "srv01";
  Password_Utente = "pw^^^^^^^^";
  Connesso = true;
  // Connected, the button offers to stop and the environment panel shows the server name with one
  // space on each side.
  f.Imposta_Bar();
  EXPECT_EQ(server.ImageKey(), "Stop");
  EXPECT_EQ(server.ToolTipText(), " Scollegamento dal server ");
  EXPECT_TRUE(server.Enabled());
  EXPECT_EQ(f.StatusBar1->Panels("Ambiente").Text(), " srv01 ");
  EXPECT_EQ(f.StatusBar1->Panels("Utente").Text(), " ROSSI ");
  // Disconnected without a stored password ("^" is a blank): the button is disabled.
  Password_Utente = "^^^^^^^^^^";
  Connesso = false;
  f.Imposta_Bar();
  EXPECT_EQ(server.ImageKey(), "Start");
  EXPECT_EQ(server.ToolTipText(), " Collegamento con il server ");
  EXPECT_FALSE(server.Enabled());
  EXPECT_EQ(f.StatusBar1->Panels("Ambiente").Text(), " Locale ");
  // Still disconnected, a password that comes later (a profile applied) enables the button.
  Password_Utente = "pw^^^^^^^^";
  f.Imposta_Bar();
  EXPECT_EQ(server.ImageKey(), "Start");
  EXPECT_TRUE(server.Enabled());
  // Blanking the password again disables the button, so its enabled state is worked out afresh on
  // every call.
  Password_Utente = "^^^^^^^^^^";
  f.Imposta_Bar();
  EXPECT_FALSE(server.Enabled());
}

TEST_F(Barra, FixedPicturesAndTheStateButtons) {
  // The setting is written before Carica, so the load already shows mouse function 3 as the
  // picture "MouseTipo3".
  Ini("[Generale]\nFunzione Mouse=3\n");
  FrmBase& f = Carica();
  // Each of these buttons shows the picture keyed by its own name.
  for (const char* k : {"Uscita", "SInf", "DatiLocali", "Precedente", "Elabora", "Help_1"}) {
    EXPECT_EQ(f.Toolbar1->Buttons(k).ImageKey(), k);
  }
  EXPECT_EQ(f.Flt_Toolbar->Buttons("FiltroBoxAggiorna").ImageKey(), "FiltroBoxAggiorna");
  EXPECT_EQ(f.Toolbar1->Buttons("MouseTipo").ImageKey(), "MouseTipo3");
  EXPECT_EQ(f.Toolbar1->Buttons("FiltroTipo").ImageKey(), "FiltroTipo1");
  EXPECT_EQ(f.Toolbar1->Buttons("Grafico").ImageKey(), "Grafico");
  Grafico_Visibile = true;
  Operatore_Filtro = 2;
  // With the chart visible, Grafico switches to the "Dati" picture and tooltip; filter operator 2
  // gives "FiltroTipo2", the operator's number appended to the key.
  f.Imposta_Bar();
  EXPECT_EQ(f.Toolbar1->Buttons("Grafico").ImageKey(), "Dati");
  EXPECT_EQ(f.Toolbar1->Buttons("Grafico").ToolTipText(), " Dati in forma numerica ");
  EXPECT_EQ(f.Toolbar1->Buttons("FiltroTipo").ImageKey(), "FiltroTipo2");
}

TEST_F(Barra, EnabledStatesFollowGridHistoryAndLayout) {
  FrmBase& f = Carica();
  struct Caso {
    int16_t modo, livelli;
    int32_t primo, ultimo, corrente;
    const char* layout;
    bool precedente, successivo, grafico, stampa, elabora;
  };
  // Newest case: corrente 10 equals ultimo 10, so Precedente is on and Successivo off; oldest:
  // corrente 6 equals primo 6, the reverse. Grafico is on only in the one-level case; Stampa and
  // Salva go off when corrente is 0; Elabora goes off with a blank layout key ("" or "  ").
  const Caso casi[] = {
      {0, 0, 1, 0, 0, "", false, false, false, false, false},        // empty history
      {3, 1, 6, 10, 10, "L1", true, false, true, true, true},       // newest
      {3, 2, 6, 10, 6, "  ", false, true, false, true, false},      // oldest, two levels
      {1, 0, 6, 10, 8, " L ", true, true, false, true, true},       // codes listed
      {2, 1, 0, 10, 0, "", false, false, false, false, false},      // data sets, none current
  };
  for (const Caso& c : casi) {
    // Mode and current elaboration tell the failing case apart.
    SCOPED_TRACE(testing::Message() << c.modo << " " << c.corrente);
    Modo_Griglia = c.modo;
    Numero_Livelli = c.livelli;
    Storico_Primo = c.primo;
    Storico_Ultimo = c.ultimo;
    Elaborazione_Corrente = c.corrente;
    Chiave_Layout = c.layout;
    f.Imposta_Bar();
    EXPECT_EQ(f.Toolbar1->Buttons("Precedente").Enabled(), c.precedente);
    EXPECT_EQ(f.Toolbar1->Buttons("Successivo").Enabled(), c.successivo);
    EXPECT_EQ(f.Toolbar1->Buttons("Grafico").Enabled(), c.grafico);
    EXPECT_EQ(f.Toolbar1->Buttons("Stampa").Enabled(), c.stampa);
    EXPECT_EQ(f.Toolbar1->Buttons("Salva").Enabled(), c.stampa);
    EXPECT_EQ(f.Toolbar1->Buttons("Elabora").Enabled(), c.elabora);
    // These buttons stay enabled in every case.
    for (const char* k : {"Uscita", "Opzioni", "Help_1", "MouseTipo"}) {
      EXPECT_TRUE(f.Toolbar1->Buttons(k).Enabled());
    }
  }
}

TEST_F(Barra, WithoutHelpMessagesTooltipsStayEmpty) {
  Messaggi_Aiuto = false;
  FrmBase& f = Carica();
  Connesso = true;
  Grafico_Visibile = true;
  // With help messages off, even the states that fill tooltips elsewhere (connected, chart
  // visible) leave every checked tooltip empty.
  f.Imposta_Bar();
  EXPECT_EQ(f.Toolbar1->Buttons("Server").ToolTipText(), "");
  EXPECT_EQ(f.Toolbar1->Buttons("Grafico").ToolTipText(), "");
  EXPECT_EQ(f.StatusBar1->Panels("Ora").ToolTipText(), "");
  EXPECT_EQ(f.twF->ToolTipText(), "");
}

TEST_F(Barra, SecondCallOnlyEmptiesTheWorkPanelsAndCaptionShowsTheSystem) {
  Descrizione_Sistema = " Vendite   ";
  FrmBase& f = Carica();
  f.StatusBar1->Panels("Stato").SetText("x");
  f.StatusBar1->Panels("Progress").SetText("y");
  f.StatusBar1->Panels("Numero").SetText("z");
  // A tooltip set by hand survives this call, while the Stato, Progress and Numero panels are
  // emptied.
  f.Toolbar1->Buttons("Grafico").SetToolTipText("mio");
  f.Imposta_Bar();
  EXPECT_EQ(f.StatusBar1->Panels("Stato").Text(), "");
  EXPECT_EQ(f.StatusBar1->Panels("Progress").Text(), "");
  EXPECT_EQ(f.StatusBar1->Panels("Numero").Text(), "");
  EXPECT_EQ(f.Toolbar1->Buttons("Grafico").ToolTipText(), "mio");
  // The system description " Vendite   " is trimmed and follows " Q-KRE  -  ".
  EXPECT_EQ(f.Caption(), " Q-KRE  -  Vendite");
}

// The date and the time are shown whole at the window's first size, whatever the locale writes.
TEST_F(Barra, TheDateAndTimePanelsShowTheirWholeText) {
  // The default locale is process-wide; it is saved here and put back at the end so later tests
  // keep it. The checks are EXPECTs, so a failure still reaches the restore.
  const QLocale prima;
  QLocale::setDefault(QLocale::c());  // "13 Dec 2026": wider than the panel's 80 pixels
  FrmBase& f = Carica();
  // 630 by 400 is the window's first size.
  f.resize(630, 400);
  f.show();
  for (const char* k : {"Data", "Ora"}) {
    const ui::StatusPanel& p = f.StatusBar1->Panels(k);
    const int testo = QFontMetrics(f.StatusBar1->font()).horizontalAdvance(QString::fromStdString(p.ShownText()));
    // Each panel must be at least as wide as its text's advance in the status bar's font plus 6
    // pixels of margin, or the text is cut.
    EXPECT_GE(p.ShownWidth(), testo + 6) << k << ": \"" << p.ShownText() << "\" cut";
  }
  QLocale::setDefault(prima);
}

}  // namespace
}  // namespace kyx::test
