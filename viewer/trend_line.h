// TrendLine: one column of a converted table drawn over the recording time,
// as a plottable of the trend's plot. The table is shared, not copied.
//
// Where the line has more rows in view than the plot has pixel columns, it
// is drawn thinned (trend/line_picture.h), one pixel wide, solid (a dash
// means nothing on a column of pixels) and without smoothing, so that the
// picture is the picture of every value and costs no more than the plot's
// width; where it has fewer, every value is drawn smoothly in the line's
// pen, with a mark on each value when they stand far apart. A value
// without a neighbour to join is a dot, in either case.
#pragma once

#include <qcustomplot.h>
#include <memory>
#include <optional>
#include <span>

#include "trend/line_picture.h"
#include "trend/trend_table.h"

namespace nolvar {

class TrendLine : public QCPAbstractPlottable {
  Q_OBJECT

 public:
  // Column `column` of `table`, drawn over `key_axis` (seconds) and
  // `value_axis`; a dense picture is set in `scratch`, an image the lines
  // of a plot share, which outlives the line.
  // REQUIRES: 0 <= column < table->columns.size(); scratch != nullptr.
  TrendLine(QCPAxis* key_axis, QCPAxis* value_axis, std::shared_ptr<const TrendTable> table,
            int column, QImage* scratch);

  std::span<const double> keys() const { return table_->times; }
  std::span<const double> values() const { return table_->columns[column_].values; }

  // Whether a dense stretch is drawn from its thinned picture (the default)
  // or from every value: the same pixels, for comparing the two.
  void SetThinned(bool thinned) { thinned_ = thinned; }

  // Makes the picture that the next draw on a screen of `ratio` device
  // pixels per pixel uses, for the axes as they stand, so that the lines
  // of a plot may make theirs on several threads at once before it draws.
  // Returns the rows it took (0 where the line is hidden or not dense).
  std::size_t Prepare(double ratio);

  double selectTest(const QPointF& pos, bool only_selectable,
                    QVariant* details = nullptr) const override;
  QCPRange getKeyRange(bool& found, QCP::SignDomain domain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& found, QCP::SignDomain domain = QCP::sdBoth,
                         const QCPRange& key_range = QCPRange()) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  // What a dense picture is made for.
  struct PictureKey {
    PixelMapping map;
    std::size_t first = 0, last = 0;
    LineDetail detail = LineDetail::kThinned;
    bool operator==(const PictureKey&) const = default;
  };
  // The picture for axes mapped to pixels by `to_device`; nullopt where
  // the line is not dense there.
  std::optional<PictureKey> DenseKey(const QTransform& to_device, double ratio) const;
  void MakePicture(const PictureKey& key);

  // Rows [first, last) of the line; `marks`: a mark on every value.
  void DrawDense(QCPPainter* painter, const PictureKey& key);
  void DrawSparse(QCPPainter* painter, std::size_t first, std::size_t last, bool marks);
  // The dense picture as the pixels of an image within `clip` (device
  // pixels), or as shapes for a vector export.
  void DrawDenseImage(QCPPainter* painter, const QRect& clip);
  void DrawDenseShapes(QCPPainter* painter) const;

  std::shared_ptr<const TrendTable> table_;
  int column_;
  bool thinned_ = true;
  // Kept from draw to draw, to save allocations.
  LinePicture picture_;             // in device pixels
  std::optional<PictureKey> made_;  // what picture_ is made for
  QImage* scratch_;
};

}  // namespace nolvar
