// The quick path of the measurement readers through a data line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/format/meas_reader.h"
#include "engine/format/numbers.h"
#include "engine/format/splitters.h"
#include "engine/platform/input_file.h"

namespace nolvar {

// Opens the measurement file `path` for the reading `r` (a MeasReading or a
// RangeReading). Returns false, with r.end and r.error saying why, when it
// is no regular file or does not open.
template <typename Reading>
bool OpenMeasFile(InputFile& file, const std::filesystem::path::value_type* path, Reading& r) {
  if (file.Open(path)) return true;
  r.end = file.not_regular() ? ReadEnd::kNotRegular : ReadEnd::kNotOpened;
  r.error = file.error();
  return false;
}

// The readers keep one byte more of a line than any splitter looks at, so a
// kept head longer than kSplitLimit tells that the line is too long.
inline constexpr std::size_t kLineKeep = kSplitLimit + 1;

// Reads the usual data line "digits,..." in one pass: its frequency (at
// most nine digits) and the position of its first comma. Returns false for
// any other line, which then takes the general path.
inline bool QuickFrequency(std::string_view line, std::int32_t& f, std::size_t& comma) {
  if constexpr (std::endian::native == std::endian::little) {
    // Up to seven digits and their comma among the first eight bytes, the
    // usual case, read eight bytes at once.
    if (line.size() >= 8) {
      std::uint64_t word;
      std::memcpy(&word, line.data(), 8);
      // Per byte: nonzero unless it is '0'..'9' (high nibble 3, low below 10).
      const std::uint64_t non_digit =
          ((word & 0xF0F0F0F0F0F0F0F0) ^ 0x3030303030303030) |
          (((word & 0x0F0F0F0F0F0F0F0F) + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0);
      if (non_digit != 0) {
        const int n = std::countr_zero(non_digit) / 8;
        if (n == 0 || line[static_cast<std::size_t>(n)] != ',') return false;
        // The digits, first in the lowest byte, moved up so that zeros lead.
        std::uint64_t v = (word & 0x0F0F0F0F0F0F0F0F) << (8 * (8 - n));
        v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FF;      // pairs
        v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFF;    // fours
        v = (v * 10000 + (v >> 32)) & 0x00000000FFFFFFFF;  // eight
        f = static_cast<std::int32_t>(v);
        comma = static_cast<std::size_t>(n);
        return true;
      }
    }
  }
  std::int32_t value = 0;
  std::size_t i = 0;
  for (; i < line.size() && i < 9 && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10 + (line[i] - '0');
  }
  if (i == 0 || i == line.size() || line[i] != ',') return false;
  f = value;
  comma = i;
  return true;
}

// One data line as both reading loops take it: the frequency first, and the
// value only once the line is wanted.
class DataLine {
 public:
  // Reads the frequency of `line`, of which the line reader kept `length`
  // bytes (the rest dropped; `dropped_has_comma` when a comma was among
  // them). Returns ReadEnd::kValue when the line has one, else why the
  // reading ends at this line (kFarComma, kBadFrequency).
  ReadEnd ReadFrequency(std::string_view line, std::size_t length, bool dropped_has_comma) {
    line_ = line;
    have_value_text_ = false;
    // A line this short has no comma beyond position 32767, so its value
    // field is needed only when it is wanted.
    if (length <= kSplitLimit && QuickFrequency(line, freq_, comma_)) return ReadEnd::kValue;
    std::string_view f0;
    if (!SplitFirstTwo(line, dropped_has_comma, f0, value_text_)) return ReadEnd::kFarComma;
    std::optional<std::int32_t> parsed = ParseInt32(f0);
    if (!parsed) return ReadEnd::kBadFrequency;
    freq_ = *parsed;
    have_value_text_ = true;
    return ReadEnd::kValue;
  }

  // The frequency that ReadFrequency() found.
  std::int32_t freq() const { return freq_; }

  // The line's value, nullopt when its second field is not a number.
  // REQUIRES: ReadFrequency() returned kValue for this line.
  std::optional<double> Value() {
    if (!have_value_text_) {
      value_text_ = {};
      std::size_t end = line_.find(',', comma_ + 1);
      if (end != std::string_view::npos) value_text_ = line_.substr(comma_ + 1, end - comma_ - 1);
    }
    return ParseNumber(value_text_);
  }

 private:
  std::string_view line_;
  std::string_view value_text_;  // the second field, once split
  std::size_t comma_ = 0;        // the quick path's first comma
  std::int32_t freq_ = 0;
  bool have_value_text_ = false;
};

}  // namespace nolvar
