// NolvarFileConvert: opens the main window and runs the event loop until
// the window is closed.
#include <QApplication>
#include <cstdio>

#include "qt_base/display.h"
#include "qt_base/font_substitutes.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
  if (!nolvar::HasDisplay()) {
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
