// SpectrumGrid: a picture of measured values over time and frequency, one
// cell per time bin and frequency bin, each cell holding the largest value
// that fell in it (a short burst is never averaged away).
//
// Time is counted in seconds since 1970-01-01 00:00:00 of the recordings'
// own time stamps, read as if they were UTC: the stamps carry no zone, so a
// front end shows these seconds as a UTC date-time (QDateTime with
// Qt::UTC) and gets the stamps' own clock times back, without any shift by
// the zone or the daylight saving time of the machine.
//
// Frequency is counted in whole kHz. The frequency bins split the range
// [low, high] into runs of whole kHz: one kHz per bin when the range has no
// more kHz than bins are allowed, else runs of equal length within one kHz.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace nolvar {

// The time bins for a set of recordings, and the bin of each recording.
struct TimeBins {
  std::vector<double> start;  // seconds; bin t covers [start[t], end[t])
  std::vector<double> end;
  std::vector<int> bin_of;  // bin_of[i]: the bin of times[i]
};

// Lays out at most `max_bins` time bins for recordings at `times` (seconds,
// ascending, repeats allowed; repeats share a bin). `step` below is the
// usual spacing of the recordings: the median of the gaps between distinct
// times, 1 s when there is only one time.
// - No more distinct times than `max_bins`: one bin per distinct time T,
//   covering [T, min(T + step, next T)), so a gap in the recordings shows
//   as a gap between bins, never as a stretched bin.
// - More: `max_bins` bins of equal width over [first T, last T + step).
// No times give no bins.
// REQUIRES: times ascending; max_bins >= 1.
TimeBins PlanTimeBins(std::span<const std::int64_t> times, int max_bins);

// Owns its cells. Not synchronized: a grid shared between threads needs its
// owner's lock (SpectrumScan keeps one).
class SpectrumGrid {
 public:
  // An empty grid: no bins.
  SpectrumGrid() = default;

  // A grid of time bins [time_start[t], time_end[t]) and of
  // min(high - low + 1, max_freq_bins) frequency bins over [low, high] kHz,
  // every cell empty.
  // REQUIRES: time_start.size() == time_end.size(); low <= high;
  // max_freq_bins >= 1.
  SpectrumGrid(std::vector<double> time_start, std::vector<double> time_end, std::int32_t low,
               std::int32_t high, int max_freq_bins);

  int time_bins() const { return static_cast<int>(time_start_.size()); }
  int freq_bins() const { return freq_bins_; }

  // Time bin t covers [TimeStart(t), TimeEnd(t)) seconds.
  double TimeStart(int t) const { return time_start_[t]; }
  double TimeEnd(int t) const { return time_end_[t]; }

  // The frequency range of the grid, kHz, both ends included.
  std::int32_t low() const { return low_; }
  std::int32_t high() const { return high_; }
  // Frequency bin j holds the whole kHz FreqFirst(j) to FreqLast(j); a
  // picture draws it from FreqFirst(j) - 0.5 to FreqLast(j) + 0.5.
  std::int32_t FreqFirst(int j) const;
  std::int32_t FreqLast(int j) const;
  // The bin of `f` kHz. REQUIRES: low() <= f <= high().
  int FreqBin(std::int32_t f) const {
    return static_cast<int>((static_cast<std::int64_t>(f) - low_) * freq_bins_ / freq_count_);
  }

  // The cells, time-major: cell (t, j) is cells()[t * freq_bins() + j]; NaN
  // where no value fell.
  std::span<const double> cells() const { return cells_; }
  double at(int t, int j) const { return cells_[static_cast<std::size_t>(t) * freq_bins_ + j]; }
  // The cells of time bin t, one per frequency bin.
  std::span<const double> Row(int t) const;

  // Puts `value` at `f` kHz into time bin t, keeping the larger value.
  // REQUIRES: 0 <= t < time_bins(); low() <= f <= high(); value not NaN.
  void Add(int t, std::int32_t f, double value);
  // Keeps, cell by cell, the larger of each cell and row[j]; NaN in `row`
  // adds nothing. REQUIRES: 0 <= t < time_bins(); row.size() == freq_bins().
  void MergeRow(int t, std::span<const double> row);
  // Empties every cell.
  void Clear();
  // Copies time bin t from `other`. REQUIRES: both grids have the same bins.
  void CopyRow(int t, const SpectrumGrid& other);

  // True when both grids have the same bins (time and frequency).
  bool SameBins(const SpectrumGrid& other) const;

 private:
  std::vector<double> time_start_, time_end_;
  std::int32_t low_ = 0, high_ = -1;
  std::int64_t freq_count_ = 1;  // high - low + 1
  int freq_bins_ = 0;
  std::vector<double> cells_;
};

}  // namespace nolvar
