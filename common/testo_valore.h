#pragma once
// The text of a value cell by its column's display format, the one rule of the grid, the exports
// and the printed page: a whole number or a double through Format as BASIC formats it (a double
// to 15 significant digits), an exact decimal with every digit it holds, a text read as Format
// reads it. Null gives "".
#include <string>

#include "platform/data/value.h"

namespace kyx {

std::string Testo_Valore(const data::Value& Valore, const std::string& Formato);

}  // namespace kyx
