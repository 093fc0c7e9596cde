#include "ui/split_dir_file.h"

#include <algorithm>

#include "ui/desktop.h"

namespace nolvar {

void SplitDirFile(const QString& text, QString& dir, QString& file) {
  qsizetype p = text.lastIndexOf(QLatin1Char('\\'));
  if (kSlashSeparatesNames) p = std::max(p, text.lastIndexOf(QLatin1Char('/')));
  if (p < 0) return;
  dir = text.left(p);
  file = text.mid(p + 1);
}

}  // namespace nolvar
