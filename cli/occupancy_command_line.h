// The command line of nolvar-occupancy, as the user typed it, and the
// values read from its texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "engine/spectrum/occupancy.h"

namespace nolvar {

// The limits of what nolvar-occupancy accepts.
inline constexpr std::int64_t kMaxRangeKhz = 1'000'000;  // high - low
inline constexpr std::int32_t kMaxChannels = 100'000;
inline constexpr char kDefaultOccupancyOut[] = "Occupancy";

struct OccupancyLine {
  CommandLine::Text folder, start, end, low, high, threshold, interval, channels, limit, out,
      params;
  unsigned jobs = 0;
  unsigned io_depth = 0;
  // Read from the texts above.
  std::int32_t low_khz = 0, high_khz = 0;
  OccupancyThreshold threshold_value;
  OccupancyInterval interval_value = OccupancyInterval::kHour;
  std::optional<ChannelPlan> channel_plan;
  std::optional<std::int32_t> limit_centi;
};

// Reads argv (UTF-8 on Windows) into `line`. Returns -1 when the run
// should go on; otherwise the exit status, after --help or --version
// printed their text, or after a usage error was reported on stderr.
int ReadOccupancyLine(int argc, char** argv, OccupancyLine& line);

// A level of at most two decimals ("-80", "-80.5", "+3.25") in hundredths,
// within +-327.67; nullopt for any other text.
std::optional<std::int32_t> ReadCentiText(const std::string& text);

}  // namespace nolvar
