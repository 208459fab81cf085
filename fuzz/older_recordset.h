#pragma once
// The older own format of saved recordsets (platform/data/recordset_file_format.md), written here
// apart from the reader: the harnesses frame an input as such a file, so that it gets past the
// checksum, and write back what was read, to see that it was read byte for byte.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/field.h"
#include "platform/data/value.h"

namespace kyx::fuzz {

inline constexpr std::string_view kOlder_Magic("KYXRSET\x1A", 8);

inline uint32_t Older_Crc(std::string_view b) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const unsigned char ch : b) {
    crc ^= ch;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}

template <typename T>
void Older_Put(std::string& b, T v) {
  for (size_t k = 0; k < sizeof(T); ++k) b += static_cast<char>((static_cast<uint64_t>(v) >> (8 * k)) & 0xFF);
}

// The magic, `body`, the end mark and the checksum of all that.
inline std::string Older_File(std::string_view body) {
  std::string b(kOlder_Magic);
  b += body;
  b += "END!";
  Older_Put<uint32_t>(b, Older_Crc(b));
  return b;
}

// The body of a file of version 1 with these header flags, fields and rows.
inline std::string Older_Body(uint16_t flags, const std::vector<data::FieldInfo>& fields,
                              const std::vector<std::vector<data::Value>>& rows) {
  std::string b;
  Older_Put<uint16_t>(b, 1);
  Older_Put<uint16_t>(b, flags);
  Older_Put<uint32_t>(b, static_cast<uint32_t>(fields.size()));
  for (const data::FieldInfo& f : fields) {
    Older_Put<uint16_t>(b, static_cast<uint16_t>(f.name.size()));
    b += f.name;
    Older_Put<uint8_t>(b, static_cast<uint8_t>(f.type));
    Older_Put<uint32_t>(b, static_cast<uint32_t>(f.size));
  }
  Older_Put<uint64_t>(b, rows.size());
  for (const auto& row : rows) {
    for (const data::Value& v : row) {
      switch (v.kind()) {
        case data::Value::Kind::Integer:
          Older_Put<uint8_t>(b, 1);
          Older_Put<uint64_t>(b, static_cast<uint64_t>(v.integer()));
          break;
        case data::Value::Kind::Double: {
          uint64_t bits;
          const double d = v.real();
          std::memcpy(&bits, &d, sizeof bits);
          Older_Put<uint8_t>(b, 2);
          Older_Put<uint64_t>(b, bits);
          break;
        }
        case data::Value::Kind::Text:
          Older_Put<uint8_t>(b, 3);
          Older_Put<uint32_t>(b, static_cast<uint32_t>(v.text().size()));
          b += v.text();
          break;
        default:  // Null; the format has no decimals
          Older_Put<uint8_t>(b, 0);
      }
    }
  }
  return b;
}

// The same value: same kind and same bits (a NaN equals itself).
inline bool Same_Value(const data::Value& a, const data::Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case data::Value::Kind::Integer: return a.integer() == b.integer();
    case data::Value::Kind::Decimal: return a.thousandths() == b.thousandths();
    case data::Value::Kind::Text: return a.text() == b.text();
    case data::Value::Kind::Double: {
      const double x = a.real(), y = b.real();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: return true;
  }
}

}  // namespace kyx::fuzz
