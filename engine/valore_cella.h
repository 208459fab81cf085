#pragma once
// The content of one cell of a computed column in the current row of the display recordset: the
// value of a formula, or the label of a row level (formatted code or description of the row's
// key, "Totale ...", "Totale generale").
#include <cstdint>
#include <string>

#include "platform/data/status.h"

namespace kyx {
namespace data {
class Recordset;
class Value;
}  // namespace data

// Writes the cell of column Colonna in the current row of Rs (the caller saves the row). Formula
// is the column's token or formula. Key and data columns are left alone; formulas are computed on
// detail rows, and on the other rows only for columns with total kind "T".
void Valore_Cella(int16_t& Colonna, std::string& Formula, data::Recordset& Rs);

// Cell Colonna of the current row of Rs takes the value computed for it (a formula, a running
// sum, a rank, a formula's total). A value beyond what the column holds (the 17 digits of an
// exact column) leaves the cell empty, never with a figure of before, and ends the run as a total
// beyond its column does, told by the column's heading and, on a detail row, the row's codes
// (Valore_Fuori_Portata); any other refusal comes back to the caller.
data::Status Scrivi_Calcolata(data::Recordset& Rs, int Colonna, const data::Value& v);

}  // namespace kyx
