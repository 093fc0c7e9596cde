#include "ui/ui_fonts.h"

#include <QApplication>

#include "qt_base/font_substitutes.h"

namespace nolvar {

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
