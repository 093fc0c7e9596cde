// The recording time of a table row: the six date columns as a point on a
// clock without time zone.
#pragma once

#include <optional>
#include <string_view>

namespace nolvar {

// Seconds from 1970-01-01 00:00:00 to the time that the six texts (year,
// month, day, hour, minute, second, as the measurement file wrote them)
// name, counted as if that time were UTC, so that no time zone or summer
// time shifts it. Blanks may surround a text; the second may carry a
// fraction. Returns nullopt unless every text is a number and together they
// name a real date: year 1 to 9999, month 1 to 12, a day of that month,
// hour 0 to 23, minute 0 to 59, second from 0 to below 61 (a leap second
// is kept).
std::optional<double> RecordTime(std::string_view year, std::string_view month,
                                 std::string_view day, std::string_view hour,
                                 std::string_view minute, std::string_view second);

}  // namespace nolvar
