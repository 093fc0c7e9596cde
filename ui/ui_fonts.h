// The fonts of the main window's controls.
#pragma once

#include <QFont>

namespace nolvar {

// The design font (kDesignFontFamily), bold, in `points`.
QFont DesignFont(double points);

// The application's default font with every property set explicitly, so
// that a control holding it keeps it inside a frame with a font of its own.
QFont WindowFont();

}  // namespace nolvar
