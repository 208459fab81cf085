#include "platform/data/paged_recordset.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "platform/data/page_cache.h"
#include "platform/data/parallel_scan.h"
#include "platform/data/sqlite_connection.h"
#include "platform/host/host.h"
#include "platform/host/long_work.h"

namespace kyx::data {

namespace {

Status NoCurrent() {
  return Status::Error(kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted");
}
Status Closed() { return Status::Error(kNotOpen, "Operation is not allowed when the object is closed"); }

// The one integer of a query (0 when it gives no row or Null).
Status OneInteger(Connection& cn, const std::string& sql, int64_t* out) {
  *out = 0;
  std::unique_ptr<Statement> st;
  Status s = cn.Prepare(sql, &st);
  bool row = false;
  if (s.ok()) s = st->Step(&row);
  if (!s.ok() || !row) return s;
  Value v;
  st->Read(0, &v);
  if (!v.is_null()) *out = v.AsInteger();
  return Status::Ok();
}

// Rows of a pass read on each thread of its own, and the most threads (0: up to four, and one
// fewer than the processors); below one thread's rows, the recordset's connection reads them all.
std::atomic<int64_t> rows_per_reader{100000};
std::atomic<int> most_readers{0};

// Pages of the cache while the row ids are read (2 MB of 4 KB pages).
constexpr int64_t kIdPages = 512;

// The data version of the database: it moves on whenever another connection commits a change.
Status DataVersion(Statement& st, int64_t* out) {
  bool row = false;
  Status s = st.Step(&row);
  if (s.ok() && !row) s = Status::Error(kNotSupported, "The database tells no data version");
  if (s.ok()) *out = st.Read(0).AsInteger();
  st.Reset();
  return s;
}

}  // namespace

Status PagedRecordset::Open(Connection& cn, std::string_view table, int64_t rows) {
  Close();
  const std::string from = " FROM " + cn.QuoteName(table);
  int64_t count = rows, first = 0, last = 0;
  Status s = rows >= 0 ? Status::Ok() : OneInteger(cn, "SELECT count(*)" + from, &count);
  if (s.ok()) s = OneInteger(cn, "SELECT min(rowid)" + from, &first);
  if (s.ok()) s = OneInteger(cn, "SELECT max(rowid)" + from, &last);
  std::unique_ptr<Statement> page, page_down;
  if (s.ok()) s = cn.Prepare("SELECT *" + from + " WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2", &page);
  if (s.ok()) s = cn.Prepare("SELECT *" + from + " WHERE rowid <= ?1 ORDER BY rowid DESC LIMIT ?2", &page_down);
  if (!s.ok()) return s;
  std::vector<int64_t> rowids;
  // A table filled once has its row ids without gaps; one that lost rows has them listed.
  if (count > 0 && last - first + 1 != count) {
    rowids.reserve(static_cast<size_t>(count));
    std::unique_ptr<Statement> ids;
    if (!(s = cn.Prepare("SELECT rowid" + from + " ORDER BY rowid", &ids)).ok()) return s;
    bool row = false;
    Value v;
    while ((s = ids->Step(&row)).ok() && row) {
      ids->Read(0, &v);
      rowids.push_back(v.AsInteger());
    }
    if (!s.ok()) return s;
    count = static_cast<int64_t>(rowids.size());
  }

  std::vector<FieldInfo> fields;
  for (int i = 0; i < page->ColumnCount(); ++i) fields.push_back(page->ColumnInfo(i));
  SetFields(std::move(fields));
  cn_ = &cn;
  life_ = cn.LifeToken();
  table_ = std::string(table);
  count_ = count;
  first_rowid_ = first;
  rowids_ = std::move(rowids);
  page_sql_ = std::move(page);
  page_sql_down_ = std::move(page_down);
  descending_ = false;
  open_ = true;
  Land(0);
  return Status::Ok();
}

Status PagedRecordset::OpenRows(Connection& cn, std::string_view table, std::string_view columns,
                                std::string_view where, std::string_view order, std::vector<FieldInfo> fields,
                                const std::function<void(int64_t)>& progress) {
  Close();
  const std::string from = " FROM " + cn.QuoteName(table);
  std::unique_ptr<Statement> read, range, version, ids, scan;
  Status s = cn.Prepare("SELECT " + std::string(columns) + from + " WHERE rowid = ?1", &read);
  if (s.ok() && read->ColumnCount() != static_cast<int>(fields.size()))
    s = Status::Error(kBadCriteria, "The select list gives " + std::to_string(read->ColumnCount()) + " fields, not " +
                                        std::to_string(fields.size()));
  if (s.ok())
    s = cn.Prepare("SELECT rowid, " + std::string(columns) + from + " WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid",
                   &range);
  if (s.ok())
    s = cn.Prepare("SELECT " + std::string(columns) + from + " WHERE " + std::string(where), &scan);
  if (s.ok()) s = cn.Prepare("PRAGMA data_version", &version);
  // The state the rows are read in: taken before their row ids, so that a change made while they
  // are read is noticed too.
  const uint64_t changes = cn.ChangeCounter();
  int64_t data_version = 0;
  if (s.ok()) s = DataVersion(*version, &data_version);
  if (s.ok())
    s = cn.Prepare("SELECT rowid" + from + " WHERE " + std::string(where) + " ORDER BY " + std::string(order), &ids);
  if (!s.ok()) return s;
  std::vector<int64_t> list;
  bool have = false;
  Value v;
  // The row ids are read in one pass that visits each page of the index once: through a small
  // page cache, whose pages are used again at once, rather than the connection's large one, whose
  // fresh memory would cost more to take than the pages cost to read.
  std::optional<PageCacheLimit> small;
  if (!cn.InTransaction()) small.emplace(&cn, kIdPages);
  while ((s = ids->Step(&have)).ok() && have) {
    ids->Read(0, &v);
    list.push_back(v.AsInteger());
    if (progress && (list.size() & 0xFFF) == 0) progress(static_cast<int64_t>(list.size()));
  }
  ids->Reset();
  small.reset();
  if (!s.ok()) return s;

  SetFields(std::move(fields));
  cn_ = &cn;
  life_ = cn.LifeToken();
  table_.clear();
  count_ = static_cast<int64_t>(list.size());
  first_rowid_ = 0;
  rowids_ = std::move(list);
  row_sql_ = std::move(read);
  range_sql_ = std::move(range);
  scan_sql_ = std::move(scan);
  scan_ = {"", cn.QuoteName(table), std::string(columns), std::string(where)};
  scan_table_ = std::string(table);
  version_sql_ = std::move(version);
  changes_ = changes;
  version_ = data_version;
  changed_ = false;
  descending_ = false;
  open_ = true;
  Land(0);
  return Status::Ok();
}

bool PagedRecordset::IsOpen() const {
  return open_ && !changed_ && cn_ && !life_.expired() && cn_->IsOpen();
}

bool PagedRecordset::Changed() const {
  if (cn_->ChangeCounter() != changes_) return true;
  int64_t version = 0;
  return !DataVersion(*version_sql_, &version).ok() || version != version_;
}

Status PagedRecordset::Close() {
  open_ = false;
  cn_ = nullptr;
  life_.reset();
  page_sql_.reset();
  page_sql_down_.reset();
  row_sql_.reset();
  range_sql_.reset();
  scan_sql_.reset();
  version_sql_.reset();
  changed_ = false;
  descending_ = false;
  std::vector<Value>().swap(page_);
  std::vector<int64_t>().swap(rowids_);
  page_first_ = page_rows_ = 0;
  count_ = 0;
  pos_ = -1;
  return Status::Ok();
}

void PagedRecordset::Verify() const {
  if (!row_sql_ || !IsOpen() || !Changed()) return;
  changed_ = true;
  page_first_ = page_rows_ = 0;
  std::vector<Value>().swap(page_);
}

void PagedRecordset::SetDescending(bool descending) {
  Verify();
  if (descending != descending_) {
    descending_ = descending;
    page_first_ = page_rows_ = 0;
  }
  Land(0);
}

Status PagedRecordset::MoveFirst() {
  Verify();
  if (!IsOpen()) return Closed();
  Land(0);
  return Status::Ok();
}

Status PagedRecordset::MoveLast() {
  Verify();
  if (!IsOpen()) return Closed();
  Land(count_ == 0 ? count_ : count_ - 1);
  return Status::Ok();
}

Status PagedRecordset::MoveNext() {
  if (!IsOpen()) return Closed();
  if (AfterLast()) return NoCurrent();
  Land(pos_ + 1);
  return Status::Ok();
}

Status PagedRecordset::MovePrevious() {
  if (!IsOpen()) return Closed();
  if (BeforeFirst()) return NoCurrent();
  Land(pos_ - 1);
  return Status::Ok();
}

int64_t PagedRecordset::AbsolutePosition() const {
  if (BeforeFirst()) return -2;
  if (AfterLast()) return -3;
  return pos_ + 1;
}

Status PagedRecordset::SetAbsolutePosition(int64_t position) {
  Verify();
  if (!IsOpen()) return Closed();
  if (position < 1 || position > count_)
    return Status::Error(kBadCriteria, "Position " + std::to_string(position) + " is outside the recordset (1 to " +
                                           std::to_string(count_) + ")");
  Land(position - 1);
  return Status::Ok();
}

// Reads the page that starts at row p: a long one when it follows the page at hand, a short one
// otherwise.
Status PagedRecordset::Fetch(int64_t p) const {
  const int64_t rows = std::min(count_ - p, p == page_first_ + page_rows_ ? kRun : kJump);
  if (row_sql_) return FetchRows(p, rows);
  const auto n = static_cast<size_t>(FieldCount());
  page_rows_ = 0;
  page_.resize(static_cast<size_t>(rows) * n);
  Statement& sql = descending_ ? *page_sql_down_ : *page_sql_;
  Status s = sql.Bind(1, Value(RowId(p)));
  if (s.ok()) s = sql.Bind(2, Value(rows));
  bool row = false;
  int64_t r = 0;
  while (s.ok() && r < rows && (s = sql.Step(&row)).ok() && row) {
    Value* cells = page_.data() + static_cast<size_t>(r) * n;
    for (size_t c = 0; c < n; ++c) sql.Read(static_cast<int>(c), &cells[c]);
    ++r;
  }
  sql.Reset();
  page_first_ = p;
  page_rows_ = s.ok() ? r : 0;
  return s;
}

// OpenRows: the rows of the page read by their row ids, once the database is known to be as it
// was. Rows that lie together in the table (a list in the order its rows were added, or turned
// round) are read in one pass over their range of row ids; others one by one.
Status PagedRecordset::FetchRows(int64_t p, int64_t rows) const {
  Verify();
  if (changed_) return Status::Error(kNotOpen, "The rows have changed since the recordset was opened");
  page_rows_ = 0;
  const auto n = static_cast<size_t>(FieldCount());
  page_.assign(static_cast<size_t>(rows) * n, Value());
  // The page's row ids, rising or falling throughout, and how far apart the first and last are.
  bool rising = true, falling = true;
  for (int64_t r = 1; r < rows; ++r) {
    rising = rising && RowId(p + r) > RowId(p + r - 1);
    falling = falling && RowId(p + r) < RowId(p + r - 1);
  }
  const int64_t low = rising ? RowId(p) : RowId(p + rows - 1);
  const int64_t high = rising ? RowId(p + rows - 1) : RowId(p);
  const bool together = rows > 1 && (rising || falling) && high - low < 2 * rows;
  // The page's reads in one read transaction of their own: each read by itself would take the
  // file's lock and check the file anew, which costs more than reading the row.
  const bool own = !cn_->InTransaction() && cn_->BeginTransaction().ok();
  Status s;
  const auto Keep = [&](Statement& st, int64_t r, int first) {
    Value* cells = page_.data() + static_cast<size_t>(r) * n;
    for (size_t c = 0; c < n; ++c) st.Read(first + static_cast<int>(c), &cells[c]);
  };
  if (together) {
    // The rows of the range in row-id order; those of the page taken into their places (the
    // others in the range belong to no row of the list).
    s = range_sql_->Bind(1, Value(low));
    if (s.ok()) s = range_sql_->Bind(2, Value(high));
    // k: the next row of the page in row-id order, at its place Place(k) of the page.
    const auto Place = [&](int64_t k) { return rising ? k : rows - 1 - k; };
    int64_t k = 0;
    bool row = false;
    Value id;
    while (s.ok() && k < rows && (s = range_sql_->Step(&row)).ok() && row) {
      range_sql_->Read(0, &id);
      const int64_t x = id.AsInteger();
      while (k < rows && RowId(p + Place(k)) < x) ++k;  // a row of the page that is gone
      if (k < rows && RowId(p + Place(k)) == x) {
        Keep(*range_sql_, Place(k), 1);
        ++k;
      }
    }
    range_sql_->Reset();
  } else {
    for (int64_t r = 0; r < rows && s.ok(); ++r) {
      bool row = false;
      s = row_sql_->Bind(1, Value(RowId(p + r)));
      if (s.ok()) s = row_sql_->Step(&row);
      if (s.ok() && row) Keep(*row_sql_, r, 0);
      row_sql_->Reset();
    }
  }
  // A read transaction ends whatever else is under way on the connection (its reads go on).
  if (own && !cn_->Commit().ok() && cn_->InTransaction()) (void)cn_->Rollback();
  page_first_ = p;
  page_rows_ = s.ok() ? rows : 0;
  return s;
}

Status PagedRecordset::ForEachRow(const std::function<bool(const Row&)>& each) {
  if (!scan_sql_) return Recordset::ForEachRow(each);
  Verify();
  if (changed_) return Status::Error(kNotOpen, "The rows have changed since the recordset was opened");
  if (!IsOpen()) return Closed();
  if (Status s; ReadApart(each, &s)) {
    Land(count_);
    return s;
  }
  struct Cells final : Row {
    std::vector<Value> v;
    const Value& Field(int ordinal) const override {
      static const Value kNull;
      return ordinal >= 0 && ordinal < static_cast<int>(v.size()) ? v[static_cast<size_t>(ordinal)] : kNull;
    }
  } row;
  const int n = FieldCount();
  row.v.resize(static_cast<size_t>(n));
  // One read transaction for the pass, as for a page: the rows all of one state of the table.
  const bool own = !cn_->InTransaction() && cn_->BeginTransaction().ok();
  Status s;
  bool have = false;
  while ((s = scan_sql_->Step(&have)).ok() && have) {
    for (int c = 0; c < n; ++c) scan_sql_->Read(c, &row.v[static_cast<size_t>(c)]);
    if (!each(row)) break;
  }
  scan_sql_->Reset();
  if (own && !cn_->Commit().ok() && cn_->InTransaction()) (void)cn_->Rollback();
  Land(count_);
  return s;
}

bool PagedRecordset::ReadApart(const std::function<bool(const Row&)>& each, Status* out) {
  // Apart only from a file, as it stands on the disk: not while this connection has a
  // transaction of its own, nor for a table of its own (a temporary one) that other connections
  // cannot see.
  auto* sqlite = dynamic_cast<SqliteConnection*>(cn_);
  const int64_t per = std::max<int64_t>(rows_per_reader.load(), 1);
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  const int most = most_readers > 0 ? most_readers.load() : std::clamp(cores - 1, 1, 4);
  const int readers = static_cast<int>(std::min<int64_t>(count_ / per, most));
  if (!sqlite || sqlite->path().empty() || readers < 1 || cn_->InTransaction()) return false;
  std::unique_ptr<Statement> temporary;
  bool found = true;
  if (!cn_->Prepare("SELECT 1 FROM sqlite_temp_master WHERE name = ?1 COLLATE NOCASE", &temporary).ok() ||
      !temporary->Bind(1, Value(scan_table_)).ok() || !temporary->Step(&found).ok() || found)
    return false;
  ScanQuery q = scan_;
  q.path = sqlite->path();
  bool started = false;
  // While it waits for the readers, the window's events run when the pass is long work (the
  // windows take no input meanwhile): the caller lets them run between rows too.
  *out = ScanRowIds(q, rowids_, readers, each, [] {
    if (host::LongWork::Active()) host::DoEvents();
  }, &started);
  return started;
}

void PagedRecordset::SetReaders(int64_t rows, int most) {
  rows_per_reader = rows;
  most_readers = most;
}

const Value& PagedRecordset::Field(int ordinal) const {
  static const Value kNull;
  if (ordinal < 0 || ordinal >= FieldCount() || BeforeFirst() || AfterLast()) return kNull;
  if (pos_ < page_first_ || pos_ >= page_first_ + page_rows_) {
    if (!Fetch(pos_).ok() || pos_ >= page_first_ + page_rows_) return kNull;
  }
  return page_[static_cast<size_t>(pos_ - page_first_) * static_cast<size_t>(FieldCount()) + static_cast<size_t>(ordinal)];
}

}  // namespace kyx::data
