#include "trend/record_time.h"

#include <cmath>
#include <cstdint>

#include "engine/numbers.h"

namespace nolvar {
namespace {

// The whole number a text holds within [low, high], else nullopt.
std::optional<std::int64_t> WholeIn(std::string_view text, std::int64_t low, std::int64_t high) {
  std::optional<double> v = ParseNumber(text);
  if (!v || *v != std::floor(*v) || *v < static_cast<double>(low) ||
      *v > static_cast<double>(high)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*v);
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(std::int64_t year, std::int64_t month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the date in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<double> RecordTime(std::string_view year, std::string_view month,
                                 std::string_view day, std::string_view hour,
                                 std::string_view minute, std::string_view second) {
  auto y = WholeIn(year, 1, 9999);
  auto mo = WholeIn(month, 1, 12);
  auto h = WholeIn(hour, 0, 23);
  auto mi = WholeIn(minute, 0, 59);
  std::optional<double> s = ParseNumber(second);
  if (!y || !mo || !h || !mi || !s || !(*s >= 0 && *s < 61)) return std::nullopt;
  auto d = WholeIn(day, 1, DaysIn(*y, *mo));
  if (!d) return std::nullopt;
  return static_cast<double>(DaysFromCivil(*y, *mo, *d) * 86400 + *h * 3600 + *mi * 60) + *s;
}

}  // namespace nolvar
