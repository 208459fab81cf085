#pragma once
// Rows for one statement without results (an INSERT) gathered column by column and sent to the
// ODBC driver as one parameter array per block (SQL_ATTR_PARAMSET_SIZE, column-wise binding), in
// place of one run of a prepared statement per row: the driver can then send a block in one or a
// few round trips (psqlODBC in chunks of its BatchSize option, FreeTDS as one batch).
//
// Each parameter has one type for the whole run. Values are taken as the prepared statement of
// connection.h binds them: Null as NULL, texts converted from Windows-1252 to UTF-8, bytes as they
// stand; an integer in a double parameter becomes a double and a number in a text parameter its
// text, while a text in a number parameter, or a fraction in an integer one, is refused.
//
// Rows go to the server in the connection's transaction, if one is open: the caller commits per
// block, never per row. A block the server refuses is reported with the driver's reason and the
// row it stopped at; its rows are not counted as written.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/odbc_connection.h"
#include "platform/data/status.h"
#include "platform/data/value.h"

namespace kyx::data {

// kDecimal: a numeric(17,3) parameter, sent as the exact text of the decimal (a decimal as it is,
// a whole number times 1000, a double rounded to the nearest thousandth); a text, or a number of
// more than 17 digits, is refused.
enum class BatchType { kText, kInteger, kDouble, kBytes, kDecimal };

class OdbcBatch {
 public:
  // Bounds of one block: its rows, and the bytes of its text and byte parameters laid out at the
  // widest value of each (the driver reads fixed-width cells).
  struct Limits {
    size_t rows = 5000;
    size_t bytes = size_t{32} << 20;
  };

  OdbcBatch();
  ~OdbcBatch();
  OdbcBatch(const OdbcBatch&) = delete;
  OdbcBatch& operator=(const OdbcBatch&) = delete;

  // Prepares `sql` on `cn`, whose parameter markers take `types` in order. Rows gathered by an
  // earlier Prepare and not sent are dropped.
  Status Prepare(OdbcConnection& cn, std::string_view sql, std::vector<BatchType> types, Limits limits);
  Status Prepare(OdbcConnection& cn, std::string_view sql, std::vector<BatchType> types) {
    return Prepare(cn, sql, std::move(types), Limits{});
  }

  // Adds one row (`count` values, one per parameter). When the block is full it is sent first:
  // its failure is returned here, and the row is then not added.
  Status Add(const Value* values, size_t count);
  Status Add(const std::vector<Value>& row) { return Add(row.data(), row.size()); }
  // Sends the rows gathered, if any. After a failure the rows gathered are dropped.
  Status Flush();

  // Rows the server has taken (in the open transaction, if any).
  int64_t written() const { return written_; }
  // Rows gathered and not yet sent.
  size_t pending() const { return rows_; }
  // Parameter-array executions sent (one per block).
  int64_t blocks() const { return blocks_; }

 private:
  struct Column;
  Status Stage(size_t column, const Value& v);
  size_t PaddedBytes(size_t extra_column, size_t extra_width) const;
  void Clear();

  OdbcConnection* cn_ = nullptr;
  std::shared_ptr<void> dbc_;  // keeps the connection's handles while the statement lives
  void* st_ = nullptr;         // SQLHSTMT
  Limits limits_;
  std::vector<Column> columns_;
  size_t rows_ = 0;
  int64_t written_ = 0, blocks_ = 0;
};

}  // namespace kyx::data
