// The three tables of an occupancy result, as the command writes them and a
// front end exports them: CSV in UTF-8 with a byte-order mark and CR LF
// line ends, each opening with "# key,value" lines that state the folder,
// the window, the range, the threshold's method and figures, the interval,
// the channels, the limit and the counts of files, then an empty line, a
// heading and the rows. Levels in dBm and percentages have two decimals;
// a figure that does not exist (no sample) is empty. Fields holding a
// comma, a quote or a line break are quoted.
#pragma once

#include <string>

#include "engine/spectrum/occupancy.h"

namespace nolvar {

struct OccupancyTables {
  // Interval x frequency (or channel): interval start, frequency, samples,
  // occupied, occupancy %, max, min, mean.
  std::string frequency;
  // Per recording in time order: time, file name, noise floor, threshold,
  // band occupancy %, band power, peak level, peak frequency.
  std::string recording;
  // Per run at or above the limit: start, end, frequency, recordings, peak
  // level, time of the peak. Only the header without a limit.
  std::string exceedance;
};

// REQUIRES: result.outcome == kDone for `request`.
OccupancyTables OccupancyTableTexts(const OccupancyRequest& request, const OccupancyResult& result);

// "YYYY-MM-DD hh:mm:ss" of seconds since 1970-01-01 00:00:00, read as UTC.
std::string StampText(std::int64_t seconds);

}  // namespace nolvar
