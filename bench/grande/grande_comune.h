#pragma once
// What the large-sample benchmarks share: a host that times the stretches between two runs of the
// message pump (the longest is the longest the window went without its events), the resident
// memory, and medians with their spread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/connection.h"
#include "platform/host/host.h"

namespace kyx::grande {

// Quiet host: no boxes expected (one is printed and answered with its default), every DoEvents
// runs the Qt events and is timed.
class Host_Misurato : public host::Host {
 public:
  int MsgBox(std::string_view text, int style, std::string_view title) override;
  void DoEvents() override;
  void DebugLog(std::string_view) override {}
  void SetPointer(int) override {}
  void SetPanel(std::string_view key, std::string_view text) override;
  std::string Panel(std::string_view key) const override;

  // Starts timing: the stretch from now to the first pump counts.
  void Inizia();
  // Ends timing and gives the longest stretch in seconds.
  double Finisci();
  int64_t Pompe() const { return pompe_; }
  int64_t Conteggi() const { return conteggi_; }

 private:
  double ultima_ = 0, massima_ = 0;
  int64_t pompe_ = 0, conteggi_ = 0;
  std::string numero_;
};

// Processor seconds the process has used (a figure the machine's other load does not inflate as
// much as it does the wall clock).
double Processore();
// Resident memory of the process in MB.
double Residente_MB();
// Peak resident memory of the process in MB.
double Picco_MB();

// "median (min..max)" of the values, with `cifre` decimals.
std::string Mediana(std::vector<double> v, int cifre = 3);

// Descriptions of key `chiave`: codes `prefisso` + the number in `cifre` digits, 1..n, first
// description "Descrizione <code>", the fourteenth `d14` (Null when empty).
void Descrizioni(data::Connection& cn, int chiave, const std::string& prefisso, int cifre, int64_t n,
                 const std::string& d14 = "");

void Muori(const std::string& cosa);

}  // namespace kyx::grande
