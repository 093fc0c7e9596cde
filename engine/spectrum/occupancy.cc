/*
 * Gives each interval its length in seconds. Recounts the occupied samples for a new threshold
 * from the sorted keys stored per cell, without reading the files again.
 */
#include "engine/spectrum/occupancy.h"

#include <algorithm>

namespace nolvar {

std::int64_t IntervalSeconds(OccupancyInterval interval) {
  switch (interval) {
    case OccupancyInterval::k15Minutes:
      return 15 * 60;
    case OccupancyInterval::kHour:
      return 60 * 60;
    case OccupancyInterval::kDay:
      return 24 * 60 * 60;
    case OccupancyInterval::kAll:
      break;
  }
  return 0;
}

OccupancyCounts OccupancyResult::Recompute(std::int32_t threshold_centi) const {
  OccupancyCounts counts;
  const std::size_t columns = column_khz.size();
  // With no offsets there are no cells, which avoids size() - 1 wrapping around.
  const std::size_t cell_count = key_offsets.empty() ? 0 : key_offsets.size() - 1;
  counts.occupied.resize(cell_count);
  counts.column_occupied.assign(columns, 0);
  counts.column_samples.assign(columns, 0);
  for (std::size_t cell = 0; cell < cell_count; ++cell) {
    const auto begin = keys.begin() + static_cast<std::ptrdiff_t>(key_offsets[cell]);
    const auto end = keys.begin() + static_cast<std::ptrdiff_t>(key_offsets[cell + 1]);
    // A cell's keys ascend, so lower_bound finds the first key at or above the threshold; keys
    // 100, 600, 700 with threshold 600 give 2.
    const auto occupied =
        static_cast<std::uint32_t>(end - std::lower_bound(begin, end, threshold_centi));
    counts.occupied[cell] = occupied;
    // Cells are interval-major, so cell % columns is the column, summed over every interval.
    counts.column_occupied[cell % columns] += occupied;
    counts.column_samples[cell % columns] += static_cast<std::uint32_t>(end - begin);
  }
  return counts;
}

}  // namespace nolvar
