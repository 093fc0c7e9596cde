// Times the trend viewer's window on a realistic table: ROWS rows (one
// recording a minute) of 20 frequency columns, every value with noise of
// 1 dB, one value in seven blank, one column blank every other row (each
// of its values alone) and a carrier that fades and drifts. The table is
// written once as the converter writes it and kept at PATH.
//
// Usage: trend_view_bench [-platform offscreen] ROWS PATH [WIDTH HEIGHT]
//
// Prints, one "name: value" a line: the table's size; the seconds from
// TrendViewWindow::OpenTable to the plot's first paint; the longest time
// the window's event loop did not answer meanwhile (a timer of 5 ms
// measures it); the redraw of a key step (pan and zoom: from the key to
// the plot painted), median and slowest of 40, and the processor time of
// the median step (all threads); the same for the steps of a mouse drag;
// and the process's peak RSS.
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "engine/format/table_writer.h"
#include "qt_base/qt_path.h"
#include "viewer/trend_plot.h"
#include "viewer/trend_view_window.h"

namespace {

// The process's processor time so far, all threads, ms (0 where unknown).
double CpuMs() {
#ifndef _WIN32
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& tv) { return tv.tv_sec * 1e3 + tv.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
#else
  return 0;
#endif
}

double PeakRssMb() {
#ifndef _WIN32
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
#else
  return 0;
#endif
}

void WriteTable(const std::filesystem::path& path, int rows) {
  nolvar::FreqTable freq;
  for (int i = 0; i < nolvar::kFreqSlots; ++i) freq[i] = 1952008 + i;
  nolvar::TableFile file;
  if (!file.Open(path)) std::exit(1);
  std::mt19937 random(20110708);
  std::normal_distribution<double> noise(0, 1);
  std::uniform_int_distribution<int> dice(0, 6);
  nolvar::Date1 date1;
  nolvar::Data data;
  for (int r = 0; r < rows; ++r) {
    const std::int64_t minute = r;
    const int day = static_cast<int>(minute / 1440);
    date1 = {std::to_string(2011 + day / 336), std::to_string(1 + day / 28 % 12),
             std::to_string(1 + day % 28),     std::to_string(minute / 60 % 24),
             std::to_string(minute % 60),      std::to_string(50 + r % 7)};
    const double fade = 6 * std::sin(r / 7000.0);
    for (int i = 0; i < nolvar::kFreqSlots; ++i) {
      double level = -94 + (i % 5) + noise(random);                            // the noise floor
      if (i == 4 || i == 5) level = -58 + fade + 2 * (i - 4) + noise(random);  // the carrier
      const bool blank = i == 19 ? r % 2 == 1 : dice(random) == 0;
      data[i] = blank ? nolvar::NoValue : std::round(level * 100) / 100;
    }
    nolvar::MakeOutpFile(file, r, freq, date1, data);
  }
  if (!file.Commit()) std::exit(1);
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

struct Steps {
  std::vector<double> ms, cpu_ms;
  void Print(const char* name) {
    std::sort(ms.begin(), ms.end());
    std::sort(cpu_ms.begin(), cpu_ms.end());
    std::printf("%s median ms: %.2f\n%s slowest ms: %.2f\n%s CPU median ms: %.2f\n", name,
                ms[ms.size() / 2], name, ms.back(), name, cpu_ms[cpu_ms.size() / 2]);
  }
};

// Times `act` to the next paint `counter` sees, into `steps`.
template <typename Act>
void UntilPainted(PaintCounter& counter, Steps& steps, Act act) {
  QElapsedTimer clock;
  clock.start();
  const double cpu = CpuMs();
  const int before = counter.paints;
  act();
  while (counter.paints == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  steps.ms.push_back(clock.nsecsElapsed() / 1e6);
  steps.cpu_ms.push_back(CpuMs() - cpu);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 3) {
    std::fprintf(stderr,
                 "usage: trend_view_bench [-platform offscreen] ROWS PATH [WIDTH HEIGHT]\n");
    return 2;
  }
  const int rows = args.at(1).toInt();
  const std::filesystem::path path = nolvar::PathFromQString(args.at(2));
  const int width = args.size() > 4 ? args.at(3).toInt() : 1280;
  const int height = args.size() > 4 ? args.at(4).toInt() : 900;
  if (!std::filesystem::exists(path)) WriteTable(path, rows);
  std::printf("table rows: %d\ntable MB: %.1f\n", rows, std::filesystem::file_size(path) / 1e6);

  nolvar::TrendViewWindow window(nolvar::ResumeChoices{});
  window.resize(width, height);
  window.show();
  nolvar::TrendPlot* plot = window.trend();
  PaintCounter paints(plot);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

  // Opening: to the first paint of the plot, the event loop watched.
  QElapsedTimer clock;
  qint64 last_tick = 0, longest_pause = 0;
  QTimer ticker;
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longest_pause = std::max(longest_pause, clock.elapsed() - last_tick);
    last_tick = clock.elapsed();
  });
  bool read = false;
  QObject::connect(&window, &nolvar::TrendViewWindow::TableRead, [&](bool shown) {
    if (!shown) std::exit(1);
    read = true;
  });
  clock.start();
  const double open_cpu = CpuMs();
  ticker.start();
  const int painted_before = paints.paints;
  window.OpenTable(nolvar::QStringFromPath(path));
  while (!read) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  while (paints.paints == painted_before)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double open_s = clock.nsecsElapsed() / 1e9;
  longest_pause = std::max(longest_pause, clock.elapsed() - last_tick);
  ticker.stop();
  std::printf("open to painted s: %.3f\nopen CPU s: %.3f\nlongest pause while opening ms: %lld\n",
              open_s, (CpuMs() - open_cpu) / 1e3, static_cast<long long>(longest_pause));
  std::printf("peak RSS after opening MB: %.1f\n", PeakRssMb());

  // Key steps: pan right and left, zoom in and out.
  Steps keys;
  const Qt::Key cycle[] = {Qt::Key_Right, Qt::Key_Plus, Qt::Key_Left, Qt::Key_Minus};
  for (int i = 0; i < 40; ++i) {
    UntilPainted(paints, keys, [&] { QTest::keyClick(plot, cycle[i % 4]); });
  }
  keys.Print("key step");

  // A drag across a third of the plot in steps of 8 pixels.
  Steps drag;
  const QPoint centre = plot->axisRect()->rect().center();
  QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, centre);
  for (int i = 1; i <= 40; ++i) {
    const QPointF at(centre.x() + 8 * i * (i % 2 ? 1 : -1) / 2.0, centre.y());
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    UntilPainted(paints, drag, [&] { QApplication::sendEvent(plot, &move); });
  }
  QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, centre);
  drag.Print("drag step");
  std::printf("peak RSS MB: %.1f\n", PeakRssMb());
  return 0;
}
