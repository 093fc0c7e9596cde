#include "viewer/spectrogram_plot.h"

#include <algorithm>
#include <cmath>

#include "viewer/date_ticker.h"
#include "viewer/spectrogram_cells.h"

namespace nolvar {

SpectrogramPlot::SpectrogramPlot(QWidget* parent) : PlotView(parent) {
  xAxis->setTicker(QSharedPointer<DateTicker>::create());
  xAxis->setLabel(QStringLiteral("記録時刻"));
  yAxis->setLabel(QStringLiteral("周波数 (kHz)"));
  yAxis->ticker()->setTickCount(8);
  yAxis->setNumberFormat(QStringLiteral("f"));
  yAxis->setNumberPrecision(0);

  cells_ = new SpectrogramCells(xAxis, yAxis, &grid_);
  scale_ = new QCPColorScale(this);
  plotLayout()->addElement(0, 1, scale_);
  scale_->setLabel(QStringLiteral("レベル"));
  QCPColorGradient gradient(QCPColorGradient::gpJet);
  gradient.setNanHandling(QCPColorGradient::nhTransparent);
  scale_->setGradient(gradient);
  // The scale stands as high as the plot.
  auto* margins = new QCPMarginGroup(this);
  axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, margins);
  scale_->setMarginGroup(QCP::msBottom | QCP::msTop, margins);
  SetLevelRange(-100, -40);
}

void SpectrogramPlot::SetGrid(const SpectrumGrid& grid) {
  grid_ = grid;
  ShowAll();
}

void SpectrogramPlot::UpdateBins(const SpectrumGrid& grid, const std::vector<int>& bins) {
  for (int t : bins) grid_.CopyRow(t, grid);
  replot(QCustomPlot::rpQueuedReplot);
}

void SpectrogramPlot::Clear() {
  grid_ = SpectrumGrid();
  replot();
}

void SpectrogramPlot::SetLevelRange(double low, double high) {
  scale_->setDataRange(QCPRange(low, high));
  cells_->SetColours(scale_->gradient(), scale_->dataRange());
  replot(QCustomPlot::rpQueuedReplot);
}

QCPRange SpectrogramPlot::LevelRange() const { return scale_->dataRange(); }

bool SpectrogramPlot::FitLevelRange() {
  double low = INFINITY, high = -INFINITY;
  for (double v : grid_.cells()) {
    if (std::isnan(v)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  if (low > high) return false;
  if (low == high) low -= 1, high += 1;
  SetLevelRange(low, high);
  return true;
}

void SpectrogramPlot::ShowAll() {
  bool found = false;
  const QCPRange keys = cells_->getKeyRange(found);
  if (found) {
    xAxis->setRange(keys);
    yAxis->setRange(cells_->getValueRange(found));
  }
  replot();
}

int SpectrogramPlot::TimeBinAt(double seconds) const {
  int lo = 0, hi = grid_.time_bins();  // the last bin starting at or before `seconds`
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (grid_.TimeStart(mid) <= seconds) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  const int t = lo - 1;
  return t >= 0 && seconds < grid_.TimeEnd(t) ? t : -1;
}

QString SpectrogramPlot::ReadoutAt(const QPointF& pixel) {
  const double seconds = xAxis->pixelToCoord(pixel.x());
  const double khz = std::round(yAxis->pixelToCoord(pixel.y()));
  if (grid_.freq_bins() == 0 || !(khz >= grid_.low() && khz <= grid_.high())) return QString();
  const int j = grid_.FreqBin(static_cast<std::int32_t>(khz));
  const QString band =
      grid_.FreqFirst(j) == grid_.FreqLast(j)
          ? QStringLiteral("%1 kHz").arg(grid_.FreqFirst(j))
          : QStringLiteral("%1～%2 kHz").arg(grid_.FreqFirst(j)).arg(grid_.FreqLast(j));
  bool found = false;
  const QCPRange times = cells_->getKeyRange(found);
  if (!times.contains(seconds) || seconds == times.upper) return QString();
  const int t = TimeBinAt(seconds);
  if (t < 0) return QStringLiteral("%1  %2  記録なし").arg(DateTicker::MomentText(seconds), band);
  const double level = grid_.at(t, j);
  return QStringLiteral("%1  %2  %3")
      .arg(DateTicker::MomentText(grid_.TimeStart(t)), band,
           std::isnan(level) ? QStringLiteral("値なし") : QString::number(level, 'g', 10));
}

}  // namespace nolvar
