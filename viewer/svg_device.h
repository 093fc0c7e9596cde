// SvgDevice: a paint device that keeps what is painted on it as an SVG
// document, so that a plot saved as SVG stays lines and text.
//
// It writes what the viewer's plots paint: paths, polygons and lines, text,
// and images (the colour map), with solid pens and brushes, dashes,
// transforms, opacity and rectangular clips. Gradients and patterns are
// written in their first colour. Qt's own SVG module is not built for every
// system the viewer runs on; this one is the same everywhere.
#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <QSize>
#include <QString>
#include <memory>

namespace nolvar {

class SvgPaintEngine;

class SvgDevice : public QPaintDevice {
 public:
  // A document `size` pixels wide and high at 96 dots per inch, titled
  // `title`.
  SvgDevice(QSize size, const QString& title);
  ~SvgDevice() override;

  SvgDevice(const SvgDevice&) = delete;
  SvgDevice& operator=(const SvgDevice&) = delete;

  // The document painted so far; complete once the painter has ended.
  QByteArray document() const;

  QPaintEngine* paintEngine() const override;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  const QSize size_;
  std::unique_ptr<SvgPaintEngine> engine_;
};

}  // namespace nolvar
