/*
 * Tests the number reading and writing routines. ParseNumber must accept a whole string as one
 * decimal number with only spaces around it. ParseLeadingNumber reads whatever number begins a
 * string. RoundToInt32 rounds with a range check, and FormatValue writes at most fifteen
 * significant digits. Fixed tables pin the edge cases, while two seeded random tests compare
 * ParseNumber bit for bit with strtod and FormatValue with a printf-based model, so any failure
 * reproduces with the same seed.
 */
#include "engine/format/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

namespace nolvar {
namespace {

// Only accepted texts are listed, so value is always set here.
struct NumberCase {
  const char* text;
  std::optional<double> value;
};

TEST(ParseNumber, AcceptsWholeNumbersWithSpacesAround) {
  // Underflow is accepted: "1e-400" lies below the smallest subnormal and must give 0 rather than
  // a rejection, unlike overflow, which is rejected below.
  const NumberCase cases[] = {
      {"5", 5},
      {" 5 ", 5},
      {"+5", 5},
      {"-5", -5},
      {".5", 0.5},
      {"5.", 5},
      {"-.5", -0.5},
      {"1e3", 1000},
      {"1E+3", 1000},
      {"1e-3", 0.001},
      {"  -1.25E2  ", -125},
      {"1952008", 1952008},
      {"0.1", 0.1},
      {"1e-400", 0.0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"00012", 12},
  };
  for (const NumberCase& c : cases) {
    std::optional<double> got = ParseNumber(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    // Exact equality: each expected double is what the same literal compiles to, so any rounding
    // difference fails.
    EXPECT_EQ(*got, *c.value) << c.text;
  }
}

TEST(ParseNumber, RejectsEverythingElse) {
  // Rejected are empty or sign-only text, exponents without digits, separators, hex, words for
  // infinity or NaN, whitespace other than a space, inner spaces, overflow past the double range,
  // a second point and a full-width digit.
  const char* cases[] = {"",      " ",    ".",   "+",   "-",        "e5",        "5e",    "5e+",
                         "1,000", "0x10", "inf", "nan", "Infinity", "\t5",       "5\t",   "5\n",
                         "5\r",   "1 2",  "- 5", "5-",  "1e999",    "-1e400000", "1.5.2", "５"};
  // The brackets show leading or trailing whitespace in the failure message.
  for (const char* text : cases) EXPECT_FALSE(ParseNumber(text).has_value()) << "[" << text << "]";
}

TEST(ParseNumber, UnderflowKeepsTheSign) {
  std::optional<double> got = ParseNumber("-1e-999");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, 0.0);
  // EXPECT_EQ cannot tell -0 from +0, so signbit checks that the underflowed result is negative
  // zero.
  EXPECT_TRUE(std::signbit(*got));
}

// Every accepted number converts exactly as strtod does, sign of zero
// included: random decimals around the 15 digits below which the reader
// takes a shortcut, with and without a point, an exponent or leading zeros.
TEST(ParseNumber, ConvertsAsStrtodDoes) {
  // A fixed seed makes a failing text reproducible.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 300000; ++i) {
    std::string text = rng() % 2 ? "-" : "";
    // Lengths of 1 to 19 digits straddle the 15-digit shortcut boundary.
    const std::size_t digits = 1 + rng() % 19;
    // For three digits, point 0 gives ".123", point 3 gives "123." and point 4 gives "123".
    const std::size_t point = rng() % (digits + 2);  // digits + 1: no point
    for (std::size_t d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      // One digit in four is forced to zero, so leading zeros and zero runs are common.
      text += static_cast<char>('0' + (rng() % 4 == 0 ? 0 : rng() % 10));
    }
    if (point == digits) text += '.';
    // One text in eight gets an exponent from -20 to 19.
    if (rng() % 8 == 0) text += "e" + std::to_string(static_cast<int>(rng() % 40) - 20);
    std::optional<double> got = ParseNumber(text);
    ASSERT_TRUE(got.has_value()) << text;
    const double want = std::strtod(text.c_str(), nullptr);
    // memcmp compares bit patterns, so -0 against +0 fails where == would pass.
    ASSERT_EQ(std::memcmp(&*got, &want, sizeof want), 0) << text << " " << *got << " " << want;
  }
}

// Ties go to even for both signs. 2147483647.5 would round to 2147483648 and is refused, while
// -2147483648.5 rounds to the in-range -2147483648.
TEST(RoundToInt32, RoundsHalvesToEvenAndChecksRange) {
  const struct {
    double in;
    std::optional<std::int32_t> out;
  } cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4999, 2},
      {2.5001, 3},
      {1952008.5, 1952008},
      {1952009.5, 1952010},
      {2147483647.0, 2147483647},
      {2147483647.4, 2147483647},
      {2147483647.5, std::nullopt},
      {-2147483648.0, -2147483647 - 1},
      {-2147483648.5, -2147483647 - 1},
      {-2147483648.6, std::nullopt},
      {1e20, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToInt32(c.in), c.out) << c.in;
}

TEST(ParseLeadingNumber, ReadsTheNumberAtTheStart) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"20110101000000", 20110101000000.0},
      {"2011 0101\t00\n0000", 20110101000000.0},
      {" - 5", -5},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"1e", 1},
      {"1e+", 1},
      {"1.5e3x", 1500},
      {".5", 0.5},
      {"5.", 5},
      {".", 0},
      {"+-5", 0},
      {"20110708.csv", 20110708},
      {"\r5", 0},
      {"1e2.5", 100},
  };
  // Whitespace between digits is skipped, even between the sign and the digits. A carriage return
  // is not skipped, and anything else ends the number, giving 0 if no digit came first. "1e" keeps
  // 1, and "20110708.csv" stops after the point.
  for (const auto& c : cases) EXPECT_EQ(ParseLeadingNumber(c.text), c.value) << c.text;
  // Unlike ParseNumber, overflow here gives a signed infinity instead of a refusal.
  EXPECT_EQ(ParseLeadingNumber("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseLeadingNumber("-1e999"), -std::numeric_limits<double>::infinity());
}

// The layout follows the exponent after rounding. 99999999999999.953 rounds to 1.00000000000000e14
// and prints as "100000000000000", and 9.999999999999999e-7 rounds up to plain "0.000001".
// Negative zero prints without a sign.
TEST(FormatValue, ShortestWithFifteenDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-85.25, "-85.25"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E+15"},
      {1234567890123456.0, "1.23456789012346E+15"},
      {9999999999999999.0, "1E+16"},
      {99999999999999.94, "99999999999999.9"},
      {99999999999999.953, "100000000000000"},
      {0.000001, "0.000001"},
      {0.0000015, "0.0000015"},
      {0.0000001, "1E-07"},
      {9.999999999999999e-7, "0.000001"},
      {1.5e20, "1.5E+20"},
      {-1e50, "-1E+50"},
      {1e100, "1E+100"},
      {1e-100, "1E-100"},
      {5e-324, "4.94065645841247E-324"},
      {1.7976931348623157e308, "1.79769313486232E+308"},
      {100, "100"},
      {-0.5, "-0.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatValue(c.value), c.text) << c.value;
}

// FormatValue against a model built on printf's correctly rounded "%.14e":
// its digits without trailing zeros, laid out plain for exponents -6..14,
// else as "d.ddE+xx". Values of every kind: random bit patterns (subnormals
// included), short decimals as instruments write, and values at the edges
// of the short-decimal path (magnitudes near 1e-6 and 1e9, six and seven
// decimals).
std::string ModelText(double value) {
  char buf[64];
  // "%.14e" gives one digit, a point and fourteen more, which is fifteen correctly rounded
  // significant digits. The sign is handled separately.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string digits(buf, 1);
  // The point at buf[1] is skipped, so digits holds the fifteen digits up to the 'e'.
  digits += std::string(buf + 2, std::strchr(buf, 'e'));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // This is the exponent after rounding, so 9.999999999999999e-7 gives -6.
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  std::string text = value < 0 ? "-" : "";
  if (exponent >= -6 && exponent <= 14) {
    // With exponent -3 and digits "15", the result is "0.0015": the point is followed by
    // -exponent-1 zeros.
    if (exponent < 0) return text + "0." + std::string(-exponent - 1, '0') + digits;
    const auto whole = static_cast<std::size_t>(exponent + 1);
    // exponent+1 digits belong before the point. Digits "1" with exponent 2 are padded to "100",
    // while "8525" with exponent 1 becomes "85.25".
    if (digits.size() <= whole) return text + digits + std::string(whole - digits.size(), '0');
    return text + digits.substr(0, whole) + "." + digits.substr(whole);
  }
  text += digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  char tail[16];
  // %02d pads to at least two digits, giving "E-07" but "E+100".
  std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text + tail;
}

TEST(FormatValue, TextIsTheFifteenDigitRoundingLaidOut) {
  std::mt19937_64 rng(42);
  auto pick = [&](int kind) {
    double value = 0;
    switch (kind) {
      case 0: {
        // Raw bits can give any double, including subnormals, infinities and NaN. The non-finite
        // ones are skipped below.
        std::uint64_t bits = rng();
        std::memcpy(&value, &bits, sizeof value);
        return value;
      }
      case 1:
        // Integers from -1000000 to 1000000 are divided by 10^0 to 10^11, giving the short
        // decimals that instruments write.
        return static_cast<double>(static_cast<std::int64_t>(rng() % 2000001) - 1000000) /
               std::pow(10.0, static_cast<double>(rng() % 12));
      case 2: {
        const double edges[] = {1e-6, 1e9, 999999999.999999, 0.0000015, 123456789.123456};
        value = edges[rng() % 5];
        // steps is drawn from -2 to 2. The edge moves |steps| ulps toward zero when steps is
        // negative, moves upward when it is positive, and stays put when it is zero.
        for (int steps = static_cast<int>(rng() % 5) - 2; steps != 0; steps += steps < 0 ? 1 : -1) {
          value = std::nextafter(value, steps < 0 ? 0.0 : 2e9);
        }
        return rng() % 2 ? value : -value;
      }
      default:
        // Up to twelve digits divided by 1e6 or 1e7 gives six or seven decimals.
        return static_cast<double>(rng() % 1000000000000) / std::pow(10.0, 6 + rng() % 2);
    }
  };
  for (int i = 0; i < 400000; ++i) {
    double value = pick(i % 4);
    // The model has no digits to lay out for infinity or NaN, and zero is already covered by the
    // table.
    if (!std::isfinite(value) || value == 0) continue;
    // hexfloat prints the exact bits of a failing value.
    ASSERT_EQ(FormatValue(value), ModelText(value)) << std::hexfloat << value;
  }
}

}  // namespace
}  // namespace nolvar
