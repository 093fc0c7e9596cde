// Times the trend viewer on a large converted table: a table of ROWS rows
// of 20 frequency columns (default 100,000) is written as the converter
// writes it, with one value in seven blank; then, ROUNDS times, it is read
// (ReadTrendTable), and opened and drawn by the viewer's window
// (TrendViewWindow::OpenTable, then one replot of the shown plot, also
// timed alone).
//
// Usage: trend_open_bench [-platform offscreen] [ROWS [ROUNDS]]
// Prints the median and the slowest round of each, in seconds.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/table_writer.h"
#include "trend/trend_table.h"
#include "ui/qt_path.h"
#include "viewer/trend_plot.h"
#include "viewer/trend_view_window.h"

namespace {

template <typename F>
double Seconds(F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void WriteTable(const std::filesystem::path& path, int rows) {
  nolvar::FreqTable freq;
  for (int i = 0; i < nolvar::kFreqSlots; ++i) freq[i] = 1952008 + i;
  nolvar::TableFile file;
  if (!file.Open(path)) std::exit(1);
  nolvar::Date1 date1;
  nolvar::Data data;
  for (int r = 0; r < rows; ++r) {
    const int minute = r % 60, hour = r / 60 % 24, day = r / 1440;  // one a minute
    date1 = {"2011",
             "07",
             std::to_string(1 + day % 28),
             std::to_string(hour),
             std::to_string(minute),
             std::to_string(r % 7 * 8)};
    date1[1] = std::to_string(1 + day / 28 % 12);
    for (int i = 0; i < nolvar::kFreqSlots; ++i) {
      data[i] = (r + i) % 7 == 0 ? nolvar::NoValue
                                 : std::round((-90 + 20 * std::sin(r / 500.0 + i)) * 100) / 100;
    }
    nolvar::MakeOutpFile(file, r, freq, date1, data);
  }
  if (!file.Commit()) std::exit(1);
}

void Report(const char* what, std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  std::printf("%-28s median %.3f s  slowest %.3f s\n", what, seconds[seconds.size() / 2],
              seconds.back());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  const int rows = args.size() > 1 ? args.at(1).toInt() : 100000;
  const int rounds = args.size() > 2 ? args.at(2).toInt() : 7;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "nolvar-trend-bench.csv";
  WriteTable(path, rows);
  std::printf("table: %d rows x 20 columns, %.1f MB\n", rows,
              std::filesystem::file_size(path) / 1e6);

  nolvar::TrendViewWindow window(nolvar::ResumeChoices{});
  window.resize(1000, 650);
  window.show();
  QCoreApplication::processEvents();

  std::vector<double> read, open_draw, draw;
  std::size_t points = 0;
  for (int round = 0; round < rounds; ++round) {
    nolvar::TrendTable table;
    read.push_back(Seconds([&] { nolvar::ReadTrendTable(path, table); }));
    double drawing = 0;
    open_draw.push_back(Seconds([&] {
      window.OpenTable(nolvar::QStringFromPath(path));
      drawing = Seconds([&] { window.trend()->replot(QCustomPlot::rpImmediateRefresh); });
    }));
    draw.push_back(drawing);
    points = 0;
    for (int i = 0; i < window.trend()->graphCount(); ++i) {
      points += static_cast<std::size_t>(window.trend()->graph(i)->data()->size());
    }
  }
  std::printf("lines: %d, points: %zu\n", window.trend()->graphCount(), points);
  Report("read the table", read);
  Report("open and draw (window)", open_draw);
  Report("of which the drawing", draw);
  std::filesystem::remove(path);
  return 0;
}
