#include "qt_base/qt_path.h"

#include <QFile>

namespace nolvar {

std::filesystem::path PathFromQString(const QString& text) {
  return std::filesystem::path(QFile::encodeName(text).toStdString());
}

QString QStringFromPath(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

}  // namespace nolvar
