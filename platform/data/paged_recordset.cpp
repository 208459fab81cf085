#include "platform/data/paged_recordset.h"

#include <algorithm>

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

bool PagedRecordset::IsOpen() const { return open_ && cn_ && !life_.expired() && cn_->IsOpen(); }

Status PagedRecordset::Close() {
  open_ = false;
  cn_ = nullptr;
  life_.reset();
  page_sql_.reset();
  page_sql_down_.reset();
  descending_ = false;
  std::vector<Value>().swap(page_);
  std::vector<int64_t>().swap(rowids_);
  page_first_ = page_rows_ = 0;
  count_ = 0;
  pos_ = -1;
  return Status::Ok();
}

void PagedRecordset::SetDescending(bool descending) {
  if (descending != descending_) {
    descending_ = descending;
    page_first_ = page_rows_ = 0;
  }
  Land(0);
}

Status PagedRecordset::MoveFirst() {
  if (!IsOpen()) return Closed();
  Land(0);
  return Status::Ok();
}

Status PagedRecordset::MoveLast() {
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

const Value& PagedRecordset::Field(int ordinal) const {
  static const Value kNull;
  if (ordinal < 0 || ordinal >= FieldCount() || BeforeFirst() || AfterLast()) return kNull;
  if (pos_ < page_first_ || pos_ >= page_first_ + page_rows_) {
    if (!Fetch(pos_).ok() || pos_ >= page_first_ + page_rows_) return kNull;
  }
  return page_[static_cast<size_t>(pos_ - page_first_) * static_cast<size_t>(FieldCount()) + static_cast<size_t>(ordinal)];
}

}  // namespace kyx::data
