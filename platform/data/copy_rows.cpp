#include "platform/data/copy_rows.h"

#include <sqlite3.h>

#include <memory>
#include <optional>

#include "platform/data/sqlite_connection.h"
#include "platform/data/sqlite_error.h"
#include "platform/data/sqlite_progress.h"

namespace kyx::data {

namespace {

constexpr const char* kSourceSchema = "kyx_copy_source";

std::string InsertHead(const Connection& target, std::string_view schema, std::string_view table,
                       const std::vector<std::string>& columns) {
  std::string sql = "INSERT INTO ";
  if (!schema.empty()) sql += std::string(schema) + ".";
  sql += target.QuoteName(table) + " (";
  for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + target.QuoteName(columns[i]);
  return sql + ") ";
}

// The rows inserted so far, watched from SQLite's progress handler (it runs every few thousand
// steps of the statement): the row id of the last row the statement inserted, less the largest
// one before it, is the count. Reading it leaves the connection alone, as a progress handler must.
struct Watch {
  sqlite3* db = nullptr;
  int64_t base = 0, next = 0, every = 1;
  const std::function<void(int64_t)>* progress = nullptr;

  bool operator()() {
    const int64_t rows = sqlite3_last_insert_rowid(db) - base;
    if (rows >= next) {
      next = (rows / every + 1) * every;
      (*progress)(rows);
    }
    return false;  // the copy is watched, never stopped
  }
};

// The one value of a query (0 when it has none).
int64_t OneValue(SqliteConnection& cn, const std::string& sql) {
  std::unique_ptr<Statement> st;
  bool row = false;
  if (!cn.Prepare(sql, &st).ok() || !st->Step(&row).ok() || !row) return 0;
  const Value v = st->Read(0);
  return v.is_null() ? 0 : v.AsInteger();
}

int64_t LargestRowId(SqliteConnection& target, std::string_view table) {
  return OneValue(target, "SELECT max(rowid) FROM main." + target.QuoteName(table));
}

int64_t Pragma(SqliteConnection& target, const char* name) { return OneValue(target, std::string("PRAGMA main.") + name); }

Status CopySqlite(SqliteConnection& source, std::string_view select, SqliteConnection& target, std::string_view table,
                  const std::vector<std::string>& columns, int64_t* copied,
                  const std::function<void(int64_t)>& progress, int64_t every) {
  sqlite3* db = target.handle();
  const bool attach = source.handle() != db;
  if (attach) {
    if (target.InTransaction())
      return Status::Error(kNotSupported, "A database cannot be attached inside a transaction");
    const char* file = sqlite3_db_filename(source.handle(), "main");
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS kyx_copy_source", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(st, 1, file ? file : "", -1, SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_OK) return SqliteError(db, rc);
  }

  Watch watch;
  int64_t cache = 0;
  std::optional<SqliteProgress> watching;
  if (progress) {
    // A small page cache for the copy: full pages go to the file as they fill, while the progress
    // handler still runs, rather than all at once when the statement ends.
    cache = Pragma(target, "cache_size");
    (void)target.Execute("PRAGMA main.cache_size = 256");
    watch.db = db;
    watch.base = LargestRowId(target, table);
    watch.every = every > 0 ? every : 1;
    watch.next = watch.every;
    watch.progress = &progress;
    watching.emplace(db, 4000, std::ref(watch));
  }
  std::unique_ptr<Statement> st;
  Status s = target.Prepare(InsertHead(target, "main", table, columns) + std::string(select), &st);
  if (s.ok()) s = st->Run();
  if (s.ok() && copied) *copied = st->ChangedRows();
  st.reset();
  if (progress) {
    watching.reset();
    (void)target.Execute("PRAGMA main.cache_size = " + std::to_string(cache));
  }
  if (attach) {
    Status d = target.Execute(std::string("DETACH DATABASE ") + kSourceSchema);
    if (s.ok()) s = d;
  }
  return s;
}

// Row by row through a prepared insert, for backends that cannot reach each other's tables.
Status CopyThrough(Connection& source, std::string_view select, Connection& target, std::string_view table,
                   const std::vector<std::string>& columns, int64_t* copied,
                   const std::function<void(int64_t)>& progress, int64_t every) {
  std::unique_ptr<Statement> read, write;
  Status s = source.Prepare(select, &read);
  if (!s.ok()) return s;
  std::string sql = InsertHead(target, "", table, columns) + "VALUES (";
  for (size_t i = 0; i < columns.size(); ++i) sql += i ? ", ?" : "?";
  if (!(s = target.Prepare(sql + ")", &write)).ok()) return s;
  const bool own = !target.InTransaction();
  if (own && !(s = target.BeginTransaction()).ok()) return s;
  const int n = std::min<int>(read->ColumnCount(), static_cast<int>(columns.size()));
  int64_t rows = 0;
  Value v;
  bool have = false;
  while ((s = read->Step(&have)).ok() && have) {
    for (int i = 0; i < n; ++i) {
      read->Read(i, &v);
      if (!(s = write->Bind(i + 1, v)).ok()) break;
    }
    if (!s.ok() || !(s = write->Run()).ok()) break;
    ++rows;
    if (progress && every > 0 && rows % every == 0) progress(rows);
  }
  read->Reset();
  if (own) {
    if (s.ok()) s = target.Commit();
    else (void)target.Rollback();
  }
  if (s.ok() && copied) *copied = rows;
  return s;
}

}  // namespace

Status CopyRows(Connection& source, std::string_view select, Connection& target, std::string_view table,
                const std::vector<std::string>& columns, int64_t* copied, const std::function<void(int64_t)>& progress,
                int64_t every) {
  if (copied) *copied = 0;
  if (!source.IsOpen() || !target.IsOpen()) return Status::Error(kNotOpen, "The connection is closed");
  if (columns.empty()) return Status::Error(kBadCriteria, "A copy needs at least one column");
  auto* from = dynamic_cast<SqliteConnection*>(&source);
  auto* to = dynamic_cast<SqliteConnection*>(&target);
  if (from && to) return CopySqlite(*from, select, *to, table, columns, copied, progress, every);
  return CopyThrough(source, select, target, table, columns, copied, progress, every);
}

}  // namespace kyx::data
