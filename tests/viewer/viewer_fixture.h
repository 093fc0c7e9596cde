// What the viewer's tests share: tables opened in a window and waited for,
// message boxes taken, plots drawn into images.
#pragma once

#include <gtest/gtest.h>

#include <qcustomplot.h>
#include <QImage>
#include <QMessageBox>
#include <QSignalSpy>

#include "qt_base/qt_path.h"
#include "tests/support/temp_folder.h"
#include "viewer/trend_view_window.h"

namespace nolvar::testing {

// Writes `bytes` as `name` in `dir` and returns its path as Qt's text.
inline QString WriteTable(const TempFolder& dir, const std::filesystem::path& name,
                          const std::string& bytes) {
  return QStringFromPath(dir.Write(name, bytes));
}

// Opens the table at `path` in `window` and waits until it is read; true
// when it is shown.
inline bool Open(TrendViewWindow& window, const QString& path) {
  QSignalSpy read(&window, &TrendViewWindow::TableRead);
  window.OpenTable(path);
  if (!read.wait(20000)) return false;
  return read.last().at(0).toBool();
}

// The text of the message box `widget` shows, closing it; empty if none.
inline QString TakeMessage(QWidget& widget) {
  QMessageBox* box = widget.findChild<QMessageBox*>();
  if (box == nullptr) return QString();
  QString text = box->text();
  delete box;
  return text;
}

// The plot as it stands, drawn at its own size.
inline QImage Render(QCustomPlot* plot) {
  plot->replot();
  return plot->toPixmap(plot->width(), plot->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The pixels of `image` in `area` whose colour is `colour`.
inline int CountColour(const QImage& image, const QRect& area, QColor colour) {
  int count = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      count += image.pixel(x, y) == colour.rgb();
    }
  }
  return count;
}

}  // namespace nolvar::testing
