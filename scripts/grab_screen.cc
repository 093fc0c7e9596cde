// Saves the X screen as a PNG once it has been painted and stays the same
// for a moment. Used by screenshot.sh and screenshot-windows.sh under Xvfb.
//
// Usage: grab_screen <out.png> [--window]
//   --window  saves only the window: the smallest rectangle holding every
//             pixel that differs from the screen's corner (the window stands
//             wherever the system put it, on a bare screen).
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <cstring>

namespace {

// The rectangle of the pixels that differ from the top left one.
QRect PaintedArea(const QImage& shot) {
  const QRgb background = shot.pixel(0, 0);
  QRect area;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      if (shot.pixel(x, y) != background) area |= QRect(x, y, 1, 1);
    }
  }
  return area;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const bool window_only = argc == 3 && std::strcmp(argv[2], "--window") == 0;
  if (argc != 2 && !window_only) {
    std::fprintf(stderr, "usage: grab_screen <out.png> [--window]\n");
    return 2;
  }
  QImage last;
  for (int attempt = 0; attempt < 600; ++attempt) {  // up to a minute
    QThread::msleep(100);
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QRect area =
        window_only
            ? PaintedArea(shot)
            : (shot.pixel(0, 0) != shot.pixel(shot.width() / 2, shot.height() / 2) ? shot.rect()
                                                                                   : QRect());
    if (!area.isEmpty() && shot == last) {
      return shot.copy(area).save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    }
    last = shot;
  }
  std::fprintf(stderr, "grab_screen: the screen was not painted\n");
  return 1;
}
