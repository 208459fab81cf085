/*
 * Implements the shared pieces of the in-process window benchmarks: parsing their options, a timer
 * probe whose recorded firings are later searched for event-loop stalls, a host that counts boxes,
 * times the message pump and logs every panel text with its time, and the measuring and printing
 * of steps. Memory comes from /proc, with a running total that survives per-step peak resets. The
 * data server runs as a child process found by the port it prints, and the profile is written into
 * a fresh program folder before the window logs in.
 */
#include "bench/finestra_bench.h"

#include <QApplication>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bench/bench_common.h"
#include "common/agganci.h"
#include "common/impostazioni.h"
#include "common/modello.h"
#include "common/opzioni.h"
#include "common/stato.h"
#include "platform/host/host.h"
#include "export/installa/installa_esporta.h"
#include "layouts/installa/installa_layout.h"
#include "platform/text/cp1252.h"
#include "platform/ui/application.h"
#include "platform/ui/vb_events.h"
#include "tools/dataserver/generator.h"
#include "ui/dialoghi/installa_dialoghi.h"
#include "ui/dialoghi/installa_livelli.h"
#include "ui/finestre.h"
#include "ui/frm_base.h"
#include "ui/frm_menu_colonna.h"
#include "ui/installa_dati_locali.h"
#include "ui/installa_filtri.h"
#include "ui/installa_grafico.h"
#include "ui/installa_motore.h"
#include "ui/installa_stampa.h"
#include "ui/installa_viste.h"

namespace kyx::bench {

namespace ds = kyx::dataserver;
namespace fs = std::filesystem;

// ---- The command line ----

namespace {
// The "[--scale N]" part is shown only to benchmarks that take it; the exit code is always 2.
[[noreturn]] void Uso(const char* programma, bool con_scala) {
  std::fprintf(stderr, "usage: %s --server FILE [--size huge|large|medium|small] %s[--repeat N] [--steps LIST] [--keep]\n",
               programma, con_scala ? "[--scale N] " : "");
  std::exit(2);
}
}  // namespace

// A flag whose value is missing, or any unknown argument, ends in Uso; a later repeat of a flag
// overwrites the earlier value.
Opzioni_Finestra Leggi_Opzioni(int argc, char** argv, const char* programma, bool con_scala) {
  Opzioni_Finestra o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--server" && i + 1 < argc) o.server = argv[++i];
    else if (a == "--size" && i + 1 < argc) {
      o.size_text = argv[++i];
      if (!ds::ParseSize(o.size_text, &o.size)) Uso(programma, con_scala);
    } else if (con_scala && a == "--scale" && i + 1 < argc) {
      o.scale = std::atoi(argv[++i]);
      // A non-number parses as 0 and is rejected like any value outside 1..10.
      if (o.scale < 1 || o.scale > 10) Uso(programma, con_scala);
    } else if (a == "--repeat" && i + 1 < argc) o.repeat = std::max(1, std::atoi(argv[++i]));
    else if (a == "--steps" && i + 1 < argc) {
      const std::string list = argv[++i];
      // The loop runs to p == size so the last piece is taken; empty pieces are dropped, e.g.
      // "a,,b" gives "a" and "b", and "" gives nothing.
      for (size_t p = 0; p <= list.size();) {
        const size_t c = std::min(list.find(',', p), list.size());
        if (c > p) o.steps.push_back(list.substr(p, c - p));
        p = c + 1;
      }
    } else if (a == "--keep") o.keep = true;
    else Uso(programma, con_scala);
  }
  // Checked after the loop so --server can appear anywhere.
  if (o.server.empty()) Uso(programma, con_scala);
  return o;
}

bool Scegli(const Opzioni_Finestra& o, const char* passo) {
  return o.steps.empty() || std::find(o.steps.begin(), o.steps.end(), passo) != o.steps.end();
}

// ---- The probe ----

Sonda::Sonda() {
  // The timer fires only when the event loop runs, so a long stretch without a firing is time the
  // loop was blocked; the upper_bound searches in Gap and Gaps rely on ticks_ growing in time
  // order.
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    ticks_.push_back(Now());
    ultimo.store(ticks_.back());
  });
  timer_.start();
}

// Both ends count: the stretch from `da` to the first firing and from the last firing to `a`. E.g.
// da=10.000, firings 10.003, 10.008, 10.300, a=10.310 give .003, .005, .292, .010, so .292; with
// no firing inside, the result is a-da.
double Sonda::Gap(double da, double a) const {
  double prima = da, massimo = 0;
  for (auto it = std::upper_bound(ticks_.begin(), ticks_.end(), da); it != ticks_.end() && *it <= a; ++it) {
    massimo = std::max(massimo, *it - prima);
    prima = *it;
  }
  return std::max(massimo, a - prima);
}

int Sonda::Gaps_Over(double da, double a, double soglia) const {
  return static_cast<int>(Gaps(da, a, soglia).size());
}

// Same walk as Gap, but collects every stretch strictly longer than `soglia` instead of the
// longest.
std::vector<std::pair<double, double>> Sonda::Gaps(double da, double a, double soglia) const {
  std::vector<std::pair<double, double>> out;
  double prima = da;
  for (auto it = std::upper_bound(ticks_.begin(), ticks_.end(), da); it != ticks_.end() && *it <= a; ++it) {
    if (*it - prima > soglia) out.emplace_back(prima, *it);
    prima = *it;
  }
  if (a - prima > soglia) out.emplace_back(prima, a);
  return out;
}

// ---- The host ----

int Host_Bench::MsgBox(std::string_view text, int style, std::string_view) {
  ++boxes;
  // The box's line breaks (CR, CR LF) shown as " | ", so that a terminal does not swallow them.
  std::string righe = text::to_utf8(text);
  // CR LF is replaced as one break, a lone CR or LF as one: "a\r\nb\nc" becomes "a | b | c"; the
  // search resumes at p, where " | " holds no break.
  for (size_t p = 0; (p = righe.find_first_of("\r\n", p)) != std::string::npos;)
    righe.replace(p, righe[p] == '\r' && p + 1 < righe.size() && righe[p + 1] == '\n' ? 2 : 1, " | ");
  std::fprintf(stderr, "message box: %s\n", righe.c_str());
  return host::default_answer(style);
}

// The time spent is summed into tempo_pompa and each call counted, so the average cost of a pump
// is tempo_pompa / pompe.
void Host_Bench::DoEvents() {
  const double da = Now();
  ui::QtHost::DoEvents();
  tempo_pompa += Now() - da;
  ++pompe;
}

void Host_Bench::SetPanel(std::string_view key, std::string_view value) {
  const double ora = Now();
  // Only "Stato" feeds the step list; every panel is logged, then passed on so the window still
  // shows it.
  if (key == "Stato") steps.emplace_back(std::string(value), ora);
  pannelli.push_back({ora, std::string(key), std::string(value)});
  ui::QtHost::SetPanel(key, value);
}

// Walks from the newest entry, so it returns the latest panel set at or before `t`.
std::string Host_Bench::Pannello_Prima(double t) const {
  for (auto it = pannelli.rbegin(); it != pannelli.rend(); ++it)
    if (it->quando <= t) return it->chiave + "=\"" + text::to_utf8(it->testo) + "\"";
  return "";
}

// The step begins at the first "Stato" entry at or after `da` with this text; repeats of the same
// text extend it. E.g. ("A",1),("A",2),("B",3) with da=0 give {1,3}; with no later change the end
// is -1.
std::pair<double, double> Host_Bench::Step(const std::string& text, double da) const {
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].second < da || steps[i].first != text) continue;
    for (size_t j = i + 1; j < steps.size(); ++j)
      if (steps[j].first != text) return {steps[i].second, steps[j].second};
    return {steps[i].second, -1};
  }
  return {-1, -1};
}

// ---- Measures ----

Misura Misura_Tra(const Sonda& sonda, double da, double a) {
  // The count uses a fixed 0.25 s threshold; memory fields stay 0 for the caller to fill.
  return Misura{a - da, sonda.Gap(da, a), sonda.Gaps_Over(da, a, 0.25), 0, 0};
}

Misura Misura_Passo(const Sonda& sonda, const std::function<void()>& f, const std::function<void()>& al_via) {
  // Three short passes let queued events and the probe's timer run, so the measured stretch starts
  // near a fresh firing instead of inheriting a stall from before.
  for (int i = 0; i < 3; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  if (al_via) al_via();
  const double da = Now();
  f();
  const double a = Now();
  return Misura_Tra(sonda, da, a);
}

// Takes a copy to sort; for an even count it averages the middle two, e.g. {3,1,2,4} gives 2.5.
double Mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Gaps are printed in ms; the long-gap figure is the highest of the runs, not their sum; memory is
// reported only from runs with a peak taken, and with no start value its median prints as 0.
void Stampa(const std::string& nome, const std::vector<Misura>& m, const std::string& nota) {
  if (m.empty()) return;
  std::vector<double> s, g, p, r;
  int lunghi = 0;
  for (const Misura& x : m) {
    s.push_back(x.secondi);
    g.push_back(x.gap * 1000);
    if (x.picco > 0) p.push_back(x.picco);
    if (x.prima > 0) r.push_back(x.prima);
    lunghi = std::max(lunghi, x.gap_lunghi);
  }
  const auto [smin, smax] = std::minmax_element(s.begin(), s.end());
  const auto [gmin, gmax] = std::minmax_element(g.begin(), g.end());
  if (m.size() == 1) {
    std::printf("  %-34s %9.3f s          longest gap %8.1f ms            gaps>0.25s %4d  %s\n", nome.c_str(), s[0],
                g[0], lunghi, nota.c_str());
  } else {
    std::printf("  %-34s %9.3f s [%.3f-%.3f]  longest gap %8.1f ms [%.1f-%.1f]  gaps>0.25s %4d  n=%zu %s\n",
                nome.c_str(), Mediana(s), *smin, *smax, Mediana(g), *gmin, *gmax, lunghi, m.size(), nota.c_str());
  }
  if (p.size() == 1) {
    std::printf("  %-34s %9.0f MB         resident at the start %.0f MB\n", "  peak memory", p[0], Mediana(r));
  } else if (!p.empty()) {
    const auto [pmin, pmax] = std::minmax_element(p.begin(), p.end());
    std::printf("  %-34s %9.0f MB [%.0f-%.0f]  resident at the start %.0f MB\n", "  peak memory", Mediana(p), *pmin,
                *pmax, Mediana(r));
  }
  std::fflush(stdout);
}

// ---- Memory ----

double Memoria(const char* campo, const std::string& processo) {
  // The status line's value is in kB and divided to MB: "VmHWM:  204800 kB" gives 200; atof skips
  // the spaces and stops at " kB".
  std::ifstream f("/proc/" + processo + "/status");
  std::string riga;
  const size_t n = std::strlen(campo);
  while (std::getline(f, riga))
    if (riga.compare(0, n, campo) == 0) return std::atof(riga.c_str() + n) / 1024.0;
  return -1;
}

double Picco_Rss(const std::string& processo) { return Memoria("VmHWM:", processo); }

namespace {
// The highest peak seen across resets, since each reset loses the kernel's previous peak.
double picco_totale = 0;
}  // namespace

void Azzera_Picco() {
  // The current peak is folded in first, because writing 5 to clear_refs resets the kernel's VmHWM
  // to the present resident size.
  picco_totale = std::max(picco_totale, Picco_Rss());
  std::ofstream("/proc/self/clear_refs") << "5";
}

void Stampa_Picco(const char* passo) {
  const double p = Picco_Rss();
  picco_totale = std::max(picco_totale, p);
  std::printf("  %-34s %9.0f MB\n", (std::string("  peak memory, ") + passo).c_str(), p);
}

// Includes the peak since the last reset, which Stampa_Picco may not have read yet.
double Picco_Totale() { return std::max(picco_totale, Picco_Rss()); }

// ---- The window ----

namespace {
// Overwrite is 0, so a platform already set in the environment is kept; true means setenv
// succeeded, not that offscreen is in use.
bool Offscreen() { return ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }
}  // namespace

// Members initialise in declaration order: options first, so bad ones exit before Qt starts, and
// the platform variable is set before the QApplication reads it.
Programma_Bench::Programma_Bench(int& argc, char** argv, const char* programma, bool con_scala)
    : o(Leggi_Opzioni(argc, argv, programma, con_scala)), offscreen_(Offscreen()), app(argc, argv) {
  ui::prepare_application(app);
  host.install();
}

void Programma_Bench::Collega(Contesto_Finestra& c) {
  c.o = o;
  c.host = &host;
  c.dialoghi = &dialoghi;
}

void Installa_Servizi() {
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
}

FrmBase& Base() { return *frmBase; }

void Premi(const char* chiave) { Base().Esegui_Pulsante(Base().Toolbar1->Buttons(chiave), ui::vbLeftButton); }

// Clicks the first tree node whose key, at least 12 characters long, ends in "L003"; success is
// judged by the current layout becoming 3, not by the click.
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

// ---- The data server and the profile ----

std::string Parola(const std::string& s) {
  std::string q = "'";
  // Each quote becomes '\'' (close, escaped quote, reopen): it's becomes 'it'\''s'.
  for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

std::string Nuova_Cartella(const std::string& nome, const char* python, const char* make_tbl) {
  // The process id keeps concurrent runs apart; any leftover folder of the same name is removed
  // first.
  const std::string cartella = fs::temp_directory_path().string() + "/kyx_" + nome + "_" + std::to_string(::getpid());
  fs::remove_all(cartella);
  fs::create_directories(cartella + "/Dati");
  const std::string comando = std::string(python) + " " + Parola(make_tbl) + " " + Parola(cartella + "/KYX.Tbl");
  return std::system(comando.c_str()) == 0 ? cartella : "";
}

bool Prepara_Campione(const char* programma, const std::string& file, const std::string& taglia, int scala,
                      std::string* errore) {
  // An existing file is reused as it is, whatever size it was generated with.
  if (fs::exists(file)) return true;
  std::fprintf(stderr, "generating the sample into %s ...\n", file.c_str());
  const double t = Now();
  QStringList argomenti{"--generate", QString::fromStdString(file), "--size", QString::fromStdString(taglia)};
  if (scala > 0) argomenti << "--scale" << QString::number(scala);
  const int esito = QProcess::execute(programma, argomenti);
  if (esito != 0) {
    *errore = "the generator ended with " + std::to_string(esito);
    return false;
  }
  std::fprintf(stderr, "generated in %.1f s\n", Now() - t);
  return true;
}

QProcess* Avvia_Dataserver(const char* programma, const std::string& db, const std::string& tabella, int* porta) {
  auto* server = new QProcess;
  server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Whatever way the benchmark ends, the server ends with it.
  server->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  server->start(programma, {"--db", QString::fromStdString(db), "--tbl", QString::fromStdString(tabella), "--port", "0"});
  // It prints "port N" once it listens.
  *porta = 0;
  // Port 0 lets the server pick a free one; each wait allows 30 s of silence, and the loop stops
  // at the first "port N" line.
  while (*porta == 0 && server->waitForReadyRead(30000)) {
    while (server->canReadLine()) {
      const std::string riga = server->readLine().trimmed().toStdString();
      if (riga.rfind("port ", 0) == 0) *porta = std::atoi(riga.c_str() + 5);
    }
  }
  if (*porta <= 0) {
    Ferma_Dataserver(server);
    return nullptr;
  }
  return server;
}

// Takes the pointer by reference so the caller's copy is cleared; a server still running after 10
// s is killed.
void Ferma_Dataserver(QProcess*& server) {
  if (!server) return;
  server->terminate();  // SIGTERM: the server stops and exits
  if (!server->waitForFinished(10000)) server->kill();
  delete server;
  server = nullptr;
}

bool Prepara_Profilo(const std::string& cartella, int porta, const std::string& database_sql) {
  Cartella_Programma = cartella + "/";
  File_Ini = Cartella_Programma + "KYX.INI";
  // Each write runs only while all before succeeded, so the first failure skips the rest.
  bool ok = Scrivi_Parametri_Profilo(1, "127.0.0.1", std::to_string(porta), ds::sample::kUser, ds::sample::kPassword);
  ok = ok && Scrivi_Ini("001", "Nome", ds::sample::kSales);
  ok = ok && Scrivi_Ini("001", "Descrizione", "Vendite");
  ok = ok && Scrivi_Ini("001", "Elenco", "S");
  if (!database_sql.empty()) ok = ok && Scrivi_Ini("001", "DataBase SQL", database_sql);
  ok = ok && Scrivi_Ini("001", "Cartella Dati", "\\Dati\\");
  ok = ok && Scrivi_Ini("001", "Cartella Storico", "\\Dati\\STORICO\\");
  ok = ok && Scrivi_Ini("001", "Cartella Esportazione", "\\Dati\\EXPORT\\");
  ok = ok && Scrivi_Ini("001", "Cartella Preferiti", "\\Dati\\PREFERITI\\");
  ok = ok && Scrivi_Ini("Generale", "Principale", "001");
  if (!ok) return false;
  // The data subfolders are made only once every setting was written, and KYX_HOME is set last.
  for (const char* sotto : {"STORICO", "EXPORT", "PREFERITI"}) fs::create_directories(cartella + "/Dati/" + sotto);
  ::setenv("KYX_HOME", cartella.c_str(), 1);
  return true;
}

}  // namespace kyx::bench
