// Saves the X screen as a PNG once it has been painted and stays the same
// for a moment. Used by screenshot.sh under Xvfb.
//
// Usage: grab_screen <out.png>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: grab_screen <out.png>\n");
    return 2;
  }
  QImage last;
  for (int attempt = 0; attempt < 100; ++attempt) {  // up to 10 seconds
    QThread::msleep(100);
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    bool painted = shot.pixel(0, 0) != shot.pixel(shot.width() / 2, shot.height() / 2);
    if (painted && shot == last) return shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    last = shot;
  }
  std::fprintf(stderr, "grab_screen: the screen was not painted\n");
  return 1;
}
