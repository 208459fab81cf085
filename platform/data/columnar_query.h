#pragma once
// Answers the closed grammar of the elaboration engine's local queries from a columnar copy
// (columnar_cache.h) with one scan and hash aggregation, exactly as SQLite answers the same text
// on the table (JET collation, Null handling, rows in GROUP BY key order):
//
//   SELECT item {, item} FROM table [where cond] [group by k_### {,k_###}] [order by k_### {,k_###}]
//   item: k_###  |  'text'  |  a number  |  sum(V_###_## {+ V_###_##})
//   cond: ( cond ) | cond and cond | cond or cond | k_### [not] in('a', ...) | k_### between 'a' and 'b'
//
// Keywords in any case. A key item must be grouped by when the query groups or sums; an "or"
// must join conditions on one key. Any other text is not answered here (the caller asks SQLite).
#include <functional>
#include <string_view>
#include <vector>

#include "platform/data/columnar_cache.h"
#include "platform/data/connection.h"
#include "platform/data/status.h"
#include "platform/data/value.h"

namespace kyx::data {

struct ColumnarTable;

// Takes one row of an answer; the values are valid only during the call.
using RowSink = std::function<void(const std::vector<Value>& row)>;

// The rows of `sql`, or false when the text is outside the grammar or names another table or
// columns the copy lacks (nothing is written to `rows` then).
bool AnswerClosedQuery(const ColumnarTable& table, std::string_view sql, std::vector<std::vector<Value>>* rows);

// The same through the process's copy of the table that `sql` names on `cn` (built when there is
// none or it is stale). False: not answered, run the text on the connection.
bool AnswerFromColumnarCache(Connection& cn, std::string_view sql, std::vector<std::vector<Value>>* rows);
// The same, each row handed to `each` in order as it is made (none when false is returned for a
// text it does not answer). `progress` hears, every few hundredths of a second, the rows of the
// table read into its copy (when it is built now) and then scanned, of both together: one count
// that only grows, told again between blocks of the rows handed out. A `progress` that returns
// false stops the work at its next block: false is returned, and the rows handed out so far are
// not the answer (the caller, who asked to stop, drops them).
// A text that SQLite fails while it runs it fails here too, before any row is handed out: a sum
// of a decimal column beyond 64 bits of thousandths is SQLite's "integer overflow". With
// `failure` given, true is then returned with the failure in it; without, false (the connection
// then gives its own failure).
bool AnswerFromColumnarCache(Connection& cn, std::string_view sql, const RowSink& each,
                             const RowProgress& progress = {}, Status* failure = nullptr);

// A sum beyond 64 bits of thousandths: the row of its group as the answer would give it (that sum
// Null) and the item of the sum.
struct SumOverflow {
  std::vector<Value> row;
  int item = -1;
};

// A query stopped at a sum beyond 64 bits (SQLite's "integer overflow", or the copy's answer to
// the same text).
bool IsSumOverflow(const Status& s);

// SQLite stops a query at a sum beyond 64 bits without telling which: the first group, in the
// answer's order, whose sum goes beyond them, worked out on the columnar copy of the table (the
// process's copy, or one made for this alone when copies are off). False when the text is outside
// the grammar, the copy cannot be made, or no group's whole sum goes beyond 64 bits (SQLite stops
// as well at a running sum beyond them that comes back within).
bool FindSumOverflow(Connection& cn, std::string_view sql, SumOverflow* overflow);

// For tests: `hold` runs as the answer's groups are put in order, on the thread that orders them
// (as a machine too busy to order them at once); none when empty. Set it only while no answer is
// being made.
void SetOrderingHoldForTest(std::function<void()> hold);

}  // namespace kyx::data
