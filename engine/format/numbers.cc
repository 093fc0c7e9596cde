#include "engine/format/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace nolvar {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The shape of a decimal number found at the start of a text.
struct NumberShape {
  std::size_t length = 0;  // bytes of the number; 0 when none starts the text
  bool negative = false;
  std::size_t mantissa_begin;  // first byte after the sign
  std::size_t mantissa_end;    // end of digits and fraction
  std::size_t exponent_end;    // end of the exponent (== mantissa_end when absent)
};

// Scans sign, digits, fraction and exponent at the start of `s`. An exponent
// marker without digits is not part of the number.
NumberShape ScanNumber(std::string_view s) {
  NumberShape shape;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    shape.negative = s[i] == '-';
    ++i;
  }
  shape.mantissa_begin = i;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return shape;
  shape.mantissa_end = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      i = j;
    }
  }
  shape.exponent_end = i;
  shape.length = i;
  return shape;
}

// Decimal order of magnitude of a scanned number, saturated; used only to
// tell overflow from underflow when the exact conversion is out of range.
long long DecimalOrder(std::string_view s, const NumberShape& shape) {
  long long order = 0;
  bool seen_point = false, seen_nonzero = false;
  long long int_digits = 0, leading_frac_zeros = 0;
  for (std::size_t i = shape.mantissa_begin; i < shape.mantissa_end; ++i) {
    char c = s[i];
    if (c == '.') {
      seen_point = true;
      continue;
    }
    if (!seen_point) {
      if (seen_nonzero || c != '0') seen_nonzero = true, ++int_digits;
    } else if (!seen_nonzero) {
      if (c == '0') {
        ++leading_frac_zeros;
      } else {
        seen_nonzero = true;
      }
    }
  }
  if (!seen_nonzero) return std::numeric_limits<int>::min();
  order = int_digits > 0 ? int_digits : -leading_frac_zeros;
  long long exponent = 0;
  std::size_t j = shape.mantissa_end;
  if (j < shape.exponent_end) {
    ++j;  // 'e' or 'E'
    bool neg = false;
    if (s[j] == '+' || s[j] == '-') neg = s[j++] == '-';
    for (; j < shape.exponent_end; ++j) {
      exponent = exponent * 10 + (s[j] - '0');
      if (exponent > 1000000000LL) break;
    }
    if (neg) exponent = -exponent;
  }
  return order + exponent;
}

// Converts a scanned number exactly (correctly rounded). Underflow gives a
// signed zero; overflow gives a signed infinity.
double ConvertScanned(std::string_view s, const NumberShape& shape) {
  const char* first = s.data() + shape.mantissa_begin;
  const char* last = s.data() + shape.exponent_end;
  // The usual value, at most 15 digits and no exponent, is an exact integer
  // divided by an exact power of ten, which one correctly rounded division
  // gives.
  if (shape.mantissa_end == shape.exponent_end && last - first <= 16) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::uint64_t units = 0;
    std::size_t digits = 0, decimals = 0;
    bool after_point = false;
    for (const char* c = first; c != last; ++c) {
      if (*c == '.') {
        after_point = true;
        continue;
      }
      units = units * 10 + static_cast<std::uint64_t>(*c - '0');
      ++digits;
      decimals += after_point;
    }
    if (digits <= 15) {
      const double value = static_cast<double>(units) / kPowersOfTen[decimals];
      return shape.negative ? -value : value;
    }
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range || ptr != last) {
    // from_chars rejects only magnitudes it cannot represent; decide which.
    value = DecimalOrder(s, shape) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return shape.negative ? -value : value;
}

// Appends the text of a value with at most six decimals and a magnitude in
// [1e-6, 1e9), as instruments write them, without the general conversion;
// returns false, having appended nothing, for any other value. The text is
// that of the fewest decimals d for which round(|v| * 10^d) / 10^d gives
// |v| back. In that range |v| * 10^d lies within 0.12 of the nearest
// d-decimal, so every d that has a decimal reading back as v finds it, and
// the first one is the shortest text: at most 15 digits, plain decimal.
bool AppendShortDecimal(std::string& out, double value) {
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-6 && magnitude < 1e9)) return false;
  double scale = 1;
  for (std::size_t decimals = 0; decimals <= 6; ++decimals, scale *= 10) {
    const auto units = static_cast<std::uint64_t>(magnitude * scale + 0.5);
    if (static_cast<double>(units) / scale != magnitude) continue;
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, units).ptr;
    const auto n = static_cast<std::size_t>(end - digits);
    if (value < 0) out += '-';
    if (n <= decimals) {
      out += "0.";
      out.append(decimals - n, '0');
      out.append(digits, n);
    } else {
      out.append(digits, n - decimals);
      if (decimals > 0) {
        out += '.';
        out.append(end - decimals, decimals);
      }
    }
    return true;
  }
  return false;
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  std::string_view core = text.substr(begin, end - begin);
  NumberShape shape = ScanNumber(core);
  if (shape.length == 0 || shape.length != core.size()) return std::nullopt;
  double value = ConvertScanned(core, shape);
  if (std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<std::int32_t> RoundToInt32(double value) {
  double rounded = std::round(value);  // halves away from zero...
  if (std::fabs(value - std::trunc(value)) == 0.5 && std::fmod(rounded, 2.0) != 0) {
    rounded -= std::copysign(1.0, value);  // ...then back to the even neighbour
  }
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  // Plain digits, the usual form of a frequency, need no double.
  if (!text.empty() && text.size() <= 9) {
    std::int32_t value = 0;
    std::size_t i = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) value = value * 10 + (text[i] - '0');
    if (i == text.size()) return value;
  }
  std::optional<double> value = ParseNumber(text);
  if (!value) return std::nullopt;
  return RoundToInt32(*value);
}

double ParseLeadingNumber(std::string_view text) {
  std::string compact;  // only when blanks must go: time texts rarely have any
  if (text.find_first_of(" \t\n") != std::string_view::npos) {
    compact.reserve(text.size());
    for (char c : text) {
      if (c != ' ' && c != '\t' && c != '\n') compact.push_back(c);
    }
    text = compact;
  }
  NumberShape shape = ScanNumber(text);
  return shape.length == 0 ? 0.0 : ConvertScanned(text, shape);
}

void AppendValue(std::string& out, double value) {
  if (value == 0) {
    out += '0';
    return;
  }
  if (AppendShortDecimal(out, value)) return;
  // 15 significant digits, correctly rounded: [-]d.dddddddddddddde[+-]x.
  // For a normal double the shortest text that reads back as the value is
  // that rounding too whenever it has at most 15 digits (its neighbours lie
  // far closer than the 15-digit grid), and it is much cheaper to find.
  char sci[64];
  char* end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  const char* e = std::find(sci, end, 'e');
  if (!std::isnormal(value) || std::count_if(static_cast<const char*>(sci), e, IsDigit) > 15) {
    end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14).ptr;
    e = std::find(sci, end, 'e');
  }
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
  char digits[16];
  std::size_t n = 0;
  for (const char* c = sci; c != e; ++c) {
    if (IsDigit(*c)) digits[n++] = *c;
  }
  while (n > 1 && digits[n - 1] == '0') --n;
  std::string_view d(digits, n);

  if (value < 0) out += '-';
  if (exponent >= -6 && exponent <= 14) {
    const auto whole = static_cast<std::size_t>(exponent + 1);  // digits before the point
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += d;
    } else if (n <= whole) {
      out += d;
      out.append(whole - n, '0');
    } else {
      out += d.substr(0, whole);
      out += '.';
      out += d.substr(whole);
    }
    return;
  }
  out += d[0];
  if (n > 1) {
    out += '.';
    out += d.substr(1);
  }
  out += exponent < 0 ? "E-" : "E+";
  int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
}

std::string FormatValue(double value) {
  std::string out;
  AppendValue(out, value);
  return out;
}

}  // namespace nolvar
