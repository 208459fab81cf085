#pragma once
// Cells as a table of the work database gives them back once written: the rows of a result can
// be shown from memory while their write into the table goes on elsewhere, and still be what a
// read of the table would show.
#include <vector>

#include "platform/data/cell_store.h"
#include "platform/data/field.h"

namespace kyx::data {

// Rewrites `cells` (one column per field) as a table with these columns keeps and reads them: a
// whole number in a real column comes back a real, a real that is no number comes back Null and
// minus zero comes back zero. False when a cell is of a kind its column would keep otherwise (a
// number in a text column, a real in a decimal one, ...): `cells` is then left part-rewritten,
// and only a write and a read tell what the table holds.
bool AsStoredInTable(const std::vector<FieldInfo>& fields, CellStore* cells);

}  // namespace kyx::data
