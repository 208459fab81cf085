#pragma once
// The failures of the data layer as the programs tell their users, in Italian. The layer
// describes a failure in English, for logs and tests; the three programs show the same failure
// with its number and the text below for that number, followed by what they were working on.
// A failure an ODBC driver reported keeps the driver's own text after its SQLSTATE ("08001 ..."):
// that text is the driver's, in the language the driver speaks.
#include <string>
#include <string_view>

#include "platform/data/status.h"

namespace kyx::data {

// VB's "Invalid use of Null": a Null read into a text or number variable (the conversion program
// reports it with this number).
inline constexpr int kInvalidUseOfNull = 94;

// The Italian text of a failure number: one of the layer's own numbers (ErrorNumber),
// kInvalidUseOfNull, or a result code of the SQLite engine (told by its primary code).
std::string ItalianText(int number);

// The SQLSTATE of a failure an ODBC driver reported, "" for any other failure.
std::string SqlState(const Status& s);

// What the user reads for a failure `s`: the driver's description as it came, else the Italian
// text of its number (of the engine's own text for a sum beyond 64 bits) with what it is about in
// brackets when the layer named it (a field, a column); then ": " and `where` when `where` is not
// empty. "" for success.
std::string UserText(const Status& s, std::string_view where = {});

// "number - text": the number of `s` and UserText(s), as a line of a message box.
std::string NumberAndText(const Status& s);

// `s` with the same number and UserText(s, where) as its description (success stays success).
Status InItalian(const Status& s, std::string_view where = {});

}  // namespace kyx::data
