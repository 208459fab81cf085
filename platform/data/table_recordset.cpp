/*
 * Walks one table of the connection directly, in the order of a chosen index's columns and then
 * the row id, reading rows in batches instead of copying the table. The position is the current
 * row's key values and row id (pos_keys_, pos_rowid_). Each move either steps inside the last
 * batch or asks for the next batch after or before that position, using prepared statements kept
 * one per query shape. A batch is trusted only while the connection's change counter still has the
 * value it had when the batch was read; after an edit that leaves the batch's rows as they were,
 * the batch takes the new value. AddNew, Update and Delete write to the table at once, by row id,
 * and SetIndex, every move and Seek first save an open edit.
 */
#include "platform/data/table_recordset.h"

#include <algorithm>

namespace kyx::data {

namespace {

// Rows in the first batch of a walk; each later batch of the same walk doubles the previous size
// up to kLargestBatch, so 16, 32, 64, 128, 256, 512, 512, and so on.
constexpr int kFirstBatch = 16;
constexpr int kLargestBatch = 512;

// Whether a value already has the type that Coerce would give it for this field.
bool HasTypeOf(const FieldInfo& f, const Value& v) {
  // Null fits every field. An integer fits Int16 or Int32 only inside that column's range: 40000
  // does not fit Int16, so Seek passes it through Coerce instead of binding it as it is.
  switch (v.kind()) {
    case Value::Kind::Null: return true;
    case Value::Kind::Text: return f.type == FieldType::Text || f.type == FieldType::LongText || f.type == FieldType::Any;
    case Value::Kind::Integer:
      if (f.type == FieldType::Any) return true;
      if (f.type == FieldType::Int16) return v.integer() >= -32768 && v.integer() <= 32767;
      if (f.type == FieldType::Int32) return v.integer() >= -2147483648LL && v.integer() <= 2147483647LL;
      return false;
    case Value::Kind::Double: return f.type == FieldType::Double || f.type == FieldType::Any;
    case Value::Kind::Decimal: return f.type == FieldType::Numeric || f.type == FieldType::Any;
  }
  return false;
}

Status NoCurrent() {
  return Status::Error(kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted");
}

}  // namespace

// Close drops every prepared statement along with the recordset.
TableRecordset::~TableRecordset() { Close(); }

// The life token is checked before cn_ is touched, so a connection object that no longer exists
// reads as closed rather than being dereferenced.
bool TableRecordset::IsOpen() const { return cn_ && !life_.expired() && cn_->IsOpen(); }

Status TableRecordset::CheckOpen() const {
  if (!IsOpen()) return Status::Error(kNotOpen, "Operation is not allowed when the object is closed");
  return Status::Ok();
}

Status TableRecordset::Close() {
  // Every statement is dropped because its SQL names this table, its fields or its key columns,
  // and the next Open may name others.
  for (auto* s : {&first_, &last_, &after_fast_, &after_, &before_, &insert_, &update_, &delete_, &count_, &probe_})
    s->reset();
  seek_.clear();
  cn_ = nullptr;
  life_.reset();
  SetFields({});
  key_names_.clear();
  key_ordinals_.clear();
  where_ = Where::kAfterLast;
  edit_ = Edit::kNone;
  batch_rows_ = 0;
  return Status::Ok();
}

Status TableRecordset::Open(Connection& cn, std::string_view table, std::string_view index) {
  // Closing first means a failing Open leaves the recordset closed, not still on its previous
  // table.
  Close();
  if (!cn.IsOpen()) return Status::Error(kNotOpen, "The connection is closed");
  // Positions and edits address rows by row id, so a connection that names none cannot serve this
  // recordset.
  if (cn.RowIdName().empty())
    return Status::Error(kNotSupported, "Table-direct recordsets are not available on this connection");
  std::vector<FieldInfo> columns;
  Status s = cn.ListColumns(table, &columns);
  if (!s.ok()) return s;
  cn_ = &cn;
  life_ = cn.LifeToken();
  table_ = std::string(table);
  rowid_ = cn.RowIdName();
  SetFields(std::move(columns));
  // SetIndex also moves to the first row; if the index is unknown or that move fails, the
  // recordset is closed again.
  s = SetIndex(index);
  if (!s.ok()) Close();
  return s;
}

Status TableRecordset::SetIndex(std::string_view index) {
  Status s = CheckOpen();
  if (!s.ok()) return s;
  if (edit_ != Edit::kNone && !(s = SaveEdit()).ok()) return s;
  std::vector<std::string> keys;
  // An empty index name leaves no key columns, and the table is walked by row id alone.
  if (!index.empty()) {
    std::vector<IndexInfo> indexes;
    if (!(s = cn_->ListIndexes(table_, &indexes)).ok()) return s;
    auto it = std::find_if(indexes.begin(), indexes.end(), [&](const IndexInfo& i) { return SameName(i.name, index); });
    if (it == indexes.end())
      return Status::Error(kItemNotFound, "Index " + std::string(index) + " not found on table " + table_);
    keys = it->columns;
  }
  std::vector<int> ordinals;
  for (const std::string& k : keys) {
    int i = FieldIndex(k);
    if (i < 0) return Status::Error(kItemNotFound, "Index column " + k + " not found on table " + table_);
    ordinals.push_back(i);
  }
  index_ = std::string(index);
  key_names_ = std::move(keys);
  key_ordinals_ = std::move(ordinals);
  // Only statements whose SQL lists key columns are dropped; insert, update, delete, count and
  // probe do not depend on the index and are kept.
  for (auto* st : {&first_, &last_, &after_fast_, &after_, &before_}) st->reset();
  seek_.clear();
  // Slot p holds the Seek statement for p key values, so slot 0 stays unused and there is one slot
  // per length from 1 to the number of keys.
  seek_.resize(key_names_.size() + 1);
  pos_keys_.assign(key_names_.size(), Value());
  batch_rows_ = 0;
  return Move(Fetch::kFirst);
}

// Column 0 of every query is the row id, followed by the fields in ordinal order; batch_ rows use
// this layout with a stride of fields plus one.
std::string TableRecordset::SelectList() const {
  std::string sql = "SELECT " + rowid_;
  for (const FieldInfo& f : fields_) sql += ", " + cn_->QuoteName(f.name);
  sql += " FROM " + cn_->QuoteName(table_);
  return sql;
}

// The row id as the last key makes the order total, so each (keys, rowid) position is unique. For
// keys A and B descending the clause is A DESC, B DESC, then rowid DESC.
std::string TableRecordset::OrderBy(bool descending) const {
  std::string sql = " ORDER BY ";
  for (const std::string& k : key_names_) sql += cn_->QuoteName(k) + (descending ? " DESC, " : ", ");
  sql += rowid_ + (descending ? " DESC" : "");
  return sql;
}

// The SQL is prepared only on the slot's first use; later calls reuse that statement and ignore
// `sql`, so each slot must always be handed the same text.
Status TableRecordset::Prepared(std::unique_ptr<Statement>& slot, const std::string& sql, Statement** out) {
  if (!slot) {
    Status s = cn_->Prepare(sql, &slot);
    if (!s.ok()) return s;
  }
  *out = slot.get();
  return Status::Ok();
}

// Fetches the next batch in one of four ways and keeps it in batch_. The positional queries
// compare (keys..., rowid) with the current position; the fast form is a row-value range that
// the index serves directly, the general form also handles Null key values (which sort first).
Status TableRecordset::FetchBatch(Fetch how, bool* any) {
  *any = false;
  const int n = static_cast<int>(key_names_.size());
  auto param = [](int i) {
    std::string p(1, '?');
    return p += std::to_string(i);
  };
  Statement* st = nullptr;
  Status s;
  int limit_param = 1;
  // A row-value comparison with a Null in it matches no row, so a position with any Null key uses
  // the general form.
  bool has_null = std::any_of(pos_keys_.begin(), pos_keys_.end(), [](const Value& v) { return v.is_null(); });

  if (how == Fetch::kFirst || how == Fetch::kLast) {
    bool desc = how == Fetch::kLast;
    // First and last bind only the batch size, as ?1.
    s = Prepared(desc ? last_ : first_, SelectList() + OrderBy(desc) + " LIMIT ?1", &st);
  } else if (how == Fetch::kAfter && !has_null) {
    // For two keys the fast form reads (K1, K2, rowid) > (?1, ?2, ?3), with the limit in ?4.
    std::string lhs = "(", rhs = "(";
    for (int i = 0; i < n; ++i) {
      lhs += cn_->QuoteName(key_names_[i]) + ", ";
      rhs += param(i + 1) + ", ";
    }
    lhs += rowid_ + ")";
    rhs += param(n + 1) + ")";
    s = Prepared(after_fast_, SelectList() + " WHERE " + lhs + " > " + rhs + OrderBy(false) + " LIMIT " + param(n + 2),
                 &st);
    limit_param = n + 2;
  } else {
    bool after = how == Fetch::kAfter;
    std::string where;
    // One OR term per depth i: the first i keys equal the position's (IS, so Null matches Null),
    // and column i lies beyond it. Null sorts first, so after a Null key any non-Null value is
    // beyond it, and before a non-Null key a Null is before it.
    for (int i = 0; i <= n; ++i) {
      std::string term;
      for (int j = 0; j < i; ++j) term += cn_->QuoteName(key_names_[j]) + " IS " + param(j + 1) + " AND ";
      std::string col = i < n ? cn_->QuoteName(key_names_[i]) : rowid_;
      std::string p = param(i + 1);
      if (after) term += "(" + col + " > " + p + " OR (" + p + " IS NULL AND " + col + " IS NOT NULL))";
      else term += "(" + col + " < " + p + " OR (" + p + " IS NOT NULL AND " + col + " IS NULL))";
      where += (i ? " OR (" : "(") + term + ")";
    }
    // Backward fetches use descending order, so the rows nearest the position come first and the
    // batch is read in the direction of the move.
    s = Prepared(after ? after_ : before_,
                 SelectList() + " WHERE " + where + OrderBy(!after) + " LIMIT " + param(n + 2), &st);
    limit_param = n + 2;
  }
  if (!s.ok()) return s;

  if (how == Fetch::kAfter || how == Fetch::kBefore) {
    for (int i = 0; i < n; ++i)
      if (!(s = st->Bind(i + 1, pos_keys_[i])).ok()) return s;
    if (!(s = st->Bind(n + 1, Value(pos_rowid_))).ok()) return s;
    // Only a walk that continues grows the batch; First and Last start again at kFirstBatch.
    batch_size_ = std::min(batch_size_ * 2, kLargestBatch);
  } else {
    batch_size_ = kFirstBatch;
  }
  if (!(s = st->Bind(limit_param, Value(batch_size_))).ok()) return s;

  const size_t stride = fields_.size() + 1;
  size_t rows = 0;
  bool have = false;
  while ((s = st->Step(&have)).ok() && have) {
    // batch_ only ever grows, and its cells are read into again on each fetch.
    if (batch_.size() < (rows + 1) * stride) batch_.resize((rows + 1) * stride);
    for (size_t c = 0; c < stride; ++c) st->Read(static_cast<int>(c), &batch_[rows * stride + c]);
    ++rows;
  }
  // Reset runs even after a failed step, so the statement can be bound and run again.
  st->Reset();
  if (!s.ok()) {
    batch_rows_ = 0;
    return s;
  }
  batch_rows_ = rows;
  batch_at_ = 0;
  batch_forward_ = how == Fetch::kFirst || how == Fetch::kAfter;
  // Fewer rows than asked means the query reached the end in this direction. For example, 16 asked
  // and 9 returned means no further fetch is needed; a full batch may still have rows beyond it.
  batch_last_ = static_cast<int>(rows) < batch_size_;
  batch_counter_ = cn_->ChangeCounter();
  *any = rows > 0;
  return Status::Ok();
}

void TableRecordset::LandOnBatchRow(size_t i) {
  const size_t stride = fields_.size() + 1;
  batch_at_ = i;
  pos_rowid_ = batch_[i * stride].AsInteger();
  for (size_t c = 0; c < fields_.size(); ++c) row_[c] = batch_[i * stride + 1 + c];
  // The position comes from the landed row's own key cells, and the next FetchBatch compares
  // against exactly these values.
  for (size_t k = 0; k < key_ordinals_.size(); ++k) pos_keys_[k] = row_[key_ordinals_[k]];
  where_ = Where::kOnRow;
  deleted_ = false;
  has_row_ = true;
}

Status TableRecordset::Move(Fetch how) {
  Status s = CheckOpen();
  if (!s.ok()) return s;
  if (edit_ != Edit::kNone && !(s = SaveEdit()).ok()) return s;

  // From BOF, MoveNext starts at the first row, and from EOF MovePrevious starts at the last; the
  // opposite move at either end has no current row to leave.
  if (how == Fetch::kAfter) {
    if (where_ == Where::kAfterLast) return NoCurrent();
    if (where_ == Where::kBeforeFirst) how = Fetch::kFirst;
  } else if (how == Fetch::kBefore) {
    if (where_ == Where::kBeforeFirst) return NoCurrent();
    if (where_ == Where::kAfterLast) how = Fetch::kLast;
  }
  bool forward = how == Fetch::kFirst || how == Fetch::kAfter;
  // A batch holds rows in the order it was fetched, so it serves only moves in that same
  // direction, and only while nothing has changed the database since.
  bool batch_valid = batch_rows_ > 0 && batch_counter_ == cn_->ChangeCounter() && batch_forward_ == forward;
  if ((how == Fetch::kAfter || how == Fetch::kBefore) && batch_valid) {
    if (batch_at_ + 1 < batch_rows_) {
      LandOnBatchRow(batch_at_ + 1);
      return Status::Ok();
    }
    // The batch is used up and was the last one, so the end is reached without running a query.
    if (batch_last_) {
      where_ = forward ? Where::kAfterLast : Where::kBeforeFirst;
      has_row_ = false;
      return Status::Ok();
    }
  }
  bool any = false;
  // Otherwise the next batch is fetched from the position of the last row landed on.
  if (!(s = FetchBatch(how, &any)).ok()) return s;
  if (any) {
    LandOnBatchRow(0);
  } else {
    where_ = forward ? Where::kAfterLast : Where::kBeforeFirst;
    has_row_ = false;
  }
  return Status::Ok();
}

Status TableRecordset::MoveFirst() { return Move(Fetch::kFirst); }
Status TableRecordset::MoveNext() { return Move(Fetch::kAfter); }
Status TableRecordset::MovePrevious() { return Move(Fetch::kBefore); }
Status TableRecordset::MoveLast() { return Move(Fetch::kLast); }

// Lands on the first row, in index order, whose first key_size key columns equal the given values,
// so that MoveNext continues from there in index order.
Status TableRecordset::Seek(const Value* key, size_t key_size) {
  Status s = CheckOpen();
  if (!s.ok()) return s;
  if (edit_ != Edit::kNone && !(s = SaveEdit()).ok()) return s;
  if (key_size == 0 || key_size > key_names_.size())
    return Status::Error(kBadCriteria, "Seek with " + std::to_string(key_size) + " key values on an index of " +
                                           std::to_string(key_names_.size()) + " columns");
  size_t p = key_size;
  Statement* st = seek_[p].get();
  if (!st) {
    // One statement per key length, prepared at its first use and run again for every Seek.
    std::string sql = SelectList() + " WHERE ";
    for (size_t i = 0; i < p; ++i) {
      // IS compares as = (with the column's collation) and also lets a Null key find Null.
      if (i) sql += " AND ";
      sql += cn_->QuoteName(key_names_[i]) + " IS ?" + std::to_string(i + 1);
    }
    sql += OrderBy(false) + " LIMIT 1";
    if (!(s = Prepared(seek_[p], sql, &st)).ok()) return s;
  }
  for (size_t i = 0; i < p; ++i) {
    // Key values take the type of their column, so that a text "7" finds the number 7. A value
    // that already has its column's type is bound as it is (no copy: the caller's key outlives
    // the one run below).
    const FieldInfo& f = fields_[key_ordinals_[i]];
    if (HasTypeOf(f, key[i])) {
      if (!(s = st->BindForRun(static_cast<int>(i + 1), key[i])).ok()) return s;
      continue;
    }
    Value v;
    // A value Coerce cannot convert is bound unchanged.
    if (!Coerce(f, key[i], false, &v).ok()) v = key[i];
    if (!(s = st->Bind(static_cast<int>(i + 1), v)).ok()) return s;
  }
  const size_t stride = fields_.size() + 1;
  // The found row is read into batch row 0 and treated as a one-row batch.
  if (batch_.size() < stride) batch_.resize(stride);
  bool have = false;
  s = st->Step(&have);
  if (s.ok() && have)
    for (size_t c = 0; c < stride; ++c) st->Read(static_cast<int>(c), &batch_[c]);
  st->Reset();
  if (!s.ok()) return s;
  // After a Seek the next MoveNext runs a query, since the batch is not marked last, and asks for
  // 32 rows, double this size.
  batch_size_ = kFirstBatch;
  if (!have) {
    batch_rows_ = 0;
    where_ = Where::kAfterLast;
    has_row_ = false;
    return Status::Ok();
  }
  batch_rows_ = 1;
  batch_forward_ = true;
  batch_last_ = false;
  batch_counter_ = cn_->ChangeCounter();
  LandOnBatchRow(0);
  return Status::Ok();
}

// The answer is cached in empty_ (-1 for unknown, 0, 1) until the connection's change counter
// moves. A failed probe reports the table as not empty and caches nothing.
bool TableRecordset::Empty() const {
  if (!IsOpen()) return true;
  uint64_t counter = cn_->ChangeCounter();
  if (empty_ >= 0 && empty_counter_ == counter) return empty_ == 1;
  auto* self = const_cast<TableRecordset*>(this);
  Statement* st = nullptr;
  if (!self->Prepared(self->probe_, "SELECT 1 FROM " + cn_->QuoteName(table_) + " LIMIT 1", &st).ok()) return false;
  bool have = false;
  bool ok = st->Step(&have).ok();
  st->Reset();
  if (!ok) return false;
  empty_ = have ? 0 : 1;
  empty_counter_ = counter;
  return !have;
}

bool TableRecordset::BeforeFirst() const {
  if (!IsOpen()) return true;
  if (where_ == Where::kBeforeFirst) return true;
  // On an empty table BOF and EOF are both true, except while a new row is being added.
  return where_ == Where::kAfterLast && edit_ != Edit::kAdding && Empty();
}

bool TableRecordset::AfterLast() const {
  if (!IsOpen()) return true;
  // While adding, EOF reads false so that the new row's fields can be set.
  if (where_ == Where::kAfterLast) return edit_ != Edit::kAdding;
  return where_ == Where::kBeforeFirst && Empty();
}

bool TableRecordset::CanSet() const {
  return IsOpen() && (edit_ == Edit::kAdding || (where_ == Where::kOnRow && !deleted_));
}

// Only the first Set of an edit copies the row as the backup, so CancelUpdate restores the row as
// it was before that first Set.
void TableRecordset::BeginEdit(int /*ordinal*/) {
  if (edit_ == Edit::kNone) {
    backup_ = row_;
    backup_valid_ = true;
    edit_ = Edit::kEditing;
  }
}

Status TableRecordset::AddNew() {
  Status s = CheckOpen();
  if (!s.ok()) return s;
  if (edit_ != Edit::kNone && !(s = SaveEdit()).ok()) return s;
  // The current row is kept for CancelUpdate. It is moved aside rather than copied, since the new
  // row starts empty anyway; without a current row (AddNew after a Seek that found nothing, as
  // the loaders do for every row) there is nothing to keep.
  backup_valid_ = where_ == Where::kOnRow && !deleted_;
  if (backup_valid_) backup_.swap(row_);
  // After the swap, row_ holds whatever backup_ held before, so it is resized and every field is
  // set to Null.
  row_.resize(fields_.size());
  for (Value& v : row_) v.SetNull();
  edit_ = Edit::kAdding;
  has_row_ = true;
  return Status::Ok();
}

Status TableRecordset::Update() {
  Status s = CheckOpen();
  if (!s.ok()) return s;
  if (edit_ == Edit::kNone) return Status::Ok();
  return SaveEdit();
}

Status TableRecordset::SaveEdit() {
  const int n = FieldCount();
  Status s;
  Statement* st = nullptr;
  if (edit_ == Edit::kAdding) {
    st = insert_.get();
    if (!st) {
      std::string cols, params;
      for (int i = 0; i < n; ++i) {
        if (i) {
          cols += ", ";
          params += ", ";
        }
        cols += cn_->QuoteName(fields_[i].name);
        params += '?';
        params += std::to_string(i + 1);
      }
      // The new row's identity is asked of the connection afterwards rather than with a
      // RETURNING clause, which makes SQLite build and drop a temporary table on every run.
      // OR FAIL: a one-row insert checks every constraint before it writes anything, so a refused
      // row leaves nothing behind either way, and SQLite then keeps no statement journal (a copy
      // of each page the insert touches) for undoing a half-done statement.
      if (!(s = Prepared(insert_,
                         "INSERT OR FAIL INTO " + cn_->QuoteName(table_) + " (" + cols + ") VALUES (" + params + ")", &st))
               .ok())
        return s;
    }
    // The row's own values are read in place: row_ does not change while the statement runs.
    for (int i = 0; i < n; ++i)
      if (!(s = st->BindForRun(i + 1, row_[i])).ok()) return s;
    // If the insert or update fails, edit_ stays open, so the caller can change fields and call
    // Update again, or call CancelUpdate.
    if (!(s = st->Run()).ok()) return s;
    // The new row's id is taken from the connection right after the run, before any other
    // statement can change it.
    pos_rowid_ = cn_->LastInsertRowId();
    for (size_t k = 0; k < key_ordinals_.size(); ++k) pos_keys_[k] = row_[key_ordinals_[k]];
    where_ = Where::kOnRow;
    deleted_ = false;
    has_row_ = true;
    batch_rows_ = 0;  // the new row may fall inside the batch's range
    edit_ = Edit::kNone;
    return Status::Ok();
  }
  if (edit_ == Edit::kEditing) {
    st = update_.get();
    if (!st) {
      std::string sets;
      for (int i = 0; i < n; ++i) {
        if (i) sets += ", ";
        sets += cn_->QuoteName(fields_[i].name);
        sets += " = ?";
        sets += std::to_string(i + 1);
      }
      // OR FAIL, as for an insert: the one row is checked whole before it is written.
      if (!(s = Prepared(update_,
                         "UPDATE OR FAIL " + cn_->QuoteName(table_) + " SET " + sets + " WHERE " + rowid_ + " = ?" +
                             std::to_string(n + 1),
                         &st))
               .ok())
        return s;
    }
    for (int i = 0; i < n; ++i)
      if (!(s = st->BindForRun(i + 1, row_[i])).ok()) return s;
    if (!(s = st->Bind(n + 1, Value(pos_rowid_))).ok()) return s;
    // Validity is judged before the run, because the run itself advances the change counter.
    bool batch_was_valid = batch_rows_ > 0 && batch_counter_ == cn_->ChangeCounter();
    if (!(s = st->Run()).ok()) return s;
    // No row changed means no row with this row id is left; the edit stays open.
    if (st->ChangedRows() == 0)
      return Status::Error(kRowNotFound, "The row to update is no longer in table " + table_);
    bool keys_same = true;
    for (size_t k = 0; k < key_ordinals_.size(); ++k) {
      // The position keys follow the new values either way, so the next move continues from where
      // the row now sorts.
      if (!(pos_keys_[k] == row_[key_ordinals_[k]])) keys_same = false;
      pos_keys_[k] = row_[key_ordinals_[k]];
    }
    // A row that kept its place in the index leaves the rows after it as they were.
    if (keys_same && batch_was_valid) batch_counter_ = cn_->ChangeCounter();
    else batch_rows_ = 0;
    edit_ = Edit::kNone;
  }
  return Status::Ok();
}

void TableRecordset::CancelUpdate() {
  if (edit_ == Edit::kNone) return;
  // After an AddNew with no current row there is no backup; row_ keeps the blank new row, but
  // has_row_ turns false.
  if (backup_valid_) row_.swap(backup_);
  backup_valid_ = false;
  edit_ = Edit::kNone;
  has_row_ = where_ == Where::kOnRow && !deleted_;
}

Status TableRecordset::Delete() {
  Status s = CheckOpen();
  if (!s.ok()) return s;
  // Deleting a row that is being added only drops it, because nothing has been written yet.
  if (edit_ == Edit::kAdding) {
    CancelUpdate();
    return Status::Ok();
  }
  // Pending changes are thrown away before the stored row is deleted.
  if (edit_ == Edit::kEditing) CancelUpdate();
  if (where_ != Where::kOnRow || deleted_) return NoCurrent();
  Statement* st = delete_.get();
  if (!st && !(s = Prepared(delete_, "DELETE FROM " + cn_->QuoteName(table_) + " WHERE " + rowid_ + " = ?1", &st)).ok())
    return s;
  if (!(s = st->Bind(1, Value(pos_rowid_))).ok()) return s;
  bool batch_was_valid = batch_rows_ > 0 && batch_counter_ == cn_->ChangeCounter();
  if (!(s = st->Run()).ok()) return s;
  if (st->ChangedRows() == 0) return Status::Error(kRowNotFound, "The row to delete is no longer in table " + table_);
  // The rest of the batch is untouched by removing the current row.
  if (batch_was_valid) batch_counter_ = cn_->ChangeCounter();
  // The position keeps the deleted row's keys and row id, so MoveNext and MovePrevious continue
  // from where it stood.
  deleted_ = true;
  has_row_ = false;
  return Status::Ok();
}

// The whole table is counted on each call, with no filter; -1 when closed or when the count fails.
int64_t TableRecordset::RecordCount() {
  if (!IsOpen()) return -1;
  Statement* st = nullptr;
  if (!Prepared(count_, "SELECT count(*) FROM " + cn_->QuoteName(table_), &st).ok()) return -1;
  bool have = false;
  int64_t n = -1;
  if (st->Step(&have).ok() && have) n = st->Read(0).AsInteger();
  st->Reset();
  return n;
}

}  // namespace kyx::data
