/*
 * Lays out time bins over recording times and keeps the largest value per time bin and kHz bin.
 * PlanTimeBins gives each bin's start and end, which feed the SpectrumGrid constructor, and each
 * recording's bin, which picks the row to fill. Add and MergeRow only raise cells, with NaN
 * marking empty ones; CopyRow and SameBins let one grid mirror another built over identical bins.
 */
#include "engine/spectrum/spectrum_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nolvar {
namespace {

// NaN fails every comparison, so the !(cell >= value) tests below treat an empty cell as smaller
// than any value.
constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

// The median of the gaps between the distinct times (the lower one of an
// even count); 1 when there is no gap.
std::int64_t UsualStep(std::span<const std::int64_t> times) {
  std::vector<std::int64_t> gaps;
  for (std::size_t i = 1; i < times.size(); ++i) {
    if (times[i] != times[i - 1]) gaps.push_back(times[i] - times[i - 1]);
  }
  if (gaps.empty()) return 1;
  // Lower median: gaps {40, 10, 30, 20} give index (4 - 1) / 2 = 1, where nth_element puts 20.
  auto middle = gaps.begin() + static_cast<std::ptrdiff_t>((gaps.size() - 1) / 2);
  std::nth_element(gaps.begin(), middle, gaps.end());
  return *middle;
}

}  // namespace

TimeBins PlanTimeBins(std::span<const std::int64_t> times, int max_bins) {
  TimeBins bins;
  if (times.empty()) return bins;
  const std::int64_t step = UsualStep(times);
  std::size_t distinct = 1;
  for (std::size_t i = 1; i < times.size(); ++i) distinct += times[i] != times[i - 1];

  bins.bin_of.reserve(times.size());
  if (distinct <= static_cast<std::size_t>(max_bins)) {
    for (std::size_t i = 0; i < times.size(); ++i) {
      if (i > 0 && times[i] == times[i - 1]) {
        bins.bin_of.push_back(bins.bin_of.back());
        continue;
      }
      // Closes the previous bin early when the next time comes sooner: times 0, 5, 15, 25 give
      // step 10, and bin 0 becomes [0, 5).
      if (i > 0) bins.end.back() = static_cast<double>(std::min(times[i - 1] + step, times[i]));
      bins.bin_of.push_back(static_cast<int>(bins.start.size()));
      bins.start.push_back(static_cast<double>(times[i]));
      bins.end.push_back(static_cast<double>(times[i] + step));
    }
    return bins;
  }

  const std::int64_t first = times.front();
  const std::int64_t span = times.back() + step - first;
  for (int b = 0; b < max_bins; ++b) {
    bins.start.push_back(static_cast<double>(first) +
                         static_cast<double>(b) * static_cast<double>(span) / max_bins);
    bins.end.push_back(static_cast<double>(first) +
                       static_cast<double>(b + 1) * static_cast<double>(span) / max_bins);
  }
  // Gaps between distinct ascending times are positive, so step and span are at least 1, and t <
  // first + span keeps each bin below max_bins. Times 0, 10, 20 in two bins: span 30, bins [0, 15)
  // and [15, 30), and 20 goes to bin 1.
  for (std::int64_t t : times)
    bins.bin_of.push_back(static_cast<int>((t - first) * max_bins / span));
  return bins;
}

// cells_ is sized from time_start_ and freq_bins_, which the header declares before it, so they
// are already set; the kHz count is taken in 64 bits.
SpectrumGrid::SpectrumGrid(std::vector<double> time_start, std::vector<double> time_end,
                           std::int32_t low, std::int32_t high, int max_freq_bins)
    : time_start_(std::move(time_start)),
      time_end_(std::move(time_end)),
      low_(low),
      high_(high),
      freq_count_(static_cast<std::int64_t>(high) - low + 1),
      freq_bins_(static_cast<int>(std::min<std::int64_t>(freq_count_, max_freq_bins))),
      cells_(time_start_.size() * static_cast<std::size_t>(freq_bins_), kEmpty) {}

// Ceiling of j * count / bins: with low 100, count 10 and four bins, j = 1 gives 103, the first
// kHz that FreqBin maps to bin 1.
std::int32_t SpectrumGrid::FreqFirst(int j) const {
  // The first kHz k with (k - low) * bins / count >= j.
  return static_cast<std::int32_t>(low_ + (j * freq_count_ + freq_bins_ - 1) / freq_bins_);
}

std::int32_t SpectrumGrid::FreqLast(int j) const {
  return static_cast<std::int32_t>(low_ + ((j + 1) * freq_count_ + freq_bins_ - 1) / freq_bins_ -
                                   1);
}

std::span<const double> SpectrumGrid::Row(int t) const {
  return std::span<const double>(cells_).subspan(static_cast<std::size_t>(t) * freq_bins_,
                                                 freq_bins_);
}

void SpectrumGrid::Add(int t, std::int32_t f, double value) {
  double& cell = cells_[static_cast<std::size_t>(t) * freq_bins_ + FreqBin(f)];
  if (!(cell >= value)) cell = value;  // an empty cell is NaN
}

void SpectrumGrid::MergeRow(int t, std::span<const double> row) {
  double* cells = cells_.data() + static_cast<std::size_t>(t) * freq_bins_;
  for (int j = 0; j < freq_bins_; ++j) {
    if (!std::isnan(row[j]) && !(cells[j] >= row[j])) cells[j] = row[j];
  }
}

void SpectrumGrid::Clear() { std::fill(cells_.begin(), cells_.end(), kEmpty); }

void SpectrumGrid::CopyRow(int t, const SpectrumGrid& other) {
  std::span<const double> from = other.Row(t);
  std::copy(from.begin(), from.end(), cells_.begin() + static_cast<std::ptrdiff_t>(t) * freq_bins_);
}

bool SpectrumGrid::SameBins(const SpectrumGrid& other) const {
  return low_ == other.low_ && high_ == other.high_ && freq_bins_ == other.freq_bins_ &&
         time_start_ == other.time_start_ && time_end_ == other.time_end_;
}

}  // namespace nolvar
