// PlotView: a plot with the viewer's common handling: the mouse and the
// keys zoom and pan, a reset shows everything, the pointer's place is read
// out, and the view can be saved as PNG or SVG.
//
// Mouse: drag pans; the wheel zooms the time axis (with Ctrl the value
// axis); Ctrl + drag zooms to the rectangle. Keys: arrows pan; + and -
// zoom the time axis, with or without Shift, on US and Japanese keyboards
// alike (and on the keypad); Page Up and Page Down zoom the value axis;
// Home shows everything.
#pragma once

#include <qcustomplot.h>

namespace nolvar {

class PlotView : public QCustomPlot {
  Q_OBJECT

 public:
  explicit PlotView(QWidget* parent = nullptr);

  // Fits both axes to what is drawn and replots.
  virtual void ShowAll();

  // Write the plot as shown to `path`: complete or not at all (a temporary
  // file is moved into place). Return false with the system's reason in
  // `error`. The SVG's title is that of the plot's window.
  bool SavePng(const QString& path, QString* error);
  bool SaveSvg(const QString& path, QString* error);

 signals:
  // What lies under the pointer, as one line of text; empty when the
  // pointer is over nothing or has left the plot.
  void Readout(const QString& text);

 protected:
  // The read-out for the pointer at `pixel` in widget coordinates.
  virtual QString ReadoutAt(const QPointF& pixel) = 0;

  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void ChooseDragMode(QMouseEvent* event);
  void ChooseZoomAxis(QWheelEvent* event);
  void ShowReadout(QMouseEvent* event);
  void Pan(QCPAxis* axis, double fraction);
  void Zoom(QCPAxis* axis, double factor);
  // How a key zooms the time axis: by a factor below 1 (in), above 1 (out),
  // or 0 for a key that does not zoom it.
  static double TimeZoomOf(const QKeyEvent* event);
};

}  // namespace nolvar
