// A big information system through the real program: the main window (offscreen) with every
// service the program installs, against our data server (kyx-dataserver, a process of its own on a
// free loopback port) on the "huge" sample (99,999 customers, 500,000 products, about two million description rows, a data set of
// two million rows; at --scale 2, 999,999 products and four million rows). Each step is what a user does, run through the window's own paths, and each
// prints its seconds beside the longest gap of the event loop while it ran: a 5 ms timer stands
// for the window's repaints and inputs, and a gap is time the window could answer nothing.
//
//   bench_grande --server FILE [--size huge|large|medium|small] [--scale N] [--repeat N] [--steps LIST] [--keep]
//
// --server reuses (or writes, when missing) the generated server database at FILE; --scale N
// writes it with the size's customers, products and rows multiplied by N (the data server's
// --scale; the customers and products held to what their codes can number), so that a sample at
// another scale wants a FILE of its own (run.sh names it server-huge2.db);
// --repeat runs each step that can be run again N times (5) and prints the median with the
// lowest and highest run; --steps picks steps by name, comma-separated (all by default):
//   accesso      first login with the default options (the descriptions database empty), the
//                description update inside it, and the sqlite3 shell storing the same
//                description rows in one transaction, in the same run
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
// "ordina", "esporta" and "stampa" run the elaboration first; "storico" the download and the
// elaboration, whose local run (on the downloaded data set) makes the second result.
// Each step from the download on is followed by the peak resident memory of the program's process
// while it ran; the whole run's peak closes the list, with the data server's own beside it. Every
// step is a function of its own: further steps go beside them.
#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "common/agganci.h"
#include "common/avvio.h"
#include "common/impostazioni.h"
#include "common/modello.h"
#include "common/opzioni.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb1.h"
#include "engine/stato_motore.h"
#include "export/installa/installa_esporta.h"
#include "layouts/installa/installa_layout.h"
#include "platform/data/compaction.h"
#include "platform/data/static_recordset.h"
#include "platform/files/files.h"
#include "platform/gdi/gdi.h"
#include "platform/host/scripted_dialogs.h"
#include "platform/text/cp1252.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_host.h"
#include "platform/ui/vb_events.h"
#include "platform/vb/vb.h"
#include "ui/dialoghi/installa_dialoghi.h"
#include "ui/dialoghi/installa_livelli.h"
#include "ui/finestre.h"
#include "ui/impostazioni_generali.h"
#include "ui/frm_base.h"
#include "ui/frm_menu_colonna.h"
#include "ui/frm_menu_dati.h"
#include "ui/installa_dati_locali.h"
#include "ui/installa_filtri.h"
#include "ui/installa_grafico.h"
#include "ui/installa_motore.h"
#include "ui/installa_stampa.h"
#include "ui/installa_viste.h"
#include "views/griglia.h"
#include "views/stato_griglia.h"
#include "tools/dataserver/generator.h"

namespace {

using namespace kyx;
namespace ds = kyx::dataserver;
namespace fs = std::filesystem;

struct Options {
  std::string server;
  ds::SampleSize size = ds::SampleSize::kHuge;
  std::string size_text = "huge";
  int scale = 1;
  int repeat = 5;
  std::vector<std::string> steps;
  bool keep = false;
};

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: bench_grande --server FILE [--size huge|large|medium|small] [--scale N] [--repeat N] [--steps LIST] "
               "[--keep]\n");
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--server" && i + 1 < argc) o.server = argv[++i];
    else if (a == "--size" && i + 1 < argc) {
      o.size_text = argv[++i];
      if (!ds::ParseSize(o.size_text, &o.size)) Usage();
    } else if (a == "--scale" && i + 1 < argc) {
      o.scale = std::atoi(argv[++i]);
      if (o.scale < 1 || o.scale > 10) Usage();
    } else if (a == "--repeat" && i + 1 < argc) o.repeat = std::max(1, std::atoi(argv[++i]));
    else if (a == "--steps" && i + 1 < argc) {
      std::string list = argv[++i];
      for (size_t p = 0; p <= list.size();) {
        const size_t c = std::min(list.find(',', p), list.size());
        if (c > p) o.steps.push_back(list.substr(p, c - p));
        p = c + 1;
      }
    } else if (a == "--keep") o.keep = true;
    else Usage();
  }
  if (o.server.empty()) Usage();
  return o;
}

// The event-loop probe: a 5 ms timer whose every firing is kept, so that the longest gap of any
// stretch of the run can be read afterwards.
class Sonda {
 public:
  Sonda() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { ticks_.push_back(bench::Now()); });
    timer_.start();
  }
  // The longest stretch between `da` and `a` without a firing, in seconds.
  double Gap(double da, double a) const {
    double prima = da, massimo = 0;
    const auto inizio = std::upper_bound(ticks_.begin(), ticks_.end(), da);
    for (auto it = inizio; it != ticks_.end() && *it <= a; ++it) {
      massimo = std::max(massimo, *it - prima);
      prima = *it;
    }
    return std::max(massimo, a - prima);
  }
  // Stretches over `soglia` seconds between `da` and `a`.
  int Gaps_Over(double da, double a, double soglia) const {
    double prima = da;
    int n = 0;
    const auto inizio = std::upper_bound(ticks_.begin(), ticks_.end(), da);
    for (auto it = inizio; it != ticks_.end() && *it <= a; ++it) {
      n += *it - prima > soglia;
      prima = *it;
    }
    return n + (a - prima > soglia);
  }

 private:
  QTimer timer_;
  std::vector<double> ticks_;
};

// The program's host with its message boxes answered by their default button (and printed), and
// the texts of the status panel "Stato" timed, so that the steps of a login can be told apart.
class Host_Bench : public ui::QtHost {
 public:
  int MsgBox(std::string_view text, int style, std::string_view) override {
    ++boxes;
    // The box's line breaks (CR, CR LF) shown as " | ", so that a terminal does not swallow them.
    std::string righe = text::to_utf8(text);
    for (size_t p = 0; (p = righe.find_first_of("\r\n", p)) != std::string::npos;)
      righe.replace(p, righe[p] == '\r' && p + 1 < righe.size() && righe[p + 1] == '\n' ? 2 : 1, " | ");
    std::fprintf(stderr, "message box: %s\n", righe.c_str());
    return host::default_answer(style);
  }
  // The message pump, timed: what the window's events cost a long pass that runs them.
  void DoEvents() override {
    const double da = bench::Now();
    ui::QtHost::DoEvents();
    tempo_pompa += bench::Now() - da;
    ++pompe;
  }
  void SetPanel(std::string_view key, std::string_view value) override {
    if (key == "Stato") steps.emplace_back(std::string(value), bench::Now());
    ui::QtHost::SetPanel(key, value);
  }
  // When the panel first showed `text` after `da`, and when it next changed (-1 when never).
  std::pair<double, double> Step(const std::string& text, double da) const {
    for (size_t i = 0; i < steps.size(); ++i) {
      if (steps[i].second < da || steps[i].first != text) continue;
      for (size_t j = i + 1; j < steps.size(); ++j)
        if (steps[j].first != text) return {steps[i].second, steps[j].second};
      return {steps[i].second, -1};
    }
    return {-1, -1};
  }

  int boxes = 0;
  std::vector<std::pair<std::string, double>> steps;
  double tempo_pompa = 0;  // seconds in DoEvents
  int pompe = 0;
};

// One run of a step: seconds and the longest gap of the event loop.
struct Misura {
  double secondi = 0;
  double gap = 0;
  int gap_lunghi = 0;  // gaps over 0.25 s
};

struct Contesto {
  Options o;
  Sonda* sonda = nullptr;
  Host_Bench* host = nullptr;
  host::ScriptedDialogs* dialoghi = nullptr;
  std::string cartella;  // the program folder
  QProcess* server = nullptr;  // kyx-dataserver
  int porta = 0;
};

Misura Misura_Tra(const Contesto& c, double da, double a) {
  return Misura{a - da, c.sonda->Gap(da, a), c.sonda->Gaps_Over(da, a, 0.25)};
}

// Runs `f` and measures it, with the event loop idle for a moment before, so that the probe
// starts from a firing of its own.
Misura Misura_Passo(const Contesto& c, const std::function<void()>& f) {
  for (int i = 0; i < 3; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  const double da = bench::Now();
  f();
  const double a = bench::Now();
  return Misura_Tra(c, da, a);
}

void Stampa(const char* nome, std::vector<Misura> m, const std::string& nota = "") {
  if (m.empty()) return;
  auto mediana = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  std::vector<double> s, g;
  int lunghi = 0;
  for (const Misura& x : m) {
    s.push_back(x.secondi);
    g.push_back(x.gap * 1000);
    lunghi = std::max(lunghi, x.gap_lunghi);
  }
  const auto [smin, smax] = std::minmax_element(s.begin(), s.end());
  const auto [gmin, gmax] = std::minmax_element(g.begin(), g.end());
  if (m.size() == 1) {
    std::printf("  %-34s %9.3f s          longest gap %8.1f ms            gaps>0.25s %4d  %s\n", nome, s[0], g[0],
                lunghi, nota.c_str());
  } else {
    std::printf("  %-34s %9.3f s [%.3f-%.3f]  longest gap %8.1f ms [%.1f-%.1f]  gaps>0.25s %4d  n=%zu %s\n", nome,
                mediana(s), *smin, *smax, mediana(g), *gmin, *gmax, lunghi, m.size(), nota.c_str());
  }
  std::fflush(stdout);
}

// Peak resident memory of a process (VmHWM), in MB; this one's by default.
double Picco_Rss(const std::string& processo = "self") {
  std::ifstream f("/proc/" + processo + "/status");
  std::string riga;
  while (std::getline(f, riga))
    if (riga.rfind("VmHWM:", 0) == 0) return std::atof(riga.c_str() + 6) / 1024.0;
  return -1;
}

// The peak of each step apart: the peak is reset before the step (Linux's clear_refs) and read
// after it; the whole run's peak is the highest of them.
double picco_totale = 0;
void Azzera_Picco() {
  picco_totale = std::max(picco_totale, Picco_Rss());
  std::ofstream("/proc/self/clear_refs") << "5";
}
void Stampa_Picco(const char* passo) {
  const double p = Picco_Rss();
  picco_totale = std::max(picco_totale, p);
  std::printf("  %-34s %9.0f MB\n", (std::string("  peak memory, ") + passo).c_str(), p);
}

bool Scegli(const Options& o, const char* passo) {
  return o.steps.empty() || std::find(o.steps.begin(), o.steps.end(), passo) != o.steps.end();
}

FrmBase& Base() { return *frmBase; }

void Premi(const char* chiave) { Base().Esegui_Pulsante(Base().Toolbar1->Buttons(chiave), ui::vbLeftButton); }

std::string Descrizioni_Db() { return files::native_path(File_MDB1); }

// ---- The program folder and the server ----

void Prepara_Cartella(Contesto& c) {
  c.cartella = fs::temp_directory_path().string() + "/kyx_grande_" + std::to_string(::getpid());
  fs::remove_all(c.cartella);
  fs::create_directories(c.cartella + "/Dati");
  const std::string tabella = c.cartella + "/KYX.Tbl";
  const std::string comando = std::string(KYX_PYTHON) + " '" + KYX_MAKE_TBL + "' '" + tabella + "'";
  if (std::system(comando.c_str()) != 0) {
    std::fprintf(stderr, "cannot make the code table\n");
    std::exit(1);
  }
  // The sample is generated, and served, by the data server's own program: its memory is not the
  // program's.
  if (!fs::exists(c.o.server)) {
    std::fprintf(stderr, "generating the sample into %s ...\n", c.o.server.c_str());
    const double t = bench::Now();
    const int esito = QProcess::execute(KYX_DATASERVER, {"--generate", QString::fromStdString(c.o.server), "--size",
                                                        QString::fromStdString(c.o.size_text), "--scale",
                                                        QString::number(c.o.scale)});
    if (esito != 0) {
      std::fprintf(stderr, "the generator ended with %d\n", esito);
      std::exit(1);
    }
    std::fprintf(stderr, "generated in %.1f s\n", bench::Now() - t);
  }
  c.server = new QProcess;
  c.server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Whatever way the benchmark ends, the server ends with it.
  c.server->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  c.server->start(KYX_DATASERVER, {"--db", QString::fromStdString(c.o.server), "--tbl", QString::fromStdString(tabella),
                                   "--port", "0"});
  // It prints "port N" once it listens.
  while (c.porta == 0 && c.server->waitForReadyRead(30000)) {
    while (c.server->canReadLine()) {
      const std::string riga = c.server->readLine().trimmed().toStdString();
      if (riga.rfind("port ", 0) == 0) c.porta = std::atoi(riga.c_str() + 5);
    }
  }
  if (c.porta <= 0) {
    std::fprintf(stderr, "the data server did not start\n");
    std::exit(1);
  }
  // Profile 1 for the sample's first user, its password stored, as the options dialog saves it;
  // every other setting at its default ("Compattare" on).
  Cartella_Programma = c.cartella + "/";
  File_Ini = Cartella_Programma + "KYX.INI";
  bool ok = Scrivi_Parametri_Profilo(1, "127.0.0.1", std::to_string(c.porta), ds::sample::kUser,
                                     ds::sample::kPassword);
  ok = ok && Scrivi_Ini("001", "Nome", ds::sample::kSales);
  ok = ok && Scrivi_Ini("001", "Descrizione", "Vendite");
  ok = ok && Scrivi_Ini("001", "Elenco", "S");
  ok = ok && Scrivi_Ini("001", "Cartella Dati", "\\Dati\\");
  ok = ok && Scrivi_Ini("001", "Cartella Storico", "\\Dati\\STORICO\\");
  ok = ok && Scrivi_Ini("001", "Cartella Esportazione", "\\Dati\\EXPORT\\");
  ok = ok && Scrivi_Ini("001", "Cartella Preferiti", "\\Dati\\PREFERITI\\");
  ok = ok && Scrivi_Ini("Generale", "Principale", "001");
  if (!ok) {
    std::fprintf(stderr, "cannot write %s\n", File_Ini.c_str());
    std::exit(1);
  }
  for (const char* sotto : {"STORICO", "EXPORT", "PREFERITI"}) fs::create_directories(c.cartella + "/Dati/" + sotto);
  ::setenv("KYX_HOME", c.cartella.c_str(), 1);
}

void Ferma_Server(Contesto& c) {
  if (!c.server) return;
  c.server->terminate();  // SIGTERM: the server stops and exits
  if (!c.server->waitForFinished(10000)) c.server->kill();
  delete c.server;
  c.server = nullptr;
}

// ---- Steps ----

// The sqlite3 shell storing the description rows our update stored, into a table of the same
// schema and index, in one transaction, with the same storage settings.
double Shell_Descrizioni(const Contesto& c) {
  const std::string origine = Descrizioni_Db();
  const std::string destinazione = c.cartella + "/shell_descrizioni.db";
  fs::remove(destinazione);
  std::string script = ".output /dev/null\n" + bench::StorageSettings(*Cn_MDB1) + ".output stdout\n";
  for (const std::string& sql : bench::SchemaForShell(origine, {"KYX_DS_20F"})) script += sql + ";\n";
  script += "ATTACH '" + origine + "' AS kyx;\nBEGIN;\nINSERT INTO main.KYX_DS_20F SELECT * FROM kyx.KYX_DS_20F;\nCOMMIT;\n";
  return bench::RunShell(destinazione, script, c.cartella + "/shell_descrizioni.sql");
}

// The first login as the program makes it at start with "/AUTO": the definitions, then every
// description into an empty descriptions database. Run again: disconnected, the descriptions
// database deleted and made anew empty, "Data" reset, and "Server" pressed.
void Passo_Accesso(Contesto& c, int volte) {
  std::vector<Misura> accesso, descrizioni;
  std::vector<double> shell;
  int64_t righe = 0;
  for (int i = 0; i < volte; ++i) {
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
    if (!frmBase.Loaded() || !Connesso) {
      std::fprintf(stderr, "the login failed\n");
      std::exit(1);
    }
    accesso.push_back(Misura_Tra(c, da, a));
    auto [d0, d1] = c.host->Step("Aggiornamento Descrizioni", da);
    if (d0 > 0) descrizioni.push_back(Misura_Tra(c, d0, d1 > 0 ? d1 : a));
    righe = bench::CountRows(Descrizioni_Db(), "KYX_DS_20F");
    shell.push_back(Shell_Descrizioni(c));
  }
  Stampa("first login (\"/AUTO\", defaults)", accesso, bench::Grouped(righe) + " code rows");
  Stampa("  of which the description update", descrizioni);
  std::vector<Misura> s;
  for (double x : shell) s.push_back(Misura{x, 0, 0});
  Stampa("sqlite3 shell, same rows", s, "(no window: its gap is not measured)");
  std::vector<double> a, b;
  for (const Misura& m : accesso) a.push_back(m.secondi);
  std::sort(a.begin(), a.end());
  std::sort(shell.begin(), shell.end());
  if (!shell.empty() && shell[shell.size() / 2] > 0)
    std::printf("  %-34s %9.2f x\n", "first login / shell (medians)", a[a.size() / 2] / shell[shell.size() / 2]);
}

// A new data set from the local data-sets menu: "DatiLocali", "Nuovo", "Esegui", as the user does
// it, with the compaction the menu makes at the end.
void Passo_Scarico(Contesto& c) {
  const Misura m = Misura_Passo(c, [] {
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
    m_grande.push_back(Misura_Passo(c, [&] { Clicca_Nodo(*grande); }));
    if (Chiave_Elenco != 10) {
      std::fprintf(stderr, "the click on \"%s\" did not list its codes\n", testo_grande.c_str());
      return;
    }
    righe_grande = Numero_Record;
    pannelli_grande = pannelli();
    m_piccola.push_back(Misura_Passo(c, [&] { Clicca_Nodo(*piccola); }));
    righe_piccola = Numero_Record;
    pannelli_piccola = pannelli();
  }
  Stampa(("codes list, \"" + testo_grande + "\"").c_str(), m_grande, bench::Grouped(righe_grande) + " codes");
  Stampa(("codes list, \"" + testo_piccola + "\"").c_str(), m_piccola, bench::Grouped(righe_piccola) + " codes");
  std::printf("  %-34s %s\n", ("  status bar, \"" + testo_grande + "\"").c_str(), pannelli_grande.c_str());
  std::printf("  %-34s %s\n", ("  status bar, \"" + testo_piccola + "\"").c_str(), pannelli_piccola.c_str());
}

// The layout with one row per product sold ("Prodotti per linea", an outline of product lines and
// products) from the structure tree.
bool Esegui_Layout_Prodotti() {
  FrmBase& base = Base();
  for (int i = 1; i <= base.twL->Count(); ++i) {
    ui::TreeNode& n = base.twL->Nodes(i);
    const std::string& k = n.Key();
    if (k.size() >= 12 && k.compare(k.size() - 4, 4, "L003") == 0) {
      base.twL_NodeClick(n);
      return Layout_Corrente == 3;
    }
  }
  return false;
}

void Passo_Elaborazione(Contesto& c) {
  for (const bool server : {true, false}) {
    if (Connesso != server) Premi("Server");
    if (Connesso != server) continue;
    bool ok = false;
    const int32_t storico = Storico_Ultimo;
    const Misura m = Misura_Passo(c, [&] { ok = Esegui_Layout_Prodotti(); });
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
    indietro.push_back(Misura_Passo(c, [] { Premi("Precedente"); }));
    righe_indietro = Numero_Record;
    const bool ok_indietro = Elaborazione_Corrente == ultima - 1 && Modo_Griglia == 3;
    avanti.push_back(Misura_Passo(c, [] { Premi("Successivo"); }));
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
  std::printf("  %-34s %9.0f MB\n", "  peak memory, the run so far", std::max(picco_totale, Picco_Rss()));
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
    m.push_back(Misura_Passo(c, [&] {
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
  m = Misura_Passo(c, [] { Premi("Salva"); });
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
    m.push_back(Misura_Passo(c, [] { Premi("Stampa"); }));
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

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ui::prepare_application(app);
  Host_Bench host;
  host.install();
  host::ScriptedDialogs dialoghi;

  Contesto c;
  c.o = o;
  c.host = &host;
  c.dialoghi = &dialoghi;
  Prepara_Cartella(c);
  Sonda sonda;
  c.sonda = &sonda;

  agganci::XPStyle_Inizializza = [] { return XPStyle_Inizializza(); };
  Installa_Dialoghi();
  Installa_Motore();
  Installa_Dati_Locali();
  Installa_Layout();
  Installa_Livelli();
  Installa_Viste();
  Installa_Grafico();
  Installa_Popup();
  Installa_Filtri();
  Installa_Esporta();
  Installa_Stampa();

  std::printf("Kyx on the %s sample at scale %d (%s), medians of %d where repeated [lowest-highest]\n",
              o.size_text.c_str(), o.scale, o.server.c_str(), o.repeat);
  // The program starts here: every later step needs the window.
  Passo_Accesso(c, Scegli(o, "accesso") ? o.repeat : 1);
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
  passo(Scegli(o, "scarico") || Scegli(o, "storico"), "download", Passo_Scarico);
  passo(Scegli(o, "codici"), "codes list", Passo_Codici);
  passo(Scegli(o, "elaborazione") || Scegli(o, "storico") || Scegli(o, "ordina") || Scegli(o, "esporta") ||
            Scegli(o, "stampa"),
        nullptr, Passo_Elaborazione);
  passo(Scegli(o, "storico"), nullptr, Passo_Storico);
  passo(Scegli(o, "ordina"), "sort", Passo_Ordina);
  passo(Scegli(o, "esporta"), "export", Passo_Esporta);
  passo(Scegli(o, "stampa"), "print", Passo_Stampa);
  std::printf("  %-34s %9.0f MB\n", "peak resident memory", std::max(picco_totale, Picco_Rss()));
  std::printf("  %-34s %9.0f MB  (its own process)\n", "  the data server's",
              Picco_Rss(std::to_string(c.server->processId())));
  if (host.boxes) std::printf("  (%d message boxes, printed on stderr)\n", host.boxes);

  if (frmBase.Loaded()) Fine_Programma();
  Ferma_Server(c);
  if (!o.keep) fs::remove_all(c.cartella);
  return 0;
}
