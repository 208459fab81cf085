// Each long operation of the program, in the program as it starts (every real service, our data
// server on 127.0.0.1), with a real close of the main window from its frame or a real press on a
// toolbar button made in the middle of it. A close waits for the work to stop and then ends the
// program, with the databases whole, and the next start logs in; a press is dropped and the same
// press made afterwards acts.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/avvio.h"
#include "common/stato_db.h"
#include "db/mdb_comune.h"
#include "export/installa/installa_esporta.h"
#include "platform/host/long_work.h"
#include "platform/host/scripted_dialogs.h"
#include "tests/db/ambiente_db.h"
#include "tests/ui/dialoghi/ambiente_server.h"
#include "tests/ui/dialoghi/finestre_installate.h"
#include "ui/frm_menu_dati.h"
#include "ui/installa_dati_locali.h"
#include "ui/installa_stampa.h"

namespace kyx::test {
namespace {

enum class Gesto { Chiusura, Pressione };

struct Caso {
  const char* nome;
  // Brings the program to where the user starts the operation (false: the program is not
  // started yet, and the operation is its start).
  bool avviato;
  std::function<void(FrmBase&)> prepara;
  std::function<void()> esegui;
  // The box the operation shows when it runs to its end ("" for none).
  const char* messaggio = "";
  // An export: the save dialog's filter (1 TXT, 2 HTM, 3 XLS, 4 XLSX), 0 for none.
  int formato = 0;
  // The gesture waits for this too (the operation's later step), when given.
  std::function<bool(const host::ScriptedHost&)> pronto = nullptr;
};

const char* const kEstensioni[] = {"", "txt", "htm", "xls", "xlsx"};

// The sample's second system names an SQL database the test has not: its download says so.
constexpr const char* kSenza_Sql = "Database SQL KYXORD non disponibile";

dataserver::DataServer* Server_In_Prova = nullptr;

void Scarica(FrmBase& base) {
  base.Esegui_Pulsante(base.Toolbar1->Buttons("DatiLocali"), ui::vbLeftButton);
  frmMenuDati->Item_Click(2);
  frmMenuDati->cmdEsegui_Click();
}

class LavoroLungo : public AmbienteServer, public ::testing::WithParamInterface<std::tuple<int, Gesto>> {
 protected:
  LavoroLungo() {
    Scrivi_Profilo(1, Profilo_Server());
    stato::reset();
    // A first login: every description of the sample comes down.
    ini::IniFile(dir.file("KYX.INI")).Write("001", "Data", "20000101010101");
    Installa();
    Server_In_Prova = server_.get();
    setenv("KYX_PRINTER_PDF", dir.file("stampa.pdf").c_str(), 1);
    // A saved workbook is "shown" by a command that does nothing.
    setenv("KYX_OPEN_COMMAND", "true", 1);
  }
  ~LavoroLungo() override {
    unsetenv("KYX_PRINTER_PDF");
    unsetenv("KYX_OPEN_COMMAND");
    host.on_pump = nullptr;
    delete frmMenuLivelli.peek();
    delete frmMenuDati.peek();
    Azzera_Motore_Layout();
  }
  static void Installa() {
    Installa_Finestre();
    Installa_Dati_Locali();
    Installa_Esporta();
    Installa_Stampa();
  }

  // The gesture made while long work runs: the main window's close, which must not be accepted
  // then, or a press of the toolbar's "SInf".
  static void Gesto_Durante(FrmBase& base, Gesto gesto) {
    if (gesto == Gesto::Chiusura) {
      QCloseEvent e;
      QCoreApplication::sendEvent(base.windowHandle(), &e);
      EXPECT_FALSE(e.isAccepted());
    } else {
      Clic(base, "SInf");
    }
  }

  // A left press and release queued for the toolbar button, as the window system queues a click.
  static void Clic(FrmBase& base, const char* chiave) {
    const ui::ToolbarButton& b = base.Toolbar1->Buttons(chiave);
    QWidget* w = base.Toolbar1;
    const QPoint p(b.Left() + 5, b.Top() + 5);
    for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButtons tasti = t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      QCoreApplication::postEvent(w, new QMouseEvent(t, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton, tasti,
                                                     Qt::NoModifier));
    }
  }
  static void Premi(FrmBase& base, const char* chiave) {
    base.Esegui_Pulsante(base.Toolbar1->Buttons(chiave), ui::vbLeftButton);
  }

  std::vector<dataserver::RecordedRequest> Richieste_Di(dataserver::RequestKind kind) const {
    std::vector<dataserver::RecordedRequest> out;
    for (const auto& r : server_->Requests())
      if (r.kind == kind) out.push_back(r);
    return out;
  }

  void Verifica_Basi() {
    for (int n = 0; n <= 3; ++n) {
      const std::string f = dir.file("Dati/KYX_" + std::to_string(n) + ".MDB");
      if (!files::file_exists(f)) continue;
      EXPECT_EQ(Sql(f, "PRAGMA integrity_check"), (std::vector<std::vector<std::string>>{{"ok"}})) << f;
    }
  }

  host::ScriptedDialogs dialoghi;
};

const std::vector<Caso>& Casi() {
  static const std::vector<Caso> casi = {
      {"PrimoAccesso", false, nullptr, [] { Main("/AUTO"); }},
      // The same, once the description update has asked for its rows, which come in pieces.
      {"AggiornamentoDescrizioni", false, nullptr,
       [] {
         dataserver::Fault lento;
         lento.type = dataserver::FaultType::kChunked;
         lento.max_chunk = 2000;
         lento.pause_ms = 30;
         Server_In_Prova->Arm(dataserver::RequestKind::kDescriptions, lento);
         Main("/AUTO");
       },
       "", 0,
       [](const host::ScriptedHost&) {
         for (const auto& r : Server_In_Prova->Requests())
           if (r.kind == dataserver::RequestKind::kDescriptions) return true;
         return false;
       }},
      {"ScaricoDati", true,
       [](FrmBase& base) {
         base.Esegui_Pulsante(base.Toolbar1->Buttons("DatiLocali"), ui::vbLeftButton);
         frmMenuDati->Item_Click(2);
         dataserver::Fault lento;
         lento.type = dataserver::FaultType::kChunked;
         lento.max_chunk = 2000;
         lento.pause_ms = 60;
         Server_In_Prova->Arm(dataserver::RequestKind::kDataSetFirst, lento);
       },
       [] { frmMenuDati->cmdEsegui_Click(); }, kSenza_Sql},
      {"ElaborazioneServer", true, [](FrmBase&) {},
       [] { Esegui_Nodo(*frmBase, "A002K007L007"); }},
      {"ElaborazioneLocale", true,
       [](FrmBase& base) {
         Scarica(base);
         base.Esegui_Pulsante(base.Toolbar1->Buttons("Server"), ui::vbLeftButton);
         ASSERT_FALSE(Connesso);
       },
       [] { Esegui_Nodo(*frmBase, "A002K007L007"); }},
      {"ElencoCodici", true, [](FrmBase&) {},
       [] { frmBase->twF_NodeClick(frmBase->twF->Nodes("A003K008")); }},
      {"Ordinamento", true, [](FrmBase& base) { Esegui_Nodo(base, "A002K007L005"); },
       [] {
         FrmBase& base = *frmBase;
         const double x = (base.Grid1->ColPos(1) + base.Grid1->ColWidth(1) / 2.0) / Twips_Pixel_X;
         base.KyHead_MouseDown(ui::vbLeftButton, 0, static_cast<float>(x), 5);
         base.KyHead_MouseUp(ui::vbLeftButton, 0, static_cast<float>(x), 5);
       }},
      {"EsportazioneTXT", true, [](FrmBase& base) { Esegui_Nodo(base, "A002K007L005"); },
       [] { frmBase->Esegui_Pulsante(frmBase->Toolbar1->Buttons("Salva"), ui::vbLeftButton); }, "", 1},
      {"EsportazioneHTM", true, [](FrmBase& base) { Esegui_Nodo(base, "A002K007L005"); },
       [] { frmBase->Esegui_Pulsante(frmBase->Toolbar1->Buttons("Salva"), ui::vbLeftButton); }, "", 2},
      {"EsportazioneXLS", true, [](FrmBase& base) { Esegui_Nodo(base, "A002K007L005"); },
       [] { frmBase->Esegui_Pulsante(frmBase->Toolbar1->Buttons("Salva"), ui::vbLeftButton); }, "", 3},
      {"EsportazioneXLSX", true, [](FrmBase& base) { Esegui_Nodo(base, "A002K007L005"); },
       [] { frmBase->Esegui_Pulsante(frmBase->Toolbar1->Buttons("Salva"), ui::vbLeftButton); }, "", 4},
      {"Stampa", true, [](FrmBase& base) { Esegui_Nodo(base, "A002K007L005"); },
       [] { frmBase->Esegui_Pulsante(frmBase->Toolbar1->Buttons("Stampa"), ui::vbLeftButton); }},
      {"Storico", true,
       [](FrmBase& base) {
         Esegui_Nodo(base, "A002K007L005");
         Esegui_Nodo(base, "A002K007L007");
       },
       [] { frmBase->Esegui_Pulsante(frmBase->Toolbar1->Buttons("Precedente"), ui::vbLeftButton); }},
  };
  return casi;
}

TEST_P(LavoroLungo, ACloseWaitsForTheWorkAndAPressIsDropped) {
  const Caso& caso = Casi()[static_cast<size_t>(std::get<0>(GetParam()))];
  const Gesto gesto = std::get<1>(GetParam());
  if (caso.avviato) {
    Main("/AUTO");
    ASSERT_TRUE(frmBase.Loaded());
    ASSERT_TRUE(Connesso);
    if (std::string(caso.nome) == "ElaborazioneLocale") host.expect(kSenza_Sql);
    caso.prepara(*frmBase);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(host.pending(), 0u);
  }
  const size_t mostrati = host.shown().size();
  const auto storico = [] { return files::list_files(files::native_path(Cartella_Storico), "*.*").size(); };
  const size_t salvati = storico();
  if (gesto == Gesto::Pressione && *caso.messaggio) host.expect(caso.messaggio);
  const std::string esportato =
      caso.formato ? dir.file(std::string("Dati/EXPORT/prova.") + kEstensioni[caso.formato]) : std::string();
  if (caso.formato) dialoghi.expect_save(esportato, caso.formato);

  // The gesture at the operation's first pump with the work under way and the window shown (for
  // an export, once its file is chosen).
  bool fatto = false;
  host.on_pump = [&] {
    if (!fatto && host::LongWork::Active() && frmBase.Loaded() && frmBase->isVisible() &&
        dialoghi.pending() == 0 && (!caso.pronto || caso.pronto(host))) {
      fatto = true;
      Gesto_Durante(*frmBase, gesto);
    }
    QCoreApplication::processEvents();
  };
  caso.esegui();
  host.on_pump = nullptr;
  ASSERT_TRUE(fatto) << "the operation never let the window's events run";
  EXPECT_FALSE(host::LongWork::Active());
  EXPECT_EQ(host.pending(), 0u);
  if (caso.formato) {
    // The export's write and rename ran whole: the file is there, and no temporary beside it.
    EXPECT_GT(files::file_length(esportato), 0) << esportato;
    EXPECT_TRUE(files::list_files(dir.file("Dati/EXPORT"), ".*").empty());
  }
  if (gesto == Gesto::Chiusura) {
    // The user closed the window: the work's boxes, whatever they say, are not shown.
    EXPECT_EQ(host.shown().size(), mostrati) << "a box was shown: " << host.shown().back().text;
  }

  if (gesto == Gesto::Chiusura) {
    // Held: the program is still there, and ends once the handler has returned.
    ASSERT_TRUE(frmBase.Loaded());
    EXPECT_TRUE(host::LongWork::Closing());
    // A description update stopped in the middle does not move the date the next one starts from.
    if (std::string(caso.nome) == "AggiornamentoDescrizioni") {
      EXPECT_EQ(Leggi_Ini("001", "Data", ""), "20000101010101");
    }
    // An elaboration closed in the middle ends without a result: nothing goes into the history.
    if (std::string(caso.nome).rfind("Elaborazione", 0) == 0) {
      EXPECT_EQ(storico(), salvati);
    }
    // A download closed before its first block ends there: it asks for no further block, and no
    // set it registered is marked complete.
    if (std::string(caso.nome) == "ScaricoDati") {
      EXPECT_TRUE(Richieste_Di(dataserver::RequestKind::kDataSetNext).empty());
      const auto stati = Sql(dir.file("Dati/KYX_2.MDB"), "SELECT SINF, STATO, NUM_REC FROM KYX_CARICATI");
      ASSERT_FALSE(stati.empty()) << "the download registered no set";
      for (const auto& r : stati) EXPECT_EQ(r[1], "*") << "set of " << r[0] << " marked complete with " << r[2] << " rows";
    }
    const auto& pannelli = host.panels();
    EXPECT_NE(std::find(pannelli.begin(), pannelli.end(), std::string("Stato=") + host::kClosingText), pannelli.end())
        << "the status bar did not say that the program closes";
    host.run_carried();
    QCoreApplication::processEvents();
    EXPECT_FALSE(frmBase.Loaded());
    EXPECT_FALSE(host::LongWork::Closing());
    Verifica_Basi();

    // The next start logs in, on what the closed program left.
    delete frmMenuDati.peek();
    delete frmMenuLivelli.peek();
    Chiudi_Finestre();
    Azzera();
    agganci_dialoghi::reset();
    Installa_Dialoghi();
    agganci_base::Termina_Programma = [this](int codice) { traccia.push_back("Termina " + std::to_string(codice)); };
    sock::reset();
    Installa();
    Main("/AUTO");
    ASSERT_TRUE(frmBase.Loaded());
    EXPECT_TRUE(Connesso);
    EXPECT_EQ(host.shown().size(), mostrati);
    Esegui_Nodo(*frmBase, "A002K007L005");
    EXPECT_GE(Elaborazione_Corrente, 1);
  } else {
    ASSERT_TRUE(frmBase.Loaded());
    FrmBase& base = *frmBase;
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(frmPassword.Loaded()) << "the press made during the work acted";
    EXPECT_EQ(host.carried(), 0u);
    if (frmMenuDati.Loaded()) frmMenuDati->cmdAnnulla_Click();
    ASSERT_TRUE(base.Enabled());
    Verifica_Basi();
    // The same press made now acts.
    Clic(base, "SInf");
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(frmPassword.Loaded() && frmPassword->isVisible()) << "the window takes no input after the work";
    if (frmPassword.Loaded()) frmPassword->cmdEsci_Click();
  }
}

std::string Nome(const ::testing::TestParamInfo<std::tuple<int, Gesto>>& info) {
  return std::string(Casi()[static_cast<size_t>(std::get<0>(info.param))].nome) +
         (std::get<1>(info.param) == Gesto::Chiusura ? "_Chiusura" : "_Pressione");
}

INSTANTIATE_TEST_SUITE_P(Operazioni, LavoroLungo,
                         ::testing::Combine(::testing::Range(0, 13), ::testing::Values(Gesto::Chiusura, Gesto::Pressione)),
                         Nome);

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

class PressioneFinale : public LavoroLungo {};

// A click on "SInf" that reaches the program at the very end of the first login, once the main
// window's gate is open again but the login's command has not returned: it must not run inside
// that command. It is dropped, and the window takes the same click afterwards.
TEST_F(PressioneFinale, AClickAtTheEndOfTheFirstLoginLeavesTheWindowTakingInput) {
  bool chiusa = false, fatto = false;
  host.on_pump = [&] {
    if (frmBase.Loaded() && frmBase->isVisible()) {
      if (!frmBase->Enabled()) chiusa = true;
      if (chiusa && !fatto && frmBase->Enabled()) {
        fatto = true;
        Clic(*frmBase, "SInf");
      }
    }
    QCoreApplication::processEvents();
  };
  Main("/AUTO");
  host.on_pump = nullptr;
  ASSERT_TRUE(fatto);
  ASSERT_TRUE(frmBase.Loaded());
  ASSERT_TRUE(Connesso);
  FrmBase& base = *frmBase;
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(frmPassword.Loaded()) << "the click ran inside the login's command";
  EXPECT_TRUE(base.Enabled());
  Clic(base, "SInf");
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(frmPassword.Loaded() && frmPassword->isVisible()) << "the window takes no input after the login";
  frmPassword->cmdEsci_Click();
  EXPECT_TRUE(base.Enabled());
  Clic(base, "SInf");
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(frmPassword.Loaded() && frmPassword->isVisible());
  if (frmPassword.Loaded()) frmPassword->cmdEsci_Click();
}

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

class AnnullaScarico : public LavoroLungo {
 protected:
  bool chiudi() const { return std::get<0>(GetParam()) == 1; }
};

// The data menu's own download still takes its "Annulla", and a close of the menu, made during it:
// either asks the download to stop at its next request and leaves the menu to close itself when
// the download has stopped, and the window is given back.
TEST_P(AnnullaScarico, AnnullaOrAClosedMenuStillStopsTheDownloadItRuns) {
  Main("/AUTO");
  ASSERT_TRUE(Connesso);
  FrmBase& base = *frmBase;
  {
    const bool chiudi = this->chiudi();
    base.Esegui_Pulsante(base.Toolbar1->Buttons("DatiLocali"), ui::vbLeftButton);
    ASSERT_TRUE(frmMenuDati.Loaded());
    frmMenuDati->Item_Click(2);
    bool fatto = false, annullato = false;
    host.on_pump = [&] {
      if (!fatto && host::LongWork::Active() && frmMenuDati.Loaded()) {
        fatto = true;
        if (chiudi) {
          QCloseEvent e;
          QCoreApplication::sendEvent(frmMenuDati->windowHandle(), &e);
        } else {
          QTest::mouseClick(frmMenuDati->cmdAnnulla, Qt::LeftButton);
        }
        annullato = frmMenuDati.Loaded() && frmMenuDati->Menu.Annulla;
      }
      QCoreApplication::processEvents();
    };
    // The data set's first block comes in pieces, so that the download waits on it.
    dataserver::Fault lento;
    lento.type = dataserver::FaultType::kChunked;
    lento.max_chunk = 2000;
    lento.pause_ms = 60;
    server_->Arm(dataserver::RequestKind::kDataSetFirst, lento);
    host.expect(kSenza_Sql);
    frmMenuDati->cmdEsegui_Click();
    host.on_pump = nullptr;
    ASSERT_TRUE(fatto);
    EXPECT_TRUE(annullato) << "the download did not take the request to stop";
    EXPECT_EQ(host.pending(), 0u);
    EXPECT_FALSE(frmMenuDati.Loaded());
    EXPECT_EQ(host.carried(), 0u);
    EXPECT_TRUE(base.Enabled());
    EXPECT_TRUE(frmBase.Loaded());
  }
  Verifica_Basi();
}

INSTANTIATE_TEST_SUITE_P(Gesti, AnnullaScarico,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Values(Gesto::Pressione)),
                         [](const auto& info) { return std::get<0>(info.param) == 1 ? "MenuChiuso" : "Annulla"; });

}  // namespace
}  // namespace kyx::test

namespace kyx::test {
namespace {

class CompattazioneAggiorna : public LavoroLungo {};

// A refresh ("Aggiorna") of a data set ends with the data-sets file compacted: on a big set a copy
// of hundreds of megabytes, seconds long. The copy runs beside the window's events: a close or a
// press made while the copy is written and before it replaces the file is held or dropped like
// any during long work, the rename is not cut, and the set is there after it.
TEST_P(CompattazioneAggiorna, TheWindowsEventsRunWhileTheRefreshCompactsTheDataSets) {
  const Gesto gesto = std::get<1>(GetParam());
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  ASSERT_TRUE(Connesso);
  FrmBase& base = *frmBase;
  host.expect(kSenza_Sql);
  Scarica(base);
  ASSERT_EQ(host.pending(), 0u);
  const std::string dati = dir.file("Dati/KYX_2.MDB");
  const auto righe = [&] { return Sql(dati, "SELECT COUNT(*) FROM KYX_CARICATI")[0][0]; };
  const std::string caricati = righe();
  ASSERT_NE(caricati, "0");
  // The test's set is small: a table filled and dropped gives the file space to give back, which
  // the compaction at the end of the refresh then does.
  ASSERT_TRUE(Cn_MDB2->Execute("CREATE TABLE SCARTO (X BLOB)").ok());
  ASSERT_TRUE(Cn_MDB2->Execute("INSERT INTO SCARTO WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                               "FROM n WHERE i < 2000) SELECT zeroblob(3500) FROM n")
                  .ok());
  ASSERT_TRUE(Cn_MDB2->Execute("DROP TABLE SCARTO").ok());

  // The compaction's steps, seen from where it runs: it waits between the copy and the rename for
  // the gesture, which can only come from the window's events running meanwhile.
  const std::thread::id finestra = std::this_thread::get_id();
  std::atomic<bool> in_corso{false}, fatto{false}, copiata{false};
  mdb::Gancio_Compattazione = [&](data::CompactionStep passo) {
    if (passo == data::CompactionStep::kLeftoverRemoved) in_corso = true;
    if (passo == data::CompactionStep::kCopied) {
      copiata = true;
      if (std::this_thread::get_id() != finestra)
        for (int i = 0; i < 2000 && !fatto; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (passo == data::CompactionStep::kReplaced) in_corso = false;
    return true;
  };
  host.on_pump = [&] {
    if (!fatto && in_corso && frmBase->isVisible()) {
      Gesto_Durante(base, gesto);
      fatto = true;
    }
    QCoreApplication::processEvents();
  };
  base.Esegui_Pulsante(base.Toolbar1->Buttons("DatiLocali"), ui::vbLeftButton);
  ASSERT_TRUE(frmMenuDati.Loaded());
  frmMenuDati->Item_Click(0);  // "Aggiorna" of the first set
  // The refresh's download says again that the second system's SQL database is missing: before
  // the compaction, so before the gesture.
  host.expect(kSenza_Sql);
  const size_t mostrati = host.shown().size();
  frmMenuDati->cmdEsegui_Click();
  host.on_pump = nullptr;
  mdb::Gancio_Compattazione = nullptr;
  EXPECT_TRUE(copiata) << "the refresh did not rewrite the data-sets file";
  ASSERT_TRUE(fatto) << "the window's events did not run while the data-sets file was compacted";
  EXPECT_FALSE(host::LongWork::Active());
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_EQ(righe(), caricati);
  Verifica_Basi();
  if (gesto == Gesto::Chiusura) {
    // The download's box came before the close; none after it.
    EXPECT_EQ(host.shown().size(), mostrati + 1);
    ASSERT_TRUE(frmBase.Loaded());
    EXPECT_TRUE(host::LongWork::Closing());
    host.run_carried();
    QCoreApplication::processEvents();
    EXPECT_FALSE(frmBase.Loaded());
    EXPECT_EQ(righe(), caricati);
    Verifica_Basi();
  } else {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(frmPassword.Loaded()) << "the press made during the compaction acted";
    EXPECT_EQ(host.carried(), 0u);
    ASSERT_TRUE(base.Enabled());
    Clic(base, "SInf");
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(frmPassword.Loaded() && frmPassword->isVisible()) << "the window takes no input after the refresh";
    if (frmPassword.Loaded()) frmPassword->cmdEsci_Click();
  }
}

INSTANTIATE_TEST_SUITE_P(Gesti, CompattazioneAggiorna,
                         ::testing::Combine(::testing::Values(0), ::testing::Values(Gesto::Chiusura, Gesto::Pressione)),
                         [](const auto& info) { return std::get<1>(info.param) == Gesto::Chiusura ? "Chiusura" : "Pressione"; });

}  // namespace
}  // namespace kyx::test
