// A big information system through the real program in "SQL" mode: the main window (offscreen,
// every service the program installs) with its profile pointed at an SQL database, on the
// generator's "huge" sample copied into a throw-away PostgreSQL 15 cluster (started as the tests
// start theirs, reached through psqlODBC) by our tool kyx-sqlmaster: the master database
// "KYXMASTER" with the sales system, and the orders system's own database "KYXORD", which the
// sample's systems list names. Each step is what a user does, run through the window's own
// paths, and prints its seconds from the action to the window answering, the longest gap of the
// event loop while it ran (a 5 ms timer stands for the window's repaints and inputs: a gap is
// time the window could answer nothing) and the peak resident memory of the program's process.
//
//   bench_sql_sessione --server FILE [--size huge|large|medium|small] [--repeat N] [--steps LIST] [--keep]
//
// --server reuses (or writes, when missing) the generated server database at FILE, which the
// data server serves to kyx-sqlmaster (and to the socket step); --repeat runs each step that
// takes under a minute N times (5) and prints the median with the lowest and highest run;
// --steps picks steps by name, comma-separated (all by default):
//   accesso      the first login with the default options in SQL mode: the definitions from the
//                master images of KYXMASTER, then every description from KYX_DS_00F into an
//                empty descriptions database, and the sqlite3 shell storing the same description
//                rows in one transaction, in the same run
//   scarico      the download of a new data set from the local data-sets menu: the sales from
//                KYXMASTER, the orders from KYXORD (each run into an empty data-set database)
//   elaborazione the layout "Prodotti per linea" from the structure tree, the database running
//                the query; beside it the very statements the program sent (taken from the
//                server's log) run by a plain ODBC client reading every row, by psql with
//                \timing, and PostgreSQL's own execution time (EXPLAIN ANALYZE)
//   socket       the same layout through our data server (the socket path), for comparison: the
//                profile's SQL database cleared and a login made on the data server
// The data server (kyx-dataserver) and PostgreSQL run as processes of their own: their memory is
// not the program's.
#include <QApplication>
#include <QProcess>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_common.h"
#include "bench/finestra_bench.h"
#include "bench/sql/plain_odbc.h"
#include "common/avvio.h"
#include "common/impostazioni.h"
#include "common/modello.h"
#include "common/opzioni.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb1.h"
#include "db/mdb2.h"
#include "engine/stato_motore.h"
#include "platform/data/compaction.h"
#include "platform/files/files.h"
#include "platform/host/scripted_dialogs.h"
#include "platform/text/cp1252.h"
#include "platform/ui/vb_events.h"
#include "platform/vb/vb.h"
#include "tests/support/pg_cluster.h"
#include "tools/dataserver/generator.h"
#include "ui/finestre.h"
#include "ui/frm_base.h"
#include "ui/frm_menu_dati.h"
#include "ui/impostazioni_generali.h"

namespace {

using namespace kyx;
namespace ds = kyx::dataserver;
namespace fs = std::filesystem;
using namespace kyx::bench;

// The main thread's stack while the window answers nothing: a thread of its own watches the
// probe's firings and, once the main thread has gone 150 ms without one, interrupts it every
// 100 ms (SIGUSR2) to take its stack (glibc's backtrace).
// The stacks taken inside a gap over 0.25 s are printed with the step.
class Guardiano {
 public:
  struct Campione {
    double quando = 0;
    std::vector<void*> pile;
  };
  explicit Guardiano(Sonda& sonda) : sonda_(sonda), principale_(::pthread_self()) {
    istanza_ = this;
    void* riscaldo[4];
    (void)::backtrace(riscaldo, 4);  // loads the unwinder before any signal needs it
    struct sigaction sa {};
    sa.sa_handler = [](int) {
      Guardiano* g = istanza_;
      g->profondita_ = ::backtrace(g->cornici_, kCornici);
      g->preso_.store(true);
    };
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR2, &sa, nullptr);
    filo_ = std::thread([this] { Guarda(); });
  }
  ~Guardiano() {
    fine_.store(true);
    filo_.join();
  }
  void Attivo(bool si) { attivo_.store(si); }
  // The samples taken between `da` and `a`.
  std::vector<Campione> Tra(double da, double a) {
    std::lock_guard<std::mutex> l(m_);
    std::vector<Campione> out;
    for (const Campione& c : campioni_)
      if (c.quando >= da && c.quando <= a) out.push_back(c);
    return out;
  }

 private:
  static constexpr int kCornici = 48;
  void Guarda() {
    double ultimo_campione = 0;
    while (!fine_.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!attivo_.load()) continue;
      const double ora = bench::Now(), tick = sonda_.ultimo.load();
      if (ora - tick < 0.15 || ora - ultimo_campione < 0.1) continue;
      ultimo_campione = ora;
      preso_.store(false);
      ::pthread_kill(principale_, SIGUSR2);
      for (int i = 0; i < 100 && !preso_.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!preso_.load()) continue;
      std::lock_guard<std::mutex> l(m_);
      campioni_.push_back({ora, std::vector<void*>(cornici_, cornici_ + profondita_)});
    }
  }

  Sonda& sonda_;
  pthread_t principale_;
  std::thread filo_;
  std::atomic<bool> fine_{false}, attivo_{false}, preso_{false};
  std::mutex m_;
  std::vector<Campione> campioni_;
  void* cornici_[kCornici] = {};
  volatile int profondita_ = 0;
  static inline Guardiano* istanza_ = nullptr;
};

// A stack's frames as function names, innermost first, the signal's own frames left out: the
// program's frames named by addr2line from the executable's symbol table (its own functions
// with internal linkage too), the libraries' by the dynamic linker.
std::vector<std::string> Nomi(const std::vector<void*>& pile) {
  std::vector<std::string> out;
  std::vector<size_t> del_programma;
  std::string indirizzi, eseguibile;
  for (size_t i = 2; i < pile.size(); ++i) {  // 0: the handler, 1: the signal trampoline
    Dl_info info{};
    // A return address: the call is the byte before it.
    void* dove = static_cast<char*>(pile[i]) - 1;
    if (!::dladdr(dove, &info) || !info.dli_fname) {
      out.push_back("?");
      continue;
    }
    const std::string file = info.dli_fname;
    if (file.find(".so") == std::string::npos) {
      eseguibile = file;
      char buf[32];
      std::snprintf(buf, sizeof buf, " 0x%zx",
                    static_cast<size_t>(static_cast<char*>(dove) - static_cast<char*>(info.dli_fbase)));
      indirizzi += buf;
      del_programma.push_back(out.size());
      out.emplace_back();
      continue;
    }
    std::string nome = info.dli_sname ? info.dli_sname : "";
    int stato = 0;
    char* d = nome.empty() ? nullptr : abi::__cxa_demangle(nome.c_str(), nullptr, nullptr, &stato);
    if (d) nome = d;
    std::free(d);
    out.push_back((nome.empty() ? "?" : nome) + " [" + file.substr(file.rfind('/') + 1) + "]");
  }
  if (!del_programma.empty()) {
    const std::string comando = "addr2line -f -C -e '" + eseguibile + "'" + indirizzi;
    if (FILE* p = ::popen(comando.c_str(), "r")) {
      char riga[4096];
      for (size_t k = 0; k < del_programma.size() && std::fgets(riga, sizeof riga, p); ++k) {
        std::string nome = riga;
        while (!nome.empty() && nome.back() == '\n') nome.pop_back();
        out[del_programma[k]] = nome;
        if (!std::fgets(riga, sizeof riga, p)) break;  // the file:line line
      }
      ::pclose(p);
    }
  }
  for (std::string& n : out)
    if (n.size() > 200) n = n.substr(0, 197) + "...";
  return out;
}

Guardiano* guardiano = nullptr;

// The shared context with the throw-away PostgreSQL cluster.
struct Contesto : Contesto_Finestra {
  test::PgCluster* pg = nullptr;
};

// Each gap over 0.25 s between `da` and `a` on stderr: where it began in the step, the panel
// shown last before it, and the main thread's stacks taken inside it (each distinct one once).
void Racconta_Gap(const Contesto& c, double da, double a) {
  for (const auto& [g0, g1] : c.sonda->Gaps(da, a, 0.25)) {
    std::fprintf(stderr, "gap of %.0f ms from %.3f s into the step, after %s\n", (g1 - g0) * 1000, g0 - da,
                 c.host->Pannello_Prima(g0).c_str());
    if (!guardiano) continue;
    std::vector<std::vector<std::string>> visti;
    for (const auto& campione : guardiano->Tra(g0, g1)) {
      std::vector<std::string> nomi = Nomi(campione.pile);
      if (std::find(visti.begin(), visti.end(), nomi) != visti.end()) continue;
      visti.push_back(nomi);
      std::fprintf(stderr, "  main thread at %.3f s into the step:\n", campione.quando - da);
      for (const std::string& n : nomi) std::fprintf(stderr, "    %s\n", n.c_str());
    }
  }
}

// Runs `f` and measures it as the shared measure does, with the watchdog on while it runs; the
// peak memory is this run's (reset once the event loop is idle, before the clock starts).
Misura Misura_Guardata(const Contesto& c, const std::function<void()>& f) {
  double prima = 0;
  double da = 0;
  Misura m = Misura_Passo(
      *c.sonda,
      [&] {
        da = bench::Now();
        if (guardiano) guardiano->Attivo(true);
        f();
        if (guardiano) guardiano->Attivo(false);
      },
      [&] {
        prima = Memoria("VmRSS:");
        Azzera_Picco();
      });
  m.picco = Memoria();
  m.prima = prima;
  Racconta_Gap(c, da, da + m.secondi);
  return m;
}

// "median [lowest-highest]" with `cifre` decimals, or the one value.
std::string Serie(const std::vector<double>& v, int cifre) {
  if (v.empty()) return "-";
  char buf[96];
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  if (v.size() == 1) std::snprintf(buf, sizeof buf, "%.*f", cifre, v[0]);
  else std::snprintf(buf, sizeof buf, "%.*f [%.*f-%.*f]", cifre, Mediana(v), cifre, *lo, cifre, *hi);
  return buf;
}

// ---- The program folder, the data server and the SQL databases ----

void Muori(const std::string& cosa) {
  std::fprintf(stderr, "bench_sql_sessione: %s\n", cosa.c_str());
  std::exit(1);
}

void Avvia_Server(Contesto& c, const std::string& tabella) {
  std::string errore;
  if (!bench::Prepara_Campione(KYX_DATASERVER, c.o.server, c.o.size_text, 0, &errore)) Muori(errore);
  c.server = bench::Avvia_Dataserver(KYX_DATASERVER, c.o.server, tabella, &c.porta);
  if (!c.server) Muori("the data server did not start");
}

// KYXMASTER (the sales: descriptions, definitions, the data set) and KYXORD (the orders' data
// set), each filled by kyx-sqlmaster from the data server, both at once.
void Riempi_Database(Contesto& c, const std::string& tabella) {
  std::string errore;
  if (!c.pg->Start(&errore)) Muori("PostgreSQL: " + errore);
  struct Riempimento {
    const char* database;
    const char* sistema;
    QProcess* p = nullptr;
  };
  std::vector<Riempimento> r{{"KYXMASTER", ds::sample::kSales}, {"KYXORD", ds::sample::kOrders}};
  const double da = bench::Now();
  for (Riempimento& x : r) {
    if (!c.pg->CreateDatabase(x.database, &errore)) Muori("PostgreSQL: " + errore);
    x.p = new QProcess;
    x.p->setProcessChannelMode(QProcess::ForwardedChannels);
    x.p->start(KYX_SQLMASTER,
               {"--odbc", QString::fromStdString(c.pg->ConnectionString(x.database)), "--database", x.database,
                "--store", QString::fromStdString(c.o.server), "--port", QString::number(c.porta), "--user",
                ds::sample::kUser, "--password", ds::sample::kPassword, "--system", ds::sample::kSales, "--table",
                QString::fromStdString(tabella), "--scratch",
                QString::fromStdString(c.cartella + "/riempi_" + x.database), "--data-set", x.sistema});
  }
  for (Riempimento& x : r) {
    if (!x.p->waitForFinished(-1) || x.p->exitStatus() != QProcess::NormalExit || x.p->exitCode() != 0)
      Muori(std::string("kyx-sqlmaster failed on ") + x.database);
    delete x.p;
  }
  std::printf("SQL databases filled by kyx-sqlmaster in %.1f s (KYXMASTER and KYXORD at once):", bench::Now() - da);
  for (const char* t : {"kyx_ds_00f", "kyx_d0_00f"})
    std::printf(" KYXMASTER.%s %s rows,", t, bench::Grouped(std::atoll(c.pg->Query("KYXMASTER", std::string("SELECT count(*) FROM ") + t).c_str())).c_str());
  std::printf(" KYXORD.kyx_d0_00f %s rows\n",
              bench::Grouped(std::atoll(c.pg->Query("KYXORD", "SELECT count(*) FROM kyx_d0_00f").c_str())).c_str());
  std::fflush(stdout);
}

// Profile 1 for the sample's first user, its password stored, as the options dialog saves it,
// pointed at the master database ("DataBase SQL") on the cluster's host; every other setting at
// its default.
void Prepara_Profilo(const Contesto& c) {
  if (!bench::Prepara_Profilo(c.cartella, c.porta, "KYXMASTER")) Muori("cannot write " + File_Ini);
}

// ---- The server's log of statements ----

// The cluster's log file (pg_ctl's -l, beside the data folder).
std::string File_Log(const Contesto& c) {
  return c.pg->Query("KYXMASTER", "SELECT current_setting('data_directory')") + "/../log";
}

// Every statement logged from now on, each as "@@ " + the entry, so that entries of several lines
// can be told apart.
void Registra_Istruzioni(const Contesto& c) {
  c.pg->Query("KYXMASTER", "ALTER SYSTEM SET log_statement = 'all'");
  c.pg->Query("KYXMASTER", "ALTER SYSTEM SET log_line_prefix = '@@ '");
  c.pg->Query("KYXMASTER", "SELECT pg_reload_conf()");
  for (int i = 0; i < 100 && c.pg->Query("KYXMASTER", "SHOW log_statement") != "all"; ++i) ::usleep(20000);
}
void Ferma_Registro(const Contesto& c) {
  c.pg->Query("KYXMASTER", "ALTER SYSTEM RESET log_statement");
  c.pg->Query("KYXMASTER", "SELECT pg_reload_conf()");
}

// The SELECTs on the system's data table logged after byte `da` of the log, in order: the text
// from its SELECT (a block cursor's DECLARE carries it after "for").
std::vector<std::string> Query_Registrate(const std::string& file, std::uintmax_t da) {
  std::ifstream f(file, std::ios::binary);
  f.seekg(static_cast<std::streamoff>(da));
  const std::string testo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  size_t p = testo.rfind("@@ ", 0) == 0 ? 0 : testo.find("\n@@ ");
  while (p != std::string::npos) {
    const size_t inizio = testo[p] == '\n' ? p + 1 : p;
    const size_t fine = testo.find("\n@@ ", inizio);
    std::string voce = testo.substr(inizio, fine == std::string::npos ? std::string::npos : fine - inizio);
    p = fine;
    // Continuation lines carry a tab after their line break.
    for (size_t t; (t = voce.find("\n\t")) != std::string::npos;) voce.replace(t, 2, "\n");
    std::string maiuscole = voce;
    for (char& ch : maiuscole) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (maiuscole.find("LOG:  STATEMENT: ") == std::string::npos && maiuscole.find("LOG:  EXECUTE") == std::string::npos)
      continue;
    if (maiuscole.find("KYX_D0_00F") == std::string::npos) continue;
    const size_t select = maiuscole.find("SELECT");
    if (select == std::string::npos) continue;
    std::string sql = voce.substr(select);
    // psqlODBC's block cursor sends its first fetch in the same message.
    std::string resto = maiuscole.substr(select);
    if (const size_t fetch = resto.rfind(";FETCH "); fetch != std::string::npos) sql.resize(fetch);
    while (!sql.empty() && (sql.back() == '\n' || sql.back() == ' ' || sql.back() == ';')) sql.pop_back();
    out.push_back(sql);
  }
  return out;
}

// psql's own time for `sql` (\timing, the rows written to /dev/null), in seconds; -1 on failure.
double Tempo_Psql(const Contesto& c, const std::string& sql) {
  const std::string script = c.cartella + "/psql_timing.sql";
  std::ofstream(script) << "\\timing on\n" << sql << ";\n";
  const std::string comando = "PGPASSWORD=" + Parola(ds::sample::kPassword) +
                              " /usr/lib/postgresql/15/bin/psql -X -q -h 127.0.0.1 -p " + std::to_string(c.pg->port()) +
                              " -U " + Parola(ds::sample::kUser) + " -d KYXMASTER -o /dev/null -f " + Parola(script) +
                              " 2>&1";
  FILE* p = ::popen(comando.c_str(), "r");
  if (!p) return -1;
  std::string uscita;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) uscita.append(buf, n);
  ::pclose(p);
  const size_t t = uscita.rfind("Time: ");
  if (t == std::string::npos) {
    std::fprintf(stderr, "psql: %s\n", uscita.c_str());
    return -1;
  }
  return std::atof(uscita.c_str() + t + 6) / 1000.0;
}

// PostgreSQL's execution time of `sql` alone (EXPLAIN ANALYZE: no rows sent), in seconds.
double Tempo_Esecuzione(const Contesto& c, const std::string& sql) {
  const std::string piano = c.pg->Query("KYXMASTER", "EXPLAIN (ANALYZE, TIMING OFF) " + sql);
  const size_t t = piano.rfind("Execution Time: ");
  return t == std::string::npos ? -1 : std::atof(piano.c_str() + t + 16) / 1000.0;
}

// ---- Steps ----

// The first login as the program makes it at start with "/AUTO": the definitions, then every
// description into an empty descriptions database, both from the master database. Run again:
// disconnected, the descriptions database deleted and made anew empty, "Data" reset, and
// "Server" pressed.
void Passo_Accesso(Contesto& c, int volte) {
  std::vector<Misura> accesso, descrizioni;
  std::vector<double> shell;
  int64_t righe = 0;
  for (int i = 0; i < volte; ++i) {
    if (i > 0) {
      Premi("Server");  // disconnects
      Chiudi_MDB1();
      data::DeleteDatabaseFile(files::native_path(File_MDB1));
      Apri_MDB1(false, false);
      Scrivi_Ini("001", "Data", "00000000000000");
    }
    double da = 0;
    Misura m = Misura_Guardata(c, [&] {
      da = bench::Now();
      if (i == 0) Main("/AUTO");
      else Premi("Server");
    });
    if (!frmBase.Loaded() || !Connesso) Muori("the login failed (see the message on stderr)");
    auto [d0, d1] = c.host->Step("Aggiornamento Descrizioni", da);
    if (d0 > 0) descrizioni.push_back(Misura_Tra(*c.sonda, d0, d1 > 0 ? d1 : da + m.secondi));
    accesso.push_back(m);
    righe = bench::CountRows(files::native_path(File_MDB1), "KYX_DS_20F");
    shell.push_back(Shell_Descrizioni(c.cartella));
    if (m.secondi > 60) break;
  }
  Stampa("1. first login, SQL (\"/AUTO\")", accesso, bench::Grouped(righe) + " code rows");
  Stampa("   of which the description update", descrizioni);
  Stampa_Shell(shell, descrizioni, "description update / shell (medians)");
}

// A new data set from the local data-sets menu: "DatiLocali", "Nuovo", "Esegui", as the user does
// it. Each run starts from an empty data-set database.
void Passo_Scarico(Contesto& c) {
  std::vector<Misura> m;
  int64_t vendite = 0, ordini = 0;
  for (int i = 0; i < c.o.repeat; ++i) {
    if (i > 0 && !Apri_MDB2(true, false)) Muori("cannot make the data-set database anew");
    m.push_back(Misura_Guardata(c, [] {
      Premi("DatiLocali");
      FrmMenuDati& menu = *frmMenuDati;
      menu.Item_Click(2);
      menu.cmdEsegui_Click();
    }));
    const std::string mdb2 = files::native_path(File_MDB2);
    vendite = bench::CountRows(mdb2, std::string("KYX_D0_00F_") + ds::sample::kSales);
    ordini = bench::CountRows(mdb2, std::string("KYX_D0_00F_") + ds::sample::kOrders);
    if (vendite <= 0) {
      std::fprintf(stderr, "the download stored no sales rows\n");
      break;
    }
    if (m.back().secondi > 60) break;
  }
  double picco = 0;
  for (const Misura& x : m) picco = std::max(picco, x.picco);
  Stampa("2. data-set download, SQL (new set)", m,
         bench::Grouped(vendite) + " sales rows + " + bench::Grouped(ordini) + " orders rows");
  std::printf("  %-34s highest peak %.0f MB: goal under 200 MB %s\n", "", picco, picco < 200 ? "met" : "MISSED");
}

// The status panels set between `da` and `a`, each with its seconds into the run (a text that
// only differs from the one before by its figures, a moving count, is shown once).
std::string Fasi(const Contesto& c, double da, double a) {
  std::string out, ultima;
  int n = 0;
  for (const auto& pannello : c.host->pannelli) {
    const double quando = pannello.quando;
    if (quando < da || quando > a) continue;
    const std::string testo = pannello.chiave + "=" + pannello.testo;
    std::string forma = testo;
    for (char& ch : forma)
      if (ch >= '0' && ch <= '9') ch = '#';
    if (forma == ultima) continue;
    ultima = forma;
    if (++n > 16) break;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", quando - da);
    out += std::string(out.empty() ? "" : ", ") + buf + " \"" + text::to_utf8(vb::Trim(testo)) + "\"";
  }
  char fine[32];
  std::snprintf(fine, sizeof fine, ", %.3f end", a - da);
  return out + (out.empty() ? fine + 2 : fine);
}

// The layout's runs, each checked to have made a new result; the rows of the last.
std::vector<Misura> Elabora(Contesto& c, const char* modo, int32_t* righe) {
  std::vector<Misura> m;
  for (int i = 0; i < c.o.repeat; ++i) {
    bool ok = false;
    const int32_t storico = Storico_Ultimo;
    double da = 0;
    const Misura x = Misura_Guardata(c, [&] {
      da = bench::Now();
      ok = Esegui_Layout_Prodotti();
    });
    std::printf("    run %d (%s): %s\n", i + 1, modo, Fasi(c, da, da + x.secondi).c_str());
    if (!ok || Storico_Ultimo == storico || Elaborazione_Corrente != Storico_Ultimo) {
      std::fprintf(stderr, "the layout \"Prodotti per linea\" did not run (%s)\n", modo);
      break;
    }
    m.push_back(x);
    *righe = Numero_Record;
    if (x.secondi > 60) break;
  }
  return m;
}

// The layout in SQL mode, then the statements it sent to the database run by the plain ODBC
// client, by psql, and PostgreSQL's execution time alone.
void Passo_Elaborazione(Contesto& c) {
  if (!Connesso) Premi("Server");
  if (!Connesso || DataBase_SQL.empty()) {
    std::printf("  3. elaboration, SQL: not run (no SQL login)\n");
    return;
  }
  const std::string log = File_Log(c);
  Registra_Istruzioni(c);
  const std::uintmax_t da = fs::exists(log) ? fs::file_size(log) : 0;
  int32_t righe = -1;
  const std::vector<Misura> m = Elabora(c, "SQL", &righe);
  const std::uintmax_t a = fs::exists(log) ? fs::file_size(log) : 0;
  Ferma_Registro(c);
  if (m.empty()) {
    std::printf("  3. elaboration, SQL: not run (see stderr)\n");
    return;
  }
  Stampa("3. elaboration \"Prodotti per linea\", SQL", m, bench::Grouped(righe) + " result rows");

  // The statements of the first run: the log from its start up to the second run's first.
  std::vector<std::string> tutte = Query_Registrate(log, da);
  std::vector<std::string> query;
  for (const std::string& q : tutte) {
    if (!query.empty() && q == query.front()) break;
    query.push_back(q);
  }
  std::printf("  %-34s %zu statements on the data table per run (%zu logged in %zu runs, %s bytes of log)\n",
              "   the program's SQL", query.size(), tutte.size(), m.size(),
              bench::Grouped(static_cast<int64_t>(a - da)).c_str());
  if (query.empty()) return;
  bench::PlainOdbc plain(c.pg->ConnectionString("KYXMASTER"));
  if (!plain.ok()) {
    std::fprintf(stderr, "plain client: %s\n", plain.error().c_str());
    return;
  }
  std::vector<double> client(static_cast<size_t>(c.o.repeat), 0.0), psql(client), esecuzione(client);
  size_t righe_lette = 0;
  for (size_t k = 0; k < query.size(); ++k) {
    std::printf("   [%zu] %s\n", k + 1, query[k].c_str());
    for (int r = 0; r < c.o.repeat; ++r) {
      bench::PlainOdbc::Table t;
      const double t0 = bench::Now();
      if (!plain.Read(query[k], &t)) std::fprintf(stderr, "plain client: %s\n", plain.error().c_str());
      client[static_cast<size_t>(r)] += bench::Now() - t0;
      if (r == 0) righe_lette += t.rows;
      psql[static_cast<size_t>(r)] += Tempo_Psql(c, query[k]);
      esecuzione[static_cast<size_t>(r)] += Tempo_Esecuzione(c, query[k]);
    }
  }
  std::vector<double> s;
  for (const Misura& x : m) s.push_back(x.secondi);
  std::printf("  %-34s %s s  (%s rows read, every statement above in turn)\n", "   plain ODBC client, same SQL",
              Serie(client, 3).c_str(), bench::Grouped(static_cast<int64_t>(righe_lette)).c_str());
  std::printf("  %-34s %s s\n", "   psql \\timing, same SQL", Serie(psql, 3).c_str());
  std::printf("  %-34s %s s\n", "   PostgreSQL execution (EXPLAIN ANALYZE)", Serie(esecuzione, 3).c_str());
  std::printf("  %-34s %.2fx the plain client, %.2fx psql\n", "   elaboration / database (medians)",
              Mediana(s) / std::max(1e-9, Mediana(client)), Mediana(s) / std::max(1e-9, Mediana(psql)));
  std::fflush(stdout);
}

// The same layout through our data server: the profile's SQL database cleared, a login on the
// data server (its description update finds nothing newer), and the layout run.
void Passo_Socket(Contesto& c) {
  if (Connesso) Premi("Server");
  Scrivi_Ini("001", "DataBase SQL", "");
  DataBase_SQL.clear();
  const Misura l = Misura_Guardata(c, [] { Premi("Server"); });
  if (!Connesso || !DataBase_SQL.empty()) {
    std::printf("  4. elaboration, socket: not run (no login on the data server, see stderr)\n");
    return;
  }
  Stampa("   login on the data server", {l});
  int32_t righe = -1;
  const std::vector<Misura> m = Elabora(c, "socket", &righe);
  if (m.empty()) {
    std::printf("  4. elaboration, socket: not run (see stderr)\n");
    return;
  }
  Stampa("4. elaboration, socket data server", m, bench::Grouped(righe) + " result rows");
}

}  // namespace

int main(int argc, char** argv) {
  Programma_Bench programma(argc, argv, "bench_sql_sessione", false);
  const Opzioni_Finestra& o = programma.o;
  // The throw-away cluster, started once the data server runs (it ends with the run).
  test::PgCluster pg(ds::sample::kUser, ds::sample::kPassword);
  Contesto c;
  c.pg = &pg;
  programma.Collega(c);
  c.cartella = Nuova_Cartella("sql_sessione", KYX_PYTHON, KYX_MAKE_TBL);
  if (c.cartella.empty()) Muori("cannot make the code table");
  const std::string tabella = c.cartella + "/KYX.Tbl";

  std::printf("Kyx in SQL mode (PostgreSQL 15 over psqlODBC) on the %s sample (%s), medians of %d where repeated "
              "[lowest-highest]\n",
              o.size_text.c_str(), o.server.c_str(), o.repeat);
  std::fflush(stdout);
  Avvia_Server(c, tabella);
  Riempi_Database(c, tabella);
  Prepara_Profilo(c);
  std::printf("load before: ");
  std::fflush(stdout);
  (void)std::system("uptime");

  Sonda sonda;
  c.sonda = &sonda;
  Guardiano guardia(sonda);
  guardiano = &guardia;
  Installa_Servizi();

  // The program starts here: every later step needs the window.
  Passo_Accesso(c, Scegli(o, "accesso") ? o.repeat : 1);
  // The user's filters would keep the data sets and results to a few customers: cleared, as the
  // toolbar's "FiltroPulizia" clears them.
  Premi("FiltroPulizia");
  if (Scegli(o, "scarico")) Passo_Scarico(c);
  if (Scegli(o, "elaborazione")) Passo_Elaborazione(c);
  if (Scegli(o, "socket")) Passo_Socket(c);
  std::printf("  %-34s %.0f MB resident now\n", "", Memoria("VmRSS:"));
  if (programma.host.boxes) std::printf("  (%d message boxes, printed on stderr)\n", programma.host.boxes);
  std::printf("load after: ");
  std::fflush(stdout);
  (void)std::system("uptime");

  if (frmBase.Loaded()) Fine_Programma();
  bench::Ferma_Dataserver(c.server);
  if (!o.keep) fs::remove_all(c.cartella);
  guardiano = nullptr;
  return 0;
}
