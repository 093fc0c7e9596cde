#include "qt_base/font_substitutes.h"

#include <QFont>
#include <QFontDatabase>

namespace nolvar {

void InstallFontSubstitutes() {
  const QString design = QString::fromUtf8(kDesignFontFamily);
  if (QFontDatabase::hasFamily(design)) return;
  QFont::insertSubstitution(design, QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"));
}

}  // namespace nolvar
