// Writing to an SQL database through ODBC (PostgreSQL 15 over psqlODBC, on a throw-away cluster
// started as the tests start theirs), each of our writers beside a plain ODBC client inserting the
// very rows it stored, the fastest way the driver offers (parameter arrays bound column by column,
// one transaction), and the description update from the master database beside the sqlite3 shell
// storing the same rows:
//   (a) the plain client, for each of the rows below;
//   (b) Kyx_R's copy of a big system (the widest definitions the files can carry: 64 systems,
//       256 layouts of 128 elements): the whole run from our data server, then its write path
//       alone (KYX_MASTER emptied and written again from the same images);
//   (c) kyx-sqlmaster filling the master database from the sample of the chosen size (its
//       descriptions, the data sets);
//   (d) the description update of the main program from that master database into an empty
//       descriptions database, beside the sqlite3 shell importing the same rows and storing them
//       into a table of the same columns and index.
// Each figure is the median of --runs runs (5) with the fastest and slowest beside it; Kyx_R's
// whole run, mostly the data server's transfers, runs --whole-runs times (1).
//
//   bench_sql [--size small|medium|large|huge] [--runs N] [--whole-runs N] [--block ROWS] [--keep]
//             [--skip-replica] [--skip-master] [--skip-descriptions] [--odbc-extra "Key=value;"]
//             [--sqlmaster PATH]
// --odbc-extra adds driver keywords (psqlODBC's BatchSize, for one) to every connection, ours and
// the plain client's alike; --sqlmaster PATH times another build of the tool (an older one).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_common.h"
#include "bench/sql/plain_odbc.h"
#include "common/impostazioni.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb1.h"
#include "platform/files/files.h"
#include "platform/host/host.h"
#include "platform/text/cp1252.h"
#include "replica/esecuzione.h"
#include "replica/master.h"
#include "replica/socket_replica.h"
#include "replica/stato_replica.h"
#include "server/descrizioni_server.h"
#include "server/master_sql.h"
#include "tests/support/pg_cluster.h"
#include "tools/dataserver/generator.h"
#include "tools/dataserver/server.h"

namespace {

using namespace kyx;
namespace ds = kyx::dataserver;
namespace fs = std::filesystem;

struct Options {
  std::string size = "large";
  int runs = 5;
  size_t block = 5000;
  bool keep = false;
  int whole_runs = 1;  // Kyx_R's whole run is mostly the data server's transfers
  bool replica = true, master = true, descriptions = true;
  std::string odbc_extra;
  std::string sqlmaster = KYX_SQLMASTER;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--size" && more) o.size = argv[++i];
    else if (a == "--runs" && more) o.runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--whole-runs" && more) o.whole_runs = std::max(0, std::atoi(argv[++i]));
    else if (a == "--block" && more) o.block = static_cast<size_t>(std::max(1, std::atoi(argv[++i])));
    else if (a == "--odbc-extra" && more) o.odbc_extra = argv[++i];
    else if (a == "--sqlmaster" && more) o.sqlmaster = argv[++i];
    else if (a == "--keep") o.keep = true;
    else if (a == "--skip-replica") o.replica = false;
    else if (a == "--skip-master") o.master = false;
    else if (a == "--skip-descriptions") o.descriptions = false;
    else {
      std::fprintf(stderr, "bench_sql: unknown argument %s\n", a.c_str());
      std::exit(2);
    }
  }
  return o;
}

// A host that answers every box with its default and counts them.
class BenchHost : public bench::CountingHost {
 public:
  void SetPanel(std::string_view key, std::string_view value) override {
    if (key == "Stato") last_state = value;
  }
  std::string last_state;
};

// Median, fastest and slowest of a series.
struct Figures {
  double median = 0, low = 0, high = 0;
};
Figures Of(std::vector<double> v) {
  Figures f;
  if (v.empty()) return f;
  std::sort(v.begin(), v.end());
  f.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  f.low = v.front();
  f.high = v.back();
  return f;
}

void Line(const char* label, const std::vector<double>& runs, int64_t rows) {
  const Figures f = Of(runs);
  std::printf("  %-52s %8.3f s  [%.3f .. %.3f]  %12s rows/s\n", label, f.median, f.low, f.high,
              bench::Grouped(f.median > 0 ? static_cast<int64_t>(static_cast<double>(rows) / f.median) : 0).c_str());
}

void Ratio(const char* label, const std::vector<double>& ours, const std::vector<double>& reference) {
  const double r = Of(ours).median / std::max(1e-9, Of(reference).median);
  std::printf("  %-52s %8.2fx  (target <= 2.00: %s)\n", label, r, r <= 2.0 ? "met" : "MISSED");
}

std::string Shell_Word(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

int64_t Count(bench::PlainOdbc& cn, const std::string& table) {
  bench::PlainOdbc::Table t;
  if (!cn.Read("SELECT count(*) FROM " + table, &t) || t.rows != 1) return -1;
  return std::atoll(t.columns[0].cells[0].c_str());
}

// The plain client inserting the rows of each table into a table of the same columns, `runs`
// times; the seconds of each run, all tables together.
std::vector<double> Plain_Inserts(bench::PlainOdbc& cn, const std::vector<std::string>& tables, const Options& o,
                                  int64_t* rows) {
  std::vector<double> per_run(static_cast<size_t>(o.runs), 0.0);
  *rows = 0;
  for (const std::string& t : tables) {
    bench::PlainOdbc::Table data;
    if (!cn.Read("SELECT * FROM " + t, &data)) {
      std::fprintf(stderr, "plain client: %s: %s\n", t.c_str(), cn.error().c_str());
      continue;
    }
    *rows += static_cast<int64_t>(data.rows);
    const std::string ref = "rif_" + t;
    cn.Execute("DROP TABLE IF EXISTS " + ref);
    cn.Execute("CREATE TABLE " + ref + " (LIKE " + t + ")");
    for (int r = 0; r < o.runs; ++r) {
      cn.Execute("TRUNCATE " + ref);
      double s = 0;
      if (!cn.Insert(ref, data, o.block, &s, bench::Now))
        std::fprintf(stderr, "plain client: insert into %s: %s\n", ref.c_str(), cn.error().c_str());
      per_run[static_cast<size_t>(r)] += s;
    }
    cn.Execute("DROP TABLE " + ref);
  }
  return per_run;
}

// A data server on `store` with its own code table.
std::unique_ptr<ds::DataServer> Server(const std::string& store, const std::string& table) {
  ds::ServerOptions so;
  so.database = store;
  so.code_table = table;
  auto server = std::make_unique<ds::DataServer>(so);
  std::string error;
  if (!server->Start(&error)) {
    std::fprintf(stderr, "data server: %s\n", error.c_str());
    return nullptr;
  }
  return server;
}

// Kyx_R's window reduced to one entry.
class Una_Voce : public Finestra_Replica {
 public:
  explicit Una_Voce(Campi_Voce c) : c_(std::move(c)) {
    Numero_Voci = 1;
    Voce_Corrente = 1;
  }
  void Salva_Parametri() override {}
  bool Carica_Parametri() override { return Voce_Corrente == 1; }
  Campi_Voce Campi() const override { return c_; }
  void Abilita(bool) override {}

 private:
  Campi_Voce c_;
};

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  ds::SampleSize size;
  if (!ds::ParseSize(o.size, &size)) {
    std::fprintf(stderr, "bench_sql: no size %s\n", o.size.c_str());
    return 2;
  }
  bench::Scratch scratch(o.keep);
  const std::string table = scratch.file("KYX.Tbl");
  if (std::system((std::string("'") + KYX_PYTHON + "' '" + KYX_MAKE_TBL + "' " + Shell_Word(table)).c_str()) != 0) {
    std::fprintf(stderr, "the code table generator failed\n");
    return 1;
  }
  test::PgCluster pg(ds::sample::kUser, ds::sample::kPassword);
  std::string error;
  if (!pg.Start(&error) || !pg.CreateDatabase("KYXMASTER", &error) || !pg.CreateDatabase("KYXREPL", &error)) {
    std::fprintf(stderr, "PostgreSQL: %s\n", error.c_str());
    return 1;
  }
  if (!o.odbc_extra.empty()) {
    const char* extra = std::getenv("KYX_ODBC_EXTRA");
    ::setenv("KYX_ODBC_EXTRA", ((extra ? std::string(extra) : std::string()) + o.odbc_extra).c_str(), 1);
  }
  const auto connection = [&](const std::string& database) { return pg.ConnectionString(database) + o.odbc_extra; };
  std::printf("SQL writers against PostgreSQL 15 over psqlODBC (%s), %d runs each, plain client blocks of %zu rows%s%s\n",
              o.size.c_str(), o.runs, o.block, o.odbc_extra.empty() ? "" : ", extra keywords ", o.odbc_extra.c_str());
  std::fflush(stdout);
  (void)std::system("uptime");
  BenchHost host;
  int rc = 0;

  // ---- (c) kyx-sqlmaster, and the plain client on the rows it stored ----------------------------
  if (o.master || o.descriptions) {
    const std::string store = scratch.file("server.db");
    double g = bench::Now();
    if (auto s = ds::GenerateSample(store, ds::SizeOptions(size, 1)); !s) {
      std::fprintf(stderr, "generator: %s\n", s.ToString().c_str());
      return 1;
    }
    std::printf("\nSample %s generated in %.1f s\n", o.size.c_str(), bench::Now() - g);
    auto server = Server(store, table);
    if (!server) return 1;
    const std::string command = Shell_Word(o.sqlmaster) + " --odbc " + Shell_Word(connection("KYXMASTER")) +
                                " --database KYXMASTER --store " + Shell_Word(store) + " --port " +
                                std::to_string(server->port()) + " --user " + ds::sample::kUser + " --password " +
                                ds::sample::kPassword + " --system " + ds::sample::kSales + " --table " +
                                Shell_Word(table) + " --scratch " + Shell_Word(scratch.file("riempi")) +
                                " --data-set " + ds::sample::kSales;
    std::vector<double> tool;
    for (int r = 0; r < (o.master ? o.runs : 1); ++r) {
      const double start = bench::Now();
      if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "kyx-sqlmaster failed\n");
        return 1;
      }
      tool.push_back(bench::Now() - start);
    }
    bench::PlainOdbc plain(connection("KYXMASTER"));
    if (!plain.ok()) {
      std::fprintf(stderr, "plain client: %s\n", plain.error().c_str());
      return 1;
    }
    const std::vector<std::string> tables{"kyx_ds_00f", "kyx_d0_00f_vendite", "kyx_d0_00f_ordini", "kyx_d0_00f"};
    int64_t rows = 0;
    for (const auto& t : tables) rows += std::max<int64_t>(0, Count(plain, t));
    if (o.master) {
      std::printf("\n(c) kyx-sqlmaster: %s rows (descriptions, two data sets, the data set as a download reads it)\n",
                  bench::Grouped(rows).c_str());
      std::fflush(stdout);
      int64_t plain_rows = 0;
      const auto reference = Plain_Inserts(plain, tables, o, &plain_rows);
      Line("(a) plain ODBC client, the same rows (inserts only)", reference, plain_rows);
      Line("(c) kyx-sqlmaster, whole run (login and definitions too)", tool, rows);
      Ratio("kyx-sqlmaster / plain client", tool, reference);
      std::fflush(stdout);
    }

    // ---- (d) the description update from the master database -------------------------------------
    if (o.descriptions) {
      const int64_t righe = Count(plain, "kyx_ds_00f");
      std::printf("\n(d) description update from KYX_DS_00F: %s rows into an empty descriptions database\n",
                  bench::Grouped(righe).c_str());
      std::vector<double> ours, shell;
      const std::string program = scratch.file("prog");
      // The rows for the shell, as a CSV file the shell imports.
      bench::PlainOdbc::Table ds_rows;
      plain.Read("SELECT s_ds_stat, s_ds_key, s_ds_codi, s_ds_prog, s_ds_desc FROM kyx_ds_00f", &ds_rows);
      const std::string csv = scratch.file("descrizioni.csv");
      {
        std::ofstream f(csv, std::ios::binary);
        for (size_t k = 0; k < ds_rows.rows; ++k) {
          for (size_t c = 0; c < 5; ++c) {
            std::string cell = ds_rows.columns[c].cells[k];
            std::string q = "\"";
            for (char ch : cell) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            f << (c ? "," : "") << q << "\"";
          }
          f << "\n";
        }
      }
      for (int r = 0; r < o.runs; ++r) {
        fs::remove_all(program);
        fs::create_directories(program + "/Dati");
        bench::PrepareProgram(program);
        Server_Nome = "127.0.0.1";
        Nome_Utente = ds::sample::kUser;
        Password_Utente = text::fixed(ds::sample::kPassword, 10, '^');
        DataBase_SQL = "KYXMASTER";
        Scrivi_Ini("001", "Nome", ds::sample::kSales);
        Apri_MDB1(false, false);
        const double start = bench::Now();
        const bool ok = Aggiorna_Descrizioni_SQL("Numero");
        ours.push_back(bench::Now() - start);
        if (!ok) {
          std::fprintf(stderr, "the description update failed\n");
          rc = 1;
          break;
        }
        // The shell: the same rows imported and stored one table row per code, the descriptions
        // spread over their columns, in a table of the same columns and index as ours.
        const std::string mdb1 = program + "/Dati/KYX_1.MDB";
        std::string script = bench::StorageSettings(*Cn_MDB1);
        for (const auto& sql : bench::SchemaForShell(mdb1, {"KYX_DS_20F"})) script += sql + ";\n";
        script += "CREATE TEMP TABLE grezze (stat TEXT, key INTEGER, codi TEXT, prog INTEGER, descr TEXT);\n";
        script += ".import --csv " + csv + " grezze\n";
        script += "BEGIN;\nINSERT INTO KYX_DS_20F SELECT max(CASE WHEN prog = 1 THEN stat END), key, codi";
        for (int j = 1; j <= 16; ++j)
          script += ", coalesce(max(CASE WHEN prog = " + std::to_string(j) + " THEN descr END), '')";
        script += " FROM grezze WHERE prog BETWEEN 1 AND 16 GROUP BY key, codi;\n"
                  "DELETE FROM KYX_DS_20F WHERE S_DS_STAT = 'A';\nCOMMIT;\n";
        const std::string shell_db = scratch.file("shell.db");
        fs::remove(shell_db);
        const double t = bench::RunShell(shell_db, script, scratch.file("shell.sql"));
        if (t < 0) std::fprintf(stderr, "the sqlite3 shell failed\n");
        else shell.push_back(t);
        if (r == 0)
          std::printf("  rows stored: ours %s, shell %s\n", bench::Grouped(bench::CountRows(mdb1, "KYX_DS_20F")).c_str(),
                      bench::Grouped(bench::CountRows(shell_db, "KYX_DS_20F")).c_str());
        stato_db::reset();
      }
      Line("sqlite3 shell: import and store the same rows", shell, righe);
      Line("Aggiorna_Descrizioni_SQL", ours, righe);
      Ratio("update / sqlite3 shell", ours, shell);
      std::fflush(stdout);
    }
    server->Stop();
  }

  // ---- (b) Kyx_R's copy of a big system ---------------------------------------------------------
  if (o.replica) {
    const std::string store = scratch.file("replica.db");
    ds::WorstCaseOptions w;
    w.descriptions = 1000;  // Kyx_R copies no descriptions
    double g = bench::Now();
    if (auto s = ds::GenerateWorstCase(store, w); !s) {
      std::fprintf(stderr, "generator: %s\n", s.ToString().c_str());
      return 1;
    }
    std::printf("\n(b) Kyx_R: the widest system (64 systems, 256 layouts of 128 elements), generated in %.1f s\n",
                bench::Now() - g);
    auto server = Server(store, table);
    if (!server) return 1;
    const std::string program = scratch.file("replica");
    fs::create_directories(program);
    fs::copy_file(table, program + "/Kyx_R.Tbl", fs::copy_options::overwrite_existing);
    ::setenv("KYX_HOME", program.c_str(), 1);
    Campi_Voce c;
    c.txtASConn = "127.0.0.1";
    c.txtASPorta = std::to_string(server->port());
    c.txtASUtente = ds::sample::kUser;
    c.txtASPassword = ds::sample::kPassword;
    c.txtSQLServer = "127.0.0.1";
    c.txtSQLDataBase = "KYXREPL";
    c.txtSQLUtente = ds::sample::kUser;
    c.txtSQLPassword = ds::sample::kPassword;
    c.txtSistemaInf = ds::kWorstCaseSystem;
    c.txtIdxSi = "1";
    c.Check1 = 1;
    std::vector<double> whole;
    for (int r = 0; r < std::max(1, o.whole_runs); ++r) {
      stato_replica::reset();
      master::reset();
      Attese_Replica.Tentativi_Massimi = 100;
      Una_Voce voce(c);
      const double start = bench::Now();
      Esegui_Replica(voce);
      whole.push_back(bench::Now() - start);
      if (host.last_state != "Replica effettuata") {
        std::fprintf(stderr, "Kyx_R: %s\n", host.last_state.c_str());
        rc = 1;
        break;
      }
    }
    bench::PlainOdbc plain(connection("KYXREPL"));
    bench::PlainOdbc::Table images;
    plain.Read("SELECT chiave, dati FROM kyx_master ORDER BY chiave", &images);
    int64_t bytes = 0;
    for (const auto& d : images.columns[1].cells) bytes += static_cast<int64_t>(d.size());
    std::printf("  KYX_MASTER: %s rows, %s bytes of images\n", bench::Grouped(static_cast<int64_t>(images.rows)).c_str(),
                bench::Grouped(bytes).c_str());

    // The write path alone: the same images written again, from the emptying of the table to the
    // commit, each through the work file as a transfer leaves it.
    std::vector<double> writes;
    for (int r = 0; r < o.runs && rc == 0; ++r) {
      stato_replica::reset();
      master::reset();
      // Into an empty table, as the plain client's: the emptying of the rows of the run before
      // is the server's work, not the writer's.
      plain.Execute("TRUNCATE kyx_master");
      if (!Apri_SQL_Replica(c)) {
        rc = 1;
        break;
      }
      const double start = bench::Now();
      bool ok = Prepara_Tabella_Master();
      std::string sicurezza;
      for (size_t k = 0; k < images.rows && ok; ++k) {
        const std::string& key = images.columns[0].cells[k];
        if (key == std::string(22, '+')) {
          sicurezza = images.columns[1].cells[k];
          continue;
        }
        {
          std::ofstream f(files::native_path(File_Lavoro), std::ios::binary | std::ios::trunc);
          f << images.columns[1].cells[k];
          ok = static_cast<bool>(f);
        }
        ok = ok && Scrivi_Riga_Master(key.substr(0, 10), key.substr(10, 2), key.substr(12, 10));
      }
      ok = ok && Scrivi_Riga_Sicurezza(sicurezza) && Conferma_Master();
      writes.push_back(bench::Now() - start);
      Chiudi_SQL_Replica();
      if (!ok) {
        std::fprintf(stderr, "Kyx_R's write path failed\n");
        rc = 1;
      }
    }
    int64_t plain_rows = 0;
    const auto reference = Plain_Inserts(plain, {"kyx_master"}, o, &plain_rows);
    Line("(a) plain ODBC client, the same rows", reference, plain_rows);
    Line("(b) Kyx_R, write path (DELETE, writes, commit)", writes, static_cast<int64_t>(images.rows));
    Line("(b) Kyx_R, whole run from the data server", whole, static_cast<int64_t>(images.rows));
    Ratio("Kyx_R write path / plain client", writes, reference);
    server->Stop();
  }
  std::printf("\n");
  (void)std::system("uptime");
  return rc;
}
