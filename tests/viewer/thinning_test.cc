// A dense trend drawn from its thinned picture sets the same pixels as when
// drawn from every value, on noisy lines with blanks and lone values, at
// every zoom.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/trend_line.h"
#include "viewer/trend_plot.h"

namespace nolvar {
namespace {

// Three lines of `rows` rows one second apart: a noisy level (1 dB) with
// one value in seven blank; a carrier that drifts, with blank runs; and a
// line blank every other row (every value alone).
std::shared_ptr<TrendTable> NoisyTable(int rows) {
  auto table = std::make_shared<TrendTable>();
  std::mt19937 random(20110708);
  std::normal_distribution<double> noise(0, 1);
  std::uniform_int_distribution<int> dice(0, 6);
  table->columns.resize(3);
  for (int r = 0; r < rows; ++r) {
    table->times.push_back(1310119200.0 + r);
    const double gap = std::nan("");
    table->columns[0].values.push_back(dice(random) == 0 ? gap : -90 + noise(random));
    table->columns[1].values.push_back(
        r % 500 < 40 ? gap : -60 + 8 * std::sin(r / 900.0) + noise(random));
    table->columns[2].values.push_back(r % 2 == 1 ? gap : -75 + 3 * noise(random));
  }
  for (TrendColumn& column : table->columns) {
    column.heading = "1952008";
    column.lowest = -100, column.highest = -50;
    column.blocks = SumUpLine(column.values);
  }
  return table;
}

QImage Draw(TrendPlot& plot, bool thinned) {
  for (int i = 0; i < plot.lineCount(); ++i) plot.line(i)->SetThinned(thinned);
  return testing::Render(&plot);
}

TEST(Thinning, DrawsTheSamePixelsAsEveryValue) {
  TrendPlot plot;
  plot.resize(700, 450);
  plot.show();
  plot.SetTable(NoisyTable(100000));
  struct View {
    double from, to;   // seconds after the first row
    double low, high;  // values
  } views[] = {
      {0, 100000, -100, -50},  // all: ~150 rows per pixel column
      {20000, 23000, -100, -50},
      {20000, 20700, -95, -55},  // about one row per column
      {50000, 80000, -92, -88},  // the noise fills the plot's height and beyond
  };
  for (const View& v : views) {
    plot.xAxis->setRange(1310119200.0 + v.from, 1310119200.0 + v.to);
    plot.yAxis->setRange(v.low, v.high);
    const QImage thinned = Draw(plot, true), every = Draw(plot, false);
    int differ = 0;
    for (int y = 0; y < every.height(); ++y) {
      for (int x = 0; x < every.width(); ++x) {
        if (thinned.pixel(x, y) != every.pixel(x, y)) {
          if (differ < 10)
            std::printf("differ at %d,%d: %08x vs %08x\n", x, y, thinned.pixel(x, y),
                        every.pixel(x, y));
          ++differ;
        }
      }
    }
    EXPECT_EQ(differ, 0) << "view " << v.from << ".." << v.to;
    EXPECT_GT(testing::CountColour(every, every.rect(), plot.line(2)->pen().color()), 0);
  }
}

}  // namespace
}  // namespace nolvar

namespace nolvar {
namespace {

// In an SVG the dense picture is shapes: runs and dots filled so that
// where they overlap they stay filled (not the even-odd rule, which leaves
// holes), the links stroked.
TEST(Thinning, AnSvgFillsTheDensePicturesOverlappingCells) {
  TrendPlot plot;
  plot.resize(500, 300);
  plot.SetTable(NoisyTable(20000));
  testing::TempFolder dir;
  QString error;
  ASSERT_TRUE(plot.SaveSvg(QStringFromPath(dir.path() / "dense.svg"), &error))
      << error.toStdString();
  const std::string svg = testing::ReadAll(dir.path() / "dense.svg");
  int filled = 0;
  for (std::size_t at = svg.find("<path"); at != std::string::npos;
       at = svg.find("<path", at + 1)) {
    const std::string path = svg.substr(at, svg.find('>', at) - at);
    const std::string colour = plot.line(0)->pen().color().name().toStdString();
    // The cells: filled in the line's colour, many shapes in one path.
    if (path.find("fill=\"" + colour + "\"") == std::string::npos) continue;
    if (std::count(path.begin(), path.end(), 'M') < 2) continue;
    ++filled;
    EXPECT_EQ(path.find("evenodd"), std::string::npos);
  }
  EXPECT_EQ(filled, 1) << "the first line's cells";
}

}  // namespace
}  // namespace nolvar
