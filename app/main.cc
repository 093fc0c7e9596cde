// NolvarFileConvert: opens the main window and runs the event loop until
// the window is closed.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "ui/main_window.h"
#include "ui/ui_fonts.h"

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
    std::fputs(
        "NolvarFileConvert: no display; start it under a virtual one with xvfb-run, or "
        "convert without a window with nolvar-convert (in a build tree, "
        "build/cli/nolvar-convert)\n",
        stderr);
    return 1;
  }
  QApplication app(argc, argv);
  // Desktops find the menu entry, and with it the icon, by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("nolvar-file-convert"));
  nolvar::InstallFontSubstitutes();
  nolvar::NolvarFileConvertMain window;
  window.Open();
  window.show();
  return app.exec();
}
