// Runs the window and viewer tests inside one QApplication (CTest passes
// "-platform offscreen", which QApplication takes from the arguments).
// Listing the tests needs no display.
#include <gtest/gtest.h>

#include <QApplication>

#include "qt_base/font_substitutes.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  QApplication app(argc, argv);
  nolvar::InstallFontSubstitutes();
  return RUN_ALL_TESTS();
}
