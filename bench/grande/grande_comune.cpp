/*
 * Implements the helpers the large-sample benchmarks share. Host_Misurato stands in for the
 * program's host: each DoEvents runs the pending Qt events and records the gap since the previous
 * pump, and Inizia and Finisci must bracket the measured work so that the stretches before the
 * first pump and after the last one also count. Processore, Residente_MB and Picco_MB read the
 * process's CPU time, resident pages and peak memory from the system. Mediana summarises the
 * rounds. Descrizioni fills the descriptions table in one transaction, and Muori ends the process
 * on any failure.
 */
#include "bench/grande/grande_comune.h"

#include <sys/resource.h>
#include <time.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "bench/bench_common.h"

namespace kyx::grande {

int Host_Misurato::MsgBox(std::string_view text, int style, std::string_view) {
  std::fprintf(stderr, "message box: %.*s\n", static_cast<int>(text.size()), text.data());
  return host::default_answer(style);
}

void Host_Misurato::DoEvents() {
  QCoreApplication::processEvents();
  const double ora = bench::Now();
  // After Finisci sets ultima_ to 0, the next pump only starts a new stretch and adds no gap.
  if (ultima_ > 0) massima_ = std::max(massima_, ora - ultima_);
  ultima_ = ora;
  ++pompe_;
}

void Host_Misurato::SetPanel(std::string_view key, std::string_view text) {
  if (key != "Numero") return;
  // Counts changes of the "Numero" panel, so setting the same text twice counts once.
  if (text != numero_) ++conteggi_;
  numero_ = std::string(text);
}

std::string Host_Misurato::Panel(std::string_view key) const { return key == "Numero" ? numero_ : std::string(); }

void Host_Misurato::Inizia() {
  ultima_ = bench::Now();
  massima_ = 0;
  pompe_ = conteggi_ = 0;
}

double Host_Misurato::Finisci() {
  // Closes the stretch from the last pump to now, so work that never pumps reports its whole
  // duration.
  massima_ = std::max(massima_, bench::Now() - ultima_);
  ultima_ = 0;
  return massima_;
}

double Processore() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double Residente_MB() {
  std::ifstream f("/proc/self/statm");
  int64_t totale = 0, residenti = 0;
  f >> totale >> residenti;
  // The second field of statm is resident pages, taken as 4096 bytes each: 25,600 pages give 100
  // MB.
  return static_cast<double>(residenti) * 4096.0 / 1048576.0;
}

double Picco_MB() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MB.
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

std::string Mediana(std::vector<double> v, int cifre) {
  if (v.empty()) return "-";
  std::sort(v.begin(), v.end());
  // An even count averages the two middle values: {1, 2, 3, 4} gives 2.5.
  const double m = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.*f (%.*f..%.*f)", cifre, m, cifre, v.front(), cifre, v.back());
  return buf;
}

void Muori(const std::string& cosa) {
  std::fprintf(stderr, "bench: %s\n", cosa.c_str());
  std::exit(1);
}

void Descrizioni(data::Connection& cn, int chiave, const std::string& prefisso, int cifre, int64_t n,
                 const std::string& d14) {
  std::unique_ptr<data::Statement> st;
  if (!cn.Prepare("INSERT INTO KYX_DS_20F (S_DS_STAT, S_DS_KEY, S_DS_CODI, S_DS_D_01, S_DS_D_14) VALUES (' ', ?, ?, ?, ?)",
                  &st)
           .ok())
    Muori("cannot prepare the descriptions");
  if (!cn.BeginTransaction().ok()) Muori("cannot begin");
  char codice[40];
  for (int64_t i = 1; i <= n; ++i) {
    // Prefix "PR", 6 digits and i = 42 give "PR000042"; an empty prefix with 2 digits gives
    // "01".."50".
    std::snprintf(codice, sizeof codice, "%s%0*lld", prefisso.c_str(), cifre, static_cast<long long>(i));
    (void)st->Bind(1, data::Value(int64_t{chiave}));
    (void)st->Bind(2, data::Value(codice));
    (void)st->Bind(3, data::Value(std::string("Descrizione ") + codice));
    (void)st->Bind(4, d14.empty() ? data::Value() : data::Value(d14));
    const data::Status s = st->Run();
    if (!s.ok()) Muori(s.ToString());
  }
  if (!cn.Commit().ok()) Muori("cannot commit");
}

}  // namespace kyx::grande
