#include "trend/record_time.h"

#include <cmath>
#include <cstdint>

#include "engine/format/civil_date.h"
#include "engine/format/numbers.h"

namespace nolvar {
namespace {

// The whole number a text holds within [low, high], else nullopt.
std::optional<std::int64_t> WholeIn(std::string_view text, std::int64_t low, std::int64_t high) {
  // Plain digits, as the converter writes them, need no number parser.
  if (!text.empty() && text.size() <= 4) {
    std::int64_t v = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
    if (i == text.size()) return v >= low && v <= high ? std::optional(v) : std::nullopt;
  }
  std::optional<double> v = ParseNumber(text);
  if (!v || *v != std::floor(*v) || *v < static_cast<double>(low) ||
      *v > static_cast<double>(high)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*v);
}

}  // namespace

std::optional<double> RecordTime(std::string_view year, std::string_view month,
                                 std::string_view day, std::string_view hour,
                                 std::string_view minute, std::string_view second) {
  auto y = WholeIn(year, 1, 9999);
  auto mo = WholeIn(month, 1, 12);
  auto h = WholeIn(hour, 0, 23);
  auto mi = WholeIn(minute, 0, 59);
  const std::optional<std::int64_t> whole_second = WholeIn(second, 0, 60);
  std::optional<double> s =
      whole_second ? std::optional(static_cast<double>(*whole_second)) : ParseNumber(second);
  if (!y || !mo || !h || !mi || !s || !(*s >= 0 && *s < 61)) return std::nullopt;
  auto d = WholeIn(day, 1, DaysInMonth(*y, static_cast<int>(*mo)));
  if (!d) return std::nullopt;
  return static_cast<double>(DaysFromCivil(*y, static_cast<int>(*mo), static_cast<int>(*d)) *
                                 86400 +
                             *h * 3600 + *mi * 60) +
         *s;
}

}  // namespace nolvar
