// A big information system through the real program: the main window (offscreen) with every
// service the program installs, against our data server (kyx-dataserver, a process of its own on a
// free loopback port) on the "huge" sample (99,999 customers, 500,000 products, about two million description rows, a data set of
// two million rows; at --scale 2, 999,999 products and four million rows). Each step is what a user does, run through the window's own paths, and each
// prints its seconds beside the longest gap of the event loop while it ran: a 5 ms timer stands
// for the window's repaints and inputs, and a gap is time the window could answer nothing. With the
// shared tools' event-loop probe preloaded (LD_PRELOAD=probe.so PROBE_LOG=FILE; run.sh does it when
// KYX_SONDA names the library), each step also prints its longest held gap: the part of a gap the
// program itself held the window, less the time its thread waited for a processor. On a busy
// machine the gaps grow with the queue for a processor, the held gaps do not: they are the figures
// the steps are judged on.
//
//   bench_grande --server FILE [--size huge|large|medium|small|worst] [--scale N] [--repeat N] [--steps LIST] [--keep]
//
// --size worst is the widest sample (its own system, 64 systems of 128 keys): only its login is a
// step (--steps accesso), for instance on bench/accesso_peggiore.sh's sample of a million
// descriptions.
// --server reuses (or writes, when missing) the generated server database at FILE; --scale N
// writes it with the size's customers, products and rows multiplied by N (the data server's
// --scale; the customers and products held to what their codes can number), so that a sample at
// another scale wants a FILE of its own (run.sh names it server-huge2.db);
// --repeat runs each step that can be run again N times (5) and prints the median with the
// lowest and highest run; --steps picks steps by name, comma-separated (all by default):
//   accesso      first login with the default options (the descriptions database empty), the
//                description update and the layouts' elements inside it, and the sqlite3 shell
//                storing the same description rows in one transaction, in the same run
//   scarico      the download of a new data set from the local data-sets menu
//   codici       the codes list of the key "Prodotto" (every product) from a click on the key's node
//                in the key and filter tree, alternately with the list of "Linea prodotto" (six codes), so
//                that each big list is read anew; then the status panels "Numero" and "Progress"
//                as the window showed them after each list
//   elaborazione the layout "Prodotti per linea" (one row per product sold) from the structure
//                tree, on the server and then on the downloaded data set
//   storico      the history between the two results of the elaboration (server and local):
//                "Precedente" and "Successivo" pressed alternately, with the whole run's peak so far
//   ordina       a sort by "Importo" (header press), alternately ascending and descending
//   esporta      the result saved as XLSX, XLS, text and web page through "Salva"
//   stampa       the result printed through "Stampa" to a PDF file
//   adatta       the columns fitted to their texts from the column menu's "Adatta" (every column,
//                headings too), on the result and then on the codes list of "Prodotto"
//   chiusura     a close during the local run of "Prodotti per linea" at each of its passes (the
//                read, the merge, each pass after it, the finishing), timed from the close to the
//                run's end, then a close from the idle window; it ends the program, so it runs last
// "ordina", "esporta", "stampa" and "adatta" run the elaboration first; "storico" the download and the
// elaboration, whose local run (on the downloaded data set) makes the second result.
// Each step from the download on is followed by the peak resident memory of the program's process
// while it ran; the whole run's peak closes the list, with the data server's own beside it. Every
// step is a function of its own: further steps go beside them.
#include <QApplication>
#include <QProcess>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_common.h"
#include "bench/finestra_bench.h"
#include "common/avvio.h"
#include "common/impostazioni.h"
#include "common/modello.h"
#include "common/opzioni.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb1.h"
#include "engine/passo_corrente.h"
#include "engine/stato_motore.h"
#include "platform/data/compaction.h"
#include "platform/data/release_memory.h"
#include "platform/data/static_recordset.h"
#include "platform/files/files.h"
#include "platform/gdi/gdi.h"
#include "platform/host/long_work.h"
#include "platform/host/scripted_dialogs.h"
#include "platform/text/cp1252.h"
#include "platform/ui/vb_events.h"
#include "platform/vb/vb.h"
#include "ui/finestre.h"
#include "ui/impostazioni_generali.h"
#include "ui/frm_base.h"
#include "ui/frm_menu_colonna.h"
#include "ui/frm_menu_dati.h"
#include "views/griglia.h"
#include "views/stato_griglia.h"
#include "tools/dataserver/generator.h"

namespace {

using namespace kyx;
namespace ds = kyx::dataserver;
namespace fs = std::filesystem;
using namespace kyx::bench;

using Contesto = Contesto_Finestra;

std::string Descrizioni_Db() { return files::native_path(File_MDB1); }

// ---- The program folder and the server ----

void Prepara_Cartella(Contesto& c) {
  c.cartella = Nuova_Cartella("grande", KYX_PYTHON, KYX_MAKE_TBL);
  if (c.cartella.empty()) {
    std::fprintf(stderr, "cannot make the code table\n");
    std::exit(1);
  }
  const std::string tabella = c.cartella + "/KYX.Tbl";
  // The sample is generated, and served, by the data server's own program: its memory is not the
  // program's.
  std::string errore;
  if (!bench::Prepara_Campione(KYX_DATASERVER, c.o.server, c.o.size_text, c.o.scale, &errore)) {
    std::fprintf(stderr, "%s\n", errore.c_str());
    std::exit(1);
  }
  c.server = bench::Avvia_Dataserver(KYX_DATASERVER, c.o.server, tabella, &c.porta);
  if (!c.server) {
    std::fprintf(stderr, "the data server did not start\n");
    std::exit(1);
  }
  // Profile 1 for the sample's first user, its password stored, as the options dialog saves it;
  // every other setting at its default ("Compattare" on).
  // The widest sample (--size worst: only its login is a step) has a system of its own.
  const std::string sistema = c.o.size_text == "worst" ? ds::kWorstCaseSystem : "";
  if (!bench::Prepara_Profilo(c.cartella, c.porta, "", sistema)) {
    std::fprintf(stderr, "cannot write %s\n", File_Ini.c_str());
    std::exit(1);
  }
}

// ---- Steps ----

// The first login as the program makes it at start with "/AUTO": the definitions, then every
// description into an empty descriptions database. Run again: disconnected, the descriptions
// database deleted and made anew empty, "Data" reset, and "Server" pressed.
// False when the login failed.
bool Passo_Accesso(Contesto& c, int volte) {
  std::vector<Misura> accesso, descrizioni, elementi;
  std::vector<double> shell;
  int64_t righe = 0;
  for (int i = 0; i < volte; ++i) {
    // The event loop idle for a moment first, as before every step: the shell's run before, which
    // held this thread, ends its gap here and not inside the login.
    for (int k = 0; k < 3; ++k) QApplication::processEvents(QEventLoop::AllEvents, 10);
    const double da = bench::Now();
    if (i == 0) {
      Main("/AUTO");
    } else {
      Premi("Server");  // disconnects
      Chiudi_MDB1();
      data::DeleteDatabaseFile(Descrizioni_Db());
      Apri_MDB1(false, false);
      Scrivi_Ini("001", "Data", "00000000000000");
      Premi("Server");
    }
    const double a = bench::Now();
    if (!frmBase.Loaded() || !Connesso) return false;
    accesso.push_back(Misura_Tra(*c.sonda, da, a));
    auto [d0, d1] = c.host->Step("Aggiornamento Descrizioni", da);
    if (d0 > 0) descrizioni.push_back(Misura_Tra(*c.sonda, d0, d1 > 0 ? d1 : a));
    auto [e0, e1] = c.host->Step("Aggiornamento elementi Layout", da);
    if (e0 > 0) elementi.push_back(Misura_Tra(*c.sonda, e0, e1 > 0 ? e1 : a));
    righe = bench::CountRows(Descrizioni_Db(), "KYX_DS_20F");
    shell.push_back(Shell_Descrizioni(c.cartella));
  }
  Stampa("first login (\"/AUTO\", defaults)", accesso, bench::Grouped(righe) + " code rows");
  Stampa("  of which the description update", descrizioni);
  Stampa("  of which the layouts' elements", elementi);
  Stampa_Shell(shell, accesso, "first login / shell (medians)");
  return true;
}

// A new data set from the local data-sets menu: "DatiLocali", "Nuovo", "Esegui", as the user does
// it, with the compaction the menu makes at the end.
void Passo_Scarico(Contesto& c) {
  const Misura m = Misura_Passo(*c.sonda, [] {
    Premi("DatiLocali");
    FrmMenuDati& menu = *frmMenuDati;
    menu.Item_Click(2);
    menu.cmdEsegui_Click();
  });
  Stampa("data-set download (new set)", {m},
         bench::Grouped(bench::CountRows(files::native_path(File_MDB2), std::string("KYX_D0_00F_") + ds::sample::kSales)) +
             " sales rows");
}

// The node of key `chiave` in the key and filter tree: under the filtered keys ("A___K010") or
// under an area ("A004K010"); nullptr when the tree has none the user may click.
ui::TreeNode* Nodo_Chiave(int chiave) {
  ui::KeyedTree& albero = *Base().twF;
  const std::string numero = vb::Format(int64_t{chiave}, "000");
  for (int i = 1; i <= albero.Count(); ++i) {
    ui::TreeNode& n = albero.Nodes(i);
    const std::string& k = n.Key();
    if (k.size() == 8 && k[0] == 'A' && k[4] == 'K' && k.compare(5, 3, numero) == 0) return &n;
  }
  return nullptr;
}

// A left click on a node of the key and filter tree, as the tree passes it on: the press, the
// release, then the click on the node.
void Clicca_Nodo(ui::TreeNode& n) {
  ui::KeyedTree& albero = *Base().twF;
  if (albero.MouseDown) albero.MouseDown(ui::vbLeftButton, 0, 0, 0);
  if (albero.MouseUp) albero.MouseUp(ui::vbLeftButton, 0, 0, 0);
  if (albero.NodeClick) albero.NodeClick(n);
}

// The codes list of "Prodotto" (key 10, every product), alternately with that of "Linea prodotto"
// (key 11, six codes): a click lists a key's codes only when another key's list is on show, so each big
// list is read anew. Each click is timed to the list shown with its count in "Numero".
void Passo_Codici(Contesto& c) {
  ui::TreeNode* grande = Nodo_Chiave(10);
  ui::TreeNode* piccola = Nodo_Chiave(11);
  if (!grande || !piccola) {
    std::fprintf(stderr, "the key tree has no node for \"Prodotto\" or \"Linea prodotto\"\n");
    return;
  }
  const std::string testo_grande = text::to_utf8(grande->Text()), testo_piccola = text::to_utf8(piccola->Text());
  std::vector<Misura> m_grande, m_piccola;
  int32_t righe_grande = -1, righe_piccola = -1;
  std::string pannelli_grande, pannelli_piccola;
  const auto pannelli = [&] {
    return "\"Numero\" '" + text::to_utf8(c.host->Panel("Numero")) + "', \"Progress\" '" +
           text::to_utf8(c.host->Panel("Progress")) + "'";
  };
  if (Chiave_Elenco == 10) Clicca_Nodo(*piccola);
  for (int i = 0; i < c.o.repeat; ++i) {
    m_grande.push_back(Misura_Passo(*c.sonda, [&] { Clicca_Nodo(*grande); }));
    if (Chiave_Elenco != 10) {
      std::fprintf(stderr, "the click on \"%s\" did not list its codes\n", testo_grande.c_str());
      return;
    }
    righe_grande = Numero_Record;
    pannelli_grande = pannelli();
    m_piccola.push_back(Misura_Passo(*c.sonda, [&] { Clicca_Nodo(*piccola); }));
    righe_piccola = Numero_Record;
    pannelli_piccola = pannelli();
  }
  Stampa(("codes list, \"" + testo_grande + "\"").c_str(), m_grande, bench::Grouped(righe_grande) + " codes");
  Stampa(("codes list, \"" + testo_piccola + "\"").c_str(), m_piccola, bench::Grouped(righe_piccola) + " codes");
  std::printf("  %-34s %s\n", ("  status bar, \"" + testo_grande + "\"").c_str(), pannelli_grande.c_str());
  std::printf("  %-34s %s\n", ("  status bar, \"" + testo_piccola + "\"").c_str(), pannelli_piccola.c_str());
}

void Passo_Elaborazione(Contesto& c) {
  for (const bool server : {true, false}) {
    if (Connesso != server) Premi("Server");
    if (Connesso != server) continue;
    bool ok = false;
    const int32_t storico = Storico_Ultimo;
    const Misura m = Misura_Passo(*c.sonda, [&] { ok = Esegui_Layout_Prodotti(); });
    // A run the program refused (a local run with no data set downloaded) numbers no result: the
    // result on show is still the one before.
    if (!ok || Storico_Ultimo == storico || Elaborazione_Corrente != Storico_Ultimo) {
      std::fprintf(stderr, "the layout \"Prodotti per linea\" did not run %s\n",
                   server ? "on the server" : "locally (its data set comes from the step \"scarico\")");
      std::printf("  %-34s not run (see stderr)\n", server ? "elaboration, server" : "elaboration, local data set");
      continue;
    }
    Stampa(server ? "elaboration, server" : "elaboration, local data set", {m},
           bench::Grouped(Numero_Record) + " result rows");
    Stampa_Picco(server ? "server elaboration" : "local elaboration");
    Azzera_Picco();
  }
}

// The history between the last two results (the elaboration's server run, then its local run):
// "Precedente" and "Successivo" pressed in turn, each timed to the saved result shown; the step
// ends on the last result, where it started.
void Passo_Storico(Contesto& c) {
  if (Storico_Ultimo < 2 || Elaborazione_Corrente != Storico_Ultimo) {
    std::fprintf(stderr, "the history has no two results to step between (last %d, current %d)\n",
                 static_cast<int>(Storico_Ultimo), static_cast<int>(Elaborazione_Corrente));
    return;
  }
  const int32_t ultima = Storico_Ultimo;
  std::vector<Misura> indietro, avanti;
  int32_t righe_indietro = -1, righe_avanti = -1;
  for (int i = 0; i < c.o.repeat; ++i) {
    indietro.push_back(Misura_Passo(*c.sonda, [] { Premi("Precedente"); }));
    righe_indietro = Numero_Record;
    const bool ok_indietro = Elaborazione_Corrente == ultima - 1 && Modo_Griglia == 3;
    avanti.push_back(Misura_Passo(*c.sonda, [] { Premi("Successivo"); }));
    righe_avanti = Numero_Record;
    if (!ok_indietro || Elaborazione_Corrente != ultima || Modo_Griglia != 3) {
      std::fprintf(stderr, "the history did not step between results %d and %d (now %d)\n", static_cast<int>(ultima - 1),
                   static_cast<int>(ultima), static_cast<int>(Elaborazione_Corrente));
      break;
    }
  }
  Stampa("history, \"Precedente\" (server)", indietro, bench::Grouped(righe_indietro) + " rows");
  Stampa("history, \"Successivo\" (local)", avanti, bench::Grouped(righe_avanti) + " rows");
  Stampa_Picco("history");
  std::printf("  %-34s %9.0f MB\n", "  peak memory, the run so far", Picco_Totale());
}

// A press on the header of "Importo" (the column the header's press puts in Colonna_Corrente).
void Passo_Ordina(Contesto& c) {
  int colonna = -1;
  for (int i = 1; i <= Numero_Colonne; ++i)
    if (vb::Trim(Col_Intestazione[static_cast<size_t>(i)]) == "Importo") colonna = i;
  if (colonna < 0 || Modo_Griglia != 3) {
    std::fprintf(stderr, "no result with an \"Importo\" column to sort\n");
    return;
  }
  std::vector<Misura> m;
  FrmBase& base = Base();
  for (int i = 0; i < c.o.repeat; ++i) {
    m.push_back(Misura_Passo(*c.sonda, [&] {
      const double x = (base.Grid1->ColPos(colonna) + base.Grid1->ColWidth(colonna) / 2.0) / Twips_Pixel_X;
      base.KyHead_MouseDown(ui::vbLeftButton, 0, static_cast<float>(x), 5);
      base.KyHead_MouseUp(ui::vbLeftButton, 0, static_cast<float>(x), 5);
    }));
  }
  std::string stato;
  for (const char* chiave : {"Salva", "Stampa", "Precedente"})
    stato += std::string(" ") + chiave + (base.Toolbar1->Buttons(chiave).Enabled() ? "+" : "-");
  Stampa("sort by a value (header press)", m, bench::Grouped(Numero_Record) + " rows," + stato);
}

// The column menu's "Adatta" for every column with its heading, as the user picks it (the bench
// adds no long work of its own around it), on the result on show and then on the codes list of
// "Prodotto".
void Passo_Adatta(Contesto& c) {
  const auto adatta = [&](const char* nome, const std::string& righe) {
    std::vector<Misura> m;
    for (int i = 0; i < c.o.repeat; ++i) m.push_back(Misura_Passo(*c.sonda, [] { frmMenuColonna3->Item_Click(3); }));
    Stampa(nome, m, righe);
  };
  if (Modo_Griglia == 3) adatta("column fit, the result", bench::Grouped(Numero_Record) + " rows");
  ui::TreeNode* prodotto = Nodo_Chiave(10);
  if (!prodotto) return;
  Clicca_Nodo(*prodotto);
  if (Chiave_Elenco == 10) adatta("column fit, codes of \"Prodotto\"", bench::Grouped(Numero_Record) + " codes");
}

// The result's first `righe` rows stand in for the whole result while `f` runs.
void Con_Le_Prime(int32_t righe, const std::function<void()>& f) {
  auto parte = std::make_unique<data::StaticRecordset>();
  if (!parte->Open(*Cn_MDB3, "SELECT * FROM DATI LIMIT " + std::to_string(righe)).ok()) return;
  std::unique_ptr<data::Recordset> intero = std::move(Rs_Griglia);
  const int32_t record = Numero_Record;
  Rs_Griglia = std::move(parte);
  Numero_Record = righe;
  f();
  Rs_Griglia = std::move(intero);
  Numero_Record = record;
}

// One "Salva" with the save dialog answered: the file written and measured, or false (with the
// writer's message on stderr) when nothing was written.
bool Salva(Contesto& c, const std::string& file, int formato, Misura& m) {
  fs::remove(file);
  c.dialoghi->expect_save(file, formato);
  m = Misura_Passo(*c.sonda, [] { Premi("Salva"); });
  return c.dialoghi->pending() == 0 && fs::exists(file);
}

// "Salva" with the save dialog answered, as XLSX (filter 4), XLS (3), text (1) and web page (2).
// An XLS sheet holds at most 65,536 rows: for a longer result the writer says so and writes
// nothing, and the XLS figure is then taken on the result's first 65,000 rows.
void Passo_Esporta(Contesto& c) {
  struct Formato {
    int filtro;
    const char* nome;
    const char* estensione;
  };
  for (const Formato& f : {Formato{4, "export to XLSX", ".xlsx"}, Formato{3, "export to XLS", ".xls"},
                           Formato{1, "export to TXT", ".txt"}, Formato{2, "export to HTM", ".htm"}}) {
    const std::string file = c.cartella + "/Dati/EXPORT/grande" + f.estensione;
    std::vector<Misura> m;
    std::string nome = f.nome;
    Misura rifiuto;  // the run that wrote nothing
    const auto ripeti = [&] {
      for (int i = 0; i < c.o.repeat; ++i) {
        Misura x;
        if (!Salva(c, file, f.filtro, x)) {
          rifiuto = x;
          return false;
        }
        m.push_back(x);
        // A run over a minute is not repeated.
        if (x.secondi > 60) break;
      }
      return true;
    };
    const double pompa0 = c.host->tempo_pompa;
    const int pompe0 = c.host->pompe;
    if (!ripeti()) {
      std::printf("  %-34s not written (%s rows; see the message on stderr) in %.3f s, longest gap %.1f ms\n",
                  f.nome, bench::Grouped(Numero_Record).c_str(), rifiuto.secondi, rifiuto.gap * 1000);
      if (f.filtro != 3 || Numero_Record <= 65000) continue;
      nome += ", 65,000 rows";
      Con_Le_Prime(65000, [&] { ripeti(); });
    }
    char pompa[96] = "";
    if (!m.empty())
      std::snprintf(pompa, sizeof pompa, ", %d pumps taking %.0f ms per run", (c.host->pompe - pompe0) / static_cast<int>(m.size()),
                    (c.host->tempo_pompa - pompa0) * 1000 / static_cast<double>(m.size()));
    if (fs::exists(file)) Stampa(nome.c_str(), m, std::to_string(fs::file_size(file) / 1024 / 1024) + " MB" + pompa);
    fs::remove(file);
  }
}

// "Stampa" with the printer pointed to a PDF file, as the tests print: every page of the result,
// then of its first 65,000 rows, so that the cost per row shows. A run over a minute is not
// repeated; the pages and the seconds per 1,000 pages are printed.
void Stampa_Pdf(Contesto& c, const std::string& nome) {
  const std::string file = c.cartella + "/grande.pdf";
  gdi::AddPdfPrinter("PDF grande", file);
  std::vector<Misura> m;
  int pagine = 0;
  for (int i = 0; i < c.o.repeat; ++i) {
    fs::remove(file);
    Stampa_Stampante = "PDF grande";
    gdi::ResetJournal();
    m.push_back(Misura_Passo(*c.sonda, [] { Premi("Stampa"); }));
    pagine = gdi::LastJournal().Pages;
    if (!fs::exists(file) || pagine == 0) {
      std::printf("  %-34s nothing printed (see the message on stderr)\n", nome.c_str());
      m.pop_back();
      break;
    }
    if (m.back().secondi > 60) break;
  }
  std::vector<double> s;
  for (const Misura& x : m) s.push_back(x.secondi);
  std::sort(s.begin(), s.end());
  char per_mille[64] = "";
  if (!s.empty() && pagine > 0)
    std::snprintf(per_mille, sizeof per_mille, ", %.2f s per 1,000 pages", s[s.size() / 2] * 1000.0 / pagine);
  const std::string nota = bench::Grouped(pagine) + " pages, " + bench::Grouped(Numero_Record) + " rows, " +
                           std::to_string(fs::exists(file) ? fs::file_size(file) / 1024 / 1024 : 0) + " MB" + per_mille;
  Stampa(nome.c_str(), m, nota);
  fs::remove(file);
  gdi::RemovePdfPrinters();
}

void Passo_Stampa(Contesto& c) {
  Stampa_Pdf(c, "print to PDF");
  if (Numero_Record > 65000) Con_Le_Prime(65000, [&] { Stampa_Pdf(c, "print to PDF, 65,000 rows"); });
}

// A close during a local run of "Prodotti per linea" (on the downloaded data set), at each pass in
// turn. A run without a close first names the passes it goes through (each long pass names itself
// while it runs) and counts the pumps of each; then one run per pass, closed at the pass's middle
// pump as the window's close button closes during long work (the close held, the work told), and
// timed from the close to the run's end, where the held close is carried out. A close carried out
// there ends the program as a close from an idle window does: the last line is that close, real,
// from the click to the window unloaded. A closed run saves no result into the history, unless
// the close came after the finishing's last check (the line says so). With KYX_CHIUSURA_TRACCIA
// set, each line is followed by the stretches over 50 ms without a pump after the close, with the
// pass that pumped next. The step ends the program: it comes last.
// What the history folder holds: its files' names with their last writes (a result saved changes
// it, also where the history drops its oldest result to make room).
std::vector<std::pair<std::string, int64_t>> Risultati_Storico(const Contesto& c) {
  std::error_code e;
  std::vector<std::pair<std::string, int64_t>> file;
  for (const auto& f : fs::directory_iterator(c.cartella + "/Dati/STORICO", e))
    if (f.is_regular_file()) file.emplace_back(f.path().filename().string(), f.last_write_time(e).time_since_epoch().count());
  std::sort(file.begin(), file.end());
  return file;
}

// The window's events run until `fatto` says so, two minutes at most: a held close is carried out
// by a timer once no long work runs.
void Attendi(const std::function<bool()>& fatto) {
  for (const double da = Now(); !fatto() && Now() - da < 120;) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void Passo_Chiusura(Contesto& c) {
  if (Connesso) Premi("Server");
  if (Connesso) {
    std::fprintf(stderr, "the program stayed connected: no local run to close\n");
    return;
  }
  struct Passo {
    std::string nome;
    int pompe = 0;
    double da = 0;  // the first pump in it, from the click
  };
  std::vector<Passo> passi;
  double via = 0;
  c.host->al_pompa = [&] {
    const std::string nome = Passo_Corrente::Nome();
    if (nome.empty()) return;
    auto it = std::find_if(passi.begin(), passi.end(), [&](const Passo& p) { return p.nome == nome; });
    if (it == passi.end()) it = passi.insert(passi.end(), Passo{nome, 0, Now() - via});
    ++it->pompe;
  };
  const auto storico = Risultati_Storico(c);
  bool ok = false;
  const Misura intera = Misura_Passo(*c.sonda, [&] { ok = Esegui_Layout_Prodotti(); }, [&] { via = Now(); });
  c.host->al_pompa = nullptr;
  if (!ok || Risultati_Storico(c) == storico) {
    std::fprintf(stderr, "the local run of \"Prodotti per linea\" made no result (its data set comes from \"scarico\")\n");
    return;
  }
  std::printf("  %-34s %9.3f s  %s result rows\n", "local run, not closed", intera.secondi,
              bench::Grouped(Numero_Record).c_str());
  std::printf("  %-34s %9s    %-13s %-9s %s\n", "  close during", "at", "close to end", "held", "peak");
  // A pass the closed run goes through faster than the first (a read answered from the columnar
  // cache that the first run filled) may end before its middle pump: it is closed again at its
  // first pump.
  for (size_t i = 0, prima_pompa = 0; i < passi.size(); prima_pompa = 0, ++i) {
    const Passo& p = passi[i];
    for (bool di_nuovo = true; di_nuovo;) {
      di_nuovo = false;
      const int alla = prima_pompa ? 1 : std::max(1, p.pompe / 2);
      int pompe = 0;
      double chiusa = -1, finita = -1;
      std::vector<std::pair<double, std::string>> dopo;  // the pumps after the close
      c.host->al_pompa = [&] {
        if (chiusa >= 0) {
          if (std::getenv("KYX_CHIUSURA_TRACCIA")) dopo.emplace_back(Now(), Passo_Corrente::Nome());
          return;
        }
        if (Passo_Corrente::Nome() != p.nome || ++pompe < alla) return;
        chiusa = Now();
        host::LongWork::HoldClose([&] { finita = Now(); }, true);
      };
      const auto storico = Risultati_Storico(c);
      // A close ends the program, which leaves its heaps to the process's end; here the next closed
      // run follows in the same process, so the heaps go back first, as the run before a real
      // close would have left them.
      data::ReleaseMemory({});
      Azzera_Picco();
      (void)Misura_Passo(*c.sonda, [&] { (void)Esegui_Layout_Prodotti(); }, [&] { via = Now(); });
      c.host->al_pompa = nullptr;
      Attendi([&] { return finita >= 0; });
      const std::string nome = "  " + p.nome;
      if (chiusa < 0 && !prima_pompa && pompe > 0) {
        prima_pompa = 1;
        di_nuovo = true;
        continue;
      }
      if (chiusa < 0 || finita < 0) {
        std::printf("  %-34s not closed (%s)\n", nome.c_str(), chiusa < 0 ? "the pass was not met" : "the close never came");
        continue;
      }
      const double held = c.sonda->Held(chiusa, finita);
      char tenuta[32] = "-";
      if (held >= 0) std::snprintf(tenuta, sizeof tenuta, "%.3f s", held);
      std::printf("  %-34s %8.3f s  %8.3f s    %-9s %6.0f MB%s%s\n", nome.c_str(), chiusa - via, finita - chiusa, tenuta,
                  Picco_Rss(), prima_pompa ? "  (at its first pump)" : "",
                  Risultati_Storico(c) != storico ? "  (after the finishing's last check: its result saved)" : "");
      double t = chiusa;
      for (const auto& [quando, passo] : dopo) {
        if (quando - t > 0.05) std::printf("      %.3f s without a pump before one in \"%s\"\n", quando - t, passo.c_str());
        t = quando;
      }
      if (!dopo.empty()) std::printf("      last pump in \"%s\", %.3f s before the end\n", dopo.back().second.c_str(), finita - t);
    }
  }
  // The real close, from an idle window.
  for (int k = 0; k < 3; ++k) QApplication::processEvents(QEventLoop::AllEvents, 10);
  const double da = Now();
  Base().close();
  Attendi([] { return !frmBase.Loaded(); });
  std::printf("  %-34s %9.3f s%s\n", "close from an idle window", Now() - da, frmBase.Loaded() ? " (NOT CLOSED)" : "");
}

}  // namespace

int main(int argc, char** argv) {
  Programma_Bench programma(argc, argv, "bench_grande", true);
  const Opzioni_Finestra& o = programma.o;
  Contesto c;
  programma.Collega(c);
  Prepara_Cartella(c);
  Sonda sonda;
  c.sonda = &sonda;

  Installa_Servizi();

  std::printf("Kyx on the %s sample at scale %d (%s), medians of %d where repeated [lowest-highest]\n",
              o.size_text.c_str(), o.scale, o.server.c_str(), o.repeat);
  // The held gaps, the figures the steps are judged on, come from the preloaded probe.
  if (Sonda::Probe_Preloaded())
    std::printf("  held: the longest part of a gap the program held the window (the probe, %s)\n", std::getenv("PROBE_LOG"));
  else
    std::fprintf(stderr, "no event-loop probe preloaded (LD_PRELOAD=probe.so PROBE_LOG=FILE): no held gaps\n");
  // The program starts here: every later step needs the window.
  // A failed login ends the run here, its windows and the data server closed as at the end.
  if (!Passo_Accesso(c, Scegli(o, "accesso") ? o.repeat : 1)) {
    std::fprintf(stderr, "the login failed\n");
    return 1;
  }
  Stampa_Picco("login");
  // The user's filters would keep the data sets and results to a few customers: cleared, as the
  // toolbar's "FiltroPulizia" clears them (what is blocked for the user stays).
  Premi("FiltroPulizia");
  const auto passo = [&](bool scelto, const char* nome, void (*f)(Contesto&)) {
    if (!scelto) return;
    Azzera_Picco();
    f(c);
    if (nome) Stampa_Picco(nome);
  };
  passo(Scegli(o, "scarico") || Scegli(o, "storico") || Scegli(o, "chiusura"), "download", Passo_Scarico);
  passo(Scegli(o, "codici"), "codes list", Passo_Codici);
  passo(Scegli(o, "elaborazione") || Scegli(o, "storico") || Scegli(o, "ordina") || Scegli(o, "esporta") ||
            Scegli(o, "stampa") || Scegli(o, "adatta"),
        nullptr, Passo_Elaborazione);
  passo(Scegli(o, "storico"), nullptr, Passo_Storico);
  passo(Scegli(o, "ordina"), "sort", Passo_Ordina);
  passo(Scegli(o, "esporta"), "export", Passo_Esporta);
  passo(Scegli(o, "stampa"), "print", Passo_Stampa);
  passo(Scegli(o, "adatta"), "column fit", Passo_Adatta);
  passo(Scegli(o, "chiusura"), nullptr, Passo_Chiusura);
  std::printf("  %-34s %9.0f MB\n", "peak resident memory", Picco_Totale());
  std::printf("  %-34s %9.0f MB  (its own process)\n", "  the data server's",
              Picco_Rss(std::to_string(c.server->processId())));
  if (programma.host.boxes) std::printf("  (%d message boxes, printed on stderr)\n", programma.host.boxes);

  if (frmBase.Loaded()) Fine_Programma();
  bench::Ferma_Dataserver(c.server);
  if (!o.keep) fs::remove_all(c.cartella);
  return 0;
}
