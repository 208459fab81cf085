// The program from Main to "Uscita" against our data server on 127.0.0.1, with every real
// service: the login confirms by itself, the options dialog applies the profile without showing,
// the main window opens and "/AUTO" logs in and downloads the structure and the descriptions.
// Wired as the program starts, the main window then finds in the downloaded sample what each of
// its trees, its chart button and its results need.
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/avvio.h"
#include "common/registro_istanze.h"
#include "layouts/installa/installa_layout.h"
#include "platform/vb/vb.h"
#include "server/socket.h"
#include "tests/server/tabella.h"
#include "tests/ui/ambiente_struttura.h"
#include "tests/ui/dialoghi/ambiente_server.h"
#include "tests/ui/dialoghi/finestre_installate.h"
#include "tests/ui/dialoghi/copia_registrata.h"
#include "ui/dialoghi/frm_menu_livelli.h"
#include "ui/dialoghi/installa_livelli.h"
#include "ui/installa_filtri.h"
#include "ui/installa_motore.h"
#include "ui/installa_viste.h"

namespace kyx::test {
namespace {

namespace ds = dataserver;

// The first column of the first row of a query on a SQLite file, read straight through SQLite.
std::string Valore_Sql(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out = "?";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // The tables declare the program's case-blind collation; a plain one serves for reading.
    sqlite3_create_collation(db, "JET", SQLITE_UTF8, nullptr,
                             [](void*, int la, const void* a, int lb, const void* b) {
                               const int n = la < lb ? la : lb;
                               const int c = sqlite3_strnicmp(static_cast<const char*>(a),
                                                              static_cast<const char*>(b), n);
                               return c != 0 ? c : la - lb;
                             });
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out = t ? reinterpret_cast<const char*>(t) : "NULL";
    } else {
      out = std::string("? ") + sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

class AvvioCompleto : public AmbienteServer {
 protected:
  AvvioCompleto() {
    Scrivi_Profilo(1, Profilo_Server());
    // Main starts from nothing: the program folder comes from $KYX_HOME.
    stato::reset();
  }

  std::string Mdb(int n) const { return dir.file("Dati/KYX_" + std::to_string(n) + ".MDB"); }
};

TEST_F(AvvioCompleto, MainLogsInAppliesTheProfileConnectsAndEndsOnUscita) {
  Main("/AUTO");

  EXPECT_FALSE(frmPassword.Loaded());
  EXPECT_FALSE(frmOpzioni.Loaded());
  ASSERT_TRUE(frmBase.Loaded());
  FrmBase& base = *frmBase;
  EXPECT_TRUE(base.isVisible());
  EXPECT_TRUE(base.Enabled());
  EXPECT_TRUE(Connesso);
  EXPECT_EQ(base.Toolbar1->Buttons("Server").ImageKey(), "Stop");
  EXPECT_EQ(Password_Utente, "ALFA^^^^^^");
  EXPECT_EQ(Cartella_Programma, dir.path() + "/");
  EXPECT_TRUE(host.shown().empty());
  // The definitions and the descriptions were downloaded into the profile's data folder.
  EXPECT_EQ(Valore_Sql(Mdb(0), "SELECT COUNT(*) FROM SINF"), "2");
  for (const char* t : {"CHIAVI", "VALORI", "AREE", "LAYOUT", "LAY_ELEM"}) {
    EXPECT_GT(std::stoll("0" + Valore_Sql(Mdb(0), std::string("SELECT COUNT(*) FROM ") + t)), 0) << t;
  }
  EXPECT_GT(std::stoll("0" + Valore_Sql(Mdb(1), "SELECT COUNT(*) FROM KYX_DS_20F")), 0);
  EXPECT_EQ(Leggi_Ini("Generale", "Principale", ""), "001");
  // The login request carried the user and the password of the profile.
  const auto richieste = server_->Requests();
  ASSERT_FALSE(richieste.empty());
  EXPECT_EQ(richieste.front().text.substr(0, 26), "u00085ROSSI     ALFA      ");

  base.Esegui_Pulsante(base.Toolbar1->Buttons("Uscita"), ui::vbLeftButton);
  EXPECT_EQ(traccia, std::vector<std::string>{"Termina 0"});
  EXPECT_NE(Leggi_Ini("Generale", "Width", ""), "");
  EXPECT_NE(Leggi_Ini("Generale", "Funzione Mouse", ""), "");
  EXPECT_EQ(Leggi_Ini("001", "Dim Dati 000", "").size(), 6u);
}

TEST_F(AvvioCompleto, ASecondCopyOnTheSameDataFolderWaitsWithOKDisabled) {
  CopiaRegistrata altra(dir.file("KYX.DAT"), dir.path() + "/Dati\\");
  ASSERT_TRUE(altra.registrata());
  Main("/AUTO");
  ASSERT_TRUE(frmPassword.Loaded());
  EXPECT_TRUE(frmPassword->isVisible());
  EXPECT_FALSE(frmPassword->cmdOK->isEnabled());
  EXPECT_FALSE(frmBase.Loaded());
  EXPECT_EQ(server_->connections(), 0);
  // Cancelling leaves no window: the program ends.
  frmPassword->cmdEsci_Click();
  EXPECT_TRUE(ui::KyForm::Forms().empty());
}

// The program wired as it starts (engine, layouts, levels dialog, views, filters) on the sample it
// downloads: every window has something of the sample to show.
class CampioneCompleto : public AvvioCompleto {
 protected:
  CampioneCompleto() {
    // A first login, as the demo's: every description of the sample comes down.
    ini::IniFile(dir.file("KYX.INI")).Write("001", "Data", "20000101010101");
    Installa_Finestre();
  }
  ~CampioneCompleto() override {
    delete frmMenuLivelli.peek();
    Azzera_Motore_Layout();
  }
  // Runs the layout of a node of the structure tree (area first) that asks nothing.
  static void Esegui(FrmBase& base, const std::string& nodo) {
    Esegui_Nodo(base, nodo);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(Layout_Corrente, std::stoi(nodo.substr(9, 3))) << nodo;
  }
};

TEST_F(CampioneCompleto, KeysFoldersChartWorkbookLookMonthTitlesAndOutlineAreThere) {
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  ASSERT_TRUE(Connesso);
  FrmBase& base = *frmBase;

  // The key and filter tree: a filtered key, and the areas with the keys that carry their marker
  // row ("Rete commerciale" is area 3, "Agente" key 8; "Tempo" is area 1, "Mese" key 2).
  EXPECT_TRUE(base.twF->Exists("A___B001"));
  ASSERT_TRUE(base.twF->Exists("A003K008"));
  EXPECT_EQ(base.twF->Nodes("A003K008").Text(), "Agente");
  EXPECT_EQ(base.twF->Nodes("A003").Text(), "Rete commerciale");
  EXPECT_TRUE(base.twF->Exists("A001K002"));

  // Layout first: every folder is named after its layout.
  Ordinamento_Layout = 1;
  base.Carica_Albero_Struttura();
  int cartelle = 0;
  for (int i = 1; i <= base.twL->Count(); ++i) {
    ui::TreeNode& n = base.twL->Nodes(i);
    if (n.Parent() != nullptr) continue;
    ++cartelle;
    EXPECT_NE(vb::Trim(n.Text()), "") << n.Key();
  }
  EXPECT_EQ(cartelle, 9);
  EXPECT_EQ(base.twL->Nodes("L009").Text(), "Vendite per categoria cliente");
  Ordinamento_Layout = 0;
  base.Carica_Albero_Struttura();

  // One layout gives its workbook export the grid's look.
  EXPECT_EQ(Valore_Sql(Mdb(0), "SELECT group_concat(DESC) FROM LAYOUT WHERE XLSSTD = 'S'"),
            "Vendite per agente (Excel)");

  // The chart button is grey until a result with one row level is shown.
  EXPECT_FALSE(base.Toolbar1->Buttons("Grafico").Enabled());
  Esegui(base, "A002K007L005");
  EXPECT_EQ(Numero_Livelli, 1);
  EXPECT_TRUE(base.Toolbar1->Buttons("Grafico").Enabled());

  // "Vendite mensili per livello a scelta" asks its row level (the zone here) and its months (the
  // whole year); it gives a column per month, each titled with its own month.
  base.twL_NodeClick(base.twL->Nodes("A001K001L002"));
  FrmMenuLivelli* d = frmMenuLivelli.peek();
  ASSERT_TRUE(d && d->isVisible());
  d->tw_NodeClick(0, d->tw[0]->Nodes("L1K007"));
  d->pa_Valore[1]->SetText("202401");
  d->pa_Valore[2]->SetText("202412");
  d->Toolbar1_ButtonClick(d->Toolbar1->Buttons("Elabora"));
  ASSERT_EQ(Layout_Corrente, 2);
  std::vector<std::string> mesi;
  for (int c = 1; c <= Numero_Colonne; ++c) {
    if (Col_VCK[static_cast<size_t>(c)] != 0) mesi.push_back(Col_Intestazione[static_cast<size_t>(c)]);
  }
  ASSERT_EQ(mesi.size(), 12u);
  EXPECT_EQ(mesi.front(), "Importo 01-2024");
  EXPECT_EQ(mesi.back(), "Importo 12-2024");
  EXPECT_EQ(std::set<std::string>(mesi.begin(), mesi.end()).size(), 12u);

  // The outline of zones and agents: every row's description is found in the descriptions.
  Esegui(base, "A002K007L007");
  int righe = 0;
  for (int r = base.Grid1->FixedRows(); r < base.Grid1->Rows(); ++r) {
    const std::string codice = vb::Trim(base.Grid1->TextMatrix(r, 1));
    if (codice.empty()) continue;
    ++righe;
    const std::string descrizione = vb::Trim(base.Grid1->TextMatrix(r, 3));
    EXPECT_NE(descrizione, "") << "row " << r << " code " << codice;
    EXPECT_EQ(descrizione.find("non codificato"), std::string::npos) << "row " << r << " code " << codice;
  }
  EXPECT_GT(righe, 3);
  EXPECT_TRUE(host.shown().empty());
}

// The sample's layout whose row level is chosen in the levels dialog, opened after "Prodotti per
// linea": the dialog proposes that run's level (the product line), which "Elabora" takes. What the
// window shows says so: the level column is headed by the key shown, and the caption's name
// names no key the result is not by (its row and column levels).
TEST_F(CampioneCompleto, ALayoutOfAChosenLevelSaysWhichLevelItShows) {
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  FrmBase& base = *frmBase;
  Esegui(base, "A001K001L003");
  base.twL_NodeClick(base.twL->Nodes("A001K002L002"));
  FrmMenuLivelli* d = frmMenuLivelli.peek();
  ASSERT_TRUE(d && d->isVisible());
  EXPECT_EQ(d->tw[0]->Nodes("L1").Text(), "Linea prodotto");
  d->pa_Valore[1]->SetText("202401");
  d->pa_Valore[2]->SetText("202412");
  d->Toolbar1_ButtonClick(d->Toolbar1->Buttons("Elabora"));
  ASSERT_EQ(Layout_Corrente, 2);
  ASSERT_EQ(Liv_Riga_Chiave[0], 11);
  EXPECT_TRUE(host.shown().empty());
  EXPECT_EQ(Col_Intestazione[1], "Linea prodotto");

  const std::string titolo = base.lbl_twE[0]->text().toStdString();
  const std::string nome = vb::UCase(titolo.substr(0, titolo.find("  ")));
  ASSERT_FALSE(nome.empty());
  for (const auto& k : Sql(Mdb(0), "SELECT IDX, TESTO FROM CHIAVI WHERE SINF = 'VENDITE'")) {
    const int chiave = std::stoi(k[0]);
    if (chiave == Liv_Riga_Chiave[0] || chiave == Liv_Colonna_Chiave[0]) continue;
    EXPECT_EQ(nome.find(vb::UCase(vb::Trim(k[1]))), std::string::npos) << "\"" << titolo << "\" names " << k[1];
  }
}

// Cross-tab layouts run with no row level: "Vendite mensili per livello a scelta" with its level
// left at "..." (the dialog lets it run so), and "Vendite per zona e trimestre" whose server
// definitions fix its level on "Mese", a period the queries cannot group by. Each gives one row,
// whose columns and total row hold the amounts sqlite3 sums on the server's sample for the user's
// limits (2024, zones NOR and CEN, customers C00001-C00050), by month for the months asked, by
// quarter; the level left out is said in the status bar.
TEST_F(CampioneCompleto, CrossTabLayoutsRunWithoutARowLevelGiveTheSamplesAmounts) {
  ASSERT_EQ(Sql(dir.file("server.db"), "UPDATE LAY_ELEM SET CALC = '#L1(002)' WHERE SISTEMA = 'VENDITE' AND LAY = 8 "
                                       "AND CALC LIKE '#L1(007)%' RETURNING LAY"),
            (std::vector<std::vector<std::string>>{{"8"}}));
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  ASSERT_TRUE(Connesso);
  FrmBase& base = *frmBase;
  const auto Somme = [&](const std::string& chiave, const std::string& condizione) {
    return Sql(dir.file("server.db"),
               "SELECT trim(" + chiave + "), printf('%.2f', sum(V_002_01 + V_002_02 + V_002_03) / 1000.0) FROM "
               "\"LIBVEN/KYX_D0_00F\" WHERE trim(K_001) = '2024' AND trim(K_007) IN ('NOR', 'CEN') AND trim(K_009) "
               "BETWEEN 'C00001' AND 'C00050'" + condizione + " GROUP BY 1 ORDER BY 1");
  };
  const auto Mesi = [&] {
    base.twL_NodeClick(base.twL->Nodes("A001K001L002"));
    FrmMenuLivelli* d = frmMenuLivelli.peek();
    ASSERT_TRUE(d && d->isVisible());
    d->tw_NodeClick(0, d->tw[0]->Nodes("L1K999"));
    d->pa_Valore[1]->SetText("202401");
    d->pa_Valore[2]->SetText("202412");
    ASSERT_TRUE(d->Toolbar1->Buttons("Elabora").Enabled());
    d->Toolbar1_ButtonClick(d->Toolbar1->Buttons("Elabora"));
    ASSERT_EQ(Layout_Corrente, 2);
  };
  const struct {
    const char* nome;
    std::function<void()> esegui;
    std::vector<std::vector<std::string>> attese;
    std::string stato;
  } casi[] = {
      {"months, level not chosen", Mesi, Somme("K_002", " AND trim(K_002) BETWEEN '202401' AND '202412'"), ""},
      {"quarters, level on a period", [&] { Esegui(base, "A002K007L008"); }, Somme("K_004", ""),
       "Livello 1 \"Mese\" escluso: l'elaborazione non pu\xF2 raggruppare per questa chiave"},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.nome);
    ASSERT_GE(c.attese.size(), 4u);
    host.SetPanel("Stato", "");  // as the caller empties the status bar's panels
    c.esegui();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text;
    std::vector<std::vector<std::string>> riga, totale;
    for (int k = 1; k <= Numero_Colonne; ++k) {
      if (Col_VCK[static_cast<size_t>(k)] == 0) continue;
      const std::string cella = "printf('%.2f', c" + std::string(k < 10 ? "00" : k < 100 ? "0" : "") + std::to_string(k) + ")";
      const std::string codice = vb::Trim(Col_VCC[static_cast<size_t>(k)]);
      riga.push_back({codice, Valore_Sql(Mdb(3), "SELECT " + cella + " FROM DATI WHERE c000 = '0000012'")});
      totale.push_back({codice, Valore_Sql(Mdb(3), "SELECT " + cella + " FROM DATI WHERE c000 = '9999994'")});
    }
    EXPECT_EQ(riga, c.attese) << "the one row";
    EXPECT_EQ(totale, c.attese) << "the total row";
    EXPECT_EQ(Valore_Sql(Mdb(3), "SELECT count(*) FROM DATI"), "2");
    EXPECT_EQ(host.Panel("Stato"), c.stato);
  }
}

// The link falls silent in the middle of a server elaboration: "Errore 026", and the program goes
// on without the server ("Locale"). "Elabora" again would run on this computer's data sets, none of
// which was ever downloaded: the program says so, and the history gets no empty elaboration.
TEST_F(CampioneCompleto, AfterALostLinkElaboraWithoutLocalDataSaysSoAndSavesNothing) {
  Main("/AUTO");
  ASSERT_TRUE(frmBase.Loaded());
  ASSERT_TRUE(Connesso);
  FrmBase& base = *frmBase;
  Esegui(base, "A002K007L005");
  ASSERT_GE(Elaborazione_Corrente, 1);
  const std::string storico = files::native_path(Cartella_Storico);
  ASSERT_FALSE(files::list_files(storico, "*.*").empty());

  ds::Fault silenzio;
  silenzio.type = ds::FaultType::kSilence;
  server_->Arm(ds::RequestKind::kQuery, silenzio);
  Attese.Attesa_Risposta = std::chrono::milliseconds(300);
  host.expect("Errore 026 - Richiesta_ESEGUI");
  base.Esegui_Pulsante(base.Toolbar1->Buttons("Elabora"), ui::vbLeftButton);
  EXPECT_EQ(host.pending(), 0u);
  ASSERT_FALSE(Connesso);
  EXPECT_EQ(base.StatusBar1->Panels("Ambiente").Text(), " Locale ");
  const int32_t ultimo = Storico_Ultimo;
  const std::vector<std::string> salvati = files::list_files(storico, "*.*");
  const size_t messaggi = host.shown().size();
  const int righe = base.Grid1->Rows();

  host.expect("I dati del sistema informativo VENDITE\rnon sono su questo computer");
  base.Esegui_Pulsante(base.Toolbar1->Buttons("Elabora"), ui::vbLeftButton);
  EXPECT_EQ(host.pending(), 0u);
  EXPECT_EQ(host.shown().size(), messaggi + 1) << "one message";
  EXPECT_EQ(Storico_Ultimo, ultimo);
  EXPECT_EQ(files::list_files(storico, "*.*"), salvati) << "nothing saved into the history";
  EXPECT_EQ(base.Grid1->Rows(), righe) << "no empty table in place of the one on show";
}

}  // namespace
}  // namespace kyx::test
