#pragma once
// The merge of one query's rows (the work table DATI2, Rs_Lavoro) into the result table DATI, and
// the accumulation of every merged value into its cell and into the column's grand total.
//
// Two directions. B, driven by the work rows (the usual one): each work row finds the result row
// with the same codes (compared as the index DATI_L2 compares them), or creates it, and adds its
// values; in the first pass of a run it works on a copy of DATI in memory. A, driven by the result
// rows (a query of another information system whose values fill rows that exist): each detail or
// subtotal row of DATI finds its work row by the codes of its levels, in one transaction.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/data/status.h"
#include "platform/data/value.h"

namespace kyx {

// Adds one value of the current work row into cell Colonna of the current result row (the caller
// saves the row): the work field Livello_Contatore_1 + Scarto, or 1 when Conta (a row count).
// Pass 1 also adds it to Totali(0, Colonna); a row count adds to it in either pass. Columns
// outside 0..252 take nothing. A Null value makes the cell Null and leaves the total alone. The
// sum goes into the cell through the cell's conversion (Imposta_Cella_Memoria): a sum its column
// cannot hold leaves the cell as it was, and the merge of the query fails (Unisci_Righe).
void Accumula_Totali(bool Conta, int32_t Colonna, int32_t Scarto, int32_t Passata);

// Merges the rows of query Query (run in pass Passata, 1 or 2) into DATI, then closes the work
// recordset. Livelli_Mancanti: the leading row levels that the query's system cannot group by.
// The first refusal of a cell (a sum beyond what its column holds) when the merge failed: the
// result is then incomplete, and the caller ends the run without it.
data::Status Unisci_Righe(int16_t Query, int32_t Passata, int32_t Livelli_Mancanti);

// The cell of DATI that field Campo of a work row of query Query goes to, as the merge takes it
// there: its column (-1 when the merge takes the field to none: a code, a cross-tab code that no
// generated column has) and the codes of the row's levels, level 1 first ("" for a level the
// query does not take; the slot level's code is the two digits of the field's slot). Riga gives
// the work row's field i.
struct Cella_Risultato {
  int Colonna = -1;
  std::vector<std::string> Codici;
};
Cella_Risultato Cella_Lavoro(int16_t Query, int Campo, const std::function<data::Value(int)>& Riga);

// Between these two calls (the first pass of a run) the merges of direction B work on a copy of
// DATI in memory, which
// Concludi_Unione writes back into the table in one transaction (and so does a merge that must
// read the table: direction A, the fixed rows). Nothing else may read DATI in between.
void Inizia_Unione();
void Concludi_Unione();

}  // namespace kyx
