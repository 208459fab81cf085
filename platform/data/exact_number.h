#pragma once
// A number written in decimal digits, read without going through a double: a bound typed by the
// user or a number of a filter's criteria, compared with an exact decimal cell digit for digit
// (9007199254740.993 and .992 are one double but two decimals), and written back as typed.
#include <cstdint>
#include <string>
#include <string_view>

namespace kyx::data {

struct ExactNumber {
  bool negative = false;
  std::string digits;  // the significant digits, without leading or trailing zeros; "" for zero
  int exponent = 0;    // the value is digits x 10^exponent
};

// Reads a whole text: optional blanks, sign, digits with one optional decimal point, an optional
// exponent ("e" or "E", sign, digits), blanks. False for anything else, or an exponent beyond
// +-9999 (no value of ours is near it).
bool ParseExactNumber(std::string_view text, ExactNumber* out);

// -1, 0 or 1 as the decimal of `thousandths` / 1000 is below, equal to or above the number.
int CompareThousandths(int64_t thousandths, const ExactNumber& number);

// The number in plain digits with a decimal point and at least `decimals` decimals, every digit
// kept: "12.500" (12.5 with 3), "-1.0005", "100" (with 0).
std::string PlainText(const ExactNumber& number, int decimals);

}  // namespace kyx::data
