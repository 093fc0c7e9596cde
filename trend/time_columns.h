// TimeColumns: the time bins of a SpectrumGrid laid on the evenly spaced
// columns of a picture, so that a gap in the recordings stays a gap and an
// uneven spacing keeps its place on a time axis.
#pragma once

#include <optional>
#include <vector>

#include "engine/spectrum_grid.h"

namespace nolvar {

struct TimeColumns {
  double first = 0;           // seconds at the left edge of column 0
  double width = 1;           // seconds per column
  std::vector<int> bin;       // the time bin each column shows, -1 for none
  std::vector<int> first_of;  // first_of[t]: the first column of bin t, -1 for none
  std::vector<int> count_of;  // count_of[t]: how many columns show bin t

  int columns() const { return static_cast<int>(bin.size()); }

  // The column at `seconds`, or nullopt outside the picture.
  std::optional<int> ColumnAt(double seconds) const;
};

// One column as wide as the narrowest bin, from the first bin's start to
// the last bin's end, so that every bin has at least one column; but no
// more than `max_columns` columns. A column shows the bin that holds its
// middle, else the first bin that starts inside it; so when the cap makes
// columns wider than some bins, a bin that shares a column with another
// may have none (the planner of the grid makes even bins whenever there
// are many recordings, which needs no more columns than bins).
// REQUIRES: grid.time_bins() >= 1; max_columns >= 1.
TimeColumns PlanTimeColumns(const SpectrumGrid& grid, int max_columns);

}  // namespace nolvar
