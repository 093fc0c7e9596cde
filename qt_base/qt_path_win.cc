#include "qt_base/qt_path.h"

namespace nolvar {

std::filesystem::path PathFromQString(const QString& text) {
  return std::filesystem::path(text.toStdWString());
}

QString QStringFromPath(const std::filesystem::path& path) {
  return QString::fromStdWString(path.native());
}

}  // namespace nolvar
