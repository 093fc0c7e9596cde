// LinePicture: what a trend line draws in pixels: the polyline through its
// values over time, broken at each gap (a blank value), with a dot at every
// value that has no neighbour to join, so that every value shows.
//
// Dense, with more values than pixel columns, a line is drawn on whole
// pixels: each value at the centre of its pixel; the segment between two
// neighbours in one column is the run of pixels from one to the other,
// both included; the segment between neighbours in different columns is
// a line from one to the other. So within a column, a stretch without a
// gap sets the pixels from its lowest value to its highest, and it is
// joined to the next column by the segment from its last value to the
// next one's first. The thinned picture keeps just that of each stretch:
// its first, lowest, highest and last value (the M4 aggregation of Jugel
// et al., "M4: A Visualization-Oriented Time Series Data Aggregation",
// VLDB 2014): it sets exactly the pixels the picture of every value sets,
// and its size is bounded by the plot's pixels, not by the rows. A lone
// value's dot covers its pixel: the thinned picture draws only the dot.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "trend/line_blocks.h"

namespace nolvar {

// Where a key (time) and a value land in device pixels:
// x = key * key_scale + key_offset, y = value * value_scale + value_offset.
struct PixelMapping {
  double key_scale = 1, key_offset = 0;
  double value_scale = 1, value_offset = 0;
  bool operator==(const PixelMapping&) const = default;
};

struct PixelPoint {
  double x = 0, y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// A vertical run of pixels of one column, both ends included.
struct PixelSpan {
  double x = 0, top = 0, bottom = 0;  // centres of the end pixels; top <= bottom
  bool operator==(const PixelSpan&) const = default;
};

// A segment between neighbours in different columns.
struct PixelLink {
  PixelPoint from, to;
  bool operator==(const PixelLink&) const = default;
};

struct LinePicture {
  // kEveryPoint: the polylines, one after the other; polyline k ends before
  // vertices[run_ends[k]].
  std::vector<PixelPoint> vertices;
  std::vector<std::size_t> run_ends;
  // kSnapped and kThinned: runs of pixels and links between columns.
  std::vector<PixelSpan> spans;
  std::vector<PixelLink> links;
  // Values without a neighbour, in every detail.
  std::vector<PixelPoint> dots;

  void Clear();
};

enum class LineDetail {
  kEveryPoint,  // every value where it lies, as polylines
  kSnapped,     // every value and segment on whole pixels
  kThinned,     // the pixels of kSnapped from at most four values per column and stretch
};

// The rows [first, last) of the rows whose keys lie in [low, high], with
// one more row on each side (where there is one), so that the lines into
// and out of the range are drawn. REQUIRES: keys ascending.
std::pair<std::size_t, std::size_t> VisibleRows(std::span<const double> keys, double low,
                                                double high);

// Draws rows [first, last) of the line of `values` over `keys` into `out`
// (cleared first). A value's neighbours are the rows before and after it,
// inside the range or not: a value next to a value outside the range is
// no lone value. NaN values are gaps. `blocks`, when given and made from
// `values`, speeds up kThinned without changing what it draws.
// REQUIRES: keys.size() == values.size(); keys ascending;
// first <= last <= keys.size().
void DrawLine(std::span<const double> keys, std::span<const double> values,
              const LineBlocks* blocks, std::size_t first, std::size_t last,
              const PixelMapping& map, LineDetail detail, LinePicture& out);

}  // namespace nolvar
