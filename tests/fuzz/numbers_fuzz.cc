// The number and time parsers against strtod behind a plain grammar check,
// the 32-bit rounding against nearbyint, and the table's value text by its
// round trip: the text of a value parses back to a value whose text is the
// same, within 15 significant digits of the first.
//
// Input: the whole input is a text for the parsers; its first 8 bytes, when
// there are 8, are also a double for the value text.
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "engine/format/numbers.h"
#include "tests/fuzz/fuzz_support.h"

namespace nolvar::fuzz {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at the start of `s` (sign, digits with an
// optional fraction holding at least one digit, an exponent only when it
// has a digit); 0 when none starts it.
std::size_t NumberPrefix(std::string_view s) {
  std::size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  for (; i < s.size() && Digit(s[i]); ++i) ++digits;
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && Digit(s[i]); ++i) ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && Digit(s[j])) {
      while (j < s.size() && Digit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

// strtod on a text already known to be a plain decimal number.
double Strtod(std::string_view number) {
  std::string text(number);
  errno = 0;
  return std::strtod(text.c_str(), nullptr);
}

std::optional<double> ModelParseNumber(std::string_view text) {
  std::size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::nullopt;
  std::string_view core = text.substr(b, text.find_last_not_of(' ') + 1 - b);
  if (NumberPrefix(core) != core.size()) return std::nullopt;
  double v = Strtod(core);
  if (std::isinf(v)) return std::nullopt;
  return v;
}

double ModelParseLeadingNumber(std::string_view text) {
  std::string compact;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n') compact.push_back(c);
  }
  std::size_t n = NumberPrefix(compact);
  return n == 0 ? 0.0 : Strtod(std::string_view(compact).substr(0, n));
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The value text's shape: "-"?, then digits with an optional fraction, or
// one digit, optional fraction, "E", sign, two or more exponent digits; at
// most 15 significant digits; a fraction never ends in 0.
bool WellFormedValueText(const std::string& s) {
  std::size_t i = s[0] == '-' ? 1 : 0;
  std::size_t e = s.find('E');
  std::string_view mantissa =
      std::string_view(s).substr(i, e == std::string::npos ? s.npos : e - i);
  if (mantissa.empty() || !Digit(mantissa[0])) return false;
  std::size_t point = mantissa.find('.');
  if (point != std::string_view::npos) {
    if (point + 1 == mantissa.size() || mantissa.back() == '0') return false;
  }
  int significant = 0;
  bool leading = true;
  for (char c : mantissa) {
    if (c == '.') continue;
    if (!Digit(c)) return false;
    if (c != '0') leading = false;
    if (!leading) ++significant;
  }
  if (significant > 15) return false;
  if (e == std::string::npos) return true;
  if (mantissa.size() > 1 && point != 1) return false;
  std::string_view exp = std::string_view(s).substr(e + 1);
  if (exp.size() < 3 || (exp[0] != '+' && exp[0] != '-')) return false;
  for (char c : exp.substr(1)) {
    if (!Digit(c)) return false;
  }
  return true;
}

void CheckValueText(double v) {
  if (!std::isfinite(v)) return;
  std::string text = FormatValue(v);
  if (v == 0) {
    FUZZ_CHECK(text == "0");
    return;
  }
  FUZZ_CHECK(WellFormedValueText(text));
  // Above the largest 15-digit value a double holds, the text rounds up
  // past the largest double ("1.79769313486232E+308") and no parser can
  // read it back; such values only come from files that wrote them.
  if (text.ends_with("1.79769313486232E+308")) {
    FUZZ_CHECK(std::fabs(v) > 1.79769313486231e308);
    return;
  }
  std::optional<double> back = ParseNumber(text);
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(FormatValue(*back) == text);
  // 15 significant digits: the text is within half a unit of the 15th digit.
  // Near the bottom of the subnormal range the parsed value itself is
  // coarser than that.
  if (std::fabs(v) > 1e-290) FUZZ_CHECK(std::fabs(*back - v) <= std::fabs(v) * 5.2e-15);
}

void CheckRounding(double v) {
  std::optional<std::int32_t> got = RoundToInt32(v);
  double nearest = std::nearbyint(v);  // the default mode: ties to even
  if (std::isfinite(v) && nearest >= -2147483648.0 && nearest <= 2147483647.0) {
    FUZZ_CHECK(got.has_value() && *got == static_cast<std::int32_t>(nearest));
  } else {
    FUZZ_CHECK(!got.has_value());
  }
}

}  // namespace
}  // namespace nolvar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolvar;
  using namespace nolvar::fuzz;
  std::string_view text(reinterpret_cast<const char*>(data), size);

  std::optional<double> got = ParseNumber(text);
  std::optional<double> want = ModelParseNumber(text);
  FUZZ_CHECK(got.has_value() == want.has_value());
  if (got) {
    FUZZ_CHECK(SameBits(*got, *want));
    CheckValueText(*got);
    CheckRounding(*got);
    std::optional<std::int32_t> i = ParseInt32(text);
    std::optional<std::int32_t> j = RoundToInt32(*got);
    FUZZ_CHECK(i == j);
  } else {
    FUZZ_CHECK(!ParseInt32(text).has_value());
  }

  FUZZ_CHECK(SameBits(ParseLeadingNumber(text), ModelParseLeadingNumber(text)));

  if (size >= 8) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);
    CheckValueText(raw);
    CheckRounding(raw);
  }
  return 0;
}
