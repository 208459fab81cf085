#pragma once
// A pass over the rows of a query on a local database file, read on threads of their own: the
// rows are split into ranges of their row ids, each range read on a read-only connection of its
// own, and handed to the caller's thread a block at a time, in no particular order. A list of a
// million codes is read in a fraction of the time one connection takes, while the caller's thread
// does its own work on the rows (and lets the window's events run).
//
// The readers see the database as last committed: the caller reads so only a table that no
// transaction of its own connection is changing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/data/recordset.h"
#include "platform/data/status.h"

namespace kyx::data {

// The rows are handed over in blocks of kScanBlockRows. A pass makes kScanBlocksPerRange blocks
// for each range, shared by its readers: enough to keep the readers busy while the caller works on
// one, few enough that the rows in hand stay a few megabytes. Once they are all out, a reader
// waits for the caller to give one back.
inline constexpr int kScanBlockRows = 1024;
inline constexpr int kScanBlocksPerRange = 4;

// The rows of one range: row ids low..high (both included). `dense` when the query's rows fill
// much of it: the range is then read in the table's own order instead of through an index.
struct RowIdRange {
  int64_t low = 0;
  int64_t high = 0;
  bool dense = false;
};

// What is read: `columns` (a select list) of `table` (quoted) where `where` holds.
struct ScanQuery {
  std::string path;  // the database file
  std::string table;
  std::string columns;
  std::string where;
};

// Splits `ids` into `parts` ranges (SplitRowIds), reads every range on a thread of its own (a
// range whose thread the system refuses is read on this thread, between the blocks of the
// others) and gives each row to `each` on this thread until it returns false. The split and the
// readers' connections are made on a thread of their own too; whenever this thread waits (for
// them, for a block, or for the lock it shares with the readers, which it only ever tries),
// `waiting` is called every 40 ms (the caller's window lets its events run there). `ids` must not change until the call returns. `*started` tells whether any row was
// read: false when a connection or a statement could not be set up (a table the file does not
// hold, say), and then the caller reads the rows itself. An error reading a range ends the pass
// with that error.
Status ScanRowIds(const ScanQuery& query, const std::vector<int64_t>& ids, int parts,
                  const std::function<bool(const Row&)>& each, const std::function<void()>& waiting, bool* started);

// For tests: `hold` runs on a reader's thread each time it hands a block of rows over, inside the
// lock it shares with the caller's thread (as a reader that lost its processor there); none when
// empty. Set it only while no pass runs.
void SetReaderHoldForTest(std::function<void()> hold);

// Splits sorted-or-not row ids into `parts` ranges holding about as many of them each (fewer
// when there are fewer ids), each marked dense when the ids fill at least half of it.
std::vector<RowIdRange> SplitRowIds(std::vector<int64_t> ids, int parts);

}  // namespace kyx::data
