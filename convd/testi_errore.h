#pragma once
// The failures of the conversion as the user reads them. The data layer describes a failure in
// English, for logs; the conversion speaks Italian, so a failure keeps its number and takes the
// program's own text for that number, followed by what the conversion was working on (the
// database file, a table and its index, an old row).
#include <string>
#include <string_view>

#include "platform/data/status.h"

namespace kyx::convd {

// VB's "Invalid use of Null": a Null read into a text or number variable.
inline constexpr int kUso_Null = 94;

// The Italian text of a failure number: one of the data layer's own numbers, 94 (a Null read),
// or a result code of the SQLite engine (told by its primary code).
std::string Descrizione_Errore(int Numero);

// `s` (a failure) with the same number and the Italian text of that number, followed by ": " and
// `Dove` when `Dove` is not empty.
data::Status In_Italiano(const data::Status& s, std::string_view Dove);

}  // namespace kyx::convd
