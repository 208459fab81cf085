// A connection that fails, against our data server on 127.0.0.1 with every real service: when
// the user asked for it (the button "Server", the start-up login typed by hand, the apply of the
// options or of a change of information system) one message box gives the whole reason, and the
// status panel "Stato", which the narrow first window cuts short, keeps it whole in its tooltip.
// An unattended "/AUTO" start says it in the status bar only.
#include <chrono>
#include <string>
#include <vector>

#include "common/avvio.h"
#include "platform/files/files.h"
#include "server/risposta.h"
#include "tests/support/pg_cluster.h"
#include "tests/ui/dialoghi/ambiente_server.h"

namespace kyx::test {
namespace {

namespace ds = dataserver;

class CollegamentoFallito : public AmbienteServer {
 protected:
  CollegamentoFallito() : porta_(std::to_string(server_->port())) {}

  // Starts the program on profile 1 (the password stored unless `password` is empty), with the
  // command line `riga`; Main returns with the main window open, or the login dialog waiting.
  void Avvia(const std::string& riga, const std::string& password = ds::sample::kPassword) {
    Profilo p = Profilo_Server();
    p.password = password;
    Scrivi_Profilo(1, p);
    stato::reset();
    // A silent server is given up quickly.
    Attese.Attesa_Risposta = std::chrono::milliseconds(300);
    Main(riga);
  }

  void Premi_Server() {
    FrmBase& b = *frmBase;
    b.Esegui_Pulsante(b.Toolbar1->Buttons("Server"), ui::vbLeftButton);
  }

  // One box shown since the first `da` ones, opening with `inizio`: its text is the panel's
  // and the panel's tooltip.
  void Un_Avviso(const std::string& inizio, std::size_t da = 0) {
    ASSERT_EQ(host.pending(), 0u);
    ASSERT_EQ(host.shown().size(), da + 1);
    const host::ScriptedHost::Shown& box = host.shown().back();
    EXPECT_EQ(box.text.rfind(inizio, 0), 0u) << box.text;
    EXPECT_EQ(box.style, host::vbCritical);
    EXPECT_EQ(box.title, "Q-KRE");
    Solo_Pannello(box.text);
  }

  // The panel "Stato" holds `testo` and shows it whole as its tooltip; the program is not
  // connected.
  void Solo_Pannello(const std::string& testo) {
    ui::StatusPanel& stato = frmBase->StatusBar1->Panels("Stato");
    EXPECT_EQ(stato.Text(), testo);
    EXPECT_EQ(stato.ShownToolTip(), testo);
    EXPECT_FALSE(Connesso);
    EXPECT_EQ(frmBase->Toolbar1->Buttons("Server").ImageKey(), "Start");
  }

  const std::string porta_;
};

ds::Fault Guasto(ds::FaultType tipo) {
  ds::Fault f;
  f.type = tipo;
  f.status = '9';
  // A garbled login reply: its client index is no number.
  f.garble_at = 52;
  f.garble_length = 9;
  return f;
}

TEST_F(CollegamentoFallito, TheServerButtonShowsOneBoxWithTheWholeReason) {
  struct Caso {
    const char* nome;
    ds::RequestKind richiesta;
    ds::FaultType guasto;
    std::string inizio;  // how the message opens
    std::string server = "127.0.0.1";
  };
  const std::vector<Caso> casi = {
      {"no greeting", ds::RequestKind::kGreeting, ds::FaultType::kSilence,
       "Collegamento chiuso, il server non ha inviato il saluto iniziale: "},
      {"greeting refused", ds::RequestKind::kGreeting, ds::FaultType::kStatus,
       "Collegamento rifiutato dal server: il saluto iniziale ha lo stato \"9\""},
      {"login status", ds::RequestKind::kLogin, ds::FaultType::kStatus,
       "Login rifiutato dal server: la risposta al login ha lo stato \"9\""},
      {"silent login reply", ds::RequestKind::kLogin, ds::FaultType::kSilence,
       "Collegamento chiuso, il server non ha inviato la risposta al login (richiesta \"u\"): "},
      {"login reply cut off", ds::RequestKind::kLogin, ds::FaultType::kDropMidReply,
       "Collegamento chiuso, il server non ha inviato la risposta al login (richiesta \"u\"): "},
      {"login index no number", ds::RequestKind::kLogin, ds::FaultType::kGarbledNumber,
       "Risposta al login non valida: l'indice del client non \xE8 un numero"},
      {"no server name", ds::RequestKind::kOther, ds::FaultType::kNone,
       "Collegamento con il server  porta " + porta_ + " non riuscito: ", ""},
      {"server down", ds::RequestKind::kCount, ds::FaultType::kNone,
       "Collegamento con il server 127.0.0.1 porta " + porta_ + " non riuscito: "},
  };
  Avvia("");
  ASSERT_TRUE(frmBase.Loaded());
  // The first window of a new profile, 630 pixels wide: the status panel cannot show a whole
  // reason.
  ASSERT_LT(frmBase->Width(), 9600);
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    const std::size_t da = host.shown().size();
    server_->ClearFaults();
    Server_Nome = c.server;
    if (c.richiesta == ds::RequestKind::kCount) {
      server_->Stop();  // nobody listens on the profile's port any more
    } else {
      server_->Arm(c.richiesta, Guasto(c.guasto));
    }
    host.expect(c.inizio);
    Premi_Server();
    Un_Avviso(c.inizio, da);
  }
}

// A failure that a box of the login gives (a refused password, a reply that does not come while
// the definitions are downloaded, a missing code table) is not told a second time; the panel
// "Stato" keeps it on one line, whether the user asked for the connection or an unattended
// "/AUTO" start made it. The user's name in it is trimmed.
TEST_F(CollegamentoFallito, AFailureThatShowsItsOwnBoxLeavesItsReasonInTheStatusPanel) {
  struct Caso {
    const char* nome;
    ds::RequestKind richiesta;
    ds::FaultType guasto;
    std::string avviso;    // the box, or how it opens
    std::string pannello;  // the panel, or how it opens
  };
  const std::string chiuso = "Errore 012 - Base_File__Lettura\r\rCollegamento con il server chiuso:\r"
                             "il server non ha inviato ";
  const std::string chiuso_riga = "Errore 012 - Base_File__Lettura - Collegamento con il server chiuso: "
                                  "il server non ha inviato ";
  const std::vector<Caso> casi = {
      {"refused password", ds::RequestKind::kLogin, ds::FaultType::kRefuseLogin,
       "L'utente ROSSI\r e/o la password sono errati", "L'utente ROSSI e/o la password sono errati"},
      {"a library block that does not come", ds::RequestKind::kLibrary, ds::FaultType::kSilence, chiuso, chiuso_riga},
      {"the link dropped at the elements", ds::RequestKind::kElements, ds::FaultType::kDropBefore, chiuso,
       chiuso_riga},
      {"drill rows cut off", ds::RequestKind::kDrill, ds::FaultType::kDropMidReply, "Errore 01", "Errore 01"},
      {"no code table", ds::RequestKind::kCount, ds::FaultType::kNone,
       "Impossibile collegarsi al server:\rla tabella dei caratteri ",
       "Impossibile collegarsi al server: la tabella dei caratteri "},
  };
  const std::string tabella = dir.file("KYX.Tbl");
  std::string codici;
  ASSERT_TRUE(files::read_file(tabella, codici));
  for (const bool presidiato : {true, false}) {
    for (const Caso& c : casi) {
      SCOPED_TRACE(std::string(c.nome) + (presidiato ? ", the button" : ", /AUTO"));
      // Each case on a program started afresh, which reads the code table at its start.
      Chiudi_Finestre();
      sock::reset();
      ASSERT_TRUE(files::write_file_atomic(tabella, codici));
      if (c.richiesta == ds::RequestKind::kCount) {
        ASSERT_TRUE(files::remove_file(tabella));
      }
      server_->ClearFaults();
      if (presidiato) Avvia("");
      ds::Fault f = Guasto(c.guasto);
      f.refusal = ds::Refusal::kPassword;
      if (c.richiesta != ds::RequestKind::kCount) server_->Arm(c.richiesta, f);
      const std::size_t da = host.shown().size();
      host.expect(c.avviso);
      if (presidiato) {
        Premi_Server();
      } else {
        Avvia("/AUTO");
      }
      ASSERT_TRUE(frmBase.Loaded());
      EXPECT_EQ(host.pending(), 0u);
      ASSERT_EQ(host.shown().size(), da + 1) << "one box";
      EXPECT_EQ(host.shown().back().text.rfind(c.avviso, 0), 0u) << host.shown().back().text;
      EXPECT_EQ(Esito_Collegamento.rfind(c.pannello, 0), 0u) << Esito_Collegamento;
      EXPECT_EQ(Esito_Collegamento.find('\r'), std::string::npos) << Esito_Collegamento;
      Solo_Pannello(Esito_Collegamento);
    }
  }
}

// "/AUTO" after a login typed by hand connects for a user who waits for it: a box.
TEST_F(CollegamentoFallito, AnAutoStartAfterALoginTypedByHandShowsOneBox) {
  const std::string motivo = "Collegamento con il server 127.0.0.1 porta " + porta_ + " non riuscito: ";
  server_->Stop();
  Avvia("/AUTO", "");
  ASSERT_TRUE(frmPassword.Loaded());
  ASSERT_TRUE(frmPassword->isVisible());
  frmPassword->txtPassword->SetText(ds::sample::kPassword);
  host.expect(motivo);
  frmPassword->cmdOK_Click();
  ASSERT_TRUE(frmBase.Loaded());
  Un_Avviso(motivo);
}

// "/AUTO" after a login that confirmed by itself: nobody may be there, so the status bar only,
// as the unattended runs log it.
TEST_F(CollegamentoFallito, AnUnattendedAutoStartSaysItInTheStatusBarOnly) {
  const std::string motivo = "Collegamento con il server 127.0.0.1 porta " + porta_ + " non riuscito: ";
  server_->Stop();
  Avvia("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  EXPECT_FALSE(frmPassword.Loaded());
  EXPECT_TRUE(host.shown().empty());
  EXPECT_EQ(Esito_Collegamento.rfind(motivo, 0), 0u) << Esito_Collegamento;
  Solo_Pannello(Esito_Collegamento);
}

// An apply that reconnects (the options dialog, a change of information system) and fails.
TEST_F(CollegamentoFallito, AnApplyThatReconnectsShowsOneBox) {
  const std::string motivo = "Collegamento chiuso, il server non ha inviato la risposta al login (richiesta \"u\"): ";
  for (const char* pulsante : {"Opzioni", "SInf"}) {
    SCOPED_TRACE(pulsante);
    if (!frmBase.Loaded()) Avvia("");
    const std::size_t da = host.shown().size();
    server_->ClearFaults();
    Premi_Server();
    ASSERT_TRUE(Connesso) << (host.shown().size() == da ? "" : host.shown().back().text);

    server_->Arm(ds::RequestKind::kLogin, Guasto(ds::FaultType::kSilence));
    FrmBase& b = *frmBase;
    b.Esegui_Pulsante(b.Toolbar1->Buttons(pulsante), ui::vbLeftButton);
    host.expect(motivo);
    if (std::string(pulsante) == "Opzioni") {
      ASSERT_TRUE(frmOpzioni.Loaded());
      frmOpzioni->cmdAggiorna_Click();
    } else {
      ASSERT_TRUE(frmPassword.Loaded());
      frmPassword->txtPassword->SetText(ds::sample::kPassword);
      frmPassword->cmdOK_Click();
    }
    EXPECT_FALSE(frmOpzioni.Loaded());
    EXPECT_FALSE(frmPassword.Loaded());
    Un_Avviso(motivo, da);
  }
}

// An SQL database that cannot be reached (the cluster stopped: nobody listens on its port) is told
// as a data server that cannot be reached: the login itself shows no box, an unattended "/AUTO"
// start says why in the status bar only, the button "Server" in one box.
TEST_F(CollegamentoFallito, AnUnreachableSqlDatabaseIsToldAsAnUnreachableServerIs) {
  PgCluster pg(ds::sample::kUser, ds::sample::kPassword);
  std::string errore;
  ASSERT_TRUE(pg.Start(&errore)) << errore;
  ASSERT_TRUE(pg.Stop(&errore)) << errore;
  Profilo p = Profilo_Server();
  p.altre = "DataBase SQL=KYXMASTER";
  Scrivi_Profilo(1, p);
  stato::reset();
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  EXPECT_FALSE(frmPassword.Loaded());
  EXPECT_TRUE(host.shown().empty()) << host.shown().front().text;
  const std::string inizio = "Errore nell'aggiornamento del database KYXMASTER 08001 ";
  EXPECT_EQ(Esito_Collegamento.rfind(inizio, 0), 0u) << Esito_Collegamento;
  Solo_Pannello(Esito_Collegamento);

  host.expect(inizio);
  Premi_Server();
  Un_Avviso(inizio);
}

// A first connection to a wrong port, the port put right in "Opzioni" and "Aggiorna": the apply
// puts the profile's stored password in use, none here (the one typed at login is not kept), so
// "Server" stays grey as the toolbar's rule has it, and the status bar says how to connect. Done
// so, the program connects.
TEST_F(CollegamentoFallito, AnApplyThatLeavesNoPasswordSaysHowToConnect) {
  Profilo p = Profilo_Server();
  p.password = "";
  p.porta = "1";  // nobody listens there
  Scrivi_Profilo(1, p);
  stato::reset();
  Attese.Attesa_Risposta = std::chrono::milliseconds(300);
  Main("");
  ASSERT_TRUE(frmPassword.Loaded());
  frmPassword->txtPassword->SetText(ds::sample::kPassword);
  frmPassword->cmdOK_Click();
  ASSERT_TRUE(frmBase.Loaded());
  FrmBase& b = *frmBase;
  ASSERT_TRUE(b.Toolbar1->Buttons("Server").Enabled());
  host.expect("Collegamento con il server 127.0.0.1 porta 1 non riuscito: ");
  Premi_Server();
  ASSERT_EQ(host.pending(), 0u);
  ASSERT_FALSE(Connesso);

  b.Esegui_Pulsante(b.Toolbar1->Buttons("Opzioni"), ui::vbLeftButton);
  ASSERT_TRUE(frmOpzioni.Loaded());
  frmOpzioni->txtPorta->SetText(porta_);
  frmOpzioni->cmdAggiorna_Click();
  EXPECT_FALSE(frmOpzioni.Loaded());
  EXPECT_FALSE(Connesso);
  EXPECT_FALSE(b.Toolbar1->Buttons("Server").Enabled());
  EXPECT_EQ(b.StatusBar1->Panels("Stato").Text(),
            "Password non memorizzata nel profilo: per collegarsi premere \"SInf\" e digitare la password, poi "
            "premere \"Server\"");
  EXPECT_EQ(host.shown().size(), 1u);

  b.Esegui_Pulsante(b.Toolbar1->Buttons("SInf"), ui::vbLeftButton);
  ASSERT_TRUE(frmPassword.Loaded());
  frmPassword->txtPassword->SetText(ds::sample::kPassword);
  frmPassword->cmdOK_Click();
  ASSERT_TRUE(b.Toolbar1->Buttons("Server").Enabled());
  Premi_Server();
  EXPECT_TRUE(Connesso) << (host.shown().empty() ? "" : host.shown().back().text);
}

}  // namespace
}  // namespace kyx::test
