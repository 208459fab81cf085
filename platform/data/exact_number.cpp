/*
 * Reads decimal text into an ExactNumber without going through a double, compares it with a count
 * of thousandths, and writes it back as plain digits. ParseExactNumber builds the normalised form
 * the other two functions rely on: significant digits with no leading or trailing zeros, the empty
 * string for zero, and an exponent that absorbs the trailing zeros and the decimal places.
 * CompareThousandths works in 128 bits, so every 64-bit count compares exactly.
 */
#include "platform/data/exact_number.h"

#include <algorithm>

namespace kyx::data {

namespace {

// Checked after each exponent digit, so the int never grows past 99,999 before the text is
// refused.
constexpr int kMaxExponent = 9999;

bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseExactNumber(std::string_view s, ExactNumber* out) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  s = s.substr(a, b - a);
  ExactNumber n;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) n.negative = s[i++] == '-';
  std::string digits;
  int point = -1;  // digits before the decimal point
  bool any = false;
  for (; i < s.size(); ++i) {
    if (Digit(s[i])) {
      digits += s[i];
      any = true;
    } else if (s[i] == '.' && point < 0) {
      point = static_cast<int>(digits.size());
    } else {
      break;
    }
  }
  // At least one digit is needed: "", "-", "." and "e5" are refused, while ".5" and "5." are read.
  if (!any) return false;
  int exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool minus = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) minus = s[i++] == '-';
    // An exponent marker needs a digit after its optional sign: "1e" and "1e+" are refused.
    if (i >= s.size() || !Digit(s[i])) return false;
    for (; i < s.size() && Digit(s[i]); ++i) {
      exponent = exponent * 10 + (s[i] - '0');
      if (exponent > kMaxExponent) return false;
    }
    if (minus) exponent = -exponent;
  }
  if (i != s.size()) return false;
  // digits x 10^(exponent - decimals), then the zeros at either end taken out.
  const int decimals = point < 0 ? 0 : static_cast<int>(digits.size()) - point;
  // "12.50" gives digits "1250", point 2, decimals 2 and exponent -2; the loop below drops the
  // trailing zero, leaving "125" and -1.
  n.exponent = exponent - decimals;
  const size_t first = digits.find_first_not_of('0');
  // Any run of zeros, "-0.00" included, becomes the default number, so zero never carries a sign.
  if (first == std::string::npos) {
    *out = ExactNumber{};
    return true;
  }
  digits.erase(0, first);
  while (digits.back() == '0') {
    digits.pop_back();
    ++n.exponent;
  }
  n.digits = std::move(digits);
  *out = std::move(n);
  return true;
}

int CompareThousandths(int64_t thousandths, const ExactNumber& number) {
  // The number in thousandths: its whole part (capped far beyond any 64-bit value) and whether a
  // fraction is left below it.
  constexpr __int128 kBeyond = static_cast<__int128>(1) << 100;
  __int128 whole = 0;
  bool fraction = false;
  if (!number.digits.empty()) {
    // 12.5 is "125" x 10^-1: shift 2, all 3 digits kept, whole 12500. 0.0005 is "5" x 10^-4: shift
    // -1, no digit kept, whole 0 with a fraction.
    const int shift = number.exponent + 3;  // digits x 10^shift thousandths
    const int n = static_cast<int>(number.digits.size());
    const int kept = std::max(0, std::min(n, n + shift));  // the digits above the thousandths
    // Past 25 digits the whole part is at least 10^25 thousandths, beyond every 64-bit count, so
    // the cap 2^100 compares the same way and the loops cannot overflow 128 bits.
    if (kept + std::max(shift, 0) > 25) {
      whole = kBeyond;
    } else {
      for (int i = 0; i < kept; ++i) whole = whole * 10 + (number.digits[static_cast<size_t>(i)] - '0');
      for (int i = 0; i < shift; ++i) whole *= 10;
    }
    fraction = kept < n;  // the digits are trimmed: any digit left below is not zero
  }
  const bool zero = whole == 0 && !fraction;
  const __int128 t = thousandths;
  // A zero number is compared as positive; with equal whole parts, a leftover fraction makes the
  // number the larger.
  if (!number.negative || zero) {
    if (t < whole) return -1;
    if (t > whole) return 1;
    return fraction ? -1 : 0;
  }
  // The number is -(whole + fraction).
  if (-t < whole) return 1;
  if (-t > whole) return -1;
  return fraction ? 1 : 0;
}

std::string PlainText(const ExactNumber& number, int decimals) {
  std::string whole, fraction;
  const int n = static_cast<int>(number.digits.size());
  if (number.exponent >= 0) {
    whole = number.digits + std::string(static_cast<size_t>(number.digits.empty() ? 0 : number.exponent), '0');
  } else {
    // Digits "10005" with exponent -4 give point 1, whole "1", fraction "0005"; digits "5" with
    // exponent -3 give point -2, whole "", fraction "005", written "0.005".
    const int point = n + number.exponent;  // digits before the point
    whole = point > 0 ? number.digits.substr(0, static_cast<size_t>(point)) : "";
    fraction = std::string(static_cast<size_t>(std::max(0, -point)), '0') +
               number.digits.substr(static_cast<size_t>(std::max(0, point)));
  }
  if (whole.empty()) whole = "0";
  // Only pads: 12.5 with 3 decimals gets fraction "500"; digits beyond `decimals` are never cut.
  if (static_cast<int>(fraction.size()) < decimals)
    fraction.append(static_cast<size_t>(decimals) - fraction.size(), '0');
  // No sign on zero, whose digits are empty.
  std::string out = number.negative && !number.digits.empty() ? "-" : "";
  out += whole;
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

}  // namespace kyx::data
