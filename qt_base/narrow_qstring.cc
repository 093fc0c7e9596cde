#include "qt_base/narrow_qstring.h"

namespace nolvar {

std::string NarrowFromQString(const QString& text) { return text.toLocal8Bit().toStdString(); }

QString QStringFromNarrow(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace nolvar
