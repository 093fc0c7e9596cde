// The quick path of the measurement readers through a data line.
#pragma once

#include <cstddef>
#include <cstdint>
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
