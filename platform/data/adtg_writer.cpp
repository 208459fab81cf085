#include "platform/data/adtg_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/data/adtg_tokens.h"
#include "platform/data/decimal.h"
#include "platform/files/atomic_file.h"
#include "platform/host/long_work.h"

namespace kyx::data {

namespace {

using namespace adtg;

constexpr size_t kMaxFields = 4096;
constexpr size_t kFlushAt = 1 << 20;

template <typename T>
void Put(std::string& out, T v) {
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
}

// A length-prefixed string: its length in UTF-16 code units, then the units.
void PutString(std::string& out, std::string_view cp1252) {
  Put<uint16_t>(out, static_cast<uint16_t>(cp1252.size()));
  AppendUtf16(cp1252, &out);
}

// Opens an element whose size field (USHORT) is filled in by Close.
size_t Open(std::string& out, uint8_t token) {
  out.push_back(static_cast<char>(token));
  Put<uint16_t>(out, 0);
  return out.size();
}
void Close(std::string& out, size_t body) {
  size_t n = out.size() - body;
  out[body - 2] = static_cast<char>(n & 0xFF);
  out[body - 1] = static_cast<char>(n >> 8);
}

uint16_t TypeOf(FieldType t) {
  switch (t) {
    case FieldType::Text:
    case FieldType::LongText: return kTypeWStr;
    case FieldType::Int16: return kTypeI2;
    case FieldType::Int32: return kTypeI4;
    case FieldType::Double: return kTypeR8;
    case FieldType::Numeric: return kTypeNumeric;
    case FieldType::Any: return kTypeVariant;
  }
  return kTypeVariant;
}

void PutDouble(std::string& out, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  Put<uint64_t>(out, bits);
}

// A numeric(17,3): the value in thousandths, as the value's precision, the scale, a sign and a
// 16-byte magnitude. A decimal goes as it is, also a total of more than 17 digits; other numbers
// are rounded to the nearest thousandth (zero when no number). A value's precision is the column's
// 17 unless its digits are more: a reader takes each value by its own precision and scale, and
// one with more digits than its precision says would be out of range.
void PutNumeric(std::string& out, const Value& value) {
  unsigned __int128 magnitude = 0;
  bool negative = false;
  // A decimal's thousandths as they are (ToThousandths refuses a total past what a column holds).
  int64_t t = value.thousandths();
  if (value.kind() == Value::Kind::Decimal || ToThousandths(value, &t) == DecimalConversion::Ok) {
    negative = t < 0;
    magnitude = negative ? 0 - static_cast<uint64_t>(t) : static_cast<uint64_t>(t);
  } else if (value.is_number() && std::isfinite(value.AsDouble()) && std::fabs(value.AsDouble()) < 1e34) {
    negative = value.AsDouble() < 0;
    magnitude = static_cast<unsigned __int128>(std::nearbyint(std::fabs(value.AsDouble()) * 1000.0));
  }
  int digits = 0;
  for (unsigned __int128 r = magnitude; r > 0; r /= 10) ++digits;
  out.push_back(static_cast<char>(std::max<int>(kNumericPrecision, digits)));
  out.push_back(static_cast<char>(kNumericScale));
  out.push_back(negative ? 0 : 1);
  for (int i = 0; i < 16; ++i) out.push_back(static_cast<char>(static_cast<uint8_t>(magnitude >> (8 * i))));
}

void PutText(std::string& out, std::string_view text) {
  Put<uint32_t>(out, static_cast<uint32_t>(2 * text.size()));
  AppendUtf16(text, &out);
}

void PutValue(std::string& out, FieldType type, const Value& v, std::string& scratch) {
  switch (type) {
    case FieldType::Text:
    case FieldType::LongText:
      if (v.kind() == Value::Kind::Text) {
        PutText(out, v.text());
      } else {
        scratch = v.AsText();
        PutText(out, scratch);
      }
      break;
    case FieldType::Int16: Put<int16_t>(out, static_cast<int16_t>(v.AsInteger())); break;
    case FieldType::Int32: Put<int32_t>(out, static_cast<int32_t>(v.AsInteger())); break;
    case FieldType::Double: PutDouble(out, v.AsDouble()); break;
    case FieldType::Numeric: PutNumeric(out, v); break;
    case FieldType::Any:
      switch (v.kind()) {
        case Value::Kind::Null: Put<uint16_t>(out, kVtNull); break;
        case Value::Kind::Integer:
          Put<uint16_t>(out, kVtI8);
          Put<uint64_t>(out, static_cast<uint64_t>(v.integer()));
          break;
        case Value::Kind::Double:
        case Value::Kind::Decimal:
          Put<uint16_t>(out, kVtR8);
          PutDouble(out, v.AsDouble());
          break;
        case Value::Kind::Text:
          Put<uint16_t>(out, kVtBstr);
          PutText(out, v.text());
          break;
      }
      break;
  }
}

void PutPrologue(std::string& out, const std::vector<FieldInfo>& fields, size_t row_count) {
  out.push_back(static_cast<char>(kTokenHeader));
  out.push_back(static_cast<char>(kHeaderSize));
  out += "TG!";
  out.push_back(1);  // major version
  out.push_back(0);  // minor version
  out.push_back(0);  // little-endian
  out.push_back(1);  // Unicode strings

  size_t body = Open(out, kTokenHandlerOptions);
  out.append(reinterpret_cast<const char*>(kRecordsetGuid), 16);
  out.push_back(3);  // all rows
  PutString(out, "");
  PutString(out, "");
  PutString(out, "");
  Put<uint16_t>(out, kAsyncSynchronous);
  Close(out, body);

  body = Open(out, kTokenResultDescriptor);
  out.append(reinterpret_cast<const char*>(kRecordsetGuid), 16);
  out.push_back(0);  // reserved
  out.push_back(0);  // snapshot
  out.push_back(0);  // not normalized
  Put<uint16_t>(out, static_cast<uint16_t>(fields.size()));  // visible columns
  Put<uint16_t>(out, static_cast<uint16_t>(fields.size()));  // all columns
  Put<uint16_t>(out, 0);                                     // computed columns
  Put<uint16_t>(out, 0);                                     // base tables
  Put<uint16_t>(out, 0);                                     // order-by columns
  Put<uint32_t>(out, static_cast<uint32_t>(row_count));
  Close(out, body);

  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldInfo& f = fields[i];
    body = Open(out, kTokenColumnDescriptor);
    out.push_back(static_cast<char>(kHasName));
    out.append(kPresenceMapSize - 1, '\0');
    Put<uint16_t>(out, static_cast<uint16_t>(i + 1));
    PutString(out, f.name);
    Put<uint16_t>(out, TypeOf(f.type));
    uint32_t max_length = 0, precision = 0, scale = 0, flags = kFlagNullable | kFlagMaybeNull;
    switch (f.type) {
      case FieldType::Text: max_length = static_cast<uint32_t>(f.size); break;
      case FieldType::LongText:
        max_length = static_cast<uint32_t>(f.size);
        flags |= kFlagLong;
        break;
      case FieldType::Int16: max_length = 2, precision = 5, flags |= kFlagFixedLength; break;
      case FieldType::Int32: max_length = 4, precision = 10, flags |= kFlagFixedLength; break;
      case FieldType::Double: max_length = 8, precision = 15, flags |= kFlagFixedLength; break;
      case FieldType::Numeric:
        max_length = kNumericSize, precision = kNumericPrecision, scale = kNumericScale;
        flags |= kFlagFixedLength;
        break;
      case FieldType::Any: max_length = 16; break;
    }
    Put<uint32_t>(out, max_length);
    Put<uint32_t>(out, precision);
    Put<uint32_t>(out, scale);
    Put<uint32_t>(out, flags);
    Put<uint16_t>(out, kBooleanTrue);  // IsVisible
    Close(out, body);
  }
}

}  // namespace

Status WriteAdtgFile(const std::string& path, const std::vector<FieldInfo>& fields, size_t row_count,
                     const RowSource& row, const SaveProgress& progress) {
  if (fields.empty() || fields.size() > kMaxFields)
    return Status::Error(kNotSupported, "A saved recordset needs 1 to 4096 fields");
  if (row_count > UINT32_MAX) return Status::Error(kNotSupported, "A saved recordset holds at most 4294967295 rows");
  for (const FieldInfo& f : fields)
    if (f.name.size() > UINT16_MAX) return Status::Error(kNotSupported, "Field name too long: " + f.name.substr(0, 40));

  // The one way every whole file of the program is written: a hidden temporary beside it (which
  // the program's start sweeps away when a killed save left it), renamed over it when whole.
  files::AtomicFile file;
  if (!file.open(path))
    return Status::FileError(kFileError, "Cannot create " + path + ": " + std::strerror(file.error()), file.error());

  std::string buf;
  buf.reserve(kFlushAt + (1 << 16));
  std::string scratch;
  PutPrologue(buf, fields, row_count);
  const size_t bitmap = (fields.size() + 7) / 8;
  bool ok = true;
  const auto put = [&] {
    ok = file.write(buf);
    buf.clear();
  };
  for (size_t r = 0; r < row_count && ok; ++r) {
    const std::vector<Value>& values = row(r);
    buf.push_back(static_cast<char>(kTokenRow));
    size_t mask = buf.size();
    buf.append(bitmap, '\0');
    for (size_t c = 0; c < fields.size(); ++c) {
      if (c >= values.size() || values[c].is_null()) {
        buf[mask + c / 8] = static_cast<char>(buf[mask + c / 8] | (1 << (c % 8)));
        continue;
      }
      PutValue(buf, fields[c].type, values[c], scratch);
    }
    if (buf.size() >= kFlushAt) put();
    if (progress && ((r + 1) & 4095) == 0) progress(r + 1);
  }
  buf.push_back(static_cast<char>(kTokenDone));
  if (ok) put();
  if (progress) progress(row_count);
  // The flush to the disk can take seconds for a big result: it runs aside, and the progress is
  // told every few hundredths of a second meanwhile, so that the window's events run.
  if (ok && progress) {
    ok = host::LongWork::Aside([&file] { return file.commit(); }, [&] { progress(row_count); },
                               std::chrono::milliseconds(20));
  } else if (ok) {
    ok = file.commit();
  }
  if (!ok) return Status::FileError(kFileError, "Cannot write " + path + ": " + std::strerror(file.error()), file.error());
  return Status::Ok();
}

}  // namespace kyx::data
