#pragma once
// A columnar copy of one data-set table of a local database, kept in memory so that the closed
// set of queries that the elaboration engine sends (columnar_query.h) is answered by one scan
// with hash aggregation instead of SQLite's sorting GROUP BY through the collation callback.
//
// Key columns ("K_###") are dictionary-coded: every row holds a code, code 0 is Null and the
// other codes stand for one class of texts that the JET collation holds equal (case and trailing
// blanks ignored), each carrying its rank in collation order. A code takes one, two or four bytes
// a row, as few as the key's classes allow. Value columns ("V_###_##") are doubles with a Null
// flag per row; a column whose every value is a whole number of hundredths (or of another power
// of ten) that fits 32 bits keeps that number instead, four bytes a row, and gives back the very
// same double. An exact column (numeric(17,3)) keeps its whole thousandths, in 32 bits too when
// they all fit: the copy of exact amounts is no larger than the copy of the same doubles.
//
// A copy is never used on stale data: it carries a stamp of the database file (identity, size,
// modification time), of SQLite's data version (commits of other connections) and of the
// connection's own change count; any difference makes the registry build it again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/bulk_memory.h"
#include "platform/data/connection.h"
#include "platform/data/decimal.h"

namespace kyx::data {

// The code of each row of a key, in as few bytes as its codes need.
class ColumnarCodes {
 public:
  size_t size() const { return rows_; }
  uint32_t operator[](size_t r) const { return width_ == 1 ? bytes1_[r] : width_ == 2 ? bytes2_[r] : wide_[r]; }
  // Codes of rows from .. from + n - 1 into out.
  void Copy(size_t from, size_t n, uint32_t* out) const;
  int width() const { return width_; }
  size_t MemoryBytes() const {
    return wide_.capacity() * sizeof(uint32_t) + bytes2_.capacity() * sizeof(uint16_t) + bytes1_.capacity();
  }
  // The fewest bytes a row that hold codes up to `largest`.
  static int WidthFor(uint32_t largest) { return largest <= 0xFF ? 1 : largest <= 0xFFFF ? 2 : 4; }
  // `rows` rows, unset, in the fewest bytes that hold codes up to `largest`.
  void Reset(size_t rows, uint32_t largest);
  // Room for `code` too: when it needs more bytes than the rows have, the first `filled` rows are
  // carried over into the wider ones (a key read row by row widens at most twice).
  void Fit(uint32_t code, size_t filled) {
    if (code > Largest(width_)) Widen(code, filled);
  }
  // Row r's code, which fits.
  void Set(size_t r, uint32_t code) {
    if (width_ == 1) bytes1_[r] = static_cast<uint8_t>(code);
    else if (width_ == 2) bytes2_[r] = static_cast<uint16_t>(code);
    else wide_[r] = code;
  }
  // Rows from .. from + n - 1 from `in`, whose codes fit.
  void Fill(size_t from, size_t n, const uint32_t* in);

 private:
  static uint32_t Largest(int width) { return width == 1 ? 0xFF : width == 2 ? 0xFFFF : 0xFFFFFFFF; }
  void Widen(uint32_t code, size_t filled);

  BulkVector<uint32_t> wide_;  // one of the three holds the rows, as `width_` says
  BulkVector<uint16_t> bytes2_;
  BulkVector<uint8_t> bytes1_;
  size_t rows_ = 0;
  int width_ = 1;
};

struct ColumnarKey {
  std::string name;                // as the table declares it
  ColumnarCodes codes;             // per row; 0 = Null
  std::vector<std::string> texts;  // per code (entry 0 unused): the first text seen of the class
  std::vector<uint32_t> ranks;     // per code: position in collation order (Null = 0)
  // Only when some class is spelt in more than one way ("NORD", "nord"): per row the number of
  // its exact spelling, and the spellings (entry 0 unused). A group shows the spelling of its
  // first row, as SQLite's GROUP BY does.
  BulkVector<uint32_t> spellings;
  std::vector<std::string> spelling_texts;
};

struct ColumnarValue {
  std::string name;
  BulkVector<double> values;    // per row (0 where Null); empty when the column is scaled
  BulkVector<int32_t> scaled;   // per row: the value times `scale`, when every value is one
  double scale = 1;             // a power of ten
  BulkVector<uint8_t> nulls;    // per row, 1 = Null; empty when the column holds no Null
  // A numeric(17,3) column: its exact values, in whole thousandths (0 where Null), in `scaled`
  // when every one fits 32 bits (four bytes a row, as a column of doubles), else in
  // `thousandths`; `values` is empty.
  bool decimal = false;
  BulkVector<int64_t> thousandths;
  int64_t Thousandths(size_t r) const { return thousandths.empty() ? scaled[r] : thousandths[r]; }
  double operator[](size_t r) const {
    if (decimal) return ThousandthsToDouble(Thousandths(r));
    return values.empty() ? scaled[r] / scale : values[r];
  }
};

struct ColumnarTable {
  std::string table;
  int64_t rows = 0;
  std::vector<ColumnarKey> keys;
  std::vector<ColumnarValue> values;
  // Index of a key or value column by name (case-insensitive); -1 when absent.
  int KeyIndex(std::string_view name) const;
  int ValueIndex(std::string_view name) const;
  size_t MemoryBytes() const;
};

// Rows done of a total (0 while the total is not known yet), told on the caller's thread. The work
// goes on while it returns true; false stops it at its next block (the user closed the program).
using RowProgress = std::function<bool(int64_t done, int64_t total)>;

// Reads every "K_" and "V_" column of `table` into a columnar copy; an error when the table
// cannot be read. With `progress` the reading runs on other threads and the caller's thread
// tells the rows read every few hundredths of a second until the copy is made; a `progress`
// that returns false stops the readers within their next few thousand rows, and no copy is made.
Status BuildColumnarTable(Connection& cn, std::string_view table, std::shared_ptr<const ColumnarTable>* out,
                          const RowProgress& progress = {});

// The copies of the process, one per database file and table; the two used last are kept.
class ColumnarCache {
 public:
  // The current copy of `table` on `cn`, built now when there is none or it is stale; nullptr
  // when the connection is not a SQLite file or the table cannot be read. `built` tells whether
  // it was built by this call. A build tells its rows to `progress` (see BuildColumnarTable); it
  // runs without holding the registry, so the callback may use it.
  static std::shared_ptr<const ColumnarTable> Get(Connection& cn, std::string_view table, bool* built = nullptr,
                                                  const RowProgress& progress = {});
  // Drops every copy (a data set changed in a way the stamp cannot see, or tests).
  static void Clear();
  // Drops the copies larger than the bytes a copy may keep between runs (SetKeptBytes; 128 MiB
  // unless set, 0 sets it back): called once a run has read from the copy all that it needs.
  // A copy that large would otherwise sit beside the result it made, and beside the next result
  // loaded, for a gain the next run of the same data set only sees; that run builds it again.
  // A copy still in use where it was handed out lives on until its user lets it go.
  static void DropLarge();
  static void SetKeptBytes(size_t bytes);
  // Turns the use of copies on or off (on by default); off, Get always gives nullptr.
  static void SetEnabled(bool enabled);
  // A table is read on read-only connections of its own; one whose row identities span at least
  // twice this many (default 250,000) in up to four ranges in parallel.
  static void SetRowsPerPart(int64_t rows);
  static bool Enabled();
  // For tests: `hold` runs on the merging thread as the merge of a build's ranges comes to each
  // column (the values, then the keys), just before it asks whether to stop; none when empty. Set
  // it only while no build runs.
  static void SetMergeHoldForTest(std::function<void()> hold);
};

}  // namespace kyx::data
