#include "platform/data/decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kyx::data {

namespace {

constexpr int64_t kExact53 = int64_t{1} << 53;

// Rounds digits beyond the third decimal half to even. `whole` and `fraction` are the digits
// before and after the point, without sign.
DecimalConversion FromDigits(std::string_view whole, std::string_view fraction, bool negative, int64_t* out) {
  __int128 t = 0;
  for (char c : whole) {
    t = t * 10 + (c - '0');
    if (t > kMaxThousandths) return DecimalConversion::Overflow;
  }
  for (size_t i = 0; i < 3; ++i) t = t * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  if (fraction.size() > 3) {
    const char next = fraction[3];
    bool beyond = false;
    for (size_t i = 4; i < fraction.size(); ++i) beyond = beyond || fraction[i] != '0';
    if (next > '5' || (next == '5' && (beyond || (t & 1) != 0))) ++t;
  }
  if (negative) t = -t;
  if (!InDecimalRange(t)) return DecimalConversion::Overflow;
  *out = static_cast<int64_t>(t);
  return DecimalConversion::Ok;
}

DecimalConversion FromDouble(double d, int64_t* out) {
  if (!std::isfinite(d) || std::fabs(d) >= 1e14) return DecimalConversion::Overflow;
  // Most values are far from a half thousandth after scaling: the product rounds right. Values
  // near one go through the exact text of the double.
  const double x = d * 1000.0;
  const double r = std::nearbyint(x);
  if (std::fabs(r) < static_cast<double>(kExact53) && std::fabs(x - r) < 0.499) {
    *out = static_cast<int64_t>(r);
    return DecimalConversion::Ok;
  }
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%.3f", std::fabs(d));  // exact value, rounded half to even
  if (n <= 0 || n >= static_cast<int>(sizeof buf)) return DecimalConversion::Overflow;
  const std::string_view text(buf, static_cast<size_t>(n));
  const size_t point = text.find('.');
  return FromDigits(text.substr(0, point), text.substr(point + 1), d < 0, out);
}

// A plain decimal text: blanks, sign, digits, point, digits, blanks. False when it is not one.
bool PlainDecimal(std::string_view s, std::string_view* whole, std::string_view* fraction, bool* negative) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  s = s.substr(a, b - a);
  *negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    *negative = s[0] == '-';
    s.remove_prefix(1);
  }
  size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  *whole = s.substr(0, i);
  *fraction = {};
  if (i < s.size() && s[i] == '.') {
    const size_t from = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    *fraction = s.substr(from, i - from);
  }
  return i == s.size() && (!whole->empty() || !fraction->empty());
}

}  // namespace

double ThousandthsToDouble(int64_t t) {
  // Both operands exact: one rounding. Beyond 2^53 the integer itself rounds first, so the wider
  // type carries the quotient.
  if (t > -kExact53 && t < kExact53) return static_cast<double>(t) / 1000.0;
  return static_cast<double>(static_cast<long double>(t) / 1000.0L);
}

int64_t ThousandthsToInteger(int64_t t) {
  int64_t q = t / 1000, r = t % 1000;
  if (r > 500 || (r == 500 && (q & 1) != 0)) ++q;
  if (r < -500 || (r == -500 && (q & 1) != 0)) --q;
  return q;
}

std::string ThousandthsText(int64_t t) {
  const bool negative = t < 0;
  const uint64_t m = negative ? 0 - static_cast<uint64_t>(t) : static_cast<uint64_t>(t);
  std::string s = (negative ? "-" : "") + std::to_string(m / 1000);
  unsigned f = static_cast<unsigned>(m % 1000);
  if (f != 0) {
    char buf[5];
    std::snprintf(buf, sizeof buf, ".%03u", f);
    std::string fraction(buf);
    while (fraction.back() == '0') fraction.pop_back();
    s += fraction;
  }
  return s;
}

DecimalConversion ToThousandths(const Value& v, int64_t* out) {
  switch (v.kind()) {
    case Value::Kind::Null: return DecimalConversion::NotANumber;
    case Value::Kind::Decimal:
      // A sum of decimals may pass 17 digits (ExactSum): no column holds it.
      if (!InDecimalRange(v.thousandths())) return DecimalConversion::Overflow;
      *out = v.thousandths();
      return DecimalConversion::Ok;
    case Value::Kind::Integer: {
      const __int128 t = static_cast<__int128>(v.integer()) * 1000;
      if (!InDecimalRange(t)) return DecimalConversion::Overflow;
      *out = static_cast<int64_t>(t);
      return DecimalConversion::Ok;
    }
    case Value::Kind::Double: return FromDouble(v.real(), out);
    case Value::Kind::Text: {
      std::string_view whole, fraction;
      bool negative = false;
      if (PlainDecimal(v.text(), &whole, &fraction, &negative)) return FromDigits(whole, fraction, negative, out);
      Value n;
      if (!ParseNumber(v.text(), &n)) return DecimalConversion::NotANumber;
      return ToThousandths(n, out);
    }
  }
  return DecimalConversion::NotANumber;
}

// The sum is kept in thousandths in 128 bits. 64 bits would wrap within a hundred amounts of 17
// digits; 128 bits cannot wrap: a term is below 2^73 in size (an integer of 64 bits times 1000; a
// decimal is below 2^63), so a wrap needs at least 2^127 / 2^73 = 2^54 terms (1.8e16), one per
// row summed (a merged sum counts the terms of both parts). No table holds that many rows (a
// SQLite file holds at most 2^32 pages of 64 KiB, 2.8e14 bytes), and adding them at a billion a
// second would take half a year.
void ExactSum::Add(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return;
    case Value::Kind::Decimal:
      thousandths_ += v.thousandths();
      decimal_ = true;
      break;
    case Value::Kind::Integer: thousandths_ += static_cast<__int128>(v.integer()) * 1000; break;
    case Value::Kind::Double:
      real_ += v.real();
      real_terms_ = true;
      break;
    case Value::Kind::Text: {
      Value n;
      if (!ParseNumber(v.text(), &n)) return;
      Add(n);
      return;
    }
  }
  ++terms_;
}

void ExactSum::Add(const ExactSum& o) {
  thousandths_ += o.thousandths_;
  real_ += o.real_;
  terms_ += o.terms_;
  decimal_ = decimal_ || o.decimal_;
  real_terms_ = real_terms_ || o.real_terms_;
}

double ExactSum::AsDouble() const {
  const double exact = thousandths_ >= INT64_MIN && thousandths_ <= INT64_MAX
                           ? ThousandthsToDouble(static_cast<int64_t>(thousandths_))
                           : static_cast<double>(thousandths_) / 1000.0;
  return exact + real_;
}

Value ExactSum::Result() const {
  if (terms_ == 0) return Value();
  if (real_terms_) return Value(AsDouble());
  if (decimal_)
    return thousandths_ >= INT64_MIN && thousandths_ <= INT64_MAX ? Value::Decimal(static_cast<int64_t>(thousandths_))
                                                                   : Value(AsDouble());
  const __int128 whole = thousandths_ / 1000;
  if (whole >= INT64_MIN && whole <= INT64_MAX) return Value(static_cast<int64_t>(whole));
  return Value(AsDouble());
}

}  // namespace kyx::data
