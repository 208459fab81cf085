#pragma once
// The window's events during a long pass over the rows of a result: every few hundredths of a
// second the rows done so far go into the status-bar panel "Numero" and the message pump runs, so
// that the window repaints and a pass over half a million rows never holds it still. An event
// that moved the display recordset meanwhile (a repaint of the grid positions it) cannot lose the
// pass its place: the current row is put back. The panel gets its text back at the end.
#include <chrono>
#include <cstdint>
#include <string>

namespace kyx::data {
class StaticRecordset;
}

namespace kyx {

class Pompa_Righe {
 public:
  Pompa_Righe();
  ~Pompa_Righe();
  Pompa_Righe(const Pompa_Righe&) = delete;
  Pompa_Righe& operator=(const Pompa_Righe&) = delete;

  // One more row done; `rs` (optional) is the recordset whose current row the pass stands on
  // (the display recordset Rs_Griglia when none is given).
  void Riga(data::StaticRecordset* rs = nullptr) {
    ++fatte_;
    if ((fatte_ & 127) == 0) Forse_Pompa(rs, fatte_);
  }
  // `fatte` rows done (for a read that counts its own rows); Rs_Griglia keeps its current row.
  void Righe(int64_t fatte) { Forse_Pompa(nullptr, fatte); }

 private:
  void Forse_Pompa(data::StaticRecordset* rs, int64_t fatte);

  int64_t fatte_ = 0;
  std::chrono::steady_clock::time_point ultima_;
  bool pompato_ = false;
  std::string pannello_;  // the panel's text before the pass
};

}  // namespace kyx
