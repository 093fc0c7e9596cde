// Dates of the proleptic Gregorian calendar, counted in days from
// 1970-01-01: the recording times of the measurement files read as a clock
// without time zone.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace nolvar {

// The days of `month` (1 to 12) of `year`.
inline int DaysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to year-month-day.
// REQUIRES: month 1 to 12, day 1 to DaysInMonth(year, month).
inline std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yoe = year - era * 400;
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The seconds since 1970-01-01 00:00:00 of the date-time `stamp`
// (YYYYMMDDhhmmss, as a time text or a name's stamp reads), counted as if
// it were UTC. nullopt when `stamp` is not a whole number of 14 digits
// naming a real date and time (year from 1000, month 1-12, the month's
// days, hour 0-23, minute and second 0-59).
inline std::optional<std::int64_t> StampSeconds(double stamp) {
  if (!(stamp >= 10000101000000.0 && stamp <= 99991231235959.0) || stamp != std::floor(stamp)) {
    return std::nullopt;
  }
  auto v = static_cast<std::int64_t>(stamp);
  const int second = static_cast<int>(v % 100);
  const int minute = static_cast<int>(v / 100 % 100);
  const int hour = static_cast<int>(v / 10000 % 100);
  const int day = static_cast<int>(v / 1000000 % 100);
  const int month = static_cast<int>(v / 100000000 % 100);
  const std::int64_t year = v / 10000000000;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59) {
    return std::nullopt;
  }
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace nolvar
