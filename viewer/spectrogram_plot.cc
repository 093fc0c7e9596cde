#include "viewer/spectrogram_plot.h"

#include <cmath>

#include "viewer/date_ticker.h"

namespace nolvar {
namespace {

// At most this many columns in the picture, whatever the bins.
constexpr int kMaxColumns = 8192;

}  // namespace

SpectrogramPlot::SpectrogramPlot(QWidget* parent) : PlotView(parent) {
  xAxis->setTicker(QSharedPointer<DateTicker>::create());
  xAxis->setLabel(QStringLiteral("記録時刻"));
  yAxis->setLabel(QStringLiteral("周波数 (kHz)"));
  yAxis->ticker()->setTickCount(8);
  yAxis->setNumberFormat(QStringLiteral("f"));
  yAxis->setNumberPrecision(0);

  map_ = new QCPColorMap(xAxis, yAxis);
  map_->setInterpolate(false);
  scale_ = new QCPColorScale(this);
  plotLayout()->addElement(0, 1, scale_);
  scale_->setLabel(QStringLiteral("レベル"));
  map_->setColorScale(scale_);
  QCPColorGradient gradient(QCPColorGradient::gpJet);
  gradient.setNanHandling(QCPColorGradient::nhTransparent);
  map_->setGradient(gradient);
  // The scale stands as high as the plot.
  auto* margins = new QCPMarginGroup(this);
  axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, margins);
  scale_->setMarginGroup(QCP::msBottom | QCP::msTop, margins);
  map_->setDataRange(QCPRange(-100, -40));
}

void SpectrogramPlot::SetGrid(const SpectrumGrid& grid) {
  grid_ = grid;
  if (grid_.time_bins() == 0 || grid_.freq_bins() == 0) {
    Clear();
    return;
  }
  columns_ = PlanTimeColumns(grid_, kMaxColumns);
  // Cell centres: the first and last column's and frequency bin's middles.
  const double cell_khz = double(grid_.high() - grid_.low() + 1) / grid_.freq_bins();
  const QCPRange keys(columns_.first + columns_.width / 2,
                      columns_.first + (columns_.columns() - 0.5) * columns_.width);
  const QCPRange values(grid_.low() - 0.5 + cell_khz / 2, grid_.high() + 0.5 - cell_khz / 2);
  map_->data()->setSize(columns_.columns(), grid_.freq_bins());
  map_->data()->setRange(keys, values);
  map_->data()->fill(std::nan(""));
  for (int t = 0; t < grid_.time_bins(); ++t) CopyBin(t);
  ShowAll();
}

void SpectrogramPlot::UpdateBins(const SpectrumGrid& grid, const std::vector<int>& bins) {
  for (int t : bins) {
    grid_.CopyRow(t, grid);
    CopyBin(t);
  }
  replot(QCustomPlot::rpQueuedReplot);
}

void SpectrogramPlot::Clear() {
  grid_ = SpectrumGrid();
  columns_ = TimeColumns();
  map_->data()->clear();
  replot();
}

void SpectrogramPlot::SetLevelRange(double low, double high) {
  map_->setDataRange(QCPRange(low, high));
  replot(QCustomPlot::rpQueuedReplot);
}

QCPRange SpectrogramPlot::LevelRange() const { return map_->dataRange(); }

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
  if (columns_.columns() > 0) {
    xAxis->setRange(columns_.first, columns_.first + columns_.columns() * columns_.width);
    yAxis->setRange(grid_.low() - 0.5, grid_.high() + 0.5);
  }
  replot();
}

QString SpectrogramPlot::ReadoutAt(const QPointF& pixel) {
  const double seconds = xAxis->pixelToCoord(pixel.x());
  const double khz = std::round(yAxis->pixelToCoord(pixel.y()));
  std::optional<int> column = columns_.ColumnAt(seconds);
  if (!column || !(khz >= grid_.low() && khz <= grid_.high())) return QString();
  const int t = columns_.bin[static_cast<std::size_t>(*column)];
  const int j = grid_.FreqBin(static_cast<std::int32_t>(khz));
  const QString band =
      grid_.FreqFirst(j) == grid_.FreqLast(j)
          ? QStringLiteral("%1 kHz").arg(grid_.FreqFirst(j))
          : QStringLiteral("%1～%2 kHz").arg(grid_.FreqFirst(j)).arg(grid_.FreqLast(j));
  if (t < 0) return QStringLiteral("%1  %2  記録なし").arg(DateTicker::MomentText(seconds), band);
  const double level = grid_.at(t, j);
  return QStringLiteral("%1  %2  %3")
      .arg(DateTicker::MomentText(grid_.TimeStart(t)), band,
           std::isnan(level) ? QStringLiteral("値なし") : QString::number(level, 'g', 10));
}

void SpectrogramPlot::CopyBin(int t) {
  const int first = columns_.first_of[static_cast<std::size_t>(t)];
  const int count = columns_.count_of[static_cast<std::size_t>(t)];
  for (int j = 0; j < grid_.freq_bins(); ++j) {
    const double v = grid_.at(t, j);
    for (int c = first; c < first + count; ++c) map_->data()->setCell(c, j, v);
  }
}

}  // namespace nolvar
