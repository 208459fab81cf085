// The download of a local data set: a generated sample whose two systems hold a million records
// between them (four fifths sales, one fifth orders), downloaded by Carica_Dati_Locali from our
// data server (running on its own threads in this process) over loopback into KYX_2.MDB, timed
// against three references on the same rows in the same run:
//   - a plain client on its own connection sending the very requests our client sent and reading
//     each reply, storing nothing: the round trips alone;
//   - the rows our download stored, held in memory, inserted into empty tables with the same
//     columns, indexes and collation (our JET, registered) with one prepared statement in one
//     transaction (sqlite3 C API), under the storage settings (page size, journal, synchronous,
//     page cache) of our connection;
//   - the sqlite3 shell importing the same rows from CSV files (.import) in one transaction under
//     the same settings (its indexes collate NOCASE: the shell has no JET).
//
// The data server, standing for another machine, runs on processors of its own. Our client
// works on two threads, one receiving and decoding the blocks, one storing them, and gets two
// processors for them (the first two); the references are single-threaded and keep the first
// processor alone. With --client-processors 1 our client's two threads share that one processor
// too. The four are alternated, run by run; each of our runs starts from an empty set in a compacted
// file (the set deleted, the file compacted as the data-sets menu does after every action, the
// set registered again, all untimed), so that every side inserts into empty tables. Medians are
// printed with the fastest and slowest run.
//
//   bench_dataset [-n RECORDS] [--runs N] [--client-processors 1|2] [--keep]
#include <sched.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/plain_client.h"
#include "common/stato.h"
#include "common/stato_db.h"
#include "db/mdb0.h"
#include "db/mdb2.h"
#include "platform/data/collation.h"
#include "platform/host/host.h"
#include "platform/text/cp1252.h"
#include "server/collegamento.h"
#include "server/dati_locali.h"
#include "server/socket.h"
#include "tools/dataserver/generator.h"
#include "tools/dataserver/server.h"

namespace {

using namespace kyx;
namespace ds = kyx::dataserver;
namespace fs = std::filesystem;
using bench::Grouped;
using bench::Now;

struct Options {
  int64_t records = 1000000;
  int runs = 5;
  int client_processors = 2;
  bool keep = false;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-n" && i + 1 < argc) o.records = std::max<int64_t>(10, std::atoll(argv[++i]));
    else if (a == "--runs" && i + 1 < argc) o.runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--client-processors" && i + 1 < argc) o.client_processors = std::clamp(std::atoi(argv[++i]), 1, 2);
    else if (a == "--keep") o.keep = true;
    else {
      std::fprintf(stderr, "usage: bench_dataset [-n RECORDS] [--runs N] [--client-processors 1|2] [--keep]\n");
      std::exit(2);
    }
  }
  return o;
}

// Message boxes go to stderr and are counted: a run that shows one is not a clean run.
using BenchHost = bench::CountingHost;

void PrepareProgram(const std::string& folder, uint16_t port) {
  bench::PrepareProgram(folder);
  fs::create_directories(folder + "/Dati");
  Titolo_Programma = "Kyx";
  Server_Nome = "127.0.0.1";
  Server_Porta = std::to_string(port);
  Nome_Utente = ds::sample::kUser;
  Password_Utente = text::fixed(ds::sample::kPassword, 10, '^');
  Sistema_Informativo = ds::sample::kSales;
  if (FILE* f = std::fopen(File_Ini.c_str(), "wb")) {
    std::fputs("[001]\r\nNome=VENDITE\r\n", f);
    std::fclose(f);
  }
}

// The path of a program database as the file system knows it (the stored form ends its folder
// with a backslash).
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Our JET collation, which the tables declare.
void RegisterJet(sqlite3* db) {
  sqlite3_create_collation(db, "JET", SQLITE_UTF8, nullptr, [](void*, int la, const void* a, int lb, const void* b) {
    return data::JetCompareUtf8(std::string_view(static_cast<const char*>(a), static_cast<size_t>(la)),
                                std::string_view(static_cast<const char*>(b), static_cast<size_t>(lb)));
  });
}

// The rows of set `set` in `table` of `database` as CSV (numbers written so that they read back
// equal); the count written, or -1.
int64_t WriteCsv(const std::string& database, const std::string& table, int set, const std::string& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
  RegisterJet(db);
  sqlite3_stmt* st = nullptr;
  const std::string sql = "SELECT * FROM \"" + table + "\" WHERE IDX = " + std::to_string(set);
  FILE* out = std::fopen(file.c_str(), "wb");
  int64_t n = -1;
  if (out && sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    n = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < columns; ++i) {
        if (i) std::fputc(',', out);
        switch (sqlite3_column_type(st, i)) {
          case SQLITE_NULL: break;
          case SQLITE_INTEGER: std::fprintf(out, "%lld", static_cast<long long>(sqlite3_column_int64(st, i))); break;
          case SQLITE_FLOAT: std::fprintf(out, "%.17g", sqlite3_column_double(st, i)); break;
          default: {
            std::string t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            std::fputc('"', out);
            for (char c : t) {
              if (c == '"') std::fputc('"', out);
              std::fputc(c, out);
            }
            std::fputc('"', out);
          }
        }
      }
      std::fputc('\n', out);
      ++n;
    }
  }
  if (out) std::fclose(out);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n;
}

// The processors this process may use.
std::vector<int> AllowedProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> out;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return out;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) out.push_back(c);
  return out;
}

// Binds the calling thread (and the threads it starts from now on) to `processors`.
bool Bind(const std::vector<int>& processors) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : processors) CPU_SET(c, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

void Figures(const char* label, const std::vector<double>& seconds, int64_t records) {
  const double med = Median(seconds);
  const double lo = *std::min_element(seconds.begin(), seconds.end());
  const double hi = *std::max_element(seconds.begin(), seconds.end());
  std::printf("  %-42s median %7.3f s  %10.0f records/s   runs %.3f .. %.3f s (spread %.1f%%)\n", label, med,
              records / med, lo, hi, 100.0 * (hi - lo) / med);
}


// The rows of set `set` of some tables, held in memory as the C API gives them back, packed one
// cell after the other: its type in a byte, then its 8-byte number or its 4-byte length and text.
struct Rows {
  struct Table {
    std::string name;
    int columns = 0;
    int64_t count = 0;
    std::string cells;
  };
  std::vector<Table> tables;
  int64_t count() const {
    int64_t n = 0;
    for (const auto& t : tables) n += t.count;
    return n;
  }
};

template <typename T>
void Pack(std::string& out, T v) {
  char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  out.append(bytes, sizeof v);
}

template <typename T>
T Unpack(const char*& p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  p += sizeof v;
  return v;
}

bool ReadRows(const std::string& database, const std::vector<std::string>& tables, int set, Rows* out) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return false;
  RegisterJet(db);
  bool ok = true;
  for (const auto& name : tables) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT * FROM \"" + name + "\" WHERE IDX = " + std::to_string(set);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      ok = false;
      break;
    }
    Rows::Table t;
    t.name = name;
    t.columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++t.count;
      for (int i = 0; i < t.columns; ++i) {
        const int type = sqlite3_column_type(st, i);
        t.cells += static_cast<char>(type);
        if (type == SQLITE_INTEGER) Pack(t.cells, sqlite3_column_int64(st, i));
        else if (type == SQLITE_FLOAT) Pack(t.cells, sqlite3_column_double(st, i));
        else if (type != SQLITE_NULL) {
          t.cells.back() = static_cast<char>(SQLITE_TEXT);
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
          const auto size = static_cast<uint32_t>(sqlite3_column_bytes(st, i));
          Pack(t.cells, size);
          t.cells.append(text, size);
        }
      }
    }
    sqlite3_finalize(st);
    out->tables.push_back(std::move(t));
  }
  sqlite3_close(db);
  return ok;
}

// The page size, journal, synchronous and page cache of `cn`, as PRAGMA statements.
std::vector<std::string> Settings(data::Connection& cn) {
  std::vector<std::string> out;
  for (const char* name : {"page_size", "journal_mode", "synchronous", "cache_size"}) {
    std::unique_ptr<data::Statement> st;
    bool have = false;
    if (!cn.Prepare(std::string("PRAGMA ") + name, &st).ok() || !st->Step(&have).ok() || !have) continue;
    out.push_back(std::string("PRAGMA ") + name + " = " + st->Read(0).AsText());
  }
  return out;
}

// The rows inserted into a new database with one prepared statement per table in one
// transaction: the seconds from BEGIN to the end of COMMIT, or -1. The tables and indexes are
// ours with our JET collation, so that index upkeep costs what it costs our client.
double InsertRows(const std::string& database, const std::vector<std::string>& settings,
                  const std::vector<std::string>& schema, const Rows& rows) {
  sqlite3* db = nullptr;
  // Opened as our connection opens its files (no mutex: one thread uses it).
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK)
    return -1;
  bool ok = true;
  RegisterJet(db);
  for (const auto& sql : settings) ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  for (const auto& sql : schema) ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  std::vector<sqlite3_stmt*> inserts;
  for (const auto& t : rows.tables) {
    std::string sql = "INSERT INTO \"" + t.name + "\" VALUES (";
    for (int i = 0; i < t.columns; ++i) sql += i ? ",?" : "?";
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, (sql + ")").c_str(), -1, &st, nullptr) == SQLITE_OK;
    inserts.push_back(st);
  }
  const double start = Now();
  ok = ok && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (std::size_t k = 0; ok && k < rows.tables.size(); ++k) {
    const Rows::Table& t = rows.tables[k];
    sqlite3_stmt* st = inserts[k];
    const char* p = t.cells.data();
    for (int64_t r = 0; ok && r < t.count; ++r) {
      for (int i = 0; i < t.columns; ++i) {
        switch (*p++) {
          case SQLITE_INTEGER: sqlite3_bind_int64(st, i + 1, Unpack<sqlite3_int64>(p)); break;
          case SQLITE_FLOAT: sqlite3_bind_double(st, i + 1, Unpack<double>(p)); break;
          case SQLITE_TEXT: {
            const auto size = Unpack<uint32_t>(p);
            sqlite3_bind_text(st, i + 1, p, static_cast<int>(size), SQLITE_STATIC);
            p += size;
            break;
          }
          default: sqlite3_bind_null(st, i + 1);
        }
      }
      ok = sqlite3_step(st) == SQLITE_DONE;
      sqlite3_reset(st);
    }
  }
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  const double seconds = Now() - start;
  for (sqlite3_stmt* st : inserts) sqlite3_finalize(st);
  sqlite3_close(db);
  return ok ? seconds : -1;
}

// The requests of a download as our client sent them (the data-set record, the blocks).
std::vector<std::string> DownloadRequests(const std::vector<ds::RecordedRequest>& requests) {
  std::vector<std::string> out;
  for (const auto& r : requests)
    if (r.kind == ds::RequestKind::kLayout || r.kind == ds::RequestKind::kDataSetFirst ||
        r.kind == ds::RequestKind::kDataSetNext)
      out.push_back(r.wire);
  return out;
}

// One pass of the plain client over `requests`: seconds, or -1.
double Replay(bench::PlainClient& client, const std::vector<std::string>& requests) {
  const double start = Now();
  for (const auto& r : requests)
    if (!client.Exchange(r)) return -1;
  return Now() - start;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  bench::Scratch scratch(o.keep);
  const std::string program = scratch.file("prog");
  fs::create_directories(program);

  const std::string table = program + "/KYX.Tbl";
  const std::string command = std::string("'") + KYX_PYTHON + "' '" + KYX_MAKE_TBL + "' '" + table + "'";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "the code table generator failed\n");
    return 1;
  }

  // The orders get a quarter of the sales' rows: four fifths of the records are sales.
  ds::GeneratorOptions g = ds::SizeOptions(ds::SampleSize::kSmall, 1);
  g.data_set_rows = o.records * 4 / 5;
  const std::string server_db = scratch.file("server.db");
  std::printf("Generating the sample (%s + %s data-set records)...\n", Grouped(g.data_set_rows).c_str(),
              Grouped(g.data_set_rows / 4).c_str());
  if (auto s = ds::GenerateSample(server_db, g); !s) {
    std::fprintf(stderr, "generator: %s\n", s.ToString().c_str());
    return 1;
  }

  // The data server stands for another machine: its threads run on processors of their own, and
  // the client and the references on the first one or two. Left to the scheduler, the server's
  // thread was now and then woken on the client's processor, and the download then took as long
  // as storing and serving one after the other.
  std::vector<int> processors = AllowedProcessors();
  if (processors.empty()) processors.push_back(0);
  const int ours_count = std::min<int>(o.client_processors, static_cast<int>(processors.size()) - 1);
  const bool pinned = ours_count >= 1 && Bind({processors.begin() + ours_count, processors.end()});
  const std::vector<int> ours_processors(processors.begin(), processors.begin() + std::max(ours_count, 1));
  const std::vector<int> reference_processors{processors[0]};
  std::string where_ours = "processor " + std::to_string(reference_processors[0]);
  if (ours_processors.size() == 2) where_ours = "processors " + std::to_string(ours_processors[0]) + " and " +
                                                std::to_string(ours_processors[1]);
  if (pinned) {
    std::printf("Data server on processors %d..%d\n", processors[ours_count], processors.back());
    std::printf("Ours: 2 threads (receiving and decoding; storing) on %s\n", where_ours.c_str());
    std::printf("Plain client, prepared insert, sqlite3 shell: 1 thread on processor %d\n", reference_processors[0]);
  } else {
    std::printf("One processor: the data server, our client's 2 threads and the references share it\n");
  }

  ds::ServerOptions so;
  so.database = server_db;
  so.code_table = table;
  so.clock = [] { return std::string("20240701120000"); };
  ds::DataServer server(so);
  std::string error;
  if (!server.Start(&error)) {
    std::fprintf(stderr, "server: %s\n", error.c_str());
    return 1;
  }

  if (pinned && !Bind(reference_processors)) {
    std::fprintf(stderr, "the client could not be bound to processor %d\n", reference_processors[0]);
    return 1;
  }

  BenchHost host;
  PrepareProgram(program, server.port());
  int32_t hWnd = 0;
  server.ClearRequests();
  if (!Collegamento_Server(hWnd) || !Apri_MDB0(false) || !Apri_MDB2(false, false)) {
    std::fprintf(stderr, "login failed\n");
    return 1;
  }
  std::string login_wire;
  for (const auto& r : server.Requests())
    if (r.kind == ds::RequestKind::kLogin) login_wire = r.wire;
  Connesso = true;
  // Both systems come from the data server (the sample keeps the orders on an SQL database).
  if (!Cn_MDB0->Execute("UPDATE SINF SET DBSQL=''")) return 1;

  const std::string mdb2 = Native(File_MDB2);
  const std::vector<std::string> tables{std::string("KYX_D0_00F_") + ds::sample::kSales,
                                        std::string("KYX_D0_00F_") + ds::sample::kOrders};
  const std::string reference = scratch.file("reference.db");
  const std::string inserted = scratch.file("inserted.db");
  const std::string schema_file = scratch.file("schema.sql");
  std::vector<double> ours, plain, statement, shell;
  int64_t records = -1;
  std::vector<std::string> csv, requests, settings, schema, schema_jet;
  std::string script;
  Rows rows;
  std::unique_ptr<bench::PlainClient> client;
  std::printf("Data-set download over loopback into KYX_2.MDB, %d alternated runs each\n", o.runs);
  for (int run = 0; run < o.runs; ++run) {
    // Ours: the set deleted, the file compacted and the set registered again, then downloaded.
    if (!Elimina_Dati_Locali(1) || !Apri_MDB2(false, true)) return 1;
    Menu_Dati m;
    m.Elemento_Nuovo = m.Elemento_Carica = 1;
    if (!Registra_Dati_Locali(m, [](const std::string& f, const std::string&) { return f; })) return 1;
    server.ClearRequests();
    // Our client's threads get their processors, the storing thread inheriting them when the
    // download starts it; the references then run on the first processor alone.
    if (pinned && !Bind(ours_processors)) return 1;
    const double start = Now();
    Carica_Dati_Locali(m);
    ours.push_back(Now() - start);
    if (pinned && !Bind(reference_processors)) return 1;
    if (host.boxes || !MDB2_Aperto()) {
      std::fprintf(stderr, "the download did not end cleanly\n");
      return 1;
    }
    if (records < 0) {
      records = m.Record_Totali;
      requests = DownloadRequests(server.Requests());
      // The rows it stored, once, as the references' input.
      settings = Settings(*Cn_MDB2);
      schema = bench::SchemaForShell(mdb2, tables);
      schema_jet = bench::SchemaOf(mdb2, tables);
      if (!ReadRows(mdb2, tables, 1, &rows) || rows.count() != records) {
        std::fprintf(stderr, "%lld records downloaded, %lld read back\n", static_cast<long long>(records),
                     static_cast<long long>(rows.count()));
        return 1;
      }
      script = bench::StorageSettings(*Cn_MDB2);
      for (const auto& sql : schema) script += sql + ";\n";
      script += "BEGIN;\n";
      for (const auto& t : tables) {
        csv.push_back(scratch.file(t + ".csv"));
        if (WriteCsv(mdb2, t, 1, csv.back()) < 0) return 1;
        script += ".import --csv '" + csv.back() + "' " + t + "\n";
      }
      script += "COMMIT;\n";
      // The plain client logs in on its own connection and replays the download once untimed,
      // as our client's first run was.
      client = std::make_unique<bench::PlainClient>(server.port());
      if (!client->ok() || !client->Reply() || !client->Exchange(login_wire) || Replay(*client, requests) < 0) {
        std::fprintf(stderr, "the plain client failed\n");
        return 1;
      }
    } else if (m.Record_Totali != records || DownloadRequests(server.Requests()) != requests) {
      std::fprintf(stderr, "run %d downloaded %lld records\n", run + 1, static_cast<long long>(m.Record_Totali));
      return 1;
    }

    // The plain client: the same round trips, nothing stored.
    plain.push_back(Replay(*client, requests));
    if (plain.back() < 0) {
      std::fprintf(stderr, "the plain client failed\n");
      return 1;
    }

    // The prepared statement: the same rows into an empty database.
    fs::remove(inserted);
    statement.push_back(InsertRows(inserted, settings, schema_jet, rows));
    if (statement.back() < 0) {
      std::fprintf(stderr, "the insert of the same rows failed\n");
      return 1;
    }
    int64_t stored = 0;
    for (const auto& t : tables) stored += bench::CountRows(inserted, t);
    if (stored != records) {
      std::fprintf(stderr, "the prepared statement stored %lld records\n", static_cast<long long>(stored));
      return 1;
    }

    // The shell: the same rows from CSV into an empty database.
    fs::remove(reference);
    const double seconds = bench::RunShell(reference, script, schema_file);
    if (seconds < 0) return 1;
    int64_t imported = 0;
    for (const auto& t : tables) imported += bench::CountRows(reference, t);
    if (imported != records) {
      std::fprintf(stderr, "the shell imported %lld records\n", static_cast<long long>(imported));
      return 1;
    }
    shell.push_back(seconds);
    std::printf("  run %d: ours %.3f s, plain client %.3f s, prepared insert %.3f s, sqlite3 .import %.3f s\n", run + 1,
                ours.back(), plain.back(), statement.back(), seconds);
  }
  client.reset();
  Disconnetti();
  server.Stop();

  std::printf("\n%s records in %s round trips, the storage settings of KYX_2.MDB on every side\n",
              Grouped(records).c_str(), Grouped(static_cast<int64_t>(requests.size())).c_str());
  std::string joined;
  for (const auto& sql : settings) joined += (joined.empty() ? "" : "; ") + sql.substr(7);
  std::printf("  settings: %s\n", joined.c_str());
  const std::string ours_label = "Carica_Dati_Locali, 2 threads, " + std::to_string(ours_processors.size()) +
                                 (ours_processors.size() == 1 ? " processor" : " processors");
  Figures(ours_label.c_str(), ours, records);
  Figures("plain client, 1 thread, 1 processor", plain, records);
  Figures("prepared insert, 1 thread, 1 processor", statement, records);
  Figures("sqlite3 .import from CSV, 1 processor", shell, records);
  // Receiving and storing overlap when the download costs about the larger of the two: the
  // round trips alone (the plain client) and the storing alone (the prepared insert).
  const double larger = std::max(Median(plain), Median(statement));
  std::printf("  time ours / larger of plain client and insert %.3f  (target <= 1.10: %s)\n", Median(ours) / larger,
              Median(ours) <= 1.1 * larger ? "met" : "MISSED");
  // The same ratio run by run: the sides of one run share the machine's state of the moment (a
  // slow disk for a while slows ours and the insert alike), so its median says more on a noisy
  // machine.
  std::vector<double> per_run;
  for (std::size_t i = 0; i < ours.size() && i < plain.size() && i < statement.size(); ++i)
    per_run.push_back(ours[i] / std::max(plain[i], statement[i]));
  if (!per_run.empty()) {
    std::printf("  the same, run by run: median %.3f (%.3f .. %.3f)\n", Median(per_run),
                *std::min_element(per_run.begin(), per_run.end()), *std::max_element(per_run.begin(), per_run.end()));
  }
  std::printf("  rate ours / prepared insert (medians)      %.3f\n", Median(statement) / Median(ours));
  std::printf("  rate ours / plain client (medians)         %.3f\n", Median(plain) / Median(ours));
  std::printf("  rate ours / sqlite3 .import (medians)      %.3f\n", Median(shell) / Median(ours));
  return 0;
}
