/*
 * Converts field values between kinds and text between Windows-1252 and UTF-8. AsInteger and
 * AsDouble read text through ParseNumber, round doubles through RoundHalfEven and hand decimals to
 * decimal.h. Both encoding directions first ask IsAscii and copy unchanged on true; otherwise they
 * walk byte by byte. UTF-8 to Windows-1252 maps code points back through a table of the 0x80..0x9F
 * block, built on first use.
 */
#include "platform/data/value.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/data/decimal.h"
#include "platform/text/cp1252.h"

namespace kyx::data {

namespace {

// Code point -> cp1252 byte for the 0x80..0x9F block (the only part that is not Latin-1).
struct ReverseTable {
  // high[i] is the code point that byte 0x80 + i stands for.
  std::array<char32_t, 32> high{};
  ReverseTable() {
    for (int b = 0x80; b < 0xA0; ++b) high[b - 0x80] = text::code_point(static_cast<unsigned char>(b));
  }
  // Code points below 0x80 and from 0xA0 to 0xFF are their own byte. The rest are searched in the
  // 32 entries, and -1 (no byte) is written by Utf8ToCp1252 as '?'.
  int ByteOf(char32_t cp) const {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp >= 0xA0 && cp <= 0xFF) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
      if (high[i] == cp) return 0x80 + i;
    return -1;
  }
};

// A function-local static, so the table is built once, at the first call.
const ReverseTable& Reverse() {
  static const ReverseTable table;
  return table;
}

// Round half to even, as CLng rounds; the integers beyond 64 bits saturate, and a double that is
// no number (a file from elsewhere may hold one) gives 0, as Null does.
int64_t RoundHalfEven(double d) {
  if (std::isnan(d)) return 0;
  double r = std::nearbyint(d);  // default rounding mode is to nearest, ties to even
  // 9.2233720368547758e18 is 2^63, the first double outside int64_t, where a cast would be
  // undefined.
  if (r >= 9.2233720368547758e18) return INT64_MAX;
  if (r <= -9.2233720368547758e18) return INT64_MIN;
  return static_cast<int64_t>(r);
}

}  // namespace

bool IsAscii(std::string_view text) {
  // Eight bytes at a time: every text bound to a statement or read from one passes here.
  const char* p = text.data();
  size_t n = text.size();
  uint64_t high = 0;
  // ORs eight bytes at a time into one word, so the high bit of any byte survives to the final
  // mask test. memcpy reads unaligned text without fault.
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    high |= w;
  }
  for (; n > 0; ++p, --n) high |= static_cast<unsigned char>(*p);
  return (high & 0x8080808080808080ull) == 0;
}

void Cp1252ToUtf8(std::string_view cp1252, std::string* out) {
  out->clear();
  if (IsAscii(cp1252)) {
    out->assign(cp1252);
    return;
  }
  out->reserve(cp1252.size() * 2);
  for (unsigned char c : cp1252) {
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
      continue;
    }
    char32_t cp = text::code_point(c);
    if (cp < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
}

void Utf8ToCp1252(std::string_view utf8, std::string* out) {
  out->clear();
  if (IsAscii(utf8)) {
    out->assign(utf8);
    return;
  }
  out->reserve(utf8.size());
  size_t i = 0, n = utf8.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // The lead byte gives the length: 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4. A stray
    // continuation byte, or 0xF8 and above, gives 0.
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    char32_t cp = 0;
    bool good = len != 0 && i + len <= n;
    if (good) {
      // 0x7F >> len keeps the lead byte's payload bits: 0x1F for 2, 0x0F for 3, 0x07 for 4. For
      // example, C3 A9 gives 0x03 << 6 | 0x29 = U+00E9.
      cp = c & (0x7F >> len);
      for (int k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
        if ((cc & 0xC0) != 0x80) {
          good = false;
          break;
        }
        cp = (cp << 6) | (cc & 0x3F);
      }
    }
    // A bad sequence consumes only its first byte, so the bytes after it are read again as new
    // characters.
    if (!good) {
      out->push_back('?');
      ++i;
      continue;
    }
    int b = Reverse().ByteOf(cp);
    out->push_back(b < 0 ? '?' : static_cast<char>(b));
    i += len;
  }
}

bool ParseNumber(std::string_view s, Value* out) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  if (a == b) return false;
  std::string_view t = s.substr(a, b - a);
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') ++i;
  size_t digits = 0;
  bool integral = true;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    integral = false;
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  // Rejects a sign or point without digits, such as "+" or ".".
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    integral = false;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  if (i != t.size()) return false;
  std::string buf(t);
  // from_chars takes no leading '+', hence the skip. A value beyond 64 bits fails here and falls
  // through to strtod as a double. For example, "  -42 " gives Integer -42 and "1e3" gives Double
  // 1000.
  if (integral) {
    int64_t v = 0;
    const char* first = buf.c_str() + (buf[0] == '+' ? 1 : 0);
    auto r = std::from_chars(first, buf.c_str() + buf.size(), v);
    if (r.ec == std::errc() && r.ptr == buf.c_str() + buf.size()) {
      if (out) *out = Value(v);
      return true;
    }
  }
  // With out null, only the test is made.
  if (out) *out = Value(std::strtod(buf.c_str(), nullptr));
  return true;
}

int64_t Value::AsInteger() const {
  switch (kind()) {
    case Kind::Null: return 0;
    case Kind::Integer: return integer();
    case Kind::Double: return RoundHalfEven(real());
    case Kind::Decimal: return ThousandthsToInteger(thousandths());
    case Kind::Text: {
      Value v;
      if (!ParseNumber(text(), &v)) return 0;
      // Text goes through the parsed kind's own conversion, so "2.5" gives 2 by half-to-even
      // rounding.
      return v.AsInteger();
    }
  }
  return 0;
}

double Value::AsDouble() const {
  switch (kind()) {
    case Kind::Null: return 0;
    case Kind::Integer: return static_cast<double>(integer());
    case Kind::Double: return real();
    case Kind::Decimal: return ThousandthsToDouble(thousandths());
    case Kind::Text: {
      Value v;
      if (!ParseNumber(text(), &v)) return 0;
      return v.AsDouble();
    }
  }
  return 0;
}

std::string Value::AsText() const {
  switch (kind()) {
    case Kind::Null: return std::string();
    case Kind::Integer: return std::to_string(integer());
    case Kind::Double: {
      char buf[40];
      // %.15g prints 0.1 as "0.1" rather than its full binary expansion.
      std::snprintf(buf, sizeof buf, "%.15g", real());
      return buf;
    }
    case Kind::Text: return text();
    case Kind::Decimal: return ThousandthsText(thousandths());
  }
  return std::string();
}

const std::string& Value::Empty() {
  static const std::string empty;
  return empty;
}

bool Value::operator==(const Value& other) const {
  // Kinds must match, so Integer 5 is not equal to Double 5.0. Doubles compare by value: 0.0
  // equals -0.0, and a NaN equals nothing.
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Null: return true;
    case Kind::Integer:
    case Kind::Decimal: return bits_ == other.bits_;
    case Kind::Double: return real() == other.real();
    case Kind::Text: return text_ == other.text_;
  }
  return false;
}

}  // namespace kyx::data
