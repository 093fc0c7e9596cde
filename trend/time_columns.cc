#include "trend/time_columns.h"

#include <algorithm>
#include <cmath>

namespace nolvar {

std::optional<int> TimeColumns::ColumnAt(double seconds) const {
  const double c = std::floor((seconds - first) / width);
  if (!(c >= 0 && c < static_cast<double>(bin.size()))) return std::nullopt;
  return static_cast<int>(c);
}

TimeColumns PlanTimeColumns(const SpectrumGrid& grid, int max_columns) {
  const int bins = grid.time_bins();
  TimeColumns plan;
  plan.first = grid.TimeStart(0);
  double last = grid.TimeEnd(0), narrowest = grid.TimeEnd(0) - grid.TimeStart(0);
  for (int t = 0; t < bins; ++t) {
    last = std::max(last, grid.TimeEnd(t));
    narrowest = std::min(narrowest, grid.TimeEnd(t) - grid.TimeStart(t));
  }
  const double span = last - plan.first;
  // Equal bins side by side give one column each; the small allowance
  // keeps rounding from adding a column.
  double wanted = narrowest > 0 ? std::ceil(span / narrowest - 1e-6) : bins;
  const int columns =
      static_cast<int>(std::clamp(wanted, static_cast<double>(std::min(bins, max_columns)),
                                  static_cast<double>(std::max(max_columns, 1))));
  plan.width = span > 0 ? span / columns : 1;
  plan.bin.assign(static_cast<std::size_t>(columns), -1);
  plan.first_of.assign(static_cast<std::size_t>(bins), -1);
  plan.count_of.assign(static_cast<std::size_t>(bins), 0);

  int t = 0;  // bins are in time order: a single pass finds them all
  for (int c = 0; c < columns; ++c) {
    const double left = plan.first + c * plan.width;
    const double middle = left + plan.width / 2, right = left + plan.width;
    while (t < bins && grid.TimeEnd(t) <= middle && grid.TimeStart(t) < left) ++t;
    if (t >= bins) break;
    const bool holds_middle = grid.TimeStart(t) <= middle && middle < grid.TimeEnd(t);
    const bool starts_inside = grid.TimeStart(t) >= left && grid.TimeStart(t) < right;
    if (!holds_middle && !starts_inside) continue;
    plan.bin[static_cast<std::size_t>(c)] = t;
    if (plan.first_of[static_cast<std::size_t>(t)] < 0)
      plan.first_of[static_cast<std::size_t>(t)] = c;
    ++plan.count_of[static_cast<std::size_t>(t)];
    if (grid.TimeEnd(t) <= right) ++t;  // the bin ends in this column
  }
  return plan;
}

}  // namespace nolvar
