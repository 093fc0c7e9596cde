// The fonts of the main window's controls.
#pragma once

#include <QFont>

namespace nolvar {

// Maps the design font's names ("ＭＳ Ｐゴシック", "MS PGothic") to the
// metric-compatible "IPAPGothic" where the design font is missing. Call once
// after the QApplication is made; touches no system font configuration.
void InstallFontSubstitutes();

// The design font, bold, in `points`.
QFont DesignFont(double points);

// The application's default font with every property set explicitly, so
// that a control holding it keeps it inside a frame with a font of its own.
QFont WindowFont();

}  // namespace nolvar
