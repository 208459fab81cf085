// Fuzz target: a saved result opened again (StaticRecordset::Load), from a history folder a user
// brought: a TableGram, a file of the older own format, or anything else.
//
// Input: as recordset_file_fuzz (byte 0, bit 0 set: the rest framed as an older-format file).
//
// A file that cannot be read leaves the recordset closed. One that is read holds the fields and
// rows the file reader gives, every cell as read, in the file's order; sorted on its first field
// its rows come in that field's order; saved again it reads back with the same fields and rows
// (every value of its field's type as it was).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/older_recordset.h"
#include "fuzz/scratch.h"
#include "platform/data/criteria.h"
#include "platform/data/recordset_file.h"
#include "platform/data/static_recordset.h"

namespace {

[[noreturn]] void Guasto(const char* testo) { kyx::fuzz::Fail_Input("saved_result_fuzz", testo); }

using kyx::data::StaticRecordset;
using kyx::data::Value;
using Rows = std::vector<std::vector<Value>>;

// The visible rows of an open recordset, walked from the first.
Rows Walk(StaticRecordset& rs) {
  Rows out;
  if (!rs.MoveFirst().ok() && rs.RecordCount() > 0) Guasto("the first row cannot be reached");
  while (!rs.AfterLast()) {
    std::vector<Value>& row = out.emplace_back();
    for (int f = 0; f < rs.FieldCount(); ++f) row.push_back(rs.Field(f));
    if (!rs.MoveNext().ok()) Guasto("the next row cannot be reached");
  }
  if (static_cast<int64_t>(out.size()) != rs.RecordCount()) Guasto("the rows walked are not the record count");
  return out;
}

// A value a field of that type holds as it is. A file from elsewhere may put any value in any
// field (a double in a numeric one, a text in an integer one): a save writes it as its field's
// type says, converted.
bool Of_Its_Type(const kyx::data::FieldInfo& f, const Value& v) {
  using kyx::data::FieldType;
  using Kind = Value::Kind;
  switch (f.type) {
    case FieldType::Text:
    case FieldType::LongText: return v.kind() == Kind::Text || v.is_null();
    case FieldType::Int16: return v.is_null() || (v.kind() == Kind::Integer && v.integer() == static_cast<int16_t>(v.integer()));
    case FieldType::Int32: return v.is_null() || (v.kind() == Kind::Integer && v.integer() == static_cast<int32_t>(v.integer()));
    case FieldType::Double: return v.kind() == Kind::Double || v.is_null();
    case FieldType::Numeric: return v.kind() == Kind::Decimal || v.is_null();
    case FieldType::Any: return v.kind() != Kind::Decimal;
  }
  return false;
}

// The same fields: names, types, and the sizes of texts (a size means nothing for the other types,
// and a file from elsewhere may give one).
bool Same_Fields(const std::vector<kyx::data::FieldInfo>& a, const std::vector<kyx::data::FieldInfo>& b) {
  using kyx::data::FieldType;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const bool text = a[i].type == FieldType::Text || a[i].type == FieldType::LongText;
    if (a[i].name != b[i].name || a[i].type != b[i].type || (text && a[i].size != b[i].size)) return false;
  }
  return true;
}

// The same rows; with `fields`, only the cells that hold a value of their field's type.
bool Same_Rows(const Rows& a, const Rows& b, const std::vector<kyx::data::FieldInfo>* fields = nullptr) {
  if (a.size() != b.size()) return false;
  for (size_t r = 0; r < a.size(); ++r) {
    if (a[r].size() != b[r].size()) return false;
    for (size_t c = 0; c < a[r].size(); ++c)
      if ((!fields || Of_Its_Type((*fields)[c], a[r][c])) && !kyx::fuzz::Same_Value(a[r][c], b[r][c])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string path =
      kyx::fuzz::Put_File("KYX_E_000001_1.DAT", (data[0] & 1) != 0 ? kyx::fuzz::Older_File(rest) : std::string(rest));

  std::vector<kyx::data::FieldInfo> fields;
  Rows rows;
  const bool readable = kyx::data::ReadRecordsetFile(path, &fields, &rows).ok();
  StaticRecordset rs;
  if (!rs.Load(path).ok()) {
    if (readable || rs.IsOpen() || rs.RecordCount() != -1)
      Guasto("a file the reader reads does not open, or a refused one leaves the recordset open");
    return 0;
  }
  if (!readable || rs.Fields() != fields || !Same_Rows(Walk(rs), rows))
    Guasto("the recordset holds other fields or rows than the file reader gives");
  if (fields.empty()) return 0;

  // Sorted on the first field, descending: no row sorts above the one before it.
  if (fields[0].name.find(']') != std::string::npos) return 0;  // a name a sort text cannot hold
  if (!rs.SetSort("[" + fields[0].name + "] DESC").ok()) Guasto("a sort on the first field is refused");
  const Rows sorted = Walk(rs);
  for (size_t r = 1; r < sorted.size(); ++r)
    if (kyx::data::CompareForSort(sorted[r - 1][0], sorted[r][0]) < 0) Guasto("a row sorts above the one before it");

  // Saved in that order and read back: the same, where each value was of its field's type.
  const std::string again = kyx::fuzz::Scratch_Folder() + "again.dat";
  if (!rs.Save(again).ok()) return 0;
  StaticRecordset back;
  if (!back.Load(again).ok() || !Same_Fields(back.Fields(), rs.Fields()) || !Same_Rows(sorted, Walk(back), &fields))
    Guasto("the result saved and read back is another");
  return 0;
}
