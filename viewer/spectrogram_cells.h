// SpectrogramCells: the cells of a SpectrumGrid as a plottable, each drawn
// over exactly the times and frequencies its bins hold (bins of one grid
// may differ in width: a frequency bin holds one kHz or more, a time bin
// ends at a gap in the recordings).
//
// On screen and in PNG it is an image of the plot's own pixels: a pixel
// shows the bin under its centre, and where bins are narrower than a pixel
// the highest level of the bins whose middles fall in it, so that no bin
// is lost however far the picture is zoomed out. In a vector export it is
// one rectangle per run of like cells, while the cells in view are few
// enough; else that image, placed on whole pixels and not scaled, so that
// every renderer shows it sharp.
#pragma once

#include <qcustomplot.h>

#include "engine/spectrum/spectrum_grid.h"

namespace nolvar {

class SpectrogramCells : public QCPAbstractPlottable {
  Q_OBJECT

 public:
  // Draws `grid`, which the caller owns and keeps while this draws.
  SpectrogramCells(QCPAxis* key_axis, QCPAxis* value_axis, const SpectrumGrid* grid);

  // The colours: levels at or below range.lower take the gradient's first
  // colour, at or above range.upper its last; an empty cell is clear.
  void SetColours(const QCPColorGradient& gradient, const QCPRange& range);

  double selectTest(const QPointF& pos, bool only_selectable,
                    QVariant* details = nullptr) const override;
  QCPRange getKeyRange(bool& found, QCP::SignDomain domain = QCP::sdBoth) const override;
  QCPRange getValueRange(bool& found, QCP::SignDomain domain = QCP::sdBoth,
                         const QCPRange& key_range = QCPRange()) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  void DrawImage(QCPPainter* painter);
  void DrawRectangles(QCPPainter* painter);

  const SpectrumGrid* grid_;
  QCPColorGradient gradient_;
  QCPRange range_;
};

}  // namespace nolvar
