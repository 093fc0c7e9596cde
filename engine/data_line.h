// The quick path of the measurement readers through a data line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/splitters.h"

namespace nolvar {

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

}  // namespace nolvar
