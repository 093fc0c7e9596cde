#include "viewer/trend_line.h"

#include <algorithm>
#include <cmath>

#include "trend/line_raster.h"

namespace nolvar {
namespace {

constexpr double kDot = 5;        // a lone value or a mark, drawn smoothly: its diameter
constexpr int kDenseDot = 3;      // a lone value in a dense stretch: its side, pixels
constexpr double kLegendDot = 6;  // the mark in a legend entry: its diameter
// Every value gets a mark while the values in view stand at least this many
// pixels apart on average.
constexpr double kMarkSpacing = 8;

// The device pixels per logical pixel of what `painter` paints on.
double PixelRatio(const QCPPainter* painter) {
  return painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
}

// The scale from the plot's pixels to `painter`'s device pixels. The
// painter's shift is left out: it is QCPPainter's half pixel that puts
// smoothed lines where unsmoothed ones would be, and a dense picture is
// drawn on whole pixels of its own.
QTransform ToDevice(const QCPPainter* painter) {
  const QTransform t = painter->transform();
  const double ratio = PixelRatio(painter);
  return QTransform::fromScale(t.m11() * ratio, t.m22() * ratio);
}

// The mapping of `key` and `value` to pixels under `transform`.
PixelMapping Mapping(const QCPAxis* key, const QCPAxis* value, const QTransform& transform) {
  auto scale_and_offset = [](const QCPAxis* axis, double factor, double shift) {
    const QCPRange range = axis->range();
    const double p0 = axis->coordToPixel(range.lower), p1 = axis->coordToPixel(range.upper);
    const double scale = (p1 - p0) / (range.upper - range.lower);
    return std::pair{scale * factor, (p0 - range.lower * scale) * factor + shift};
  };
  PixelMapping map;
  std::tie(map.key_scale, map.key_offset) = scale_and_offset(key, transform.m11(), transform.dx());
  std::tie(map.value_scale, map.value_offset) =
      scale_and_offset(value, transform.m22(), transform.dy());
  return map;
}

// The vertices of polyline `run` of `picture` as Qt's points, in `points`.
// Returns false when they are all one point.
bool RunPoints(const LinePicture& picture, std::size_t run, QVector<QPointF>& points) {
  const std::size_t begin = run == 0 ? 0 : picture.run_ends[run - 1];
  const std::size_t end = picture.run_ends[run];
  points.clear();
  bool one_point = true;
  for (std::size_t v = begin; v < end; ++v) {
    const PixelPoint& p = picture.vertices[v];
    points.append(QPointF(p.x, p.y));
    one_point = one_point && p == picture.vertices[begin];
  }
  return !one_point;
}

}  // namespace

TrendLine::TrendLine(QCPAxis* key_axis, QCPAxis* value_axis,
                     std::shared_ptr<const TrendTable> table, int column, QImage* scratch)
    : QCPAbstractPlottable(key_axis, value_axis),
      table_(std::move(table)),
      column_(column),
      scratch_(scratch) {}

double TrendLine::selectTest(const QPointF&, bool, QVariant*) const { return -1; }

QCPRange TrendLine::getKeyRange(bool& found, QCP::SignDomain) const {
  found = !keys().empty() && !std::isnan(table_->columns[column_].lowest);
  return found ? QCPRange(keys().front(), keys().back()) : QCPRange();
}

QCPRange TrendLine::getValueRange(bool& found, QCP::SignDomain, const QCPRange&) const {
  const TrendColumn& column = table_->columns[column_];
  found = !std::isnan(column.lowest);
  return found ? QCPRange(column.lowest, column.highest) : QCPRange();
}

std::optional<TrendLine::PictureKey> TrendLine::DenseKey(const QTransform& to_device,
                                                         double ratio) const {
  const QCPRange range = mKeyAxis->range();
  const auto [first, last] = VisibleRows(keys(), range.lower, range.upper);
  if (static_cast<double>(last - first) <= mKeyAxis->axisRect()->width() * ratio) {
    return std::nullopt;
  }
  return PictureKey{Mapping(mKeyAxis.data(), mValueAxis.data(), to_device), first, last,
                    thinned_ ? LineDetail::kThinned : LineDetail::kSnapped};
}

void TrendLine::MakePicture(const PictureKey& key) {
  if (made_ == key) return;
  DrawLine(keys(), values(), &table_->columns[column_].blocks, key.first, key.last, key.map,
           key.detail, picture_);
  made_ = key;
}

std::size_t TrendLine::Prepare(double ratio) {
  if (!realVisibility() || mKeyAxis.isNull() || mValueAxis.isNull()) return 0;
  const std::optional<PictureKey> key = DenseKey(QTransform::fromScale(ratio, ratio), ratio);
  if (!key) return 0;
  MakePicture(*key);
  return key->last - key->first;
}

void TrendLine::draw(QCPPainter* painter) {
  if (mKeyAxis.isNull() || mValueAxis.isNull()) return;
  // Drawn dense in device pixels, each value at the centre of its pixel.
  const double ratio = PixelRatio(painter);
  if (const std::optional<PictureKey> key = DenseKey(ToDevice(painter), ratio)) {
    DrawDense(painter, *key);
    return;
  }
  const QCPRange range = mKeyAxis->range();
  const auto [first, last] = VisibleRows(keys(), range.lower, range.upper);
  const double rows = static_cast<double>(last - first);
  DrawSparse(painter, first, last, rows * kMarkSpacing <= mKeyAxis->axisRect()->width() * ratio);
}

void TrendLine::DrawDense(QCPPainter* painter, const PictureKey& key) {
  MakePicture(key);
  const double ratio = PixelRatio(painter);
  const QTransform to_device = ToDevice(painter);
  painter->save();
  painter->setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
  if (painter->modes().testFlag(QCPPainter::pmVectorized)) {
    DrawDenseShapes(painter);
  } else {
    DrawDenseImage(painter, to_device.mapRect(QRectF(clipRect())).toAlignedRect());
  }
  painter->restore();
}

void TrendLine::DrawDenseImage(QCPPainter* painter, const QRect& clip) {
  // The pixels are set here, not by one painter call each: a line of a
  // hundred thousand values sets some thousands of runs of pixels.
  const PixelBounds b = BoundsOf(picture_, kDenseDot);
  const QRect area = QRect(QPoint(static_cast<int>(std::max(b.left, -1e6)),
                                  static_cast<int>(std::max(b.top, -1e6))),
                           QPoint(static_cast<int>(std::min(b.right, 1e6)),
                                  static_cast<int>(std::min(b.bottom, 1e6))))
                         .intersected(clip);
  if (area.isEmpty()) return;
  // The image is the plot's, shared by its lines (they draw one after the
  // other) and kept from draw to draw, growing only: fresh memory for every
  // line at every step costs more than the pixels set in it.
  QImage& image = *scratch_;
  if (image.width() < area.width() || image.height() < area.height()) {
    image = QImage(area.size().expandedTo(image.size()), QImage::Format_ARGB32_Premultiplied);
  }
  const std::ptrdiff_t stride = image.bytesPerLine() / 4;
  auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
  for (int y = 0; y < area.height(); ++y) {
    std::fill_n(pixels + y * stride, area.width(), std::uint32_t{0});
  }
  RasterLine(picture_, kDenseDot, mPen.color().rgba(),
             PixelImage{area.left(), area.top(), area.width(), area.height(), pixels, stride});
  painter->drawImage(area.topLeft(), image, QRect(QPoint(0, 0), area.size()));
}

void TrendLine::DrawDenseShapes(QCPPainter* painter) const {
  // Vector output: the runs and dots as filled rectangles, the links as
  // lines, one path each.
  QPainterPath cells, links;
  cells.setFillRule(Qt::WindingFill);  // overlapping squares stay filled
  for (const PixelSpan& s : picture_.spans) {
    cells.addRect(QRectF(s.x - 0.5, s.top - 0.5, 1, s.bottom - s.top + 1));
  }
  const double half = kDenseDot / 2.0;
  for (const PixelPoint& d : picture_.dots) {
    cells.addRect(QRectF(d.x - half, d.y - half, kDenseDot, kDenseDot));
  }
  for (const PixelLink& l : picture_.links) {
    links.moveTo(l.from.x, l.from.y);
    links.lineTo(l.to.x, l.to.y);
  }
  painter->setAntialiasing(false);
  painter->setPen(Qt::NoPen);
  painter->setBrush(mPen.color());
  painter->drawPath(cells);
  QPen pen(mPen.color(), 1);
  pen.setCosmetic(true);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(links);
}

void TrendLine::DrawSparse(QCPPainter* painter, std::size_t first, std::size_t last, bool marks) {
  const PixelMapping map = Mapping(mKeyAxis.data(), mValueAxis.data(), QTransform());
  LinePicture& picture = picture_;
  DrawLine(keys(), values(), nullptr, first, last, map, LineDetail::kEveryPoint, picture);

  painter->save();
  painter->setAntialiasing(true);
  painter->setPen(mPen);
  painter->setBrush(Qt::NoBrush);
  QVector<QPointF> points;
  std::vector<QPointF> dots;
  for (std::size_t run = 0; run < picture.run_ends.size(); ++run) {
    if (RunPoints(picture, run, points)) {
      painter->drawPolyline(points.constData(), static_cast<int>(points.size()));
    } else {
      dots.push_back(points[0]);  // values at one place: a dot
    }
    if (marks) dots.insert(dots.end(), points.begin(), points.end());
  }
  for (const PixelPoint& d : picture.dots) dots.push_back(QPointF(d.x, d.y));
  painter->setPen(Qt::NoPen);
  painter->setBrush(mPen.color());
  for (const QPointF& d : dots) painter->drawEllipse(d, kDot / 2, kDot / 2);
  painter->restore();
}

void TrendLine::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
  painter->save();
  painter->setAntialiasing(true);
  painter->setPen(mPen);
  const double y = rect.center().y();
  painter->drawLine(QLineF(rect.left(), y, rect.right(), y));
  painter->setPen(Qt::NoPen);
  painter->setBrush(mPen.color());
  painter->drawEllipse(rect.center(), kLegendDot / 2, kLegendDot / 2);
  painter->restore();
}

}  // namespace nolvar
