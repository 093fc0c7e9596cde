// Times a program from its start to its finished picture on the X screen:
// starts PROGRAM, grabs the screen every 10 ms, and once the screen has
// stayed the same for STILL seconds (default 1.5) prints the seconds from
// the start to its last change, then ends the program. Run under Xvfb.
//
// Usage: screen_time [--still SECONDS] -- PROGRAM [ARG...]
// Prints "screen still after: S s" (the last change) and the grabs made.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  double still = 1.5;
  int program = 1;
  if (argc > 2 && std::strcmp(argv[1], "--still") == 0) {
    still = std::atof(argv[2]);
    program = 3;
  }
  if (argc < program + 2 || std::strcmp(argv[program], "--") != 0) {
    std::fprintf(stderr, "usage: screen_time [--still SECONDS] -- PROGRAM [ARG...]\n");
    return 2;
  }
  ++program;
  char platform_option[] = "-platform", platform[] = "xcb";
  char* qt_argv[] = {argv[0], platform_option, platform, nullptr};
  int qt_argc = 3;
  QGuiApplication app(qt_argc, qt_argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  const QImage blank = screen->grabWindow(0).toImage();

  QStringList arguments;
  for (int i = program + 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  QElapsedTimer clock;
  clock.start();
  child.start(QString::fromLocal8Bit(argv[program]), arguments);
  if (!child.waitForStarted()) {
    std::fprintf(stderr, "screen_time: %s did not start\n", argv[program]);
    return 1;
  }
  QImage last = blank;
  qint64 last_change = -1;
  int grabs = 0;
  while (clock.elapsed() < 600000) {  // ten minutes at most
    QThread::msleep(10);
    const QImage shot = screen->grabWindow(0).toImage();
    const qint64 now = clock.elapsed();
    ++grabs;
    if (shot != last) last_change = now, last = shot;
    if (last_change >= 0 && now - last_change >= still * 1000) break;
  }
  child.terminate();
  if (!child.waitForFinished(5000)) {
    child.kill();
    child.waitForFinished();
  }
  if (last_change < 0) {
    std::fprintf(stderr, "screen_time: the screen was never painted\n");
    return 1;
  }
  std::printf("screen still after: %.3f s\ngrabs: %d\n", last_change / 1000.0, grabs);
  return 0;
}
