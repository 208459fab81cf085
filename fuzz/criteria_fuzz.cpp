// Fuzz target: the criteria of a Filter or a Find as a user types them, the rows they are tried
// on, and the exact numbers read from their text.
//
// Input: the criteria text up to the first byte 0 (the whole input when there is none); after it
// the cells of rows of four fields a, b, c, d, one after another: a kind byte (% 5: Null, an
// integer of one signed byte, a double of eight bytes, a text of up to 7 bytes whose length is the
// kind byte / 5 % 8, a decimal of eight bytes of thousandths) and its bytes.
//
// Besides the sanitizers' findings, an input fails when
// - criteria read other fields than they name, or judge a row otherwise through the cell reader
//   than on the row itself, or otherwise inside parentheses;
// - a refusal does not say why;
// - a number read exactly (the text itself, when it is one) is not what its digits say: its
//   digits kept with zeros at either end, its plain text read back as another number, or its
//   comparison with a decimal cell other than the comparison of their digits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/data/criteria.h"
#include "platform/data/exact_number.h"

namespace {

[[noreturn]] void Guasto(const char* testo) { kyx::fuzz::Fail_Input("criteria_fuzz", testo); }

using kyx::data::Criteria;
using kyx::data::ExactNumber;
using kyx::data::Value;

int Lookup(std::string_view name) {
  if (name.size() != 1) return -1;
  const char c = static_cast<char>(name[0] | 0x20);
  return c >= 'a' && c <= 'd' ? c - 'a' : -1;
}

std::vector<std::vector<Value>> Rows(std::string_view b) {
  std::vector<std::vector<Value>> rows;
  std::vector<Value> row;
  auto take = [&b](size_t n) {
    std::string_view t = b.substr(0, n);
    b.remove_prefix(t.size());
    return t;
  };
  auto word = [&]() {
    uint64_t x = 0;
    const std::string_view t = take(8);
    std::memcpy(&x, t.data(), t.size());
    return x;
  };
  while (!b.empty() && rows.size() < 16) {
    const auto kind = static_cast<uint8_t>(take(1)[0]);
    switch (kind % 5) {
      case 0: row.emplace_back(); break;
      case 1: row.emplace_back(static_cast<int64_t>(static_cast<int8_t>(b.empty() ? 0 : take(1)[0]))); break;
      case 2: {
        const uint64_t bits = word();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        row.emplace_back(d);
        break;
      }
      case 3: row.emplace_back(std::string(take(kind / 5 % 8))); break;
      default: {
        // Within what an exact cell holds: 17 digits.
        const auto t = static_cast<int64_t>(word() % 200000000000000000ull) - 99999999999999999ll;
        row.push_back(Value::Decimal(t));
      }
    }
    if (row.size() == 4) rows.push_back(std::move(row)), row.clear();
  }
  return rows;
}

bool Digits_Only(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// -1, 0, 1 as the decimal (negative, whole digits, fraction digits) is below, equal to or above
// the other; digits without zeros to strip at the outer ends.
struct Decimale {
  bool negative = false;
  std::string whole, fraction;
};
int Compare_Magnitude(const Decimale& a, const Decimale& b) {
  if (a.whole.size() != b.whole.size()) return a.whole.size() < b.whole.size() ? -1 : 1;
  if (int c = a.whole.compare(b.whole)) return c < 0 ? -1 : 1;
  const size_t n = std::max(a.fraction.size(), b.fraction.size());
  std::string x = a.fraction, y = b.fraction;
  x.resize(n, '0');
  y.resize(n, '0');
  if (int c = x.compare(y)) return c < 0 ? -1 : 1;
  return 0;
}
int Compare(const Decimale& a, const Decimale& b) {
  const bool za = a.whole.empty() && a.fraction.find_first_not_of('0') == std::string::npos;
  const bool zb = b.whole.empty() && b.fraction.find_first_not_of('0') == std::string::npos;
  const bool na = a.negative && !za, nb = b.negative && !zb;
  if (na != nb) return na ? -1 : 1;
  const int m = Compare_Magnitude(a, b);
  return na ? -m : m;
}
// The number's digits placed around the decimal point, worked out here.
Decimale Of_Number(const ExactNumber& n) {
  Decimale d;
  d.negative = n.negative;
  const int len = static_cast<int>(n.digits.size());
  const int point = len + n.exponent;  // digits before the point
  if (point >= len) {
    d.whole = n.digits + std::string(static_cast<size_t>(n.digits.empty() ? 0 : point - len), '0');
  } else if (point > 0) {
    d.whole = n.digits.substr(0, static_cast<size_t>(point));
    d.fraction = n.digits.substr(static_cast<size_t>(point));
  } else {
    d.fraction = std::string(static_cast<size_t>(-point), '0') + n.digits;
  }
  return d;
}
Decimale Of_Thousandths(int64_t t) {
  Decimale d;
  d.negative = t < 0;
  const uint64_t m = t < 0 ? 0 - static_cast<uint64_t>(t) : static_cast<uint64_t>(t);
  d.whole = m / 1000 ? std::to_string(m / 1000) : "";
  std::string f = std::to_string(m % 1000);
  d.fraction = std::string(3 - f.size(), '0') + f;
  return d;
}

void Exact(std::string_view text, const std::vector<std::vector<Value>>& rows) {
  ExactNumber n;
  if (!kyx::data::ParseExactNumber(text, &n)) return;
  if (!Digits_Only(n.digits)) Guasto("an exact number's digits are not digits only");
  if (!n.digits.empty() && (n.digits.front() == '0' || n.digits.back() == '0'))
    Guasto("an exact number's digits keep a zero at an end");
  if (n.digits.empty() && (n.negative || n.exponent != 0))  // zero has one form
    Guasto("zero read with a sign or an exponent");
  for (int decimals : {0, 3}) {
    ExactNumber back;
    const std::string plain = kyx::data::PlainText(n, decimals);
    if (!kyx::data::ParseExactNumber(plain, &back) || back.digits != n.digits || back.exponent != n.exponent ||
        back.negative != n.negative)
      Guasto("an exact number's plain text reads back as another number");
  }
  std::vector<int64_t> cells = {0, 1, -1, INT64_MAX, INT64_MIN, 999, -1000};
  for (const auto& row : rows)
    for (const Value& v : row)
      if (v.kind() == Value::Kind::Decimal) cells.push_back(v.thousandths());
  const Decimale number = Of_Number(n);
  for (const int64_t t : cells)
    if (kyx::data::CompareThousandths(t, n) != Compare(Of_Thousandths(t), number))
      Guasto("a decimal cell compares otherwise with an exact number than their digits do");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t end = input.find('\0');
  const std::string_view text = input.substr(0, end);
  const std::vector<std::vector<Value>> rows = Rows(end == std::string_view::npos ? "" : input.substr(end + 1));
  Exact(text, rows);

  Criteria c;
  const kyx::data::Status s = Criteria::Parse(text, Lookup, &c);
  if (!s.ok()) {
    if (s.description().empty()) Guasto("a refusal does not say why");
    return 0;
  }
  const std::vector<int> fields = c.FieldsRead();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i] < 0 || fields[i] > 3) Guasto("criteria read a field no name gives");
    if (std::find(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(i), fields[i]) !=
        fields.begin() + static_cast<std::ptrdiff_t>(i))
      Guasto("criteria list a field they read twice");
  }
  Criteria grouped;
  const bool can_group = !c.empty();  // "()" is not a criterion
  if (can_group && !Criteria::Parse("(" + std::string(text) + ")", Lookup, &grouped).ok()) {
    return 0;  // one level of parentheses too many
  }
  for (const std::vector<Value>& row : rows) {
    const bool on_row = c.Matches(row);
    const bool through_reader = c.Matches(
        [](const void* r, int f) -> const Value& {
          return (*static_cast<const std::vector<Value>*>(r))[static_cast<size_t>(f)];
        },
        &row);
    if (on_row != through_reader) Guasto("a row judged otherwise through the cell reader");
    if (can_group && grouped.Matches(row) != on_row) Guasto("a row judged otherwise inside parentheses");
  }
  return 0;
}
