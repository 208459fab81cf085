#include "platform/data/stored_cells.h"

#include <cmath>

namespace kyx::data {

// The work database types its columns by their declared types (DeclaredType): texts by "TEXT",
// whole numbers by "INT", reals by "DOUB", decimals as numbers, and a column without a type keeps
// what it is given. A real column keeps a real of a whole value as a whole number and reads it
// back as a real; a real that is no number is kept as Null.
bool AsStoredInTable(const std::vector<FieldInfo>& fields, CellStore* cells) {
  if (fields.size() != cells->columns()) return false;
  Value v;
  for (size_t c = 0; c < fields.size(); ++c) {
    const FieldType type = fields[c].type;
    for (size_t r = 0; r < cells->rows(); ++r) {
      const Value::Kind kind = cells->KindAt(r, c);
      if (kind == Value::Kind::Null) continue;
      switch (type) {
        case FieldType::Text:
        case FieldType::LongText:
          if (kind != Value::Kind::Text) return false;
          break;
        case FieldType::Int16:
        case FieldType::Int32:
          if (kind != Value::Kind::Integer) return false;
          break;
        case FieldType::Numeric:
          // A whole number is bound as it is, and a decimal column reads whole numbers as
          // thousandths (the zero a result's empty cells start from is the same either way).
          if (kind == Value::Kind::Integer) {
            cells->Read(r, c, &v);
            cells->Replace(r, c, Value::Decimal(v.integer()));
          } else if (kind != Value::Kind::Decimal) {
            return false;
          }
          break;
        case FieldType::Double:
          if (kind == Value::Kind::Integer) {
            cells->Read(r, c, &v);
            cells->Replace(r, c, Value(static_cast<double>(v.integer())));
          } else if (kind == Value::Kind::Double) {
            cells->Read(r, c, &v);
            if (std::isnan(v.real())) cells->Replace(r, c, Value());
            else if (v.real() == 0 && std::signbit(v.real())) cells->Replace(r, c, Value(0.0));
          } else {
            return false;
          }
          break;
        case FieldType::Any:
          if (kind == Value::Kind::Decimal) return false;
          if (kind == Value::Kind::Double) {
            cells->Read(r, c, &v);
            if (std::isnan(v.real())) cells->Replace(r, c, Value());
          }
          break;
      }
    }
  }
  return true;
}

}  // namespace kyx::data
