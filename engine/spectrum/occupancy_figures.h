// The figures of an occupancy result, from the levels its recordings gave.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "engine/spectrum/occupancy.h"

namespace nolvar {

// The levels one recording gave in the range, as its file lists them.
struct RecordingLevels {
  std::int64_t seconds = 0;  // the time stamp of its name
  std::filesystem::path name;
  std::vector<std::int32_t> khz;  // ascending
  std::vector<double> levels;     // one per khz
};

// Sets the columns and intervals of `result` for recordings at `seconds`
// (ascending), and result.rows.
void PlanOccupancyLayout(const OccupancyRequest& request, std::span<const std::int64_t> seconds,
                         OccupancyResult& result);

// Fills the recordings, cells, keys and exceedances of `result` from
// `recordings` (in time order).
// REQUIRES: PlanOccupancyLayout() laid `result` out for these recordings.
void ComputeOccupancy(const OccupancyRequest& request, std::span<const RecordingLevels> recordings,
                      OccupancyResult& result);

}  // namespace nolvar
