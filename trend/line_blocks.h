// LineBlocks: a line's values summed up in blocks of kRows rows, so that
// the thinned picture of a pixel column holding many rows (line_picture.h)
// takes whole blocks at once rather than every row: the picture is the
// same, and drawing a million rows costs a few rows per block.
//
// A block splits at its gaps into stretches: the one from its first row
// to its first gap (its lead), the one from its last gap to its last row
// (its trail), and those in between (inside). A block without a gap is
// one stretch, its lead and its trail at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace nolvar {

struct LineBlocks {
  static constexpr std::size_t kRows = 64;

  struct Block {
    // The lead's and the trail's lowest and highest value and rows; 0 rows
    // where the block starts (ends) with a gap; kRows when it has none.
    double lead_low = 0, lead_high = 0, trail_low = 0, trail_high = 0;
    std::uint32_t lead_rows = 0, trail_rows = 0;
    // The stretches inside: the [lowest, highest] value ranges of those of
    // two rows or more, those that overlap merged, ascending (in
    // `inside`); and the values that stand alone, between two gaps (in
    // `lone`).
    std::uint32_t inside_first = 0, inside_count = 0;
    std::uint32_t lone_first = 0, lone_count = 0;
  };

  std::vector<Block> blocks;  // block b: rows [b * kRows, (b + 1) * kRows)
  std::vector<std::pair<double, double>> inside;
  std::vector<double> lone;

  // True when this sums up `rows` rows.
  bool Covers(std::size_t rows) const { return blocks.size() == (rows + kRows - 1) / kRows; }
};

// Sums up `values` (NaN: a gap). The last block may be short: its rows
// beyond the end count as gaps.
LineBlocks SumUpLine(std::span<const double> values);

}  // namespace nolvar
