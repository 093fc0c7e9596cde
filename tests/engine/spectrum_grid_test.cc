#include "engine/spectrum/spectrum_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace nolvar {
namespace {

SpectrumGrid OneRow(std::int32_t low, std::int32_t high, int max_freq_bins) {
  return SpectrumGrid({0.0}, {1.0}, low, high, max_freq_bins);
}

// Every kHz of the range lies in exactly one bin, the bins follow one
// another without a gap, and FreqBin agrees with FreqFirst/FreqLast.
TEST(SpectrumGrid, FrequencyBinsCoverTheRangeInWholeKHz) {
  const struct {
    std::int32_t low, high;
    int max_bins;
    int bins;
  } cases[] = {
      {1952000, 1953000, 1000, 1000},  // 1,001 kHz in 1,000 bins: one bin holds two
      {1952000, 1952999, 1000, 1000},  // one kHz per bin
      {1952008, 1952017, 1000, 10},    // narrow: one bin per kHz, no more
      {5, 5, 1000, 1},
      {0, 9, 3, 3},  // 4, 3, 3 kHz
      {-7, 7, 4, 4},
      {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), 1000,
       1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
    SpectrumGrid grid = OneRow(c.low, c.high, c.max_bins);
    ASSERT_EQ(grid.freq_bins(), c.bins);
    EXPECT_EQ(grid.FreqFirst(0), c.low);
    EXPECT_EQ(grid.FreqLast(c.bins - 1), c.high);
    std::int64_t smallest = INT64_MAX, largest = 0;
    for (int j = 0; j < c.bins; ++j) {
      ASSERT_LE(grid.FreqFirst(j), grid.FreqLast(j));
      if (j > 0) {
        ASSERT_EQ(std::int64_t{grid.FreqFirst(j)}, std::int64_t{grid.FreqLast(j - 1)} + 1);
      }
      EXPECT_EQ(grid.FreqBin(grid.FreqFirst(j)), j);
      EXPECT_EQ(grid.FreqBin(grid.FreqLast(j)), j);
      const std::int64_t width = std::int64_t{grid.FreqLast(j)} - grid.FreqFirst(j) + 1;
      smallest = std::min(smallest, width);
      largest = std::max(largest, width);
    }
    EXPECT_LE(largest - smallest, 1);  // runs of equal length within one kHz
  }
}

TEST(SpectrumGrid, KeepsTheLargestValueOfEachCell) {
  SpectrumGrid grid({0, 60, 120}, {60, 120, 180}, 100, 109, 5);  // 2 kHz per bin
  EXPECT_EQ(grid.time_bins(), 3);
  for (double v : grid.cells()) EXPECT_TRUE(std::isnan(v));

  grid.Add(1, 100, -90);
  grid.Add(1, 101, -40.5);  // a burst in the same bin
  grid.Add(1, 100, -95);
  grid.Add(2, 109, -120);
  grid.Add(2, 108, -130);
  EXPECT_EQ(grid.at(1, 0), -40.5);
  EXPECT_EQ(grid.at(2, 4), -120);
  EXPECT_TRUE(std::isnan(grid.at(0, 0)));
  EXPECT_TRUE(std::isnan(grid.at(1, 1)));

  const double empty = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> row = {-50, -200, empty, empty, -100};
  grid.MergeRow(1, row);
  grid.MergeRow(2, row);
  EXPECT_EQ(grid.at(1, 0), -40.5);  // the larger stays
  EXPECT_EQ(grid.at(1, 1), -200);   // an empty cell takes the value
  EXPECT_TRUE(std::isnan(grid.at(1, 2)));
  EXPECT_EQ(grid.at(2, 4), -100);
  ASSERT_EQ(grid.Row(1).size(), 5u);
  EXPECT_EQ(grid.Row(1)[1], -200);
  EXPECT_EQ(grid.Row(2)[4], -100);

  SpectrumGrid copy({0, 60, 120}, {60, 120, 180}, 100, 109, 5);
  ASSERT_TRUE(copy.SameBins(grid));
  copy.CopyRow(2, grid);
  EXPECT_EQ(copy.at(2, 4), -100);
  EXPECT_TRUE(std::isnan(copy.at(1, 0)));
  EXPECT_FALSE(copy.SameBins(OneRow(100, 109, 5)));
  EXPECT_FALSE(copy.SameBins(SpectrumGrid({0, 60, 120}, {60, 120, 180}, 100, 110, 5)));

  grid.Clear();
  for (double v : grid.cells()) EXPECT_TRUE(std::isnan(v));
}

TEST(PlanTimeBins, OneBinPerRecordingWhenFew) {
  // One a minute, with a gap of an hour and two files of the same second.
  const std::vector<std::int64_t> times = {0, 60, 120, 120, 3720, 3780};
  TimeBins bins = PlanTimeBins(times, 10);
  EXPECT_EQ(bins.start, (std::vector<double>{0, 60, 120, 3720, 3780}));
  // The gap stays a gap: the bin before it is one usual step wide.
  EXPECT_EQ(bins.end, (std::vector<double>{60, 120, 180, 3780, 3840}));
  EXPECT_EQ(bins.bin_of, (std::vector<int>{0, 1, 2, 2, 3, 4}));

  // Uneven spacing: no bin reaches into the next.
  bins = PlanTimeBins(std::vector<std::int64_t>{0, 60, 61, 121}, 4);
  EXPECT_EQ(bins.end, (std::vector<double>{60, 61, 121, 181}));

  bins = PlanTimeBins(std::vector<std::int64_t>{500}, 10);
  EXPECT_EQ(bins.start, (std::vector<double>{500}));
  EXPECT_EQ(bins.end, (std::vector<double>{501}));

  EXPECT_TRUE(PlanTimeBins({}, 10).start.empty());
}

TEST(PlanTimeBins, EqualBinsWhenMany) {
  // 20,000 recordings a minute apart into 2,000 bins: ten per bin.
  std::vector<std::int64_t> times;
  for (std::int64_t i = 0; i < 20000; ++i) times.push_back(1000000 + 60 * i);
  TimeBins bins = PlanTimeBins(times, 2000);
  ASSERT_EQ(bins.start.size(), 2000u);
  EXPECT_EQ(bins.start.front(), 1000000);
  EXPECT_EQ(bins.end.back(), 1000000 + 60 * 20000);
  for (std::size_t i = 0; i < times.size(); ++i) {
    ASSERT_EQ(bins.bin_of[i], static_cast<int>(i / 10));
    const auto t = static_cast<double>(times[i]);
    ASSERT_TRUE(bins.start[bins.bin_of[i]] <= t && t < bins.end[bins.bin_of[i]]) << i;
  }
  for (std::size_t b = 1; b < bins.start.size(); ++b) ASSERT_EQ(bins.start[b], bins.end[b - 1]);

  // Uneven times: every recording still lies inside its bin.
  times = {0, 1, 2, 3, 1000, 1001, 50000, 50001, 50002};
  bins = PlanTimeBins(times, 4);
  ASSERT_EQ(bins.start.size(), 4u);
  for (std::size_t i = 0; i < times.size(); ++i) {
    const auto t = static_cast<double>(times[i]);
    EXPECT_TRUE(bins.start[bins.bin_of[i]] <= t && t < bins.end[bins.bin_of[i]]) << i;
  }
  EXPECT_EQ(bins.bin_of.back(), 3);
}

}  // namespace
}  // namespace nolvar
