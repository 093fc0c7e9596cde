// Starts a program on the X screen, saves the screen as a PNG once it has
// been painted and stays the same for a moment, then ends the program. Used
// by the screenshot scripts under Xvfb.
//
// Usage: grab_screen <out.png> [--window] -- PROGRAM [ARG...]
//   --window  saves only the window: the smallest rectangle holding every
//             pixel that differs from the screen's corner (the window stands
//             wherever the system put it, on a bare screen).
// The program runs in the current folder with this environment; the grabber
// itself always draws through xcb, whatever QT_QPA_PLATFORM says.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStringList>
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

// Waits until the screen is painted and still; saves it (or its window) to
// `out`. Returns the exit status.
int Grab(const QString& out, bool window_only) {
  QImage last;
  for (int attempt = 0; attempt < 600; ++attempt) {  // up to a minute
    QThread::msleep(100);
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QRect area =
        window_only
            ? PaintedArea(shot)
            : (shot.pixel(0, 0) != shot.pixel(shot.width() / 2, shot.height() / 2) ? shot.rect()
                                                                                   : QRect());
    if (!area.isEmpty() && shot == last) return shot.copy(area).save(out) ? 0 : 1;
    last = shot;
  }
  std::fprintf(stderr, "grab_screen: the screen was not painted\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int program = 2;  // argv index of the program
  const bool window_only = argc > 2 && std::strcmp(argv[2], "--window") == 0;
  if (window_only) ++program;
  if (argc < program + 2 || std::strcmp(argv[program], "--") != 0) {
    std::fprintf(stderr, "usage: grab_screen <out.png> [--window] -- PROGRAM [ARG...]\n");
    return 2;
  }
  ++program;
  // The program's arguments are not Qt's: the grabber's application sees none.
  char platform_option[] = "-platform", platform[] = "xcb";
  char* qt_argv[] = {argv[0], platform_option, platform, nullptr};
  int qt_argc = 3;
  QGuiApplication app(qt_argc, qt_argv);

  QStringList arguments;
  for (int i = program + 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QString::fromLocal8Bit(argv[program]), arguments);
  if (!child.waitForStarted()) {
    std::fprintf(stderr, "grab_screen: %s did not start\n", argv[program]);
    return 1;
  }
  const int status = Grab(QString::fromLocal8Bit(argv[1]), window_only);
  child.terminate();
  if (!child.waitForFinished(5000)) {
    child.kill();
    child.waitForFinished();
  }
  return status;
}
