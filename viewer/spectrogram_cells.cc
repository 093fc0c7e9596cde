#include "viewer/spectrogram_cells.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nolvar {
namespace {

// A vector export draws cells as rectangles while no more are in view.
constexpr int kMostRectangles = 20000;

// Bins side by side along an axis, ascending: bin b covers [low[b], high[b]).
struct Bins {
  std::vector<double> low, high, middle;

  void Add(double from, double to) {
    low.push_back(from);
    high.push_back(to);
    middle.push_back((from + to) / 2);
  }
  int count() const { return static_cast<int>(low.size()); }

  // The bins a pixel over [from, to) with its centre at `centre` shows:
  // the bin under the centre and every bin whose middle lies in the pixel;
  // as [first, last], empty when first > last.
  std::pair<int, int> Shown(double from, double to, double centre) const {
    if (from > to) std::swap(from, to);
    int first =
        static_cast<int>(std::lower_bound(middle.begin(), middle.end(), from) - middle.begin());
    int last =
        static_cast<int>(std::lower_bound(middle.begin(), middle.end(), to) - middle.begin()) - 1;
    const int under =
        static_cast<int>(std::upper_bound(low.begin(), low.end(), centre) - low.begin()) - 1;
    if (under >= 0 && centre < high[static_cast<std::size_t>(under)]) {
      first = std::min(first, under);
      last = std::max(last, under);
    }
    return {first, last};
  }

  // The bins that overlap [from, to], as [first, last].
  std::pair<int, int> Overlapping(double from, double to) const {
    if (from > to) std::swap(from, to);
    const int first =
        static_cast<int>(std::upper_bound(high.begin(), high.end(), from) - high.begin());
    const int last =
        static_cast<int>(std::lower_bound(low.begin(), low.end(), to) - low.begin()) - 1;
    return {first, last};
  }
};

Bins TimeBinsOf(const SpectrumGrid& grid) {
  Bins bins;
  for (int t = 0; t < grid.time_bins(); ++t) bins.Add(grid.TimeStart(t), grid.TimeEnd(t));
  return bins;
}

Bins FreqBinsOf(const SpectrumGrid& grid) {
  Bins bins;
  for (int j = 0; j < grid.freq_bins(); ++j)
    bins.Add(grid.FreqFirst(j) - 0.5, grid.FreqLast(j) + 0.5);
  return bins;
}

// The higher of two levels, NaN standing for none.
double Higher(double a, double b) { return std::isnan(a) || b > a ? b : a; }

}  // namespace

SpectrogramCells::SpectrogramCells(QCPAxis* key_axis, QCPAxis* value_axis, const SpectrumGrid* grid)
    : QCPAbstractPlottable(key_axis, value_axis), grid_(grid) {}

void SpectrogramCells::SetColours(const QCPColorGradient& gradient, const QCPRange& range) {
  gradient_ = gradient;
  range_ = range;
}

double SpectrogramCells::selectTest(const QPointF&, bool, QVariant*) const { return -1; }

QCPRange SpectrogramCells::getKeyRange(bool& found, QCP::SignDomain) const {
  found = grid_->time_bins() > 0 && grid_->freq_bins() > 0;
  if (!found) return QCPRange();
  double end = grid_->TimeEnd(0);
  for (int t = 0; t < grid_->time_bins(); ++t) end = std::max(end, grid_->TimeEnd(t));
  return QCPRange(grid_->TimeStart(0), end);
}

QCPRange SpectrogramCells::getValueRange(bool& found, QCP::SignDomain, const QCPRange&) const {
  found = grid_->time_bins() > 0 && grid_->freq_bins() > 0;
  return found ? QCPRange(grid_->low() - 0.5, grid_->high() + 0.5) : QCPRange();
}

void SpectrogramCells::draw(QCPPainter* painter) {
  if (mKeyAxis.isNull() || mValueAxis.isNull() || grid_->time_bins() == 0 ||
      grid_->freq_bins() == 0) {
    return;
  }
  if (painter->modes().testFlag(QCPPainter::pmVectorized)) {
    const auto [t0, t1] =
        TimeBinsOf(*grid_).Overlapping(mKeyAxis->range().lower, mKeyAxis->range().upper);
    const auto [j0, j1] =
        FreqBinsOf(*grid_).Overlapping(mValueAxis->range().lower, mValueAxis->range().upper);
    if (static_cast<double>(t1 - t0 + 1) * (j1 - j0 + 1) <= kMostRectangles) {
      DrawRectangles(painter);
      return;
    }
  }
  DrawImage(painter);
}

void SpectrogramCells::DrawImage(QCPPainter* painter) {
  const QRect area = mKeyAxis->axisRect()->rect();
  const double ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;
  const int width = static_cast<int>(std::lround(area.width() * ratio));
  const int height = static_cast<int>(std::lround(area.height() * ratio));
  if (width <= 0 || height <= 0) return;
  const Bins times = TimeBinsOf(*grid_), freqs = FreqBinsOf(*grid_);

  // The bins each pixel row shows; then column by column, the highest
  // level of the time bins the column shows, frequency bin by bin.
  std::vector<std::pair<int, int>> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const double top = area.top() + y / ratio;
    rows[static_cast<std::size_t>(y)] =
        freqs.Shown(mValueAxis->pixelToCoord(top), mValueAxis->pixelToCoord(top + 1 / ratio),
                    mValueAxis->pixelToCoord(top + 0.5 / ratio));
  }
  std::vector<double> levels(static_cast<std::size_t>(width) * height, std::nan(""));
  std::vector<double> column(static_cast<std::size_t>(freqs.count()));
  for (int x = 0; x < width; ++x) {
    const double left = area.left() + x / ratio;
    const auto [t0, t1] =
        times.Shown(mKeyAxis->pixelToCoord(left), mKeyAxis->pixelToCoord(left + 1 / ratio),
                    mKeyAxis->pixelToCoord(left + 0.5 / ratio));
    if (t0 > t1) continue;
    std::fill(column.begin(), column.end(), std::nan(""));
    for (int t = t0; t <= t1; ++t) {
      for (int j = 0; j < freqs.count(); ++j) column[j] = Higher(column[j], grid_->at(t, j));
    }
    for (int y = 0; y < height; ++y) {
      double level = std::nan("");
      const auto [j0, j1] = rows[static_cast<std::size_t>(y)];
      for (int j = j0; j <= j1; ++j) level = Higher(level, column[static_cast<std::size_t>(j)]);
      levels[static_cast<std::size_t>(y) * width + x] = level;
    }
  }
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    gradient_.colorize(levels.data() + static_cast<std::size_t>(y) * width, range_,
                       reinterpret_cast<QRgb*>(image.scanLine(y)), width);
  }
  image.setDevicePixelRatio(ratio);
  painter->drawImage(QPointF(area.topLeft()), image);
}

void SpectrogramCells::DrawRectangles(QCPPainter* painter) {
  const Bins times = TimeBinsOf(*grid_), freqs = FreqBinsOf(*grid_);
  const auto [t0, t1] = times.Overlapping(mKeyAxis->range().lower, mKeyAxis->range().upper);
  const auto [j0, j1] = freqs.Overlapping(mValueAxis->range().lower, mValueAxis->range().upper);
  painter->save();
  painter->setAntialiasing(false);  // cells side by side show no seams
  for (int t = t0; t <= t1; ++t) {
    const double x0 = mKeyAxis->coordToPixel(times.low[static_cast<std::size_t>(t)]);
    const double x1 = mKeyAxis->coordToPixel(times.high[static_cast<std::size_t>(t)]);
    // A run of cells of one colour makes one rectangle.
    for (int j = j0; j <= j1;) {
      const double level = grid_->at(t, j);
      const QRgb colour = std::isnan(level) ? 0 : gradient_.color(level, range_);
      int end = j + 1;
      while (end <= j1 && !std::isnan(grid_->at(t, end)) && !std::isnan(level) &&
             gradient_.color(grid_->at(t, end), range_) == colour) {
        ++end;
      }
      if (!std::isnan(level)) {
        const double y0 = mValueAxis->coordToPixel(freqs.low[static_cast<std::size_t>(j)]);
        const double y1 = mValueAxis->coordToPixel(freqs.high[static_cast<std::size_t>(end - 1)]);
        painter->fillRect(QRectF(QPointF(x0, y1), QPointF(x1, y0)).normalized(),
                          QColor::fromRgba(colour));
      }
      j = end;
    }
  }
  painter->restore();
}

void SpectrogramCells::drawLegendIcon(QCPPainter*, const QRectF&) const {}

}  // namespace nolvar
