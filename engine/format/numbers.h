// Number texts of the measurement files and the window's boxes, and the
// text of a value in the converted table. Every routine here is
// locale-independent and works on bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nolvar {

// Parses a text that must be a number as a whole: blanks (space only) may
// surround it; then an optional sign, digits with an optional fraction
// (".5" and "5." are numbers), and an optional exponent (e/E, optional
// sign, at least one digit). Returns nullopt for anything else, including
// tabs, line breaks, "inf", "nan", hex, grouping, and values that overflow
// a double. Values too small for a double round to zero (or a subnormal).
std::optional<double> ParseNumber(std::string_view text);

// Rounds a double half to even and returns it when it fits in 32 bits.
std::optional<std::int32_t> RoundToInt32(double value);

// ParseNumber followed by RoundToInt32.
std::optional<std::int32_t> ParseInt32(std::string_view text);

// The leading-number parse of time texts: spaces, tabs and LF are skipped
// wherever they stand; then an optional sign, digits with an optional
// fraction (at least one digit) and an optional exponent ("1e" reads as 1).
// Returns 0 when no number starts the text and +-infinity on overflow.
double ParseLeadingNumber(std::string_view text);

// The text of a table value: at most 15 significant digits, shortest form,
// plain decimal when the decimal exponent of the rounded value lies in
// [-6, 14], else mantissa + "E" + sign + at least two exponent digits
// ("1.5E+20", "1E-07"). Zero of either sign is "0".
// REQUIRES: value is finite.
std::string FormatValue(double value);

// Appends FormatValue(value) to `out`.
void AppendValue(std::string& out, double value);

}  // namespace nolvar
