#include "viewer/trend_plot.h"

#include <atomic>
#include <cmath>
#include <map>
#include <thread>
#include <vector>

#include "qt_base/narrow_qstring.h"
#include "viewer/date_ticker.h"
#include "viewer/line_style.h"
#include "viewer/trend_line.h"

namespace nolvar {
namespace {

// A readout finds a line's point within this many pixels of the pointer.
constexpr double kNearPixels = 12;
// The span shown around a table whose rows all have one time, seconds.
constexpr double kLoneTimeSpan = 120;
// Lines make their pictures on several threads from this many rows on,
// with no more threads than this.
constexpr std::size_t kRowsForThreads = 500000;
constexpr unsigned kMostThreads = 4;

}  // namespace

TrendPlot::TrendPlot(QWidget* parent) : PlotView(parent) {
  xAxis->setTicker(QSharedPointer<DateTicker>::create());
  xAxis->setLabel(QStringLiteral("記録時刻"));
  yAxis->setLabel(QStringLiteral("値"));
  // The legend stands right of the plot, where it hides no line.
  legend->setVisible(true);
  axisRect()->insetLayout()->take(legend);
  plotLayout()->addElement(0, 1, legend);
  plotLayout()->setColumnStretchFactor(1, 0.001);
  legend->setFont(font());
  connect(this, &QCustomPlot::legendClick, this, &TrendPlot::ToggleLine);
}

QString TrendPlot::LineName(const TrendColumn& column, int repeat) {
  QString name =
      column.khz ? QStringLiteral("%1 kHz").arg(*column.khz) : QStringFromNarrow(column.heading);
  return repeat > 1 ? QStringLiteral("%1 (%2)").arg(name).arg(repeat) : name;
}

TrendLine* TrendPlot::line(int i) { return static_cast<TrendLine*>(plottable(i)); }

void TrendPlot::SetTable(std::shared_ptr<const TrendTable> table) {
  clearPlottables();
  table_ = std::move(table);
  std::map<std::string, int> seen;
  for (int c = 0; c < static_cast<int>(table_->columns.size()); ++c) {
    const TrendColumn& column = table_->columns[static_cast<std::size_t>(c)];
    auto* line = new TrendLine(xAxis, yAxis, table_, c, &scratch_);
    line->setName(LineName(column, ++seen[column.heading]));
    line->setPen(QPen(LineColour(c), 1.5, LineDash(c)));
    line->addToLegend();
  }
  ShowAll();
}

void TrendPlot::updateLayout() {
  QCustomPlot::updateLayout();
  PrepareLines();  // the axes stand as they will be drawn
}

void TrendPlot::PrepareLines() {
  // The lines make their pictures on the processors at hand, a line each
  // in turn; small tables are quicker on this thread alone.
  std::size_t rows = 0;
  for (int i = 0; i < lineCount(); ++i) {
    if (line(i)->realVisibility()) rows += line(i)->keys().size();
  }
  const unsigned threads = std::min(std::thread::hardware_concurrency(), kMostThreads);
  if (rows < kRowsForThreads || threads < 2) return;
  const double ratio = devicePixelRatioF();
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i; (i = next.fetch_add(1)) < lineCount();) line(i)->Prepare(ratio);
  };
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
}

void TrendPlot::ShowAll() {
  rescaleAxes(true);
  if (xAxis->range().size() == 0) {
    xAxis->setRange(xAxis->range().center(), kLoneTimeSpan, Qt::AlignCenter);
  }
  if (yAxis->range().size() == 0) yAxis->setRange(yAxis->range().center(), 2, Qt::AlignCenter);
  // A margin on every side, so that no value's mark is cut by the frame.
  xAxis->scaleRange(1.02, xAxis->range().center());
  yAxis->scaleRange(1.08, yAxis->range().center());
  replot();
}

void TrendPlot::ShowLines(bool shown) {
  for (int i = 0; i < lineCount(); ++i) ShowLine(i, shown);
  replot();
}

void TrendPlot::ShowLine(int i, bool shown) {
  line(i)->setVisible(shown);
  if (QCPAbstractLegendItem* entry = legend->itemWithPlottable(line(i))) {
    entry->setTextColor(shown ? Qt::black : Qt::gray);
  }
}

QString TrendPlot::ReadoutAt(const QPointF& pixel) {
  const double key = xAxis->pixelToCoord(pixel.x());
  const double reach = std::abs(xAxis->pixelToCoord(pixel.x() + kNearPixels) - key);
  const TrendLine* nearest = nullptr;
  std::size_t row = 0;
  double best = kNearPixels;
  for (int i = 0; i < lineCount(); ++i) {
    const TrendLine* l = line(i);
    if (!l->visible()) continue;
    auto [first, last] = VisibleRows(l->keys(), key - reach, key + reach);
    for (std::size_t r = first; r < last; ++r) {
      const double value = l->values()[r];
      if (std::isnan(value)) continue;
      const double d = std::hypot(xAxis->coordToPixel(l->keys()[r]) - pixel.x(),
                                  yAxis->coordToPixel(value) - pixel.y());
      if (d < best) best = d, nearest = l, row = r;
    }
  }
  if (nearest != nullptr) {
    return QStringLiteral("%1  %2  %3")
        .arg(nearest->name(), DateTicker::MomentText(nearest->keys()[row]))
        .arg(nearest->values()[row], 0, 'g', 10);
  }
  return QStringLiteral("%1  値 %2")
      .arg(DateTicker::MomentText(key))
      .arg(yAxis->pixelToCoord(pixel.y()), 0, 'f', 2);
}

void TrendPlot::ToggleLine(QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent*) {
  auto* entry = qobject_cast<QCPPlottableLegendItem*>(item);
  if (entry == nullptr) return;
  for (int i = 0; i < lineCount(); ++i) {
    if (line(i) == entry->plottable()) ShowLine(i, !line(i)->visible());
  }
  replot();
}

}  // namespace nolvar
