// Times the window's folder change on a large folder: listing the folder
// and showing the names in the file list, painted once. Prints the best of
// three changes in seconds (run_bench.py sets it beside its target).
// Usage: folder_change_bench FOLDER   (QT_QPA_PLATFORM=offscreen works)
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <cstdio>
#include <filesystem>

#include "params/narrow_text.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: folder_change_bench FOLDER\n");
    return 2;
  }
  const std::string folder = nolvar::PathToNarrow(std::filesystem::absolute(argv[1]));
  QApplication app(argc, argv);
  nolvar::NolvarFileConvertMain window;
  window.show();
  QApplication::processEvents();

  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    window.SetFolder("/");  // away, so that every run lists the folder anew
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    bool ok = window.SetFolder(folder);
    QListView* list = window.findChild<QListView*>("FileList");
    if (list != nullptr) list->repaint();
    double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (!ok) {
      std::fprintf(stderr, "folder change failed\n");
      return 1;
    }
    best = seconds < best ? seconds : best;
  }
  std::printf("%.3f\n", best);
  return 0;
}
