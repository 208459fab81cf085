/*
 * Gathers rows of parameter values for one prepared statement and sends them to an ODBC driver in
 * blocks, as column-wise parameter arrays. Prepare makes the statement and fixes each parameter's
 * type; Add checks and converts a row, sends the rows already gathered first when this row would
 * pass the row or byte limit, then appends it to the per-parameter buffers; Flush lays the buffers
 * out, binds them, executes once for the whole block and checks every row's status. Add never
 * sends the row it is given, so the last rows go only with a final Flush call. A failed Flush
 * drops its block.
 */
#include "platform/data/odbc_batch.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/data/decimal.h"

namespace kyx::data {

namespace {

// Success with information counts as success here and for every call below.
bool Succeeded(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

// The first diagnostic record of the statement as a status, as the connection's statements
// report it: the driver's native error number (or -1) and "SQLSTATE message".
Status Diagnostic(SQLHSTMT st, const std::string& what) {
  // Five SQLSTATE characters and the terminating zero.
  SQLCHAR state[6] = {0};
  SQLCHAR text[1024] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  std::string message;
  if (st != SQL_NULL_HSTMT && Succeeded(SQLGetDiagRec(SQL_HANDLE_STMT, st, 1, state, &native, text, sizeof text, &length))) {
    Utf8ToCp1252(OdbcReason(reinterpret_cast<const char*>(text)), &message);
    message = std::string(reinterpret_cast<const char*>(state)) + " " + message;
  } else {
    message = what + " failed";
  }
  // A native number of 0 becomes -1, so the status never has number 0.
  return Status::Error(native != 0 ? native : -1, message);
}

// Decimals travel as text, so their cells have variable width like texts and bytes.
bool Variable(BatchType t) { return t == BatchType::kText || t == BatchType::kBytes || t == BatchType::kDecimal; }

}  // namespace

// One parameter's cells for the rows gathered. Texts and bytes lie one after the other in
// `arena` until the block is sent, then are laid out at the widest cell's width in `cells`.
struct OdbcBatch::Column {
  BatchType type = BatchType::kText;
  std::string arena;
  // Where each row's cell starts in `arena`, pushed for null rows too so the vector is indexed by
  // row.
  std::vector<size_t> offsets;
  std::vector<SQLLEN> lengths;  // the cell's length, or SQL_NULL_DATA
  // One entry per row for an integer or double parameter; the vector of the other kind stays
  // empty.
  std::vector<SQLBIGINT> integers;
  std::vector<double> reals;
  // The longest non-null cell of the block; every cell is sent at this width.
  size_t widest = 0;
  std::string cells;
  std::string scratch;  // the next row's cell, converted
};

OdbcBatch::OdbcBatch() = default;

OdbcBatch::~OdbcBatch() {
  if (st_) SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(st_));
}

// Empties the gathered rows but keeps the statement, the parameter types and `cells`, which Flush
// overwrites.
void OdbcBatch::Clear() {
  for (Column& c : columns_) {
    c.arena.clear();
    c.offsets.clear();
    c.lengths.clear();
    c.integers.clear();
    c.reals.clear();
    c.widest = 0;
  }
  rows_ = 0;
}

Status OdbcBatch::Prepare(OdbcConnection& cn, std::string_view sql, std::vector<BatchType> types, Limits limits) {
  // A second Prepare frees the earlier statement and forgets its gathered rows without sending
  // them.
  if (st_) SQLFreeHandle(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(st_));
  st_ = nullptr;
  columns_.clear();
  rows_ = 0;
  cn_ = &cn;
  dbc_ = cn.NativeHandle();
  // st_ stays null on this failure and the two below, so Add and Flush refuse until a Prepare
  // succeeds.
  if (!dbc_) return Status::Error(kNotOpen, "The connection is closed");
  if (types.empty()) return Status::Error(-1, "A parameter array needs at least one parameter");
  limits_ = limits;
  // At least one row per block, whatever the limit says.
  if (limits_.rows < 1) limits_.rows = 1;
  SQLHSTMT st = SQL_NULL_HSTMT;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(dbc_.get()), &st)))
    return Status::Error(-1, "SQLAllocHandle failed");
  st_ = st;
  std::string utf8;
  // The statement text goes from code page 1252 to UTF-8 before it reaches the driver.
  Cp1252ToUtf8(sql, &utf8);
  std::vector<SQLCHAR> text(utf8.begin(), utf8.end());
  text.push_back(0);
  if (!Succeeded(SQLPrepare(st, text.data(), SQL_NTS))) return Diagnostic(st, "SQLPrepare");
  columns_.resize(types.size());
  for (size_t i = 0; i < types.size(); ++i) columns_[i].type = types[i];
  return Status::Ok();
}

// Converts `v` for column `i` into its scratch cell (texts and bytes) or checks it (numbers).
Status OdbcBatch::Stage(size_t i, const Value& v) {
  Column& c = columns_[i];
  const auto refuse = [&](const char* why) {
    return Status::Error(kTypeMismatch, "Parameter " + std::to_string(i + 1) + ": " + why);
  };
  switch (c.type) {
    case BatchType::kText:
      // Non-text values go through their text form; a null leaves an empty scratch, which Add does
      // not append.
      if (v.kind() == Value::Kind::Text) Cp1252ToUtf8(v.text(), &c.scratch);
      else if (!v.is_null()) Cp1252ToUtf8(v.AsText(), &c.scratch);
      else c.scratch.clear();
      return Status::Ok();
    case BatchType::kBytes:
      // Byte cells take the text's bytes as they are, with no code-page conversion.
      if (v.kind() == Value::Kind::Text) c.scratch = v.text();
      else if (!v.is_null()) return refuse("not bytes");
      else c.scratch.clear();
      return Status::Ok();
    case BatchType::kInteger:
      if (v.kind() == Value::Kind::Text) return refuse("not a number");
      // Any other non-null value must be whole and under 9.2e18 in magnitude, so the cast in Add
      // stays within 64 bits: 3.0 passes, 3.5 is refused.
      if (!v.is_null() && v.kind() != Value::Kind::Integer) {
        const double d = v.AsDouble();
        if (std::trunc(d) != d || std::fabs(d) >= 9.2e18) return refuse("not a whole number");
      }
      return Status::Ok();
    case BatchType::kDouble:
      if (v.kind() == Value::Kind::Text) return refuse("not a number");
      return Status::Ok();
    case BatchType::kDecimal: {
      c.scratch.clear();
      if (v.is_null()) return Status::Ok();
      if (v.kind() == Value::Kind::Text) return refuse("not a number");
      int64_t t = 0;
      // An integer 12 becomes 12000 thousandths and is sent as ThousandthsText's exact digits; a
      // value past 17 digits, an infinity or a NaN fails one of the two tests.
      if (ToThousandths(v, &t) != DecimalConversion::Ok || !InDecimalRange(t))
        return refuse("not a number of 17 digits with 3 decimals");
      c.scratch = ThousandthsText(t);
      return Status::Ok();
    }
  }
  return Status::Ok();
}

Status OdbcBatch::Add(const Value* values, size_t count) {
  if (!st_) return Status::Error(kNotOpen, "The parameter array is not prepared");
  if (count != columns_.size())
    return Status::Error(-1, "A row of " + std::to_string(count) + " values for " + std::to_string(columns_.size()) +
                                 " parameters");
  // Every value is staged before any buffer changes, so a refused row leaves the block as it was.
  for (size_t i = 0; i < count; ++i) {
    Status s = Stage(i, values[i]);
    if (!s) return s;
  }
  // The block as the driver would read it with this row: every row at each column's widest cell.
  if (rows_ > 0) {
    bool full = rows_ >= limits_.rows;
    size_t bytes = 0;
    for (size_t i = 0; i < count && !full; ++i) {
      const Column& c = columns_[i];
      // Widening one cell widens them all: with 99 rows at width 10 and a new cell of 30, this
      // column counts 100 x 30 = 3000 bytes. Numbers count 8 bytes per row.
      if (Variable(c.type)) bytes += (rows_ + 1) * std::max({c.widest, c.scratch.size(), size_t{1}});
      else bytes += (rows_ + 1) * 8;
    }
    if (full || bytes > limits_.bytes) {
      // The earlier rows are sent first and this row opens the next block; if sending fails, the
      // row is not added and the block is gone.
      Status s = Flush();
      if (!s) return s;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    Column& c = columns_[i];
    const Value& v = values[i];
    // SQL_NULL_DATA marks a null; for texts, bytes and decimals the 0 becomes the length below,
    // and for numbers it only marks a value present.
    c.lengths.push_back(v.is_null() ? SQL_NULL_DATA : 0);
    switch (c.type) {
      case BatchType::kText:
      case BatchType::kBytes:
      case BatchType::kDecimal:
        c.offsets.push_back(c.arena.size());
        if (!v.is_null()) {
          c.lengths.back() = static_cast<SQLLEN>(c.scratch.size());
          c.arena += c.scratch;
          c.widest = std::max(c.widest, c.scratch.size());
        }
        break;
      case BatchType::kInteger:
        // Nulls still take a 0 placeholder so each array keeps one entry per row.
        if (v.kind() == Value::Kind::Integer) c.integers.push_back(v.integer());
        else c.integers.push_back(v.is_null() ? 0 : static_cast<SQLBIGINT>(v.AsDouble()));
        break;
      case BatchType::kDouble:
        if (v.kind() == Value::Kind::Integer) c.reals.push_back(static_cast<double>(v.integer()));
        else c.reals.push_back(v.is_null() ? 0.0 : v.AsDouble());
        break;
    }
  }
  ++rows_;
  return Status::Ok();
}

Status OdbcBatch::Flush() {
  // With no rows gathered, sending does nothing, even on an unprepared batch.
  if (rows_ == 0) return Status::Ok();
  if (!st_) return Status::Error(kNotOpen, "The parameter array is not prepared");
  auto st = static_cast<SQLHSTMT>(st_);
  const size_t n = rows_;
  // Rows the driver never reaches stay SQL_PARAM_UNUSED and count as not done.
  std::vector<SQLUSMALLINT> row_status(n, SQL_PARAM_UNUSED);
  SQLULEN processed = 0;
  // The statement keeps no pointer into this call's arrays once it is over.
  const auto release = [&] {
    SQLFreeStmt(st, SQL_CLOSE);
    SQLFreeStmt(st, SQL_RESET_PARAMS);
    SQLSetStmtAttr(st, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(st, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
  };
  // Also clears the gathered rows: a failed block is not sent again by a later Flush.
  const auto fail = [&](Status s) {
    release();
    Clear();
    return s;
  };
  // Bindings from an earlier block are dropped before the new arrays are bound.
  SQLFreeStmt(st, SQL_RESET_PARAMS);
  if (!Succeeded(SQLSetStmtAttr(st, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0)) ||
      !Succeeded(SQLSetStmtAttr(st, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(n)), 0)) ||
      !Succeeded(SQLSetStmtAttr(st, SQL_ATTR_PARAM_STATUS_PTR, row_status.data(), 0)) ||
      !Succeeded(SQLSetStmtAttr(st, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0)))
    return fail(Diagnostic(st, "SQLSetStmtAttr"));
  for (size_t i = 0; i < columns_.size(); ++i) {
    Column& c = columns_[i];
    const auto number = static_cast<SQLUSMALLINT>(i + 1);
    SQLRETURN r = SQL_ERROR;
    switch (c.type) {
      case BatchType::kText:
      case BatchType::kBytes:
      case BatchType::kDecimal: {
        // Fixed-width cells: the driver finds cell k at k times the width.
        const size_t width = std::max<size_t>(c.widest, 1);
        c.cells.assign(n * width, '\0');
        for (size_t k = 0; k < n; ++k) {
          // Null (negative) and empty cells copy nothing; their indicators tell the driver.
          if (c.lengths[k] > 0)
            std::memcpy(c.cells.data() + k * width, c.arena.data() + c.offsets[k], static_cast<size_t>(c.lengths[k]));
        }
        const bool bytes = c.type == BatchType::kBytes;
        // A decimal's text goes to a numeric(17,3) parameter, which the server reads exactly.
        if (c.type == BatchType::kDecimal)
          r = SQLBindParameter(st, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_NUMERIC, 17, 3, c.cells.data(),
                               static_cast<SQLLEN>(width), c.lengths.data());
        else
          r = SQLBindParameter(st, number, SQL_PARAM_INPUT, bytes ? SQL_C_BINARY : SQL_C_CHAR,
                               bytes ? SQL_LONGVARBINARY : SQL_VARCHAR, width, 0, c.cells.data(),
                               static_cast<SQLLEN>(width), c.lengths.data());
        break;
      }
      case BatchType::kInteger:
        // Fixed-size numbers need no buffer length; the driver reads one 8-byte value per row.
        r = SQLBindParameter(st, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, c.integers.data(), 0,
                             c.lengths.data());
        break;
      case BatchType::kDouble:
        r = SQLBindParameter(st, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, c.reals.data(), 0,
                             c.lengths.data());
        break;
    }
    if (!Succeeded(r)) return fail(Diagnostic(st, "SQLBindParameter"));
  }
  const SQLRETURN r = SQLExecute(st);
  // The row the driver stopped at: the first one not done, for the message.
  size_t stopped = n;
  // stopped stays n when every row reports success.
  for (size_t k = 0; k < n && stopped == n; ++k) {
    if (row_status[k] != SQL_PARAM_SUCCESS && row_status[k] != SQL_PARAM_SUCCESS_WITH_INFO) stopped = k;
  }
  // SQL_NO_DATA is not a failure: ODBC returns it for a searched update or delete that touches no
  // row.
  if (!Succeeded(r) && r != SQL_NO_DATA) {
    Status s = Diagnostic(st, "SQLExecute");
    // Rows are numbered from 1; when no row status shows where the driver stopped, row 1 is named.
    const std::string where = " (row " + std::to_string((stopped < n ? stopped : 0) + 1) + " of a block of " +
                              std::to_string(n) + ")";
    return fail(Status::Error(s.number(), s.description() + where));
  }
  // A driver that says it succeeded but did not do every row has not written the block.
  if (processed != n || stopped != n) {
    Status s = Diagnostic(st, "SQLExecute");
    return fail(Status::Error(s.number(), "Only " + std::to_string(processed) + " of " + std::to_string(n) +
                                             " rows of a parameter array were done: " + s.description()));
  }
  // Only a fully done block is counted in written_ and blocks_ and noted on the connection.
  release();
  written_ +=  static_cast<int64_t>(n);
  ++blocks_;
  cn_->NoteChange();
  Clear();
  return Status::Ok();
}

}  // namespace kyx::data
