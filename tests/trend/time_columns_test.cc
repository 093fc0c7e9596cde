#include "trend/time_columns.h"

#include <gtest/gtest.h>

namespace nolvar {
namespace {

SpectrumGrid Grid(std::vector<double> start, std::vector<double> end) {
  return SpectrumGrid(std::move(start), std::move(end), 100, 101, 2);
}

TEST(PlanTimeColumns, KeepsGapsAndUnevenSpacingOnTheTimeAxis) {
  struct Case {
    std::vector<double> start, end;
    int max_columns;
    double width;
    std::vector<int> bin;
  } cases[] = {
      // Minutes with one missing: the gap is a column of its own.
      {{0, 60, 180}, {60, 120, 240}, 100, 60, {0, 1, -1, 2}},
      // A bin twice as wide as the narrowest takes two columns.
      {{0, 30, 90}, {30, 90, 120}, 100, 30, {0, 1, 1, 2}},
      // One bin.
      {{10}, {11}, 100, 1, {0}},
  };
  for (const Case& c : cases) {
    TimeColumns plan = PlanTimeColumns(Grid(c.start, c.end), c.max_columns);
    EXPECT_EQ(plan.first, c.start.front());
    EXPECT_DOUBLE_EQ(plan.width, c.width);
    EXPECT_EQ(plan.bin, c.bin) << "bins from " << c.start.front() << " to " << c.end.back();
    for (int t = 0; t < static_cast<int>(c.start.size()); ++t) {
      const int first = plan.first_of[t];
      ASSERT_GE(first, 0) << "bin " << t << " has a column";
      for (int k = 0; k < plan.count_of[t]; ++k) EXPECT_EQ(plan.bin[first + k], t);
    }
  }
}

// Fewer columns allowed than the spacing wants: a column shows the first
// bin that starts in it.
TEST(PlanTimeColumns, CappedColumnsShowTheFirstBinStartingInThem) {
  TimeColumns plan = PlanTimeColumns(Grid({0, 1, 50, 100}, {1, 2, 51, 101}), 3);
  EXPECT_DOUBLE_EQ(plan.width, 101.0 / 3);
  EXPECT_EQ(plan.bin, (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(plan.count_of, (std::vector<int>{1, 0, 1, 1}));
}

TEST(PlanTimeColumns, FindsTheColumnOfAMoment) {
  TimeColumns plan = PlanTimeColumns(Grid({0, 60, 180}, {60, 120, 240}), 100);
  EXPECT_EQ(plan.ColumnAt(0), 0);
  EXPECT_EQ(plan.ColumnAt(239.9), 3);
  EXPECT_EQ(plan.ColumnAt(150), 2);
  EXPECT_EQ(plan.ColumnAt(-0.1), std::nullopt);
  EXPECT_EQ(plan.ColumnAt(240), std::nullopt);
}

}  // namespace
}  // namespace nolvar
