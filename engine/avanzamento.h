#pragma once
// The progress of a run's query phase while it works through many rows: the window's events run
// and the panel "Numero" shows a moving count (Pompa_Righe), and the progress bar moves inside the
// share of it that the current step has, by the rows done of their total. A pass done has moved
// the bar over half of what was left of the share, so the bar only moves forward however many
// passes the step makes.
#include <chrono>
#include <cstdint>

#include "engine/pompa_righe.h"

namespace kyx {

// The share of the progress bar (0 .. massimo) that the passes from now on move through, from
// `inizio` (or further, where a pass of an earlier share left the bar) to `fine`. Nessuna_Quota:
// the passes leave the bar alone (a run's query phase begins and ends with it).
void Quota_Barra(float massimo, float inizio, float fine);
void Nessuna_Quota();

class Avanzamento {
 public:
  // A pass over `totale` rows (0: not known yet; Righe can tell it later).
  explicit Avanzamento(int64_t totale = 0);
  Avanzamento(const Avanzamento&) = delete;
  Avanzamento& operator=(const Avanzamento&) = delete;

  // One more row done; `rs` as for Pompa_Righe::Riga.
  void Riga(data::StaticRecordset* rs = nullptr) {
    ++fatte_;
    pompa_.Riga(rs);
    if ((fatte_ & 1023) == 0) Barra();
  }
  // `fatte` rows done of `totale` (for a read that counts its own rows).
  void Righe(int64_t fatte, int64_t totale) {
    fatte_ = fatte;
    if (totale > 0) totale_ = totale;
    pompa_.Righe(fatte);
    Barra();
  }

 private:
  void Barra();

  Pompa_Righe pompa_;
  int64_t fatte_ = 0;
  int64_t totale_ = 0;
  float da_ = 0;  // where the bar stood when the pass began
  std::chrono::steady_clock::time_point ultima_;
};

}  // namespace kyx
