// Numbers read from their digits and compared with exact decimals digit for digit, where a double
// would stand for two neighbouring thousandths at once; criteria on a decimal column so compared.
#include "platform/data/exact_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/criteria.h"
#include "platform/data/value.h"

namespace kyx::data {
namespace {

// Each case compares a count of thousandths with a parsed decimal, and the expected sign is that
// of the integer side minus the text, e.g. 1000 thousandths is 1.000, below 1.0005, so -1.
TEST(ExactNumber, DecimalsCompareWithTheNumberAsWritten) {
  // 9007199254740993 is 2^53 + 1, which no double holds, so only a digit-for-digit comparison
  // tells it from 2^53.
  const struct {
    int64_t thousandths;
    const char* text;
    int expected;
  } cases[] = {
      {9007199254740993, "9007199254740.993", 0},
      {9007199254740992, "9007199254740.993", -1},
      {9007199254740993, "9007199254740.992", 1},
      {9007199254740993, "9007199254740.9925", 1},
      {9007199254740992, "9007199254740.9925", -1},
      {1000, "1.0005", -1},
      {1001, "1.0005", 1},
      {-1000, "-1.0005", 1},
      {-1001, "-1.0005", -1},
      {-1000, " -1.000 ", 0},
      {0, "-0.0", 0},
      {0, "-0.0001", 1},
      {-1, "-0.0001", -1},
      {1, "0.0001", 1},
      {1, "1e-3", 0},
      {123456, "0.123456E3", 0},
      {123456, "1234.56e-1", 0},
      {123456, "+000123.45600", 0},
      {99999999999999999, "99999999999999.999", 0},
      {99999999999999999, "1e14", -1},
      {INT64_MAX, "9223372036854775.807", 0},
      {INT64_MAX, "1e300", -1},
      {INT64_MIN, "-1e300", 1},
      {-5, "1e-300", -1},
  };
  for (const auto& c : cases) {
    ExactNumber n;
    // ASSERT rather than EXPECT, because comparing against a number that failed to parse would say
    // nothing.
    ASSERT_TRUE(ParseExactNumber(c.text, &n)) << c.text;
    EXPECT_EQ(CompareThousandths(c.thousandths, n), c.expected) << c.thousandths << " vs " << c.text;
  }
  // Refused: empty or blank text, a lone point or sign, an exponent with no digits, repeated
  // points or signs, an inner blank, a comma, a hex prefix, and an exponent as large as 99999,
  // while 1e300 above still parses.
  for (const char* bad : {"", " ", ".", "-", "1e", "1e+", "1.2.3", "abc", "1e99999", "--1", "1 2", "1,5", "0x10"}) {
    ExactNumber n;
    EXPECT_FALSE(ParseExactNumber(bad, &n)) << bad;
  }
}

// Digits are never dropped: "-1.0005" keeps four places though three are asked for, and "007.50"
// at 0 decimals gives "7.5", so the count asked for only pads with zeros.
TEST(ExactNumber, PlainTextKeepsEveryDigitWithTheDecimalsAskedFor) {
  const struct {
    const char* text;
    int decimals;
    const char* expected;
  } cases[] = {
      {"12.5", 3, "12.500"},         {"-1.0005", 3, "-1.0005"},  {"100", 0, "100"},
      {"0.25", 3, "0.250"},          {"1e3", 3, "1000.000"},     {"-0", 3, "0.000"},
      {"0.001", 0, "0.001"},         {"007.50", 0, "7.5"},       {"9007199254740.993", 3, "9007199254740.993"},
      {"123456789012345678901", 0, "123456789012345678901"},
  };
  for (const auto& c : cases) {
    ExactNumber n;
    ASSERT_TRUE(ParseExactNumber(c.text, &n)) << c.text;
    EXPECT_EQ(PlainText(n, c.decimals), c.expected) << c.text;
  }
}

// A filter on a decimal column keeps the cells that meet its numbers exactly: the two neighbours
// of 2^53 thousandths are told apart, and a bound between two thousandths falls between them.
TEST(ExactNumber, CriteriaOnADecimalColumnCompareEveryDigit) {
  // Cells in thousandths: 2^53 - 1, 2^53 and 2^53 + 1 of them, then -0.001 and 1.000.
  const std::vector<int64_t> cells = {9007199254740991, 9007199254740992, 9007199254740993, -1, 1000};
  const struct {
    const char* criteria;
    std::vector<int64_t> kept;
  } cases[] = {
      {"c = 9007199254740.992", {9007199254740992}},
      {"c <> 9007199254740.992", {9007199254740991, 9007199254740993, -1, 1000}},
      {"c >= 9007199254740.993", {9007199254740993}},
      {"c < 9007199254740.992", {9007199254740991, -1, 1000}},
      {"c > 9007199254740.9915 AND c <= 9007199254740.9925", {9007199254740992}},
      {"c >= -0.0005 AND c <= 1e0", {1000}},
      {"c < -1e-4", {-1}},
  };
  // Only "c" resolves, to field 0, so each row passed to Matches is a single cell.
  const FieldLookup lookup = [](std::string_view name) { return name == "c" ? 0 : -1; };
  for (const auto& c : cases) {
    Criteria criteria;
    ASSERT_TRUE(Criteria::Parse(c.criteria, lookup, &criteria).ok()) << c.criteria;
    std::vector<int64_t> kept;
    for (int64_t t : cells)
      if (criteria.Matches({Value::Decimal(t)})) kept.push_back(t);
    // For "c >= -0.0005 AND c <= 1e0", -1 thousandth is -0.001, below the lower bound, so only
    // 1000 is kept.
    EXPECT_EQ(kept, c.kept) << c.criteria;
  }
}

}  // namespace
}  // namespace kyx::data
