#pragma once
// A value beyond what its column holds (the 17 digits of an exact column, "Precisione 15" off),
// told in the user's terms: the column by its heading and, for a cell of a detail row, the row by
// the codes of its levels as the grid shows them. The refusal that a field gives ("Numeric field
// overflow (c006)") names a field of a work table, and the query it would be told with did
// nothing wrong.
#include <functional>
#include <string>
#include <vector>

#include "platform/data/status.h"
#include "platform/data/value.h"

namespace kyx {

// The heading of column Colonna as the grid shows it, on one line: a cross-tab column's
// placeholders expanded, "Venduto|in euro" as "Venduto in euro"; a column without one by its
// number. Every message of a run names a column so.
std::string Titolo_Colonna(int Colonna);

// The refusal of a subtotal or a grand total of column Colonna.
data::Status Totale_Fuori_Portata(int Colonna);
// The refusal of the cell of column Colonna in the detail row whose levels hold the codes Codici
// (level 1 first, as DATI holds them; "" for a level without a code; none when the layout has no
// row level). Every path that finds such a cell (a work row of a query, the merge, a derived
// column) names it through this one.
data::Status Cella_Fuori_Portata(int Colonna, const std::vector<std::string>& Codici);
// The refusal of cell Colonna of a result row, whose cells Cella gives: a detail row's cell
// (Cella_Fuori_Portata, with the codes of its level columns), else a subtotal's or the grand
// total's.
data::Status Valore_Fuori_Portata(int Colonna, const std::function<data::Value(int)>& Cella);

}  // namespace kyx
