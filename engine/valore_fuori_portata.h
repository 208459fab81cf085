#pragma once
// A value beyond what its column holds (the 17 digits of an exact column, "Precisione 15" off),
// told in the user's terms: the column by its heading and, for a cell of a detail row, the row by
// the codes of its levels. The refusal that a field gives ("Numeric field overflow (c006)")
// names a field of a work table, and the query it would be told with did nothing wrong.
#include <functional>
#include <string>

#include "platform/data/status.h"
#include "platform/data/value.h"

namespace kyx {

// The refusal of a subtotal or a grand total of column Colonna.
data::Status Totale_Fuori_Portata(int Colonna);
// The refusal of the cell of column Colonna in the row whose level codes are Chiavi (as
// Chiavi_Riga gives them; "" when the layout has no row level).
data::Status Cella_Fuori_Portata(int Colonna, const std::string& Chiavi);
// The refusal of cell Colonna of a result row, whose cells Cella gives: a detail row's cell
// (Cella_Fuori_Portata, with the row's codes), else a subtotal's or the grand total's.
data::Status Valore_Fuori_Portata(int Colonna, const std::function<data::Value(int)>& Cella);
// The codes of the row levels of a result row, trimmed and separated by a blank; Cella gives the
// row's cell of a result column.
std::string Chiavi_Riga(const std::function<data::Value(int)>& Cella);

}  // namespace kyx
