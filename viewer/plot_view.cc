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
  SvgDevice svg(size(), windowTitle());
  QCPPainter painter;
  if (!painter.begin(&svg)) {
    if (error != nullptr) *error = QStringLiteral("SVG");
    return false;
  }
  toPainter(&painter, width(), height());
  painter.end();
  return SaveBytes(path, svg.document(), error);
}

void PlotView::keyPressEvent(QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  QCPAxis* zoomed = shift ? yAxis : xAxis;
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
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      Zoom(zoomed, 0.8);
      break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      Zoom(zoomed, 1.25);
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
