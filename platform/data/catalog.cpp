#include "platform/data/catalog.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/data/collation.h"
#include "platform/data/sqlite_connection.h"
#include "platform/data/sqlite_progress.h"

namespace kyx::data {

namespace {

Status NotOpen() { return Status::Error(kNotOpen, "The connection is closed"); }

// Worker threads of an index's sort besides the connection's own (SQLite holds them to its limit).
constexpr int kIndexSortThreads = 4;

// Steps of an index build between two asks of its stop: a few microseconds of work.
constexpr int kStopSteps = 1000;

}  // namespace

std::string Catalog::ColumnDefinition(const FieldInfo& f) const {
  std::string name = cn_.QuoteName(f.name);
  if (cn_.backend() != Backend::SQLite) return name + " " + cn_.ColumnType(f);
  std::string def = name + " " + DeclaredType(f);
  switch (f.type) {
    case FieldType::Text:
      def += " COLLATE JET CONSTRAINT " + cn_.QuoteName("size:" + f.name) + " CHECK (length(" + name +
             ") <= " + std::to_string(f.size) + ")";
      break;
    case FieldType::LongText: def += " COLLATE JET"; break;
    case FieldType::Int16:
      def += " CONSTRAINT " + cn_.QuoteName("range:" + f.name) + " CHECK (" + name + " BETWEEN -32768 AND 32767)";
      break;
    case FieldType::Int32:
      def += " CONSTRAINT " + cn_.QuoteName("range:" + f.name) + " CHECK (" + name +
             " BETWEEN -2147483648 AND 2147483647)";
      break;
    default: break;
  }
  return def;
}

Status Catalog::CreateTable(std::string_view table, const std::vector<FieldInfo>& columns) {
  if (!cn_.IsOpen()) return NotOpen();
  if (columns.empty()) return Status::Error(kNotSupported, "A table needs at least one column: " + std::string(table));
  for (const FieldInfo& f : columns) {
    if (f.type == FieldType::Any || ((f.type == FieldType::Text || f.type == FieldType::LongText) && f.size <= 0))
      return Status::Error(kTypeMismatch, "Column " + f.name + " of " + std::string(table) + " has no valid type");
  }
  std::string sql = "CREATE TABLE " + cn_.QuoteName(table) + " (";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) sql += ", ";
    sql += ColumnDefinition(columns[i]);
  }
  sql += ")";
  return cn_.Execute(sql);
}

Status Catalog::DropTable(std::string_view table) {
  if (!cn_.IsOpen()) return NotOpen();
  return cn_.Execute("DROP TABLE " + cn_.QuoteName(table));
}

Status Catalog::AppendColumn(std::string_view table, const FieldInfo& column) {
  if (!cn_.IsOpen()) return NotOpen();
  if (column.type == FieldType::Any)
    return Status::Error(kTypeMismatch, "Column " + column.name + " has no valid type");
  return cn_.Execute("ALTER TABLE " + cn_.QuoteName(table) + " ADD " + ColumnDefinition(column));
}

Status Catalog::CreateIndex(std::string_view table, std::string_view index, const std::vector<std::string>& columns,
                            bool sort_threads, const std::function<bool()>& stop) {
  if (!cn_.IsOpen()) return NotOpen();
  if (columns.empty()) return Status::Error(kNotSupported, "An index needs at least one column: " + std::string(index));
  std::string sql = "CREATE INDEX " + cn_.QuoteName(cn_.StoredIndexName(table, index)) + " ON " +
                    cn_.QuoteName(table) + " (";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) sql += ", ";
    sql += cn_.QuoteName(columns[i]);
  }
  sql += ")";
  // The stop is asked during the build alone, not during the settings around it.
  auto* sqlite = dynamic_cast<SqliteConnection*>(&cn_);
  const auto build = [&] {
    std::optional<SqliteProgress> stopping;
    if (sqlite && stop) stopping.emplace(sqlite->handle(), kStopSteps, stop);
    return cn_.Execute(sql);
  };
  if (!sqlite || !sort_threads) return build();
  // An index over a big table is one sort of all its keys: SQLite sorts the batches that do not
  // fit its memory on worker threads and merges them, where it sorts them one after the other by
  // default (an index over 432,375 rows of a result: 0.40 s instead of 0.65). The setting is the
  // connection's, and goes back to none for the sorts of its queries.
  (void)cn_.Execute("PRAGMA threads = " + std::to_string(kIndexSortThreads));
  const Status s = build();
  (void)cn_.Execute("PRAGMA threads = 0");
  return s;
}

Status Catalog::DropIndex(std::string_view table, std::string_view index) {
  if (!cn_.IsOpen()) return NotOpen();
  return cn_.Execute("DROP INDEX " + cn_.QuoteName(cn_.StoredIndexName(table, index)));
}

Status Catalog::Tables(std::vector<std::string>* tables) { return cn_.ListTables(tables); }

Status Catalog::ColumnsInCreationOrder(std::string_view table, std::vector<FieldInfo>* columns) {
  return cn_.ListColumns(table, columns);
}

Status Catalog::Columns(std::string_view table, std::vector<FieldInfo>* columns) {
  Status s = cn_.ListColumns(table, columns);
  if (s.ok())
    std::stable_sort(columns->begin(), columns->end(),
                     [](const FieldInfo& a, const FieldInfo& b) { return JetCompare(a.name, b.name) < 0; });
  return s;
}

Status Catalog::Indexes(std::string_view table, std::vector<IndexInfo>* indexes) {
  return cn_.ListIndexes(table, indexes);
}

bool Catalog::HasTable(std::string_view table) {
  std::vector<std::string> tables;
  if (!Tables(&tables).ok()) return false;
  return std::find(tables.begin(), tables.end(), table) != tables.end();
}

}  // namespace kyx::data
