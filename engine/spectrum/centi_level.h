// Levels in hundredths of a dB: the resolution at which occupancy compares
// levels with thresholds and limits (the files give levels to 0.01 dB).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace nolvar {

// The largest level, in hundredths of a dB, that comparisons tell apart: a
// level beyond +-327.67 dB compares as that bound, so that every compared
// level fits in 16 bits.
inline constexpr std::int32_t kCentiBound = 32767;

// `level` (dB or dBm) in hundredths, rounded half away from zero, then
// clamped to [-kCentiBound, kCentiBound].
// REQUIRES: level is not NaN.
inline std::int32_t CentiLevel(double level) {
  const double centi = std::round(level * 100.0);
  return static_cast<std::int32_t>(std::clamp(centi, -double{kCentiBound}, double{kCentiBound}));
}

// 10 log10 of the sum of 10^(L/10) over `levels` (dBm): the power of the
// levels together, computed relative to their largest so that no term
// overflows or vanishes. `largest` must be the largest of them.
// REQUIRES: levels not empty.
inline double PowerSumLevel(std::span<const double> levels, double largest) {
  double sum = 0;
  for (double level : levels) sum += std::pow(10.0, (level - largest) / 10.0);
  return largest + 10.0 * std::log10(sum);
}

}  // namespace nolvar
