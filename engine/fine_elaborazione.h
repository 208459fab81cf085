#pragma once
// The last phase of an elaboration: once DATI holds every row, the subtotals are summed again,
// the display recordset Rs_Griglia is opened on DATI and disconnected, the column model is
// completed (headings, computation levels), the derived columns are computed around the final
// display sort, hidden levels are dropped, the user's column settings of the same layout are
// applied again, the columns are fitted, the elaboration is saved into the history and the main
// window is brought up to date.
#include <string>

#include "engine/stato_motore.h"

namespace kyx {

// The display recordset of the result (or list) on show is closed. Its cells are remembered for
// the finishing, which gives memory back to the system when the result before was far longer.
void Chiudi_Griglia();

// The display recordset of the result (or list) on show when a run makes its new result's table
// leaves the window: Rs_Griglia is empty (Numero_Record 0) while the run builds its result, and
// its cells count as those of a recordset closed. A result that its layout file pair holds whole
// (Griglia_Salvata), both files still there, is released, so that the new result is built in its
// memory: a run that ends without a result reads it again from the pair. Any other display (a
// list of codes, a result whose save failed) is set aside in memory until the run has its result
// (Lascia_Griglia, before the finishing gives its working memory back to the system).
void Metti_Da_Parte_Griglia();
// The display Metti_Da_Parte_Griglia took comes back as the display recordset, in place of
// whatever the run left there; nothing changes when it took none. Called once the column model,
// the sort and the row filter of that display are back in the shared state: a result read again
// from its pair gets the filter and the sort it had, and its derived columns, as shown before.
// A pair that can no longer be read is said in the status bar, and the display is left empty
// under the fields it had.
void Riprendi_Griglia();
// The display set aside is released (its memory goes back on a thread of its own), or no longer
// to be read again.
void Lascia_Griglia();
// The recordset a run holds aside in memory, if any.
const data::Recordset* Griglia_Da_Parte();

// The display recordset on show is saved whole in the layout file pair File_Layout,
// File_Risultato (a history entry just saved or stepped to, a favourite loaded): a run need not
// hold it in memory. `Storico`: the pair lies in the history folder. Holds while that recordset
// stays on show.
void Griglia_Salvata(const std::string& File_Layout, const std::string& File_Risultato, bool Storico);
// The display on show is no longer held by a saved pair (a list of codes replaces it).
void Griglia_Non_Salvata();

// The display on show before a run (or a favourite's refresh) changes it: the engine's state and
// column model (stato_motore::Copia) and the caption, taken at construction. Ripristina gives
// them back, and the display recordset after them (Riprendi_Griglia). Of two alive at once (a
// refresh and the run it starts) only the outer one acts: it holds the display the user saw.
class Mostrato_Prima {
 public:
  Mostrato_Prima();
  ~Mostrato_Prima();
  Mostrato_Prima(const Mostrato_Prima&) = delete;
  Mostrato_Prima& operator=(const Mostrato_Prima&) = delete;
  void Ripristina() const;

 private:
  stato_motore::Copia copia_;
  std::string titolo_;
  bool esterno_;
};

// Phase R. Every step runs, in its order, whatever the one before it did. True when the display
// recordset was opened on the result (also an empty one); false when DATI could not be read.
bool Termina_Elaborazione();

}  // namespace kyx
