#include "ui/ui_fonts.h"

#include <QApplication>
#include <QFontDatabase>

#include "ui/layout_table.h"

namespace nolvar {

void InstallFontSubstitutes() {
  const QString design = QString::fromUtf8(kDesignFontFamily);
  if (QFontDatabase::hasFamily(design)) return;
  QFont::insertSubstitution(design, QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"));
}

QFont DesignFont(double points) {
  QFont font(QString::fromUtf8(kDesignFontFamily));
  font.setPointSizeF(points);
  font.setBold(true);
  return font;
}

QFont WindowFont() {
  const QFont app = QApplication::font();
  QFont font(app.family());
  font.setFamilies(app.families());
  font.setPointSizeF(app.pointSizeF());
  font.setWeight(app.weight());
  font.setItalic(app.italic());
  return font;
}

}  // namespace nolvar
