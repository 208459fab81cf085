#pragma once
// Exact decimals of precision 17 and scale 3, the numeric(17,3) that the value columns use when
// the profile does not ask for doubles: kept as whole thousandths in a 64-bit integer (Value's
// Decimal kind), stored so in SQLite, summed in 128 bits so that no count of rows overflows.
// Conversions from doubles round to the nearest thousandth of the double's exact value.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/data/value.h"

namespace kyx::data {

// The largest magnitude in thousandths: 99,999,999,999,999.999.
inline constexpr int64_t kMaxThousandths = 99'999'999'999'999'999;

inline bool InDecimalRange(__int128 thousandths) {
  return thousandths >= -kMaxThousandths && thousandths <= kMaxThousandths;
}

// The nearest double; a whole number rounded half to even; the exact text ("-12.5", "0.001").
double ThousandthsToDouble(int64_t thousandths);
int64_t ThousandthsToInteger(int64_t thousandths);
std::string ThousandthsText(int64_t thousandths);

enum class DecimalConversion { Ok, NotANumber, Overflow };

// A value as whole thousandths: decimals as they are, integers times 1000, doubles rounded to the
// nearest thousandth (half to even), texts read exactly as written (more than three places
// rounded half to even; an exponent goes through the double). Null and non-numeric texts are
// NotANumber; a magnitude beyond 17 digits (a decimal sum included), an infinity or a NaN is
// Overflow.
DecimalConversion ToThousandths(const Value& value, int64_t* thousandths);

// A sum of values as exact as its terms: while every term is a decimal or an integer the sum is
// kept in thousandths (128 bits: no count of rows can overflow it) and comes back as a decimal
// when any term was one, as an integer otherwise; a double term makes the whole sum a double.
// Null terms are skipped; an empty sum is Null.
class ExactSum {
 public:
  void Add(const Value& v);
  void Add(const ExactSum& other);
  void Clear() { *this = ExactSum(); }
  bool empty() const { return terms_ == 0; }
  // The sum as a value (one beyond 64 bits, of thousandths or of units, comes back as the nearest
  // double: no column can hold it exactly; one beyond 17 digits stays a decimal, which a
  // numeric(17,3) column then refuses as too large).
  Value Result() const;
  // The sum as a double, for formulas.
  double AsDouble() const;

 private:
  __int128 thousandths_ = 0;  // decimals and integers, in thousandths
  double real_ = 0;           // double terms
  int64_t terms_ = 0;
  bool decimal_ = false, real_terms_ = false;
};

}  // namespace kyx::data
