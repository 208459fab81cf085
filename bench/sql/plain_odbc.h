/*
 * Connects once in the constructor without prompting, keeps the outcome for ok(), and disconnects
 * in the destructor only if that connection succeeded. Read runs a query and copies every fetched
 * cell through SQLGetData, in 64 KiB chunks, into per-column strings and length indicators. Insert
 * regroups those cells block by block into fixed-width buffers, then prepares one INSERT and
 * executes it once per block inside a manual-commit transaction timed by the caller's clock.
 * Failed executions leave the first diagnostic record's state and text in error().
 */
#pragma once
// The plain ODBC client of the SQL benchmark: the ODBC API alone, none of our code, standing for
// the fastest a client can insert rows through the driver. A table is read whole into memory as
// column-wise text (every value as the driver writes it out), then inserted into another table of
// the same columns with one prepared INSERT, parameter arrays of `block` rows bound column by
// column, and one transaction committed at the end.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kyx::bench {

class PlainOdbc {
 public:
  struct Column {
    bool binary = false;
    std::vector<std::string> cells;
    std::vector<SQLLEN> lengths;  // length or SQL_NULL_DATA
  };
  struct Table {
    std::vector<Column> columns;
    size_t rows = 0;
  };

  explicit PlainOdbc(const std::string& connection) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    // ODBC takes a mutable SQLCHAR*, so the text is copied with a terminating zero and passed as
    // SQL_NTS.
    std::vector<SQLCHAR> c(connection.begin(), connection.end());
    c.push_back(0);
    ok_ = Ok(SQLDriverConnect(dbc_, nullptr, c.data(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
  }
  ~PlainOdbc() {
    if (ok_) SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
  PlainOdbc(const PlainOdbc&) = delete;
  PlainOdbc& operator=(const PlainOdbc&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  bool Execute(const std::string& sql) {
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
    std::vector<SQLCHAR> t(sql.begin(), sql.end());
    t.push_back(0);
    const SQLRETURN r = SQLExecDirect(st, t.data(), SQL_NTS);
    // SQL_NO_DATA also counts as success: in ODBC 3 an UPDATE or DELETE that touches no row
    // returns it.
    const bool good = Ok(r) || r == SQL_NO_DATA;
    if (!good) Diagnose(SQL_HANDLE_STMT, st);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return good;
  }

  // Every row of `sql` (binary columns as bytes, any other as the driver's text).
  bool Read(const std::string& sql, Table* out) {
    *out = Table{};
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
    std::vector<SQLCHAR> t(sql.begin(), sql.end());
    t.push_back(0);
    if (!Ok(SQLExecDirect(st, t.data(), SQL_NTS))) {
      Diagnose(SQL_HANDLE_STMT, st);
      SQLFreeHandle(SQL_HANDLE_STMT, st);
      return false;
    }
    SQLSMALLINT n = 0;
    SQLNumResultCols(st, &n);
    out->columns.resize(static_cast<size_t>(n));
    for (SQLSMALLINT i = 1; i <= n; ++i) {
      SQLCHAR name[256];
      SQLSMALLINT name_length = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      SQLDescribeCol(st, static_cast<SQLUSMALLINT>(i), name, sizeof name, &name_length, &type, &size, &digits, &nullable);
      // Only the three binary SQL types are fetched as bytes; every other type is fetched as
      // SQL_C_CHAR text.
      out->columns[static_cast<size_t>(i - 1)].binary =
          type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
    }
    std::vector<char> chunk(1 << 16);
    // The loop ends on SQL_NO_DATA or on any fetch error, and the rows fetched so far are kept
    // either way.
    while (Ok(SQLFetch(st))) {
      for (SQLSMALLINT i = 1; i <= n; ++i) {
        Column& c = out->columns[static_cast<size_t>(i - 1)];
        std::string cell;
        SQLLEN indicator = 0;
        bool null = false;
        for (;;) {
          const SQLRETURN r = SQLGetData(st, static_cast<SQLUSMALLINT>(i), c.binary ? SQL_C_BINARY : SQL_C_CHAR,
                                         chunk.data(), static_cast<SQLLEN>(chunk.size()), &indicator);
          if (r == SQL_NO_DATA) break;
          // A failed SQLGetData ends the cell with whatever was appended, and the cell is stored
          // as not null.
          if (!Ok(r)) break;
          if (indicator == SQL_NULL_DATA) {
            null = true;
            break;
          }
          // For text the driver writes a terminating zero, so a full chunk holds 65535 characters.
          // For example, a 70000-character value first returns SQL_SUCCESS_WITH_INFO with
          // indicator 70000, so 65535 characters are appended. The next call returns SQL_SUCCESS
          // with indicator 4465, and those 4465 are appended.
          const SQLLEN room = static_cast<SQLLEN>(chunk.size()) - (c.binary ? 0 : 1);
          const SQLLEN got = indicator == SQL_NO_TOTAL || indicator > room ? room : indicator;
          cell.append(chunk.data(), static_cast<size_t>(got));
          // SQL_SUCCESS_WITH_INFO here means the value was truncated, so the loop fetches the next
          // part.
          if (r == SQL_SUCCESS) break;
        }
        // A NULL is kept as an empty cell with SQL_NULL_DATA, which Insert hands back to the
        // driver as the indicator.
        c.lengths.push_back(null ? SQL_NULL_DATA : static_cast<SQLLEN>(cell.size()));
        c.cells.push_back(std::move(cell));
      }
      ++out->rows;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return true;
  }

  // Inserts `rows` into `table` (same columns), `block` rows per parameter array, one
  // transaction. The cells are laid out in fixed-width arrays before the clock starts.
  bool Insert(const std::string& table, const Table& rows, size_t block, double* seconds,
              double (*now)()) {
    const size_t nc = rows.columns.size();
    std::string sql = "INSERT INTO " + table + " VALUES (";
    for (size_t i = 0; i < nc; ++i) sql += i ? ", ?" : "?";
    sql += ")";
    // The arrays of every block, ready before the clock starts.
    struct Block {
      size_t rows = 0;
      std::vector<std::string> cells;        // per column: rows x width
      std::vector<size_t> widths;
      std::vector<std::vector<SQLLEN>> lengths;
    };
    std::vector<Block> blocks;
    // block must be at least 1, since first advances by block.
    for (size_t first = 0; first < rows.rows; first += block) {
      Block b;
      b.rows = std::min(block, rows.rows - first);
      for (size_t c = 0; c < nc; ++c) {
        const Column& col = rows.columns[c];
        size_t w = 1;
        // The width is the block's longest cell, plus one for a text column's zero, and never less
        // than 1. For example, text cells "ab" and "abcd" give a width of 5, a 10-byte buffer, and
        // row k at offset k*5.
        for (size_t k = 0; k < b.rows; ++k) w = std::max(w, col.cells[first + k].size() + (col.binary ? 0 : 1));
        std::string cells(b.rows * w, '\0');
        std::vector<SQLLEN> lengths(b.rows);
        for (size_t k = 0; k < b.rows; ++k) {
          const std::string& s = col.cells[first + k];
          std::memcpy(cells.data() + k * w, s.data(), s.size());
          // These are the lengths Read recorded, so NULLs keep SQL_NULL_DATA and the driver never
          // relies on the zero padding.
          lengths[k] = col.lengths[first + k];
        }
        b.cells.push_back(std::move(cells));
        b.widths.push_back(w);
        b.lengths.push_back(std::move(lengths));
      }
      blocks.push_back(std::move(b));
    }
    // The timed span covers the autocommit switch, the prepare, every execute and the commit, but
    // not the layout above.
    const double start = now();
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
    std::vector<SQLCHAR> t(sql.begin(), sql.end());
    t.push_back(0);
    bool good = Ok(SQLPrepare(st, t.data(), SQL_NTS));
    // With column-wise binding, row k of parameter c is read at b.cells[c] + k * width and its
    // length at lengths[c][k].
    SQLSetStmtAttr(st, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    for (Block& b : blocks) {
      if (!good) break;
      // Only the last block can have fewer rows than block.
      SQLSetStmtAttr(st, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(b.rows), 0);
      for (size_t c = 0; c < nc; ++c) {
        const bool bin = rows.columns[c].binary;
        // Each block owns its own buffers, so every parameter is bound again before each execute.
        SQLBindParameter(st, static_cast<SQLUSMALLINT>(c + 1), SQL_PARAM_INPUT, bin ? SQL_C_BINARY : SQL_C_CHAR,
                         bin ? SQL_LONGVARBINARY : SQL_VARCHAR, b.widths[c], 0, b.cells[c].data(),
                         static_cast<SQLLEN>(b.widths[c]), b.lengths[c].data());
      }
      const SQLRETURN r = SQLExecute(st);
      good = Ok(r);
      if (!good) Diagnose(SQL_HANDLE_STMT, st);
      // SQL_CLOSE discards any pending results, so the same prepared statement can be executed for
      // the next block.
      SQLFreeStmt(st, SQL_CLOSE);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    // The transaction is committed only if the prepare and every execute succeeded, and rolled
    // back otherwise. A failed commit or rollback also makes the call fail.
    good = Ok(SQLEndTran(SQL_HANDLE_DBC, dbc_, good ? SQL_COMMIT : SQL_ROLLBACK)) && good;
    // Autocommit is restored so that later Execute calls commit on their own.
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    *seconds = now() - start;
    return good;
  }

 private:
  static bool Ok(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }
  void Diagnose(SQLSMALLINT type, SQLHANDLE h) {
    SQLCHAR state[6] = {0}, text[1024] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Only the first diagnostic record is kept, and error_ is left as it was when there is none.
    if (Ok(SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &length)))
      error_ = std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(text);
  }

  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool ok_ = false;
  std::string error_;
};

}  // namespace kyx::bench
