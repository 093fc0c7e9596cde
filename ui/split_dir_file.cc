#include "ui/split_dir_file.h"

#include <algorithm>

namespace nolvar {

void SplitDirFile(const QString& text, QString& dir, QString& file) {
  qsizetype p = text.lastIndexOf(QLatin1Char('\\'));
#ifndef _WIN32
  p = std::max(p, text.lastIndexOf(QLatin1Char('/')));
#endif
  if (p < 0) return;
  dir = text.left(p);
  file = text.mid(p + 1);
}

}  // namespace nolvar
