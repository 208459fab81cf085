#pragma once
// Set-based copy of the rows of a query into a table (INSERT ... SELECT): the database moves the
// rows itself in one statement, however many there are, instead of each row being read into the
// program and added again through a recordset.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/connection.h"
#include "platform/data/status.h"

namespace kyx::data {

// Copies the rows that `select` (a query on `source`, Windows-1252 text) gives into the columns
// `columns` of `table` of `target`, column for column.
// - Both SQLite: one INSERT ... SELECT run by the target. When the source is another file, it is
//   attached to the target for the length of the statement (and detached afterwards, whatever
//   happened); the query's table names must then be names the target database does not have.
//   The target must not be inside a transaction (a database cannot be attached there); the one
//   statement is atomic by itself.
// - Any other pair: the rows go through a prepared insert on the target, inside one transaction
//   of the target's own unless the caller holds one.
// `progress`, when given, is called as the rows go in, about every `every` rows, with the number
// copied so far (on SQLite: the row ids the statement gave, counted every few thousand of its
// steps). It runs inside the statement: it may let window events run, but must not use either
// connection. *copied (optional) receives the number of rows copied.
Status CopyRows(Connection& source, std::string_view select, Connection& target, std::string_view table,
                const std::vector<std::string>& columns, int64_t* copied = nullptr,
                const std::function<void(int64_t)>& progress = {}, int64_t every = 4096);

}  // namespace kyx::data
