/*
 * Keeps an in-memory copy of rows, read from a query or a recordset file or built from appended
 * fields, in a CellStore, and moves a cursor over it. Stored rows are not removed while open:
 * live_ flags each one, order_ lists live rows sorted, view_ keeps those passing the filter, and
 * slots_ marks view slots deleted since, so pos_ indexes view_ while bookmarks index the store.
 * Edits are buffered in row_ and SaveEdit runs before any move, sort, filter, find or save. While
 * connected, each insert, update or delete goes first to the base table through WriteBack, and the
 * copy changes only if that succeeds.
 */
#include "platform/data/static_recordset.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "platform/data/recordset_file.h"

namespace kyx::data {

namespace {

Status NoCurrent() {
  return Status::Error(kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted");
}
Status Closed() { return Status::Error(kNotOpen, "Operation is not allowed when the object is closed"); }

}  // namespace

// The returned function captures this, so it must not outlive the recordset; ParseSort and
// Criteria::Parse use it to turn field names into ordinals.
FieldLookup StaticRecordset::Lookup() const {
  return [this](std::string_view name) { return FieldIndex(name); };
}

// Every row is read into a local CellStore before any member is set, so a failed prepare or step,
// or a stop, leaves the recordset closed (Close runs first) and empty.
Status StaticRecordset::Open(Connection& cn, std::string_view sql, LockMode lock,
                             const std::function<void(int64_t)>& progress, const std::function<bool()>& stop) {
  Close();
  std::unique_ptr<Statement> st;
  Status s = cn.Prepare(sql, &st);
  if (!s.ok()) return s;
  const int n = st->ColumnCount();
  std::vector<FieldInfo> fields;
  std::vector<std::string> origins(n);
  std::string base;
  // Columns with no table, such as expressions, are passed over; once two table columns name
  // different tables, write-back is disabled at the end by an empty base_table_ and blank origins.
  bool one_table = true;
  for (int i = 0; i < n; ++i) {
    fields.push_back(st->ColumnInfo(i));
    std::string table = st->ColumnTable(i);
    if (table.empty()) continue;
    if (base.empty()) base = table;
    else if (base != table) one_table = false;
    origins[i] = st->ColumnOrigin(i);
  }
  CellStore store;
  store.Reset(static_cast<size_t>(n));
  std::vector<Value> row(static_cast<size_t>(n));
  bool have = false;
  while ((s = st->Step(&have)).ok() && have) {
    for (int i = 0; i < n; ++i) st->Read(i, &row[static_cast<size_t>(i)]);
    store.Append(row);
    // stop and progress are consulted only when the row count is a multiple of 4096 (4096, 8192,
    // ...), so most rows cost just one mask test.
    if ((store.rows() & 4095) != 0) continue;
    if (stop && stop()) {
      // The statement is reset before the early return; the rows read so far go with the local
      // store and the recordset stays closed.
      st->Reset();
      return Status::Error(0, "The read was stopped");
    }
    if (progress) progress(static_cast<int64_t>(store.rows()));
  }
  // Reset runs before the step status is checked, so a statement that failed part-way is released
  // too.
  st->Reset();
  if (!s.ok()) return s;

  SetFields(std::move(fields));
  store_ = std::move(store);
  live_.assign(store_.rows(), 1);
  cn_ = &cn;
  // IsConnected treats the recordset as disconnected once this token has expired, even though cn_
  // is still set.
  life_ = cn.LifeToken();
  lock_ = lock;
  // With columns from several tables, base_table_ is empty and every origin blank, so WriteBack
  // refuses every change while connected.
  base_table_ = one_table ? base : std::string();
  origins_ = one_table ? std::move(origins) : std::vector<std::string>(n);
  open_ = true;
  Rebuild();
  return Status::Ok();
}

// Fields can be appended only while closed; names are compared with SameName, and a duplicate is
// rejected before anything is added.
Status StaticRecordset::AppendField(const FieldInfo& field) {
  if (open_) return Status::Error(kNotSupported, "Fields cannot be appended to an open recordset");
  if (field.name.empty()) return Status::Error(kItemNotFound, "A field needs a name");
  for (const FieldInfo& f : appended_)
    if (SameName(f.name, field.name)) return Status::Error(kAlreadyExists, "The field " + field.name + " already exists");
  appended_.push_back(field);
  return Status::Ok();
}

// Opens with the appended fields, no rows and no connection, so later edits are lean and never
// written anywhere but the store.
Status StaticRecordset::OpenFabricated() {
  if (open_) return Status::Error(kNotSupported, "The recordset is already open");
  if (appended_.empty()) return Status::Error(kNotSupported, "A fabricated recordset needs at least one field");
  std::vector<FieldInfo> fields = std::move(appended_);
  // A moved-from vector is valid but not promised empty; clear makes sure a later AppendField
  // starts from none.
  appended_.clear();
  Adopt(std::move(fields), {});
  return Status::Ok();
}

// Close leaves cn_ null, so a recordset opened over ready cells is disconnected: its edits are
// lean and WriteBack does nothing.
void StaticRecordset::Open(std::vector<FieldInfo> fields, CellStore cells) {
  Close();
  SetFields(std::move(fields));
  store_ = std::move(cells);
  live_.assign(store_.rows(), 1);
  open_ = true;
  Rebuild();
}

// Takes fields and rows read elsewhere as the recordset's own, with no connection.
void StaticRecordset::Adopt(std::vector<FieldInfo> fields, std::vector<std::vector<Value>> rows) {
  // Reset reads fields.size() before SetFields moves fields away, so the order of these two lines
  // matters.
  store_.Reset(fields.size());
  SetFields(std::move(fields));
  for (std::vector<Value>& row : rows) {
    store_.Append(row);
    std::vector<Value>().swap(row);  // each row's memory goes back as soon as it is kept
  }
  live_.assign(store_.rows(), 1);
  open_ = true;
  Rebuild();
}

Status StaticRecordset::Load(const std::string& path) {
  Close();
  // The first callback sizes the store to the file's fields and adopts them; the second appends
  // each decoded row.
  Status s = ReadRecordsetFile(path, ReadSink{[&](std::vector<FieldInfo>& fields) {
                                                store_.Reset(fields.size());
                                                SetFields(std::move(fields));
                                              },
                                              [&](std::vector<Value>& row, size_t, size_t) { store_.Append(row); }});
  if (!s.ok()) {
    // A read that fails part-way may leave fields and rows half loaded; Close empties them and the
    // recordset stays closed.
    Close();
    return s;
  }
  live_.assign(store_.rows(), 1);
  open_ = true;
  Rebuild();
  return Status::Ok();
}

Status StaticRecordset::Save(const std::string& path, const std::function<void(size_t)>& progress) {
  if (!open_) return Closed();
  Status s;
  // A pending edit is saved first so the file includes it; if that save fails, nothing is written.
  if (edit_ != Edit::kNone && !(s = SaveEdit()).ok()) return s;
  // The rows are decoded one at a time into one buffer as the writer asks for them, in the
  // visible order, passing over the slots of rows deleted since the last sort or filter.
  std::vector<Value> row;
  size_t slot = 0;
  // Only i == 0 restarts the walk; later calls step from the previous slot and ignore i, so they
  // must come as 0, 1, 2 in turn. With slot 1 deleted among slots 0 to 3, calls 0, 1, 2 give slots
  // 0, 2, 3.
  const RowSource next = [&](size_t i) -> const std::vector<Value>& {
    slot = i == 0 ? slots_.NextLive(0) : slots_.NextLive(slot + 1);
    store_.ReadRow(static_cast<size_t>(view_[slot]), &row);
    return row;
  };
  return WriteRecordsetFile(path, fields_, slots_.live_count(), next, progress);
}

void StaticRecordset::Disconnect() {
  cn_ = nullptr;
  life_.reset();
}

bool StaticRecordset::IsConnected() const { return cn_ && !life_.expired() && cn_->IsOpen(); }

// Every piece of state, including a pending edit and the lean-edit marks, is reset so the object
// can be opened again; it always returns Ok.
Status StaticRecordset::Close() {
  open_ = false;
  Disconnect();
  SetFields({});
  store_.Reset(0);
  live_.clear();
  view_.clear();
  order_.clear();
  slots_.Reset(0);
  cur_.clear();
  pos_ = 0;
  deleted_current_ = false;
  edit_ = Edit::kNone;
  EndLeanEdit();
  sort_text_.clear();
  filter_text_.clear();
  sort_keys_.clear();
  filter_ = Criteria();
  base_table_.clear();
  origins_.clear();
  return Status::Ok();
}

// Recomputes the visible rows: live rows in reading order, stably sorted (rows equal on every key
// keep the order in which they were read), then filtered.
void StaticRecordset::Rebuild() {
  // Only live rows enter order_, so after a Rebuild the rows deleted since the last one no longer
  // take a slot.
  order_.clear();
  order_.reserve(live_.size());
  for (int r = 0; r < static_cast<int>(live_.size()); ++r)
    if (live_[static_cast<size_t>(r)]) order_.push_back(r);
  store_.Sort(&order_, sort_keys_);
  Refilter();
}

// Whether kept row `row` meets the criteria, reading only the fields they name.
bool StaticRecordset::RowMatches(const Criteria& c, int row) const {
  struct Source {
    const CellStore* store;
    std::vector<Value>* cells;
    size_t row;
  } source{&store_, &probe_, static_cast<size_t>(row)};
  // Resized before each test since the field count may have changed; at an unchanged size nothing
  // moves, so the references handed to Matches stay valid.
  probe_.resize(fields_.size());
  return c.Matches(
      [](const void* p, int f) -> const Value& {
        const Source& src = *static_cast<const Source*>(p);
        Value& v = (*src.cells)[static_cast<size_t>(f)];
        src.store->Read(src.row, static_cast<size_t>(f), &v);
        return v;
      },
      &source);
}

// The visible rows: the live rows of the sorted order that meet the filter.
void StaticRecordset::Refilter() {
  view_.clear();
  if (filter_.empty()) {
    // order_ can still hold rows deleted since the last Rebuild when SetFilter calls Refilter
    // alone, hence the live_ check.
    for (int r : order_)
      if (live_[static_cast<size_t>(r)]) view_.push_back(r);
  } else {
    // The rows are tested in the order they are kept (their cells read sequentially, not in the
    // jumps of a sorted order), then taken in the sorted order.
    std::vector<char> meets(live_.size(), 0);
    // The && skips deleted rows, so their cells are never read.
    for (size_t r = 0; r < live_.size(); ++r) meets[r] = live_[r] && RowMatches(filter_, static_cast<int>(r));
    for (int r : order_)
      if (meets[static_cast<size_t>(r)]) view_.push_back(r);
  }
  // Every slot starts live and the cursor lands on slot 0; with an empty view, Land(0) clamps to 0
  // = Slots(), which is EOF with no row.
  slots_.Reset(view_.size());
  Land(0);
}

// Lands on slot p of the visible order (-1 = BOF, Slots() = EOF); p is a live slot or one of those.
void StaticRecordset::Land(int64_t p) {
  // Out-of-range positions clamp: with five slots, Land(7) gives pos_ 5 (EOF) and Land(-4) gives
  // -1 (BOF).
  pos_ = std::clamp<int64_t>(p, -1, Slots());
  deleted_current_ = false;
  has_row_ = pos_ >= 0 && pos_ < Slots();
}

const Value& StaticRecordset::Field(int ordinal) const {
  // During an edit a field reads from the row being edited, unless the edit is lean and has not set
  // it: then it reads where it is kept, as outside an edit.
  const bool kept = lean_ && ordinal >= 0 && ordinal < FieldCount() && !field_changed_[static_cast<size_t>(ordinal)];
  if (edit_ != Edit::kNone && !kept) return Recordset::Field(ordinal);
  static const Value kNull;
  // Any position off a row, or a bad ordinal, reads as the one shared null, never a cell of
  // another row.
  if (!has_row_ || !OnRow() || ordinal < 0 || ordinal >= FieldCount()) return kNull;
  if (cur_.size() != fields_.size()) cur_.resize(fields_.size());
  // The reference points into cur_, so the next Field call for the same ordinal overwrites what an
  // earlier caller holds.
  Value& v = cur_[static_cast<size_t>(ordinal)];
  store_.Read(static_cast<size_t>(view_[static_cast<size_t>(pos_)]), static_cast<size_t>(ordinal), &v);
  return v;
}

// A closed or empty recordset counts as both BOF and EOF.
bool StaticRecordset::BeforeFirst() const { return !open_ || slots_.live_count() == 0 || pos_ < 0; }
bool StaticRecordset::AfterLast() const {
  // While adding to an empty recordset EOF is false, so the row being added counts as current.
  if (!open_ || slots_.live_count() == 0) return edit_ != Edit::kAdding;
  if (pos_ >= Slots()) return true;
  // On a row just deleted: EOF when no row follows it.
  return deleted_current_ && pos_ >= 0 && slots_.NextLive(static_cast<size_t>(pos_)) >= view_.size();
}

Status StaticRecordset::MoveFirst() {
  if (!open_) return Closed();
  Status s;
  if (edit_ != Edit::kNone && !(s = SaveEdit()).ok()) return s;
  Land(static_cast<int64_t>(slots_.NextLive(0)));
  return Status::Ok();
}

Status StaticRecordset::MoveLast() {
  if (!open_) return Closed();
  Status s;
  if (edit_ != Edit::kNone && !(s = SaveEdit()).ok()) return s;
  // With no live rows the cursor lands on Slots(), which is EOF.
  if (slots_.live_count() == 0) Land(Slots());
  else Land(static_cast<int64_t>(slots_.PrevLive(view_.size())));
  return Status::Ok();
}

Status StaticRecordset::MoveNext() {
  if (!open_) return Closed();
  Status s;
  if (edit_ != Edit::kNone && !(s = SaveEdit()).ok()) return s;
  // On a deleted row with no live row after it, AfterLast is true, so MoveNext fails as it would
  // at EOF.
  if (AfterLast()) return NoCurrent();
  // After Delete the next row is the first live one after the deleted row's slot.
  Land(static_cast<int64_t>(slots_.NextLive(static_cast<size_t>(pos_ + 1))));
  return Status::Ok();
}

Status StaticRecordset::MovePrevious() {
  if (!open_) return Closed();
  Status s;
  if (edit_ != Edit::kNone && !(s = SaveEdit()).ok()) return s;
  if (BeforeFirst()) return NoCurrent();
  // At slot 0, pos_ - 1 would be -1, so it goes straight to BOF; kNone from PrevLive also means
  // BOF.
  const size_t before = pos_ == 0 ? LiveSlots::kNone : slots_.PrevLive(static_cast<size_t>(pos_ - 1));
  Land(before == LiveSlots::kNone ? -1 : static_cast<int64_t>(before));
  return Status::Ok();
}

Status StaticRecordset::SetSort(std::string_view sort) {
  if (!open_) return Closed();
  Status s;
  if (edit_ != Edit::kNone && !(s = SaveEdit()).ok()) return s;
  std::vector<SortKey> keys;
  // The sort is parsed before anything changes, so a bad sort string leaves the keys, text and
  // position as they were.
  if (!(s = ParseSort(sort, Lookup(), &keys)).ok()) return s;
  sort_keys_ = std::move(keys);
  sort_text_ = std::string(sort);
  // Rebuild drops rows deleted since the last one and lands on the first visible row.
  Rebuild();
  return Status::Ok();
}

Status StaticRecordset::SetFilter(std::string_view criteria) {
  if (!open_) return Closed();
  Status s;
  if (edit_ != Edit::kNone && !(s = SaveEdit()).ok()) return s;
  Criteria c;
  if (!(s = Criteria::Parse(criteria, Lookup(), &c)).ok()) return s;
  filter_ = std::move(c);
  filter_text_ = std::string(criteria);
  // Only Refilter runs: the sorted order is kept, and rows deleted since are left out through
  // live_.
  Refilter();
  return Status::Ok();
}

Status StaticRecordset::Find(std::string_view criterion, int64_t skip, bool forward) {
  if (!open_) return Closed();
  Status s;
  if (edit_ != Edit::kNone && !(s = SaveEdit()).ok()) return s;
  Criteria c;
  if (!(s = Criteria::Parse(criterion, Lookup(), &c)).ok()) return s;
  // Positions here count live rows only (rank 0 = the first visible row).
  const int64_t n = static_cast<int64_t>(slots_.live_count());
  // Before counts live slots ahead of a slot, so on a deleted slot it gives the rank of the row
  // after it; min keeps it in range at EOF.
  const int64_t here = pos_ < 0 ? -1 : static_cast<int64_t>(slots_.Before(static_cast<size_t>(std::min(pos_, Slots()))));
  int64_t start;
  if (OnRow()) start = here;
  else if (forward) start = deleted_current_ ? here : (pos_ >= Slots() ? n : 0);  // from EOF forward finds nothing
  else start = n - 1;
  // With five live rows, the cursor on rank 2 and skip 1 forward, the search starts at rank 3, the
  // fourth visible row.
  start += forward ? skip : -skip;
  // A search that matches nothing, or starts outside the rows, is no error: it lands on EOF going
  // forward or on BOF going back.
  if (start >= 0 && start < n) {
    size_t slot = slots_.Select(static_cast<size_t>(start));
    while (slot < view_.size() && slot != LiveSlots::kNone) {
      if (RowMatches(c, view_[slot])) {
        Land(static_cast<int64_t>(slot));
        return Status::Ok();
      }
      if (forward) slot = slots_.NextLive(slot + 1);
      else slot = slot == 0 ? LiveSlots::kNone : slots_.PrevLive(slot - 1);
    }
  }
  Land(forward ? Slots() : -1);
  return Status::Ok();
}

int64_t StaticRecordset::AbsolutePosition() const {
  // -2 stands for BOF or empty and -3 for EOF; otherwise the 1-based rank, so a row with three
  // live rows before it is at position 4.
  if (pos_ < 0 || slots_.live_count() == 0) return -2;
  if (pos_ >= Slots()) return -3;
  // A deleted current row stands where the row after it is.
  const size_t rank = slots_.Before(static_cast<size_t>(pos_));
  // A deleted last row has every live row before it, so its rank equals the count and it reads as
  // EOF.
  if (rank >= slots_.live_count()) return -3;
  return static_cast<int64_t>(rank) + 1;
}

Status StaticRecordset::SetAbsolutePosition(int64_t position) {
  if (!open_) return Closed();
  Status s;
  if (edit_ != Edit::kNone && !(s = SaveEdit()).ok()) return s;
  const int64_t n = static_cast<int64_t>(slots_.live_count());
  if (position < 1 || position > n)
    return Status::Error(kBadCriteria, "Position " + std::to_string(position) + " is outside the recordset (1 to " +
                                           std::to_string(n) + ")");
  Land(static_cast<int64_t>(slots_.Select(static_cast<size_t>(position - 1))));
  return Status::Ok();
}

int64_t StaticRecordset::Bookmark() const {
  // A bookmark is the row's index in the store, not its slot, so it stays the same across sorts
  // and filters; -1 means no current row.
  if (!open_ || !OnRow()) return -1;
  return view_[static_cast<size_t>(pos_)];
}

const Value& StaticRecordset::FieldOf(int64_t bookmark, int ordinal) const {
  if (!open_ || bookmark < 0 || bookmark >= static_cast<int64_t>(live_.size()) || !live_[static_cast<size_t>(bookmark)] ||
      ordinal < 0 || ordinal >= FieldCount()) {
    // of_ is one shared value: the reference returned is overwritten by the next FieldOf call, and
    // deleted or out-of-range rows read as null.
    of_.SetNull();
  } else {
    store_.Read(static_cast<size_t>(bookmark), static_cast<size_t>(ordinal), &of_);
  }
  return of_;
}

Status StaticRecordset::SetFieldOf(int64_t bookmark, int ordinal, const Value& value) {
  if (!open_) return Closed();
  // The cell is changed in the store alone, with no write-back, so this is refused while connected
  // or during an edit.
  if (edit_ != Edit::kNone || IsConnected())
    return Status::Error(kNotSupported, "A field is set without moving only on a disconnected recordset, outside an edit");
  if (bookmark < 0 || bookmark >= static_cast<int64_t>(live_.size()) || !live_[static_cast<size_t>(bookmark)])
    return NoCurrent();
  if (ordinal < 0 || ordinal >= FieldCount())
    return Status::Error(kItemNotFound, "Item cannot be found in the collection: field " + std::to_string(ordinal));
  const FieldInfo& f = fields_[static_cast<size_t>(ordinal)];
  if (value.kind() == Value::Kind::Text && (f.type == FieldType::Text || f.type == FieldType::LongText)) {
    // A text into a text field, as Set takes it: checked, then stored as it is.
    if (f.type == FieldType::Text && static_cast<int>(value.text().size()) > f.size)
      return Status::Error(kFieldTooSmall, "The value is too large for the field " + f.name, f.name);
    store_.Replace(static_cast<size_t>(bookmark), static_cast<size_t>(ordinal), value);
    return Status::Ok();
  }
  Value v;
  // Any other value is coerced to the field's type first; if that fails, the cell keeps its old
  // value.
  Status s = Coerce(f, value, true, &v);
  if (!s.ok()) return s;
  store_.Replace(static_cast<size_t>(bookmark), static_cast<size_t>(ordinal), v);
  return Status::Ok();
}

bool StaticRecordset::CanSet() const { return open_ && (edit_ == Edit::kAdding || OnRow()); }

// With no connection the edit is lean: only the changed ordinals are recorded and the store is
// untouched until SaveEdit. Otherwise the whole row is copied, and the backup serves CancelUpdate
// and lets WriteBack find the table row by its old values.
void StaticRecordset::BeginEdit(int ordinal) {
  if (edit_ == Edit::kNone) {
    edit_ = Edit::kEditing;
    lean_ = cn_ == nullptr;
    if (lean_) {
      row_.resize(fields_.size());
      field_changed_.resize(fields_.size(), 0);
    } else {
      // The row is copied only now, when one of its fields changes.
      store_.ReadRow(static_cast<size_t>(view_[static_cast<size_t>(pos_)]), &row_);
      backup_ = row_;
    }
  }
  // changed_ lists each ordinal once, in the order first set: setting field 2, then 0, then 2
  // again leaves {2, 0}.
  if (lean_ && !field_changed_[static_cast<size_t>(ordinal)]) {
    field_changed_[static_cast<size_t>(ordinal)] = 1;
    changed_.push_back(ordinal);
  }
}

void StaticRecordset::EndLeanEdit() {
  // Only the marks that were set are cleared, so the cost follows the changed fields, not the
  // field count.
  for (const int c : changed_) field_changed_[static_cast<size_t>(c)] = 0;
  changed_.clear();
  lean_ = false;
}

Status StaticRecordset::AddNew() {
  if (!open_) return Closed();
  Status s;
  if (edit_ != Edit::kNone && !(s = SaveEdit()).ok()) return s;
  // row_ is kept so CancelUpdate can restore it; the new row starts with every field null.
  backup_ = row_;
  row_.assign(fields_.size(), Value());
  has_row_ = true;
  edit_ = Edit::kAdding;
  return Status::Ok();
}

Status StaticRecordset::Update() {
  if (!open_) return Closed();
  // Update with no edit pending succeeds without doing anything.
  if (edit_ == Edit::kNone) return Status::Ok();
  return SaveEdit();
}

void StaticRecordset::CancelUpdate() {
  if (edit_ == Edit::kNone) return;
  if (lean_) EndLeanEdit();  // the store was never touched
  else row_ = backup_;
  edit_ = Edit::kNone;
  // After a cancelled add the cursor is where it was, so whether it is on a row is worked out
  // again from pos_.
  has_row_ = OnRow();
}

Status StaticRecordset::SaveEdit() {
  Status s;
  if (edit_ == Edit::kAdding) {
    // The table is written first; only on success is the row added to the store, live_, order_,
    // view_ and slots_.
    if (!(s = WriteBack(Change::kInsert, {}, row_)).ok()) return s;
    const int r = static_cast<int>(store_.Append(row_));
    live_.push_back(1);
    order_.push_back(r);
    view_.push_back(r);
    slots_.Append();
    edit_ = Edit::kNone;
    // The new row takes the last visible slot whatever the sort or filter, until the next Rebuild
    // or Refilter puts it in place.
    Land(Slots() - 1);
    return Status::Ok();
  }
  if (edit_ == Edit::kEditing) {
    const auto r = static_cast<size_t>(view_[static_cast<size_t>(pos_)]);
    if (lean_) {
      for (const int c : changed_) store_.Replace(r, static_cast<size_t>(c), row_[static_cast<size_t>(c)]);
      EndLeanEdit();
    } else {
      // If the table write fails the edit stays open with row_ as set, and the store keeps its old
      // values.
      if (!(s = WriteBack(Change::kUpdate, backup_, row_)).ok()) return s;
      store_.Replace(r, row_);
    }
    edit_ = Edit::kNone;
  }
  return Status::Ok();
}

Status StaticRecordset::Delete() {
  if (!open_) return Closed();
  // Deleting during an add only cancels the new row; during an edit the edit is dropped first,
  // then the current row is deleted.
  if (edit_ == Edit::kAdding) {
    CancelUpdate();
    return Status::Ok();
  }
  if (edit_ == Edit::kEditing) CancelUpdate();
  if (!OnRow()) return NoCurrent();
  const size_t slot = static_cast<size_t>(pos_);
  Status s;
  if (IsConnected()) {
    std::vector<Value> before;
    store_.ReadRow(static_cast<size_t>(view_[slot]), &before);
    if (!(s = WriteBack(Change::kDelete, before, {})).ok()) return s;
  }
  // Marked, not erased: the row stays in the store and its slot in the order, skipped by all.
  live_[static_cast<size_t>(view_[slot])] = 0;
  slots_.Kill(slot);
  // pos_ stays on the dead slot, so MoveNext, Find and AbsolutePosition treat it as standing just
  // before the next live row.
  deleted_current_ = true;
  has_row_ = false;
  return Status::Ok();
}

// Applies a change of the copy to the table its fields come from, while connected. The row is
// found by the original values of every field that comes from the table; a row that is no longer
// there is an error and the copy stays as it was.
Status StaticRecordset::WriteBack(Change change, const std::vector<Value>& before, const std::vector<Value>& after) {
  // While disconnected every change stays in the copy alone.
  if (!IsConnected()) return Status::Ok();
  if (lock_ == LockMode::kReadOnly)
    return Status::Error(kNotSupported, "The recordset is read-only while connected");
  if (base_table_.empty()) return Status::Error(kNotSupported, "The recordset's fields come from no single table");
  std::vector<int> mapped;
  for (int i = 0; i < FieldCount(); ++i)
    if (!origins_[i].empty()) mapped.push_back(i);
  std::string table = cn_->QuoteName(base_table_);
  std::string rowid = cn_->RowIdName();
  // The WHERE picks one rowid among rows whose every mapped column IS its old value; IS matches
  // NULL to NULL, and LIMIT 1 keeps duplicate rows to one change. Two mapped fields a, b give
  // "WHERE rowid = (SELECT rowid FROM t WHERE a IS ?1 AND b IS ?2 LIMIT 1)".
  std::string find = " WHERE " + rowid + " = (SELECT " + rowid + " FROM " + table + " WHERE ";
  for (size_t k = 0; k < mapped.size(); ++k)
    find += (k ? " AND " : "") + cn_->QuoteName(origins_[mapped[k]]) + " IS ?" + std::to_string(k + 1);
  find += " LIMIT 1)";

  std::string sql;
  std::vector<Value> params;
  if (change == Change::kInsert) {
    std::string cols, marks;
    for (size_t k = 0; k < mapped.size(); ++k) {
      cols += (k ? ", " : "") + cn_->QuoteName(origins_[mapped[k]]);
      marks += (k ? ", ?" : "?") + std::to_string(k + 1);
      params.push_back(after[mapped[k]]);
    }
    sql = "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")";
  } else {
    // Parameters 1 to k are the old values the WHERE needs; an update's new values follow from
    // k+1, numbered by params.size() as each is pushed, so with three mapped fields and one change
    // the SET reads "x = ?4".
    for (int i : mapped) params.push_back(before[i]);
    if (change == Change::kDelete) {
      sql = "DELETE FROM " + table + find;
    } else {
      std::string sets;
      for (int i : mapped) {
        if (after[i] == before[i]) continue;
        params.push_back(after[i]);
        sets += (sets.empty() ? "" : ", ") + cn_->QuoteName(origins_[i]) + " = ?" + std::to_string(params.size());
      }
      // An update that changes no mapped field runs no statement and succeeds.
      if (sets.empty()) return Status::Ok();
      sql = "UPDATE " + table + " SET " + sets + find;
    }
  }
  std::unique_ptr<Statement> st;
  Status s = cn_->Prepare(sql, &st);
  if (!s.ok()) return s;
  for (size_t k = 0; k < params.size(); ++k)
    if (!(s = st->Bind(static_cast<int>(k + 1), params[k])).ok()) return s;
  if (!(s = st->Run()).ok()) return s;
  // No changed row means no row still holds the old values; the callers return before touching the
  // copy, so it stays as it was.
  if (st->ChangedRows() == 0)
    return Status::Error(kRowNotFound, "Row cannot be located for updating in " + base_table_ +
                                           ": some values may have been changed since it was last read");
  return Status::Ok();
}

}  // namespace kyx::data
