#include "trend/line_picture.h"
#include "trend/line_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace nolvar {
namespace {

const double kGap = std::nan("");

// The polylines of `picture`, each as its vertices.
std::vector<std::vector<PixelPoint>> Runs(const LinePicture& picture) {
  std::vector<std::vector<PixelPoint>> runs;
  std::size_t begin = 0;
  for (std::size_t end : picture.run_ends) {
    runs.emplace_back(picture.vertices.begin() + static_cast<std::ptrdiff_t>(begin),
                      picture.vertices.begin() + static_cast<std::ptrdiff_t>(end));
    begin = end;
  }
  return runs;
}

// Every value where it lies: stretches without a gap are polylines, a value
// with no neighbour is a dot, and a neighbour outside the drawn rows still
// counts as one.
TEST(DrawLine, JoinsNeighboursBreaksAtGapsAndDotsLoneValues) {
  const std::vector<double> keys = {0, 1, 2, 3, 4, 5, 6, 7};
  const std::vector<double> values = {1, 2, kGap, 3, kGap, 4, 5, 6};
  const PixelMapping map{10, 0, -1, 100};  // x = 10 key, y = 100 - value
  LinePicture picture;
  DrawLine(keys, values, nullptr, 0, keys.size(), map, LineDetail::kEveryPoint, picture);
  const auto runs = Runs(picture);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (std::vector<PixelPoint>{{0, 99}, {10, 98}}));
  EXPECT_EQ(runs[1], (std::vector<PixelPoint>{{50, 96}, {60, 95}, {70, 94}}));
  EXPECT_EQ(picture.dots, (std::vector<PixelPoint>{{30, 97}}));

  DrawLine(keys, values, nullptr, 6, 8, map, LineDetail::kEveryPoint, picture);
  EXPECT_TRUE(picture.dots.empty()) << "row 6 joins row 5, drawn or not";
  EXPECT_EQ(Runs(picture).size(), 1u);
}

// On whole pixels, a value is its pixel, neighbours in one column are the
// pixels between them and neighbours in two columns a link; thinned, a
// column keeps of each stretch without a gap the run from its lowest to its
// highest value, and the links into and out of the column.
TEST(DrawLine, ThinnedKeepsEachStretchsRunOfPixelsAndItsLinks) {
  // A column: 5, 1, 9, 4, gap, 7 (alone), gap, 2, 3, and on into the next.
  const std::vector<double> k = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10};
  const std::vector<double> v = {5, 1, 9, 4, kGap, 7, kGap, 2, 3, 6};
  const PixelMapping wide{0.1, 0, 1, 0};  // rows 0..8 in column 0, row 9 in column 1
  LinePicture picture;
  DrawLine(k, v, nullptr, 0, k.size(), wide, LineDetail::kThinned, picture);
  EXPECT_EQ(picture.spans, (std::vector<PixelSpan>{{0.5, 1.5, 9.5}, {1.5, 6.5, 6.5}}))
      << "1 to 9, 2 to 3 and 7 make one run; 6 in the next column";
  EXPECT_EQ(picture.links, (std::vector<PixelLink>{{{0.5, 3.5}, {1.5, 6.5}}}));
  EXPECT_EQ(picture.dots, (std::vector<PixelPoint>{{0.5, 7.5}}));

  DrawLine(k, v, nullptr, 0, k.size(), wide, LineDetail::kSnapped, picture);
  EXPECT_EQ(picture.links, (std::vector<PixelLink>{{{0.5, 3.5}, {1.5, 6.5}}}));
  EXPECT_EQ(picture.dots, (std::vector<PixelPoint>{{0.5, 7.5}}));
  EXPECT_EQ(picture.spans.size(), 8u + 4u) << "each value, and each pair in one column";
}

// A million noisy rows with gaps in 100 columns make a picture of a few
// hundred pieces.
TEST(DrawLine, ThinnedIsBoundedByTheColumnsNotTheRows) {
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0, 1);
  std::vector<double> keys, values;
  for (int r = 0; r < 1000000; ++r) {
    keys.push_back(r);
    values.push_back(r % 7 == 3 ? kGap : -90 + noise(random));
  }
  const PixelMapping map{1e-4, 0, -10, 0};  // 10,000 rows per column
  LinePicture picture;
  DrawLine(keys, values, nullptr, 0, keys.size(), map, LineDetail::kThinned, picture);
  EXPECT_LE(picture.spans.size(), 100u * 2);
  std::size_t joined = 0;  // column edges with a value on both sides
  for (int edge = 10000; edge < 1000000; edge += 10000) {
    joined += !std::isnan(values[edge - 1]) && !std::isnan(values[edge]);
  }
  EXPECT_EQ(picture.links.size(), joined);
  EXPECT_TRUE(picture.dots.empty());
}

// Whole blocks taken from their sums draw the picture of every row, for
// lines of every kind of gaps and at every width of the columns.
TEST(DrawLine, BlocksDrawTheSamePictureAsEveryRow) {
  std::mt19937 random(11);
  std::normal_distribution<double> noise(0, 1);
  std::uniform_int_distribution<int> dice(0, 99);
  for (int gaps : {0, 2, 15, 50, 90}) {  // percent of the rows blank
    std::vector<double> keys, values;
    for (int r = 0; r < 20000; ++r) {
      keys.push_back(r * 0.5);
      values.push_back(dice(random) < gaps ? kGap : -90 + 5 * noise(random));
    }
    const LineBlocks blocks = SumUpLine(values);
    for (double per_column : {3.0, 64.0, 100.0, 700.0}) {
      const PixelMapping map{1 / (0.5 * per_column), 0.25, -3, 0};
      const auto [first, last] = VisibleRows(keys, 1234, 7654);
      LinePicture plain, summed;
      DrawLine(keys, values, nullptr, first, last, map, LineDetail::kThinned, plain);
      DrawLine(keys, values, &blocks, first, last, map, LineDetail::kThinned, summed);
      EXPECT_EQ(summed.spans, plain.spans) << gaps << "% gaps, " << per_column << " rows a column";
      EXPECT_EQ(summed.dots, plain.dots) << gaps << "% gaps, " << per_column << " rows a column";
      EXPECT_EQ(summed.links, plain.links);
    }
  }
}

TEST(VisibleRows, TakesOneRowMoreOnEachSide) {
  const std::vector<double> keys = {0, 1, 2, 3, 4, 5};
  EXPECT_EQ(VisibleRows(keys, 2, 3), (std::pair<std::size_t, std::size_t>{1, 5}));
  EXPECT_EQ(VisibleRows(keys, -5, 10), (std::pair<std::size_t, std::size_t>{0, 6}));
  EXPECT_EQ(VisibleRows(keys, 2.5, 2.7), (std::pair<std::size_t, std::size_t>{2, 4}));
  EXPECT_EQ(VisibleRows(keys, 8, 9), (std::pair<std::size_t, std::size_t>{5, 6}));
}

}  // namespace
}  // namespace nolvar

namespace nolvar {
namespace {

// The pixels RasterLine sets in an image of `width` x `height` at (left,
// top), as rows of '#' and '.'.
std::vector<std::string> Rastered(const LinePicture& picture, int left, int top, int width,
                                  int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), 0);
  RasterLine(picture, 3, 1, PixelImage{left, top, width, height, pixels.data(), width});
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x)
      row += pixels[static_cast<std::size_t>(y * width + x)] ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Spans set both end pixels, links one pixel per step of their longer
// direction, dots a square; what lies outside the image is left out, and a
// link from far away is drawn where it crosses the image.
TEST(RasterLine, SetsTheSpansLinksAndDotsPixelsInsideTheImage) {
  LinePicture picture;
  picture.spans = {{1.5, 1.5, 3.5}, {8.5, -20.5, 50.5}};
  picture.links = {{{1.5, 3.5}, {5.5, 5.5}}, {{-1000.5, 0.5}, {6.5, 0.5}}};
  picture.dots = {{4.5, 1.5}, {9.5, 6.5}};
  EXPECT_EQ(Rastered(picture, 0, 0, 10, 7), (std::vector<std::string>{
                                                "#######.#.",
                                                ".#.###..#.",
                                                ".#.###..#.",
                                                ".#......#.",
                                                "..##....#.",
                                                "....##..##",
                                                "........##",
                                            }));
  const PixelBounds b = BoundsOf(picture, 3);
  EXPECT_EQ(b.left, -1001);
  EXPECT_EQ(b.right, 10);
  EXPECT_EQ(b.top, -21);
  EXPECT_EQ(b.bottom, 50);
}

}  // namespace
}  // namespace nolvar
