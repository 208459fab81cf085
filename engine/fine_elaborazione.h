#pragma once
// The last phase of an elaboration: once DATI holds every row, the subtotals are summed again,
// the display recordset Rs_Griglia is opened on DATI and disconnected, the column model is
// completed (headings, computation levels), the derived columns are computed around the final
// display sort, hidden levels are dropped, the user's column settings of the same layout are
// applied again, the columns are fitted, the elaboration is saved into the history and the main
// window is brought up to date.
namespace kyx {

// The display recordset of the result (or list) on show is closed. Its cells are remembered for
// the finishing, which gives memory back to the system when the result before was far longer.
void Chiudi_Griglia();

// The display recordset of the result (or list) on show when a run makes its new result's table
// is set aside, not released: Rs_Griglia is empty (Numero_Record 0) while the run builds its
// result, and a run that ends without one shows it again (Riprendi_Griglia). The new result is
// thus built beside it in memory, not in its place; its cells count as those of a recordset
// closed. Once the run is sure of its result it lets it go (Lascia_Griglia), before the
// finishing gives its working memory back to the system.
void Metti_Da_Parte_Griglia();
// The recordset set aside comes back as the display recordset, in place of whatever the run left
// there; nothing changes when none was set aside.
void Riprendi_Griglia();
// The recordset set aside is released (its memory goes back on a thread of its own).
void Lascia_Griglia();

// Phase R. Every step runs, in its order, whatever the one before it did. True when the display
// recordset was opened on the result (also an empty one); false when DATI could not be read.
bool Termina_Elaborazione();

}  // namespace kyx
