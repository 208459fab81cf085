#pragma once
// The window's events during a long pass over the rows of a result: every few hundredths of a
// second the rows done so far go into the status-bar panel "Numero" and the message pump runs, so
// that the window repaints and a pass over half a million rows never holds it still. An event
// that moved the display recordset meanwhile (a repaint of the grid positions it) cannot lose the
// pass its place: the current row is put back. The panel gets its text back at the end. A pass
// whose length is known (an export, a print run) also moves the progress bar to its total.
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
  // A pass over `Totale` rows: the progress bar runs with the rows done and is hidden at the end.
  explicit Pompa_Righe(int64_t Totale);
  ~Pompa_Righe();
  Pompa_Righe(const Pompa_Righe&) = delete;
  Pompa_Righe& operator=(const Pompa_Righe&) = delete;

  // One more row done; `rs` (optional) is the recordset whose current row the pass stands on
  // (the display recordset Rs_Griglia when none is given).
  void Riga(data::StaticRecordset* rs = nullptr) {
    ++fatte_;
    if ((fatte_ & 127) == 0) Forse_Pompa(rs, fatte_, fatte_);
  }
  // `fatte` rows done (for a read that counts its own rows); Rs_Griglia keeps its current row.
  void Righe(int64_t fatte) { Forse_Pompa(nullptr, fatte, fatte); }
  // `fatte` rows done, while the panel counts something else (`mostrato`: the pages printed).
  void Righe(int64_t fatte, int64_t mostrato) { Forse_Pompa(nullptr, fatte, mostrato); }

  // The longest stretch without the window's events (40 ms); a test sets 0 so that every check
  // pumps and the count of pumps follows the rows.
  static void Imposta_Intervallo(std::chrono::milliseconds intervallo);
  static std::chrono::milliseconds Intervallo_Pompa();

 private:
  void Forse_Pompa(data::StaticRecordset* rs, int64_t fatte, int64_t mostrato);

  int64_t fatte_ = 0;
  int64_t totale_ = 0;
  bool barra_ = false;  // the progress bar was shown
  std::chrono::steady_clock::time_point ultima_;
  bool pompato_ = false;
  std::string pannello_;  // the panel's text before the pass
};

}  // namespace kyx
