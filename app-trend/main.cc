// NolvarTrendView: the viewer of converted tables and data folders. Opens
// its window, with the table named on the command line if any, and runs
// the event loop until the window is closed.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "trend/resume_choices.h"
#include "ui/ui_fonts.h"
#include "viewer/trend_view_window.h"

namespace {

// Without a display Qt would abort with a long message; say it in one line.
bool HasDisplay() {
#if defined(_WIN32) || defined(__APPLE__)
  return true;
#else
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fputs("NolvarTrendView: no display; start it under a virtual one with xvfb-run\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("nolvar-trend-view"));
  nolvar::InstallFontSubstitutes();
  nolvar::TrendViewWindow window(nolvar::ReadResumeChoices(nolvar::MainWindowResumeFile()));
  window.show();
  const QStringList args = QCoreApplication::arguments();
  if (args.size() > 1) window.OpenTable(args.at(1));
  return app.exec();
}
