// What the benchmarks that drive the real main window in-process (offscreen) share: their command
// line, the program with its host (boxes answered, panels timed) and every service installed, the
// probe of the event loop, the measure of a step and its printed line, the peak resident memory,
// the data server run as a process of its own on the generated sample, and the profile the window
// logs in with.
#pragma once

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/scripted_dialogs.h"
#include "platform/ui/qt_host.h"
#include "tools/dataserver/generator.h"

namespace kyx {
class FrmBase;
}

namespace kyx::bench {

// The command line of the window's benchmarks:
//   PROGRAM --server FILE [--size huge|large|medium|small] [--scale N] [--repeat N] [--steps LIST] [--keep]
// (--scale only where the benchmark takes it).
struct Opzioni_Finestra {
  std::string server;
  dataserver::SampleSize size = dataserver::SampleSize::kHuge;
  std::string size_text = "huge";
  int scale = 1;
  int repeat = 5;
  std::vector<std::string> steps;  // the steps picked by name (all when empty)
  bool keep = false;
};
// The options of `argv`; when they are wrong, the usage of `programma` on stderr and exit code 2.
Opzioni_Finestra Leggi_Opzioni(int argc, char** argv, const char* programma, bool con_scala);
// Whether the step `passo` was picked.
bool Scegli(const Opzioni_Finestra& o, const char* passo);

// The event-loop probe: a 5 ms timer whose every firing is kept, so that the longest gap of any
// stretch of the run can be read afterwards. Beside it, when the shared tools' probe library is
// preloaded (LD_PRELOAD=probe.so, its log named by PROBE_LOG), the part of each gap the program
// itself held the window: the gap less the time the window's thread waited for a processor. On a
// busy machine the gap grows with the queue for a processor; the held part does not, and it is
// the figure the steps are judged on.
class Sonda {
 public:
  Sonda();
  // The longest stretch between `da` and `a` without a firing, in seconds.
  double Gap(double da, double a) const;
  // The held part of the longest-held gap of the preloaded probe that overlaps `da`..`a` (no more
  // of it than lies between the two), in seconds, and how many such gaps held the window over
  // `soglia`; -1 when no probe is preloaded.
  double Held(double da, double a, double soglia = 0.25, int* oltre = nullptr) const;
  // Whether the preloaded probe writes its log (PROBE_LOG names a file it has started).
  static bool Probe_Preloaded();
  // Stretches over `soglia` seconds between `da` and `a`.
  int Gaps_Over(double da, double a, double soglia) const;
  // The stretches over `soglia` seconds between `da` and `a`, as (start, end).
  std::vector<std::pair<double, double>> Gaps(double da, double a, double soglia) const;

  std::atomic<double> ultimo{0};  // the last firing, for a watchdog's thread

 private:
  QTimer timer_;
  std::vector<double> ticks_;
};

// The program's host with its message boxes answered by their default button (and printed on
// stderr), the message pump timed, and every status panel's text timed: "Stato" tells the steps
// of a login apart, and the panel shown last before a gap says where the gap began.
class Host_Bench : public ui::QtHost {
 public:
  int MsgBox(std::string_view text, int style, std::string_view title) override;
  // The message pump, timed: what the window's events cost a long pass that runs them.
  void DoEvents() override;
  void SetPanel(std::string_view key, std::string_view value) override;

  struct Pannello {
    double quando;
    std::string chiave, testo;
  };
  // The last panel set before `t`, as key="text" ("" when none).
  std::string Pannello_Prima(double t) const;
  // When "Stato" first showed `text` after `da`, and when it next changed (-1 when never).
  std::pair<double, double> Step(const std::string& text, double da) const;

  int boxes = 0;
  std::vector<std::pair<std::string, double>> steps;  // the texts of "Stato", timed
  std::vector<Pannello> pannelli;                     // every panel's texts, timed
  double tempo_pompa = 0;                             // seconds in DoEvents
  int pompe = 0;
  std::function<void()> al_pompa;                     // when set, run at every pump, first
};

// One run of a step: seconds, the longest gap of the event loop, the longest part of a gap the
// program held the window (when the probe library is preloaded), and (where the benchmark takes
// it) the peak memory during it.
struct Misura {
  double secondi = 0;
  double gap = 0;
  int gap_lunghi = 0;  // gaps over 0.25 s
  double picco = 0;    // MB
  double prima = 0;    // MB resident when the step began
  double held = -1;    // seconds; -1 without the probe
  int held_lunghi = 0;  // gaps that held the window over 0.25 s
};

// The stretch from `da` to `a` measured by the probe.
Misura Misura_Tra(const Sonda& sonda, double da, double a);

// Runs `f` and measures it, with the event loop idle for a moment before, so that the probe
// starts from a firing of its own; `al_via` (when given) runs once the loop is idle, just before
// the clock starts.
Misura Misura_Passo(const Sonda& sonda, const std::function<void()>& f,
                    const std::function<void()>& al_via = nullptr);

// The median of `v` (0 when empty).
double Mediana(std::vector<double> v);

// A step's line: its seconds and longest gap (the median with the lowest and highest run when it
// ran more than once), the gaps over 0.25 s and `nota`; then its peak memory when it was taken.
void Stampa(const std::string& nome, const std::vector<Misura>& m, const std::string& nota = "");

// The sqlite3 shell storing the description rows the program's descriptions database holds (the
// rows a login's update stored) into a table of the same schema and index in `cartella`, in one
// transaction, with the storage settings of the program's own connection: seconds, -1 when the
// shell failed.
double Shell_Descrizioni(const std::string& cartella);
// The shell's line for its runs `shell`, and the ratio of the median of `misure` to the shell's.
void Stampa_Shell(const std::vector<double>& shell, const std::vector<Misura>& misure, const char* rapporto);

// A line of the process's status (/proc/PID/status) in MB: the peak resident memory ("VmHWM:")
// by default, or the resident now ("VmRSS:"); this process's by default. -1 when missing.
double Memoria(const char* campo = "VmHWM:", const std::string& processo = "self");
// The peak resident memory of a process, in MB: for this one, the higher of the kernel's and of a
// thread that looks at the resident memory every millisecond from the start.
double Picco_Rss(const std::string& processo = "self");
// The peak of each step apart: the peak is reset before the step (Linux's clear_refs, and the
// looking thread's) and read after it; the whole run's peak is the highest of them (Picco_Totale).
void Azzera_Picco();
void Stampa_Picco(const char* passo);
double Picco_Totale();


// Every service the program installs at start (dialogs, engine, local data, layouts, levels,
// views, chart, pop-up menus, filters, export, print).
void Installa_Servizi();

// What a benchmark's steps share: its options, the probe, the host, the program folder and the
// data server.
struct Contesto_Finestra {
  Opzioni_Finestra o;
  Sonda* sonda = nullptr;
  Host_Bench* host = nullptr;
  host::ScriptedDialogs* dialoghi = nullptr;
  std::string cartella;        // the program folder
  QProcess* server = nullptr;  // kyx-dataserver
  int porta = 0;
};

struct Contesto_Finestra;

// The program in this process: the benchmark's options (read first: wrong ones end the run with
// the usage of `programma`), Qt offscreen (unless the environment says otherwise), the
// application prepared as the program prepares it, the benchmark's host installed, and the
// dialogs answered by script.
class Programma_Bench {
 public:
  Programma_Bench(int& argc, char** argv, const char* programma, bool con_scala);
  // The context's options, host and dialogs: these.
  void Collega(Contesto_Finestra& c);

  const Opzioni_Finestra o;

 private:
  bool offscreen_;  // set before the application is made

 public:
  QApplication app;
  Host_Bench host;
  host::ScriptedDialogs dialoghi;
};

FrmBase& Base();
// A press on a button of the main window's toolbar.
void Premi(const char* chiave);
// The layout with one row per product sold ("Prodotti per linea", an outline of product lines and
// products) from the structure tree; true when it became the current layout.
bool Esegui_Layout_Prodotti();

// `s` quoted for the shell.
std::string Parola(const std::string& s);

// A program folder of its own, "kyx_<nome>_<pid>" under the temporary folder, made anew with its
// "Dati" and the code table KYX.Tbl that the table's generator writes (`python` running
// `make_tbl`); "" when the table could not be made.
std::string Nuova_Cartella(const std::string& nome, const char* python, const char* make_tbl);

// The generated sample at `file`, written by the data server's program (`programma`) when missing:
// --size `taglia`, and --scale `scala` when over 0. False, with the reason in `errore`, when the
// generator failed.
bool Prepara_Campione(const char* programma, const std::string& file, const std::string& taglia, int scala,
                      std::string* errore);
// The data server (`programma`) serving `db` with the code table `tabella` on a free loopback
// port, ending with this process whatever way it ends; nullptr when it did not start.
QProcess* Avvia_Dataserver(const char* programma, const std::string& db, const std::string& tabella, int* porta);
void Ferma_Dataserver(QProcess*& server);

// The program folder `cartella` (Cartella_Programma, File_Ini, KYX_HOME) with profile 1 for the
// sample's first user on the data server at `porta`, its password stored, as the options dialog
// saves it, pointed at the SQL database `database_sql` when not empty; every other setting at its
// default, for the system `sistema` (the sales system when empty). False when the settings file
// cannot be written.
bool Prepara_Profilo(const std::string& cartella, int porta, const std::string& database_sql = "",
                     const std::string& sistema = "");

}  // namespace kyx::bench
