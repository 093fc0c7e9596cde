#include "viewer/plot_view.h"

#include "viewer/svg_device.h"

#include <QBuffer>
#include <QSaveFile>

namespace nolvar {
namespace {

// Writes `bytes` to `path` through a temporary file.
bool SaveBytes(const QString& path, const QByteArray& bytes, QString* error) {
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
    return true;
  }
  if (error != nullptr) *error = file.errorString();
  return false;
}

// One step of a zoom key.
constexpr double kZoomIn = 0.8;
constexpr double kZoomOut = 1.25;

}  // namespace

PlotView::PlotView(QWidget* parent) : QCustomPlot(parent) {
  setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  axisRect()->setRangeZoom(Qt::Horizontal);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setNoAntialiasingOnDrag(true);
  connect(this, &QCustomPlot::mousePress, this, &PlotView::ChooseDragMode);
  connect(this, &QCustomPlot::mouseWheel, this, &PlotView::ChooseZoomAxis);
  connect(this, &QCustomPlot::mouseMove, this, &PlotView::ShowReadout);
}

void PlotView::ShowAll() {
  rescaleAxes(true);
  replot();
}

bool PlotView::SavePng(const QString& path, QString* error) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!toPixmap(width(), height()).save(&buffer, "PNG")) {
    if (error != nullptr) *error = QStringLiteral("PNG");
    return false;
  }
  return SaveBytes(path, bytes, error);
}

bool PlotView::SaveSvg(const QString& path, QString* error) {
  SvgDevice svg(size(), window()->windowTitle());
  QCPPainter painter;
  if (!painter.begin(&svg)) {
    if (error != nullptr) *error = QStringLiteral("SVG");
    return false;
  }
  painter.setMode(QCPPainter::pmVectorized);
  painter.setMode(QCPPainter::pmNoCaching);
  toPainter(&painter, width(), height());
  painter.end();
  return SaveBytes(path, svg.document(), error);
}

double PlotView::TimeZoomOf(const QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  switch (event->key()) {
    case Qt::Key_Plus:       // + with Shift (US "=+", Japanese ";+") or on the keypad
    case Qt::Key_Semicolon:  // the Japanese ";+" key without Shift
      return kZoomIn;
    case Qt::Key_Equal:  // the US "=+" key without Shift; Shift and the Japanese "-=" key
      return shift ? kZoomOut : kZoomIn;
    case Qt::Key_Minus:       // "-" on either keyboard or the keypad
    case Qt::Key_Underscore:  // the US "-_" key with Shift
      return kZoomOut;
    default:
      return 0;
  }
}

void PlotView::keyPressEvent(QKeyEvent* event) {
  if (const double factor = TimeZoomOf(event); factor != 0) {
    Zoom(xAxis, factor);
    event->accept();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Left:
      Pan(xAxis, -0.1);
      break;
    case Qt::Key_Right:
      Pan(xAxis, 0.1);
      break;
    case Qt::Key_Up:
      Pan(yAxis, 0.1);
      break;
    case Qt::Key_Down:
      Pan(yAxis, -0.1);
      break;
    case Qt::Key_PageUp:
      Zoom(yAxis, kZoomIn);
      break;
    case Qt::Key_PageDown:
      Zoom(yAxis, kZoomOut);
      break;
    case Qt::Key_Home:
      ShowAll();
      break;
    default:
      QCustomPlot::keyPressEvent(event);
      return;
  }
  event->accept();
}

void PlotView::leaveEvent(QEvent* event) {
  emit Readout(QString());
  QCustomPlot::leaveEvent(event);
}

void PlotView::ChooseDragMode(QMouseEvent* event) {
  const bool rectangle = event->modifiers() & Qt::ControlModifier;
  setSelectionRectMode(rectangle ? QCP::srmZoom : QCP::srmNone);
}

void PlotView::ChooseZoomAxis(QWheelEvent* event) {
  const bool value_axis = event->modifiers() & Qt::ControlModifier;
  axisRect()->setRangeZoom(value_axis ? Qt::Vertical : Qt::Horizontal);
}

void PlotView::ShowReadout(QMouseEvent* event) {
  const bool inside = axisRect()->rect().contains(event->pos());
  emit Readout(inside ? ReadoutAt(event->position()) : QString());
}

void PlotView::Pan(QCPAxis* axis, double fraction) {
  axis->moveRange(axis->range().size() * fraction);
  replot();
}

void PlotView::Zoom(QCPAxis* axis, double factor) {
  axis->scaleRange(factor, axis->range().center());
  replot();
}

}  // namespace nolvar
