// kyx-dataserver: the data server as a program, for the demo and for trying the client by hand.
//
//   kyx-dataserver --db FILE --tbl FILE [--port N] [--query-limit SECONDS]
//       serves FILE on 127.0.0.1, printing "port N" once it listens; stops on SIGINT or SIGTERM.
//       A client's query that runs longer than the limit (300 seconds by default) is stopped and
//       answered as failed (tools/dataserver/PROTOCOL.md, "Limits").
//   kyx-dataserver --generate FILE [--seed N] [--size small|medium|large|huge|worst|edge] [--descriptions N]
//                  [--data-set-rows N] [--sql-databases yes|no] [--scale N]
//       writes the sample information systems into FILE and exits; "worst" writes the widest
//       structure the download can meet instead, with N descriptions (default one million);
//       "edge" the small sample with every legal value of the definitions around it;
//       --data-set-rows sets the rows of the sales data set the elaborations read (the orders
//       get a quarter), whatever the size; --sql-databases no names no SQL Server database
//       for the systems, so that every system's data sets come from this server (the demo);
//       --scale N (1 to 10, default 1) multiplies the customers, products, sales rows and
//       data-set rows of the size (small to huge; not "worst" nor "edge") by N, the customers and products held to what their codes can number
//       (99,999 and 999,999), before --data-set-rows applies.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "tools/dataserver/generator.h"
#include "tools/dataserver/server.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

int Usage() {
  std::fprintf(stderr,
               "usage: kyx-dataserver --db FILE --tbl FILE [--port N] [--query-limit SECONDS]\n"
               "       kyx-dataserver --generate FILE [--seed N] [--size small|medium|large|huge|worst|edge]"
               " [--descriptions N] [--data-set-rows N] [--sql-databases yes|no] [--scale N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kyx::dataserver;
  std::string db, tbl, generate, size_text = "small";
  long port = 0;
  long query_limit = 0;  // seconds; 0: the server's default
  unsigned long long seed = 1;
  long long descriptions = -1;
  long long data_set_rows = -1;
  long scale = 1;
  std::string sql_databases = "yes";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (arg == "--db") db = value;
    else if (arg == "--tbl") tbl = value;
    else if (arg == "--port") port = std::strtol(value, nullptr, 10);
    else if (arg == "--query-limit") {
      char* end = nullptr;
      query_limit = std::strtol(value, &end, 10);
      if (*value == '\0' || *end != '\0' || query_limit < 1 || query_limit > 86400) return Usage();
    }
    else if (arg == "--generate") generate = value;
    else if (arg == "--seed") seed = std::strtoull(value, nullptr, 10);
    else if (arg == "--size") size_text = value;
    else if (arg == "--descriptions") descriptions = std::strtoll(value, nullptr, 10);
    else if (arg == "--data-set-rows") data_set_rows = std::strtoll(value, nullptr, 10);
    else if (arg == "--scale") {
      char* end = nullptr;
      scale = std::strtol(value, &end, 10);
      if (*value == '\0' || *end != '\0' || scale < 1 || scale > 10) return Usage();
    } else if (arg == "--sql-databases" && (!std::strcmp(value, "yes") || !std::strcmp(value, "no")))
      sql_databases = value;
    else return Usage();
  }

  if (!generate.empty()) {
    Status s;
    if (size_text == "worst") {
      WorstCaseOptions o;
      o.seed = seed;
      if (descriptions >= 0) o.descriptions = descriptions;
      s = GenerateWorstCase(generate, o);
    } else if (size_text == "edge") {
      s = GenerateEdgeSample(generate, seed);
    } else {
      SampleSize size;
      if (!ParseSize(size_text, &size)) return Usage();
      GeneratorOptions o = ScaleOptions(SizeOptions(size, seed), static_cast<int>(scale));
      if (data_set_rows >= 0) o.data_set_rows = data_set_rows;
      o.sql_databases = sql_databases == "yes";
      s = GenerateSample(generate, o);
    }
    if (!s) {
      std::fprintf(stderr, "kyx-dataserver: %s\n", s.ToString().c_str());
      return 1;
    }
    return 0;
  }

  if (db.empty() || tbl.empty() || port < 0 || port > 65535) return Usage();
  ServerOptions options;
  options.database = db;
  options.code_table = tbl;
  options.port = static_cast<uint16_t>(port);
  if (query_limit > 0) options.query_timeout = std::chrono::seconds(query_limit);
  DataServer server(options);
  std::string error;
  if (!server.Start(&error)) {
    std::fprintf(stderr, "kyx-dataserver: %s\n", error.c_str());
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("port %u\n", static_cast<unsigned>(server.port()));
  std::fflush(stdout);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.Stop();
  return 0;
}
