#include "trend/line_blocks.h"

#include <algorithm>
#include <cmath>

namespace nolvar {

LineBlocks SumUpLine(std::span<const double> values) {
  LineBlocks out;
  out.blocks.reserve((values.size() + LineBlocks::kRows - 1) / LineBlocks::kRows);
  std::vector<std::pair<double, double>> ranges;
  for (std::size_t begin = 0; begin < values.size(); begin += LineBlocks::kRows) {
    const std::size_t end = std::min(begin + LineBlocks::kRows, values.size());
    LineBlocks::Block block;
    ranges.clear();
    block.lone_first = static_cast<std::uint32_t>(out.lone.size());
    for (std::size_t k = begin; k < end; ++k) {
      if (std::isnan(values[k])) continue;
      const std::size_t a = k;
      double low = values[a], high = low;
      while (k + 1 < end && !std::isnan(values[k + 1])) {
        low = std::min(low, values[++k]);
        high = std::max(high, values[k]);
      }
      const auto rows = static_cast<std::uint32_t>(k - a + 1);
      const bool lead = a == begin, trail = k + 1 == end && end - begin == LineBlocks::kRows;
      if (lead) block.lead_low = low, block.lead_high = high, block.lead_rows = rows;
      if (trail) block.trail_low = low, block.trail_high = high, block.trail_rows = rows;
      if (lead || trail) continue;
      if (rows == 1) {
        out.lone.push_back(low);  // its dot covers its pixel: no range
      } else {
        ranges.emplace_back(low, high);
      }
    }
    std::sort(ranges.begin(), ranges.end());
    block.inside_first = static_cast<std::uint32_t>(out.inside.size());
    for (std::size_t r = 0; r < ranges.size();) {
      std::pair<double, double> merged = ranges[r];
      for (++r; r < ranges.size() && ranges[r].first <= merged.second; ++r) {
        merged.second = std::max(merged.second, ranges[r].second);
      }
      out.inside.push_back(merged);
    }
    block.inside_count = static_cast<std::uint32_t>(out.inside.size()) - block.inside_first;
    block.lone_count = static_cast<std::uint32_t>(out.lone.size()) - block.lone_first;
    out.blocks.push_back(block);
  }
  return out;
}

}  // namespace nolvar
