#include "platform/data/odbc_connection.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/data/decimal.h"

namespace kyx::data {

struct OdbcConnection::Handles {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;
  // Set when a failure showed that the server has dropped the link (a restart or stop of the
  // database, a cut network): the connection then counts as closed, so that its owner opens a
  // new one instead of sending more statements down a dead link.
  bool lost = false;

  ~Handles() {
    if (connected) SQLDisconnect(dbc);
    if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

namespace {

bool Succeeded(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

Status Closed() { return Status::Error(kNotOpen, "The connection is closed"); }

// Whether a failure with this SQLSTATE, on this connection, means that the server has dropped
// the link: a state that says so (SqlStateMeansLinkLost), or the driver's own verdict where it
// keeps one (SQL_ATTR_CONNECTION_DEAD; psqlODBC sets it as soon as it has seen the server's
// goodbye or the socket close). psqlODBC passes PostgreSQL's "57P01" on for the first statement
// after a restart, then "08S01", and marks the connection dead with both; the state alone still
// counts, for a driver that keeps no verdict.
bool LinkLost(SQLHDBC dbc, const std::string& state) {
  if (SqlStateMeansLinkLost(state)) return true;
  if (dbc == SQL_NULL_HDBC) return false;
  SQLUINTEGER dead = SQL_CD_FALSE;
  return Succeeded(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
}

// The first diagnostic record of a handle as a status: the driver's native error number (or -1)
// and its message, prefixed with the SQLSTATE (also given in *state_out). When `link` is given
// and the failure shows that the server has dropped the link, the connection is marked lost.
Status Diagnostic(SQLSMALLINT type, SQLHANDLE handle, const char* what, OdbcConnection::Handles* link = nullptr,
                  std::string* state_out = nullptr);

Status Diagnostic(SQLSMALLINT type, SQLHANDLE handle, const char* what, OdbcConnection::Handles* link,
                  std::string* state_out) {
  SQLCHAR state[6] = {0};
  SQLCHAR text[1024] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  std::string message;
  std::string sqlstate;
  if (handle != SQL_NULL_HANDLE &&
      Succeeded(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length))) {
    const std::string utf8 = OdbcReason(reinterpret_cast<const char*>(text));
    Utf8ToCp1252(utf8, &message);
    sqlstate = reinterpret_cast<const char*>(state);
    message = sqlstate + " " + message;
  } else {
    message = std::string(what) + " failed";
  }
  if (link && link->connected && LinkLost(link->dbc, sqlstate)) link->lost = true;
  if (state_out) *state_out = sqlstate;
  return Status::Error(native != 0 ? native : -1, message);
}

std::string_view TrimEnd(std::string_view t) {
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n')) t.remove_suffix(1);
  return t;
}

bool NeedsBraces(std::string_view v) {
  for (char c : v) {
    if (c == ';' || c == '{' || c == '}' || c == '=' || c == ' ') return true;
  }
  return false;
}

std::string Keyword(const std::string& key, std::string_view value) {
  std::string out = key + "=";
  if (NeedsBraces(value)) {
    out += '{';
    for (char c : value) {
      out += c;
      if (c == '}') out += '}';
    }
    out += '}';
  } else {
    out += value;
  }
  return out + ";";
}

FieldType TypeOf(SQLSMALLINT sql_type) {
  switch (sql_type) {
    case SQL_CHAR: case SQL_VARCHAR: case SQL_WCHAR: case SQL_WVARCHAR: return FieldType::Text;
    case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR: return FieldType::LongText;
    case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIT: return FieldType::Int16;
    case SQL_INTEGER: return FieldType::Int32;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: return FieldType::Double;
    case SQL_NUMERIC: case SQL_DECIMAL: return FieldType::Numeric;
    default: return FieldType::Any;  // BIGINT, binaries, dates: values keep their own kind
  }
}

bool IsBinary(SQLSMALLINT t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }
bool IsInteger(SQLSMALLINT t) {
  return t == SQL_SMALLINT || t == SQL_TINYINT || t == SQL_BIT || t == SQL_INTEGER || t == SQL_BIGINT;
}
bool IsReal(SQLSMALLINT t) {
  return t == SQL_REAL || t == SQL_FLOAT || t == SQL_DOUBLE || t == SQL_NUMERIC || t == SQL_DECIMAL;
}

class OdbcStatement final : public Statement {
 public:
  OdbcStatement(OdbcConnection* cn, std::shared_ptr<OdbcConnection::Handles> h, SQLHSTMT st)
      : cn_(cn), h_(std::move(h)), st_(st) {}
  ~OdbcStatement() override {
    if (st_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, st_);
  }

  Status Bind(int position, const Value& value) override {
    if (position < 1) return Status::Error(kItemNotFound, "Parameter " + std::to_string(position) + " does not exist");
    Param& p = Slot(position);
    p.value = value;
    p.binary = false;
    return Status::Ok();
  }
  void BindBytes(int position, std::string_view bytes) {
    Param& p = Slot(position);
    p.value = Value(std::string(bytes));
    p.binary = true;
  }

  // A run that failed anywhere (describing, executing, fetching, reading a column) keeps
  // failing with the driver's reason until Reset: the caller never sees the end of the rows where
  // they were cut off.
  Status Step(bool* row) override {
    *row = false;
    if (!failure_.ok()) return failure_;
    if (!executed_) {
      Status s = Run();
      if (!s.ok()) return failure_ = s;
    }
    Describe();
    if (!failure_.ok()) return failure_;
    if (done_) return Status::Ok();
    SQLRETURN r = SQLFetch(st_);
    if (r == SQL_NO_DATA) {
      done_ = true;
      SQLCloseCursor(st_);
      return Status::Ok();
    }
    if (!Succeeded(r)) return failure_ = Diagnostic(SQL_HANDLE_STMT, st_, "SQLFetch", h_.get());
    for (size_t i = 0; i < columns_.size(); ++i) {
      Status s = Fetch(static_cast<SQLUSMALLINT>(i + 1), &row_[i]);
      if (!s.ok()) return failure_ = s;
    }
    *row = true;
    return Status::Ok();
  }

  void Reset() override {
    if (executed_ && !done_) SQLCloseCursor(st_);
    executed_ = false;
    done_ = false;
    // A statement that could not even be described is described again by its next run.
    if (!failure_.ok() && columns_.empty()) described_ = false;
    failure_ = Status::Ok();
  }

  int ColumnCount() const override {
    Describe();
    return static_cast<int>(columns_.size());
  }
  FieldInfo ColumnInfo(int i) const override {
    Describe();
    return i >= 0 && i < static_cast<int>(columns_.size()) ? columns_[static_cast<size_t>(i)].info : FieldInfo{};
  }
  std::string ColumnTable(int) const override { return ""; }
  std::string ColumnOrigin(int) const override { return ""; }
  void Read(int i, Value* out) const override {
    if (i < 0 || i >= static_cast<int>(row_.size())) {
      out->SetNull();
      return;
    }
    *out = row_[static_cast<size_t>(i)];
  }
  int64_t ChangedRows() const override { return changed_; }

 private:
  struct Param {
    Value value;
    bool binary = false;
    std::string buffer;
    double real = 0;
    SQLBIGINT integer = 0;
    SQLLEN indicator = 0;
  };
  struct Column {
    FieldInfo info;
    SQLSMALLINT sql_type = 0;
  };

  Param& Slot(int position) {
    if (params_.size() < static_cast<size_t>(position)) params_.resize(static_cast<size_t>(position));
    return params_[static_cast<size_t>(position - 1)];
  }

  // Reads the result columns once: after SQLPrepare when the driver can tell them, else by
  // running the statement (then the first Step fetches from that run). A failure is kept for
  // Step to return: the server's refusal of the statement (psqlODBC describes a prepared
  // statement by asking the server, which already says that a table does not exist), or of its
  // run. Only a driver that cannot describe before the run (function sequence error, not
  // supported) gets the run instead.
  void Describe() const {
    if (described_) return;
    described_ = true;
    SQLSMALLINT n = 0;
    const SQLRETURN r = SQLNumResultCols(st_, &n);
    if (!Succeeded(r)) {
      n = 0;
      std::string state;
      Status s = Diagnostic(SQL_HANDLE_STMT, st_, "SQLNumResultCols", h_.get(), &state);
      if (executed_ || !(state == "HY010" || state == "IM001" || state == "HYC00")) failure_ = s;
    }
    if (failure_.ok() && n == 0 && !executed_ && params_.empty()) {
      auto* self = const_cast<OdbcStatement*>(this);
      Status s = self->Run();
      if (!s.ok()) failure_ = s;
      else if (!Succeeded(SQLNumResultCols(st_, &n)))
        failure_ = Diagnostic(SQL_HANDLE_STMT, st_, "SQLNumResultCols", h_.get());
    }
    columns_.clear();
    for (SQLSMALLINT i = 1; i <= n; ++i) {
      SQLCHAR name[256] = {0};
      SQLSMALLINT name_length = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      Column c;
      if (Succeeded(SQLDescribeCol(st_, static_cast<SQLUSMALLINT>(i), name, sizeof name, &name_length, &type, &size,
                                   &digits, &nullable))) {
        Utf8ToCp1252(reinterpret_cast<const char*>(name), &c.info.name);
        c.sql_type = type;
        c.info.type = TypeOf(type);
        if (c.info.type == FieldType::Text || c.info.type == FieldType::LongText)
          c.info.size = size > 0 && size < 1000000 ? static_cast<int>(size) : 255;
      }
      columns_.push_back(std::move(c));
    }
    row_.assign(columns_.size(), Value());
  }

  Status Run() {
    SQLFreeStmt(st_, SQL_RESET_PARAMS);
    for (size_t i = 0; i < params_.size(); ++i) {
      Param& p = params_[i];
      const auto n = static_cast<SQLUSMALLINT>(i + 1);
      SQLRETURN r;
      switch (p.value.kind()) {
        case Value::Kind::Null:
          p.indicator = SQL_NULL_DATA;
          r = SQLBindParameter(st_, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0, &p.indicator);
          break;
        case Value::Kind::Integer:
          p.integer = p.value.integer();
          p.indicator = 0;
          r = SQLBindParameter(st_, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.integer, 0, &p.indicator);
          break;
        case Value::Kind::Double:
          p.real = p.value.real();
          p.indicator = 0;
          r = SQLBindParameter(st_, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &p.real, 0, &p.indicator);
          break;
        default:
          // A decimal travels as its exact text, which the server reads into its numeric column.
          if (p.value.kind() == Value::Kind::Decimal) p.buffer = p.value.AsText();
          else if (p.binary) p.buffer = p.value.text();
          else Cp1252ToUtf8(p.value.text(), &p.buffer);
          p.indicator = static_cast<SQLLEN>(p.buffer.size());
          r = SQLBindParameter(st_, n, SQL_PARAM_INPUT, p.binary ? SQL_C_BINARY : SQL_C_CHAR,
                               p.binary ? SQL_LONGVARBINARY : SQL_VARCHAR,
                               std::max<SQLULEN>(p.buffer.size(), 1), 0, p.buffer.data(),
                               static_cast<SQLLEN>(p.buffer.size()), &p.indicator);
          break;
      }
      if (!Succeeded(r)) return Diagnostic(SQL_HANDLE_STMT, st_, "SQLBindParameter", h_.get());
    }
    SQLRETURN r = SQLExecute(st_);
    executed_ = true;
    done_ = false;
    changed_ = 0;
    if (r == SQL_NO_DATA) {
      done_ = true;
      return Status::Ok();
    }
    if (!Succeeded(r)) {
      done_ = true;
      return Diagnostic(SQL_HANDLE_STMT, st_, "SQLExecute", h_.get());
    }
    SQLSMALLINT n = 0;
    SQLNumResultCols(st_, &n);
    if (n == 0) {
      SQLLEN rows = 0;
      if (Succeeded(SQLRowCount(st_, &rows)) && rows > 0) changed_ = rows;
      cn_->NoteChange();
      done_ = true;
    }
    return Status::Ok();
  }

  // Column `n` of the fetched row, in pieces when it is long.
  Status Fetch(SQLUSMALLINT n, Value* out) {
    const SQLSMALLINT type = columns_[n - 1].sql_type;
    SQLLEN indicator = 0;
    SQLRETURN r;
    if (IsInteger(type)) {
      SQLBIGINT v = 0;
      r = SQLGetData(st_, n, SQL_C_SBIGINT, &v, 0, &indicator);
      if (!Succeeded(r)) return Diagnostic(SQL_HANDLE_STMT, st_, "SQLGetData", h_.get());
      if (indicator == SQL_NULL_DATA) out->SetNull();
      else out->AssignInteger(v);
      return Status::Ok();
    }
    if (type == SQL_NUMERIC || type == SQL_DECIMAL) {
      // A decimal as its text: up to three places it is the exact decimal (a numeric(17,3)
      // column or its sum); with more, the nearest double.
      char text[64];
      r = SQLGetData(st_, n, SQL_C_CHAR, text, sizeof text, &indicator);
      if (!Succeeded(r)) return Diagnostic(SQL_HANDLE_STMT, st_, "SQLGetData", h_.get());
      if (indicator == SQL_NULL_DATA) {
        out->SetNull();
        return Status::Ok();
      }
      const std::string_view t(text, std::strlen(text));
      const size_t point = t.find('.');
      int64_t thousandths = 0;
      if ((point == std::string_view::npos || t.size() - point - 1 <= 3) &&
          ToThousandths(Value(t), &thousandths) == DecimalConversion::Ok) {
        out->AssignDecimal(thousandths);
      } else {
        Value number;
        if (!ParseNumber(t, &number)) return Status::Error(kTypeMismatch, "Not a number: " + std::string(t));
        out->AssignDouble(number.AsDouble());
      }
      return Status::Ok();
    }
    if (IsReal(type)) {
      double v = 0;
      r = SQLGetData(st_, n, SQL_C_DOUBLE, &v, 0, &indicator);
      if (!Succeeded(r)) return Diagnostic(SQL_HANDLE_STMT, st_, "SQLGetData", h_.get());
      if (indicator == SQL_NULL_DATA) out->SetNull();
      else out->AssignDouble(v);
      return Status::Ok();
    }
    const bool binary = IsBinary(type);
    const SQLSMALLINT c_type = binary ? SQL_C_BINARY : SQL_C_CHAR;
    const SQLLEN terminator = binary ? 0 : 1;
    bytes_.clear();
    char piece[8192];
    for (;;) {
      r = SQLGetData(st_, n, c_type, piece, sizeof piece, &indicator);
      if (r == SQL_NO_DATA) break;
      if (!Succeeded(r)) return Diagnostic(SQL_HANDLE_STMT, st_, "SQLGetData", h_.get());
      if (indicator == SQL_NULL_DATA) {
        out->SetNull();
        return Status::Ok();
      }
      const SQLLEN room = static_cast<SQLLEN>(sizeof piece) - terminator;
      const SQLLEN got = indicator == SQL_NO_TOTAL || indicator > room ? room : indicator;
      bytes_.append(piece, static_cast<size_t>(got));
      if (r == SQL_SUCCESS) break;  // the last piece
    }
    if (binary) out->AssignText(bytes_);
    else {
      std::string text;
      Utf8ToCp1252(bytes_, &text);
      out->AssignText(text);
    }
    return Status::Ok();
  }

  OdbcConnection* cn_;
  std::shared_ptr<OdbcConnection::Handles> h_;  // keeps the connection's handles alive
  SQLHSTMT st_;
  std::vector<Param> params_;
  mutable std::vector<Column> columns_;
  mutable std::vector<Value> row_;
  mutable bool described_ = false;
  mutable Status failure_;  // the failure of the current run, returned by Step until Reset
  bool executed_ = false, done_ = false;
  int64_t changed_ = 0;
  std::string bytes_;
};

// The rows a psqlODBC cursor fetches at a time: what one block of a result costs in memory.
constexpr char kBlockCursor[] = "UseDeclareFetch=1;Fetch=5000;";

// Keywords and driver names compare without regard to case, as the driver manager compares them.
bool SameKey(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The keywords of a connection string in order, each with its value (braces taken off, "}}"
// inside braces meaning "}"); `visit` returns true to stop.
template <typename Visit>
void EachKeyword(std::string_view text, Visit visit) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t equals = text.find('=', i);
    if (equals == std::string_view::npos) return;
    std::string_view key = text.substr(i, equals - i);
    while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    std::string value;
    size_t j = equals + 1;
    if (j < text.size() && text[j] == '{') {
      for (++j; j < text.size(); ++j) {
        if (text[j] == '}') {
          if (j + 1 < text.size() && text[j + 1] == '}') {
            value += '}';
            ++j;
            continue;
          }
          ++j;
          break;
        }
        value += text[j];
      }
      j = text.find(';', j);
    } else {
      const size_t end = text.find(';', j);
      value = std::string(text.substr(j, end == std::string_view::npos ? std::string_view::npos : end - j));
      j = end;
    }
    if (visit(key, value)) return;
    if (j == std::string_view::npos) return;
    i = j + 1;
  }
}

// The value of `key` in a connection string ("" when it is not there).
std::string KeywordValue(std::string_view text, std::string_view key) {
  std::string found;
  EachKeyword(text, [&](std::string_view k, const std::string& v) {
    if (!SameKey(k, key)) return false;
    found = v;
    return true;
  });
  return found;
}

// Whether a connection string sets `key`.
bool HasKeyword(std::string_view text, std::string_view key) {
  bool found = false;
  EachKeyword(text, [&](std::string_view k, const std::string&) { return found = SameKey(k, key); });
  return found;
}

// A connection string with psqlODBC's block-cursor keywords after its own.
std::string WithBlockCursor(std::string text) {
  if (!text.empty() && text.back() != ';') text += ';';
  return text + kBlockCursor;
}

// psqlODBC's libraries are psqlodbca.so and psqlodbcw.so (its SQL_DRIVER_NAME too).
bool IsPsqlOdbcLibrary(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return file.size() >= 8 && SameKey(file.substr(0, 8), "psqlodbc");
}

// Whether the driver that DRIVER= names is psqlODBC: a library named directly, or a driver
// registered (odbcinst.ini) with psqlODBC's library.
bool RegisteredAsPsqlOdbc(SQLHENV env, const std::string& driver) {
  if (driver.empty()) return false;
  if (IsPsqlOdbcLibrary(driver)) return true;
  SQLCHAR name[256];
  SQLCHAR attributes[2048];
  SQLSMALLINT name_length = 0, attributes_length = 0;
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
       Succeeded(SQLDrivers(env, direction, name, sizeof name, &name_length, attributes, sizeof attributes,
                            &attributes_length));
       direction = SQL_FETCH_NEXT) {
    if (!SameKey(reinterpret_cast<const char*>(name), driver)) continue;
    // "key=value" entries, each ended by a zero byte, the list by a second one.
    const char* p = reinterpret_cast<const char*>(attributes);
    const size_t length = static_cast<size_t>(std::max<SQLSMALLINT>(attributes_length, 0));
    const char* end = p + std::min(length, sizeof attributes);
    while (p < end && *p) {
      const std::string_view entry(p, strnlen(p, static_cast<size_t>(end - p)));
      const size_t equals = entry.find('=');
      if (equals != std::string_view::npos && SameKey(entry.substr(0, equals), "Driver"))
        return IsPsqlOdbcLibrary(entry.substr(equals + 1));
      p += entry.size() + 1;
    }
    return false;
  }
  return false;
}

}  // namespace

bool SqlStateMeansLinkLost(std::string_view sqlstate) {
  return sqlstate.substr(0, 2) == "08" || sqlstate.substr(0, 3) == "57P";
}

std::string OdbcReason(std::string_view driver_text) {
  const std::string_view whole = TrimEnd(driver_text);
  const std::size_t note = whole.find(";\n");
  if (note == std::string_view::npos) return std::string(whole);
  const std::string_view reason = TrimEnd(whole.substr(0, note));
  return std::string(reason.empty() ? whole : reason);
}

std::string OdbcConnectionString(const OdbcTarget& t) {
  const char* driver = std::getenv("KYX_ODBC_DRIVER");
  std::string s = Keyword("DRIVER", driver && *driver ? driver : "FreeTDS");
  s += Keyword("SERVER", t.server);
  if (!t.database.empty()) s += Keyword("DATABASE", t.database);
  s += Keyword("UID", t.user);
  if (!t.password.empty()) s += Keyword("PWD", t.password);
  if (const char* extra = std::getenv("KYX_ODBC_EXTRA"); extra && *extra) {
    s += extra;
    if (s.back() != ';') s += ';';
  }
  return s;
}

OdbcConnection::OdbcConnection() = default;
OdbcConnection::~OdbcConnection() { Close(); }

Status OdbcConnection::Open(const OdbcTarget& target, int timeout_seconds) {
  return OpenString(OdbcConnectionString(target), timeout_seconds);
}

Status OdbcConnection::OpenString(const std::string& connection_string, int timeout_seconds) {
  Close();
  auto h = std::make_shared<Handles>();
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h->env)))
    return Status::Error(-1, "The ODBC environment cannot be created");
  SQLSetEnvAttr(h->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, h->env, &h->dbc)))
    return Diagnostic(SQL_HANDLE_ENV, h->env, "SQLAllocHandle");
  SQLSetConnectAttr(h->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(timeout_seconds)), 0);
  SQLSetConnectAttr(h->dbc, SQL_ATTR_CONNECTION_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(timeout_seconds)), 0);
  const auto connect = [&h](const std::string& text) {
    std::string utf8;
    Cp1252ToUtf8(text, &utf8);
    std::vector<SQLCHAR> in(utf8.begin(), utf8.end());
    in.push_back(0);
    SQLCHAR out[1024];
    SQLSMALLINT out_length = 0;
    SQLRETURN r =
        SQLDriverConnect(h->dbc, nullptr, in.data(), SQL_NTS, out, sizeof out, &out_length, SQL_DRIVER_NOPROMPT);
    if (!Succeeded(r)) return Diagnostic(SQL_HANDLE_DBC, h->dbc, "SQLDriverConnect");
    h->connected = true;
    return Status::Ok();
  };
  // psqlODBC reads a whole result into memory when the statement runs, unless its connection
  // asks for a cursor read in blocks; the program asks for it whenever the driver is psqlODBC
  // (and the connection string does not choose otherwise). The driver is known from its
  // registration before connecting; a connection string that names it another way (a data
  // source) is found out by the driver's own name once connected, and connected again.
  const bool chosen = HasKeyword(connection_string, "UseDeclareFetch");
  const bool asked = !chosen && RegisteredAsPsqlOdbc(h->env, KeywordValue(connection_string, "DRIVER"));
  Status s = connect(asked ? WithBlockCursor(connection_string) : connection_string);
  if (!s.ok()) return s;
  SQLCHAR name[128] = {0};
  SQLSMALLINT name_length = 0;
  if (!chosen && !asked && Succeeded(SQLGetInfo(h->dbc, SQL_DRIVER_NAME, name, sizeof name, &name_length)) &&
      IsPsqlOdbcLibrary(reinterpret_cast<const char*>(name))) {
    SQLDisconnect(h->dbc);
    h->connected = false;
    s = connect(WithBlockCursor(connection_string));
    if (!s.ok()) return s;
  }
  name[0] = 0;
  if (Succeeded(SQLGetInfo(h->dbc, SQL_DBMS_NAME, name, sizeof name, &name_length)))
    dbms_ = reinterpret_cast<const char*>(name);
  h_ = std::move(h);
  in_transaction_ = false;
  return Status::Ok();
}

bool OdbcConnection::IsOpen() const { return h_ && h_->connected && !h_->lost; }

Status OdbcConnection::CheckLink() {
  if (!IsOpen()) return Closed();
  SQLHSTMT st = SQL_NULL_HSTMT;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, h_->dbc, &st)))
    return Diagnostic(SQL_HANDLE_DBC, h_->dbc, "SQLAllocHandle", h_.get());
  SQLCHAR sql[] = "SELECT 1";
  Status s = Status::Ok();
  SQLRETURN r = SQLExecDirect(st, sql, SQL_NTS);
  if (!Succeeded(r)) s = Diagnostic(SQL_HANDLE_STMT, st, "SQLExecDirect", h_.get());
  else SQLCloseCursor(st);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return s;
}

Status OdbcConnection::Close() {
  if (h_ && in_transaction_) Rollback();
  h_.reset();  // statements still alive keep the handles until they go
  in_transaction_ = false;
  return Status::Ok();
}

Status OdbcConnection::Execute(std::string_view sql, int64_t* rows_affected) {
  std::unique_ptr<Statement> st;
  Status s = Prepare(sql, &st);
  if (!s.ok()) return s;
  s = st->Run();
  if (rows_affected) *rows_affected = st->ChangedRows();
  return s;
}

Status OdbcConnection::Prepare(std::string_view sql, std::unique_ptr<Statement>* out) {
  if (!IsOpen()) return Closed();
  SQLHSTMT st = SQL_NULL_HSTMT;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, h_->dbc, &st)))
    return Diagnostic(SQL_HANDLE_DBC, h_->dbc, "SQLAllocHandle", h_.get());
  auto statement = std::make_unique<OdbcStatement>(this, h_, st);
  // Rows are read once, front to back, and never changed through the result: the cheapest
  // cursor a driver has, which streams its rows (FreeTDS reads them off the wire as they are
  // fetched; psqlODBC fetches in blocks through the cursor its connection keywords ask for, see
  // OpenString). A driver that offers nothing else keeps its default, which is the same.
  SQLSetStmtAttr(st, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
  SQLSetStmtAttr(st, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);
  std::string utf8;
  Cp1252ToUtf8(sql, &utf8);
  std::vector<SQLCHAR> text(utf8.begin(), utf8.end());
  text.push_back(0);
  if (!Succeeded(SQLPrepare(st, text.data(), SQL_NTS))) return Diagnostic(SQL_HANDLE_STMT, st, "SQLPrepare", h_.get());
  *out = std::move(statement);
  return Status::Ok();
}

Status OdbcConnection::BeginTransaction() {
  if (!IsOpen()) return Closed();
  if (in_transaction_) return Status::Error(-1, "A transaction is already open");
  if (!Succeeded(SQLSetConnectAttr(h_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
    return Diagnostic(SQL_HANDLE_DBC, h_->dbc, "BeginTrans", h_.get());
  in_transaction_ = true;
  return Status::Ok();
}

Status OdbcConnection::Commit() {
  // A link found lost still gets the request, so that the caller learns the driver's reason.
  if (!h_ || !h_->connected) return Closed();
  if (!in_transaction_) return Status::Error(-1, "No transaction is open");
  SQLRETURN r = SQLEndTran(SQL_HANDLE_DBC, h_->dbc, SQL_COMMIT);
  Status s = Succeeded(r) ? Status::Ok() : Diagnostic(SQL_HANDLE_DBC, h_->dbc, "CommitTrans", h_.get());
  SQLSetConnectAttr(h_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  in_transaction_ = false;
  return s;
}

Status OdbcConnection::Rollback() {
  if (!h_ || !h_->connected) return Closed();
  if (!in_transaction_) return Status::Error(-1, "No transaction is open");
  SQLRETURN r = SQLEndTran(SQL_HANDLE_DBC, h_->dbc, SQL_ROLLBACK);
  Status s = Succeeded(r) ? Status::Ok() : Diagnostic(SQL_HANDLE_DBC, h_->dbc, "RollbackTrans", h_.get());
  SQLSetConnectAttr(h_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  in_transaction_ = false;
  ++changes_;
  return s;
}

std::string OdbcConnection::QuoteName(std::string_view name) const {
  bool plain = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  for (char c : name) {
    plain = plain && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
  }
  return plain ? std::string(name) : Connection::QuoteName(name);
}

std::string OdbcConnection::ColumnType(const FieldInfo& f) const {
  const bool sql_server = dbms_.find("SQL Server") != std::string::npos;
  switch (f.type) {
    case FieldType::Text: return "VARCHAR(" + std::to_string(f.size) + ")";
    case FieldType::Int16: return "SMALLINT";
    case FieldType::Int32: return "INT";
    case FieldType::Double: return "FLOAT";
    case FieldType::Numeric: return "NUMERIC(17,3)";
    case FieldType::LongText: return sql_server ? "VARCHAR(MAX)" : "TEXT";
    case FieldType::Any: return "";
  }
  return "";
}

Status OdbcConnection::ListTables(std::vector<std::string>* tables) {
  tables->clear();
  if (!IsOpen()) return Closed();
  SQLHSTMT h = SQL_NULL_HSTMT;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, h_->dbc, &h)))
    return Diagnostic(SQL_HANDLE_DBC, h_->dbc, "SQLTables", h_.get());
  SQLCHAR type[] = "TABLE";
  SQLRETURN r = SQLTables(h, nullptr, 0, nullptr, 0, nullptr, 0, type, SQL_NTS);
  Status s = Succeeded(r) ? Status::Ok() : Diagnostic(SQL_HANDLE_STMT, h, "SQLTables", h_.get());
  while (s.ok()) {
    r = SQLFetch(h);
    if (r == SQL_NO_DATA) break;
    if (!Succeeded(r)) {
      s = Diagnostic(SQL_HANDLE_STMT, h, "SQLTables", h_.get());
      break;
    }
    SQLCHAR name[256] = {0};
    SQLLEN indicator = 0;
    if (Succeeded(SQLGetData(h, 3, SQL_C_CHAR, name, sizeof name, &indicator)) && indicator != SQL_NULL_DATA) {
      std::string t;
      Utf8ToCp1252(reinterpret_cast<const char*>(name), &t);
      tables->push_back(t);
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, h);
  return s;
}

Status OdbcConnection::ListColumns(std::string_view table, std::vector<FieldInfo>* columns) {
  columns->clear();
  if (!IsOpen()) return Closed();
  // The columns as a query on the table describes them: the same names and types the program's
  // recordsets see, whatever case the server keeps its catalog in.
  std::unique_ptr<Statement> st;
  Status s = Prepare("SELECT * FROM " + QuoteName(table) + " WHERE 1=0", &st);
  if (!s.ok()) return s;
  bool row = false;
  s = st->Step(&row);
  if (!s.ok()) return Status::Error(kItemNotFound, "Table " + std::string(table) + ": " + s.description());
  for (int i = 0; i < st->ColumnCount(); ++i) columns->push_back(st->ColumnInfo(i));
  st->Reset();
  return Status::Ok();
}

Status OdbcConnection::ListIndexes(std::string_view table, std::vector<IndexInfo>* indexes) {
  indexes->clear();
  if (!IsOpen()) return Closed();
  return Status::Error(kNotSupported, "The indexes of " + std::string(table) + " cannot be listed over ODBC");
}

std::string OdbcConnection::StoredIndexName(std::string_view table, std::string_view index) const {
  return std::string(index) + "__" + std::string(table);
}

bool BindOdbcBytes(Statement& statement, int position, std::string_view bytes) {
  auto* st = dynamic_cast<OdbcStatement*>(&statement);
  if (!st || position < 1) return false;
  st->BindBytes(position, bytes);
  return true;
}

std::shared_ptr<void> OdbcConnection::NativeHandle() const {
  if (!h_ || !h_->connected) return nullptr;
  return std::shared_ptr<void>(h_, h_->dbc);
}

}  // namespace kyx::data
