#include "viewer/trend_plot.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "ui/qt_path.h"
#include "viewer/date_ticker.h"

namespace nolvar {
namespace {

// Twenty colours that stay apart from each other on white.
QColor LineColour(int i) {
  static constexpr QRgb kColours[] = {0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd,
                                      0x8c564b, 0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf,
                                      0x393b79, 0xad494a, 0x637939, 0xe7ba52, 0x7b4173,
                                      0x843c39, 0x3182bd, 0x31a354, 0x756bb1, 0x636363};
  return QColor::fromRgb(kColours[i % std::size(kColours)]);
}

// A readout finds a line's point within this many pixels of the pointer.
constexpr double kNearPixels = 12;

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

void TrendPlot::SetTable(const TrendTable& table) {
  clearGraphs();
  const bool sorted = std::is_sorted(table.times.begin(), table.times.end());
  std::map<std::string, int> seen;
  for (const TrendColumn& column : table.columns) {
    QVector<QCPGraphData> points(static_cast<qsizetype>(table.times.size()));
    for (std::size_t r = 0; r < table.times.size(); ++r) {
      points[static_cast<qsizetype>(r)] = QCPGraphData(table.times[r], column.values[r]);
    }
    QCPGraph* line = addGraph();
    line->data()->set(points, sorted);
    line->setName(LineName(column, ++seen[column.heading]));
    line->setPen(QPen(LineColour(graphCount() - 1), 1.5));
  }
  ShowAll();
}

void TrendPlot::ShowAll() {
  rescaleAxes(true);
  yAxis->scaleRange(1.08, yAxis->range().center());
  replot();
}

void TrendPlot::ShowLines(bool shown) {
  for (int i = 0; i < graphCount(); ++i) ShowLine(i, shown);
  replot();
}

void TrendPlot::ShowLine(int i, bool shown) {
  graph(i)->setVisible(shown);
  if (QCPAbstractLegendItem* entry = legend->itemWithPlottable(graph(i))) {
    entry->setTextColor(shown ? Qt::black : Qt::gray);
  }
}

QString TrendPlot::ReadoutAt(const QPointF& pixel) {
  const double key = xAxis->pixelToCoord(pixel.x());
  QCPGraph* nearest = nullptr;
  QCPGraphData point;
  double best = kNearPixels;
  for (int i = 0; i < graphCount(); ++i) {
    QCPGraph* line = graph(i);
    if (!line->visible() || line->data()->isEmpty()) continue;
    auto at = line->data()->findBegin(key, false);
    for (auto it : {at, at == line->data()->constBegin() ? at : at - 1}) {
      if (it == line->data()->constEnd() || std::isnan(it->value)) continue;
      const double d = std::hypot(xAxis->coordToPixel(it->key) - pixel.x(),
                                  yAxis->coordToPixel(it->value) - pixel.y());
      if (d < best) best = d, nearest = line, point = *it;
    }
  }
  if (nearest != nullptr) {
    return QStringLiteral("%1  %2  %3")
        .arg(nearest->name(), DateTicker::MomentText(point.key))
        .arg(point.value, 0, 'g', 10);
  }
  return QStringLiteral("%1  値 %2")
      .arg(DateTicker::MomentText(key))
      .arg(yAxis->pixelToCoord(pixel.y()), 0, 'f', 2);
}

void TrendPlot::ToggleLine(QCPLegend*, QCPAbstractLegendItem* item, QMouseEvent*) {
  auto* entry = qobject_cast<QCPPlottableLegendItem*>(item);
  if (entry == nullptr) return;
  for (int i = 0; i < graphCount(); ++i) {
    if (graph(i) == entry->plottable()) ShowLine(i, !graph(i)->visible());
  }
  replot();
}

}  // namespace nolvar
