// A connection that fails, against our data server on 127.0.0.1 with every real service: when
// the user asked for it (the button "Server", the start-up login typed by hand, the apply of the
// options or of a change of information system) one message box gives the whole reason, and the
// status panel "Stato", which the narrow first window cuts short, keeps it whole in its tooltip.
// An unattended "/AUTO" start says it in the status bar only.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/avvio.h"
#include "server/risposta.h"
#include "tests/server/tabella.h"
#include "tests/ui/dialoghi/ambiente_dialoghi.h"
#include "tools/dataserver/generator.h"
#include "tools/dataserver/server.h"

namespace kyx::test {
namespace {

namespace ds = dataserver;

class CollegamentoFallito : public AmbienteDialoghi {
 protected:
  CollegamentoFallito() {
    // The real services below the windows; only the end of the process is recorded.
    agganci_base::reset();
    agganci_dialoghi::reset();
    Installa_Dialoghi();
    agganci_base::Termina_Programma = [this](int codice) {
      traccia.push_back("Termina " + std::to_string(codice));
    };
    sock::reset();

    EXPECT_FALSE(Genera_Tabella(dir).empty());
    EXPECT_TRUE(ds::GenerateSample(dir.file("server.db"), ds::SizeOptions(ds::SampleSize::kSmall, 7)).ok());
    ds::ServerOptions o;
    o.database = dir.file("server.db");
    o.code_table = dir.file("KYX.Tbl");
    server_ = std::make_unique<ds::DataServer>(o);
    std::string errore;
    EXPECT_TRUE(server_->Start(&errore)) << errore;
    porta_ = std::to_string(server_->port());
  }
  ~CollegamentoFallito() override {
    Chiudi_Finestre();
    stato_db::reset();
    sock::reset();
    server_->Stop();
  }

  // Starts the program on profile 1 (the password stored unless `password` is empty), with the
  // command line `riga`; Main returns with the main window open, or the login dialog waiting.
  void Avvia(const std::string& riga, const std::string& password = ds::sample::kPassword) {
    Profilo p;
    p.porta = porta_;
    p.utente = ds::sample::kUser;
    p.password = password;
    p.nome = ds::sample::kSales;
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

  std::unique_ptr<ds::DataServer> server_;
  std::string porta_;
};

ds::Fault Guasto(ds::FaultType tipo) {
  ds::Fault f;
  f.type = tipo;
  f.status = '9';
  return f;
}

TEST_F(CollegamentoFallito, TheServerButtonShowsOneBoxWithTheWholeReason) {
  struct Caso {
    const char* nome;
    ds::RequestKind richiesta;
    ds::FaultType guasto;
    std::string inizio;  // how the message opens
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

// A refusal that shows its own message is not told a second time.
TEST_F(CollegamentoFallito, ARefusedPasswordShowsItsOwnBoxOnly) {
  Avvia("");
  ds::Fault f = Guasto(ds::FaultType::kRefuseLogin);
  f.refusal = ds::Refusal::kPassword;
  server_->Arm(ds::RequestKind::kLogin, f);
  host.expect("L'utente ROSSI");
  Premi_Server();
  EXPECT_EQ(host.pending(), 0u);
  ASSERT_EQ(host.shown().size(), 1u);
  EXPECT_EQ(host.shown().front().text, "L'utente ROSSI     \r e/o la password sono errati");
  EXPECT_FALSE(Connesso);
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

}  // namespace
}  // namespace kyx::test
