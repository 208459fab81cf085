#pragma once
// A read-only recordset over rows of one table that keeps only a page of them: opening it learns
// how many rows there are and where they lie, and a field is read from a page of rows fetched
// around the current one when first asked for. Moving costs nothing, so a grid positions on any
// row of half a million and reads the rows it shows; a walk over every row (an export, a print)
// reads them page after page. Two ways to open it:
//
// - Open: every row of a table in row-id order (a list's work table, filled once and then only
//   read). The rows are the table's at the time each page is read: the table must not change
//   while the recordset is in use.
// - OpenRows: the rows of a query over one table, in the query's order, left where they are:
//   opening it reads only their row ids, each page reads its rows by row id. The rows are shown
//   as the table held them when it was opened: once anything in the database changes (through
//   this connection or another), the recordset finds out when it is next moved to its first or
//   last row or to a position, or reads a page, and is then no longer open, so that it never
//   shows rows of two states of the table (or a row that took the row id of one gone).
//
// - The recordset lives on the connection: once the connection is closed or gone it is no longer
//   open, and reads give Null.
// - The rows can be turned round (last row first): a list kept in the order of its first column
//   is so sorted on it descending. No other Sort, no Filter or Find: a caller that needs them
//   copies the rows into a StaticRecordset.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/connection.h"
#include "platform/data/parallel_scan.h"
#include "platform/data/recordset.h"

namespace kyx::data {

class PagedRecordset final : public Recordset {
 public:
  PagedRecordset() = default;
  ~PagedRecordset() override = default;

  // Opens the rows of `table` of `cn` (a SQLite connection) on the first row. `rows`, when the
  // caller knows it (the rows it has just put into a new table), spares counting them.
  Status Open(Connection& cn, std::string_view table, int64_t rows = -1);
  // Opens the rows of `table` of `cn` (a SQLite connection) that meet `where`, in the order
  // `order` (SQL texts over the table's columns), on the first row, without copying them: their
  // row ids are read now, their fields a page at a time, `columns` (a select list over the table)
  // named and typed by `fields` (one for each of its expressions). For an order without ties,
  // end `order` with the row id. `progress`, when given, is told the row ids read so far every
  // 4,096 (a few milliseconds of reading: it may let window events run, but must not use the
  // connection).
  Status OpenRows(Connection& cn, std::string_view table, std::string_view columns, std::string_view where,
                  std::string_view order, std::vector<FieldInfo> fields,
                  const std::function<void(int64_t)>& progress = {});

  bool IsOpen() const override;
  Status Close() override;
  bool BeforeFirst() const override { return !IsOpen() || count_ == 0 || pos_ < 0; }
  bool AfterLast() const override { return !IsOpen() || count_ == 0 || pos_ >= count_; }
  Status MoveFirst() override;
  Status MoveNext() override;
  Status MovePrevious() override;
  Status MoveLast() override;
  int64_t RecordCount() override { return IsOpen() ? count_ : -1; }
  // OpenRows: one pass over the rows that meet its condition, in no particular order. A long
  // list of a database file is read on several threads at once (ScanRowIds), the rows
  // handed to `each` on this thread.
  Status ForEachRow(const std::function<bool(const Row&)>& each) override;
  // The current row's cell, from the page that holds it (fetched now when it is not at hand).
  const Value& Field(int ordinal) const override;
  using Recordset::Field;

  // The rows turned round (true: last row first) or as opened (false); on the first row.
  void SetDescending(bool descending);
  bool Descending() const { return descending_; }

  // 1-based position of the current row; -2 at BOF, -3 at EOF.
  int64_t AbsolutePosition() const;
  bool Positions() const override { return true; }
  Status SetAbsolutePosition(int64_t position) override;

  // The connection the rows are read from (nullptr once the recordset is no longer open), and the
  // table that Open read ("" after OpenRows).
  Connection* Source() const { return IsOpen() ? cn_ : nullptr; }
  const std::string& Table() const { return table_; }

  // For tests: the rows each thread of a pass reads at least (100,000) and the most threads (0:
  // by the processors).
  static void SetReaders(int64_t rows, int most);

  // Rows fetched at a time: kJump when the row asked for is away from the page at hand (a grid
  // positioning on its first row, a sample of rows spread over the table), kRun when it follows
  // the page (the rows a grid shows from there, a walk over the rows).
  static constexpr int64_t kJump = 1;
  static constexpr int64_t kRun = 1024;

 private:
  void Land(int64_t p) { pos_ = p < -1 ? -1 : (p > count_ ? count_ : p); }
  Status Fetch(int64_t p) const;
  Status FetchRows(int64_t p, int64_t rows) const;
  // OpenRows: whether the database changed since the opening (this connection's changes, or the
  // data version that another connection's commits move on).
  bool Changed() const;
  // OpenRows: a recordset whose database changed is no longer open (its page dropped). Done
  // where a caller starts to read (the first or last row, a position, the order) and at each
  // page read, so that a walk or a page of the grid never mixes two states of the table.
  void Verify() const;
  // ForEachRow on threads of their own; false (nothing read) when the rows cannot be read so.
  bool ReadApart(const std::function<bool(const Row&)>& each, Status* out);
  // The row id of the row at position p (0-based, in the order shown).
  int64_t RowId(int64_t p) const {
    if (descending_) p = count_ - 1 - p;
    return rowids_.empty() ? first_rowid_ + p : rowids_[static_cast<size_t>(p)];
  }

  bool open_ = false;
  Connection* cn_ = nullptr;
  std::weak_ptr<char> life_;
  std::string table_;
  int64_t count_ = 0;
  int64_t pos_ = -1;  // 0-based; -1 = BOF, count_ = EOF
  // The row ids: first_rowid_ + p when they run without gaps, else every one in rowids_.
  int64_t first_rowid_ = 0;
  std::vector<int64_t> rowids_;

  // The page at hand: rows [page_first_, page_first_ + page_rows_) by row, fields by column.
  bool descending_ = false;
  mutable std::unique_ptr<Statement> page_sql_, page_sql_down_;
  // OpenRows: the reads of one row by its row id and of the rows of a range of row ids, the
  // database's state when it was opened, and whether it has changed since.
  mutable std::unique_ptr<Statement> row_sql_, range_sql_, version_sql_;
  std::unique_ptr<Statement> scan_sql_;  // OpenRows: the list's rows in the table's own order
  ScanQuery scan_;                       // OpenRows: the same rows, for readers of their own
  std::string scan_table_;
  uint64_t changes_ = 0;
  int64_t version_ = 0;
  mutable bool changed_ = false;
  mutable std::vector<Value> page_;
  mutable int64_t page_first_ = 0, page_rows_ = 0;
};

}  // namespace kyx::data
