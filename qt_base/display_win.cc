#include "qt_base/display.h"

namespace nolvar {

// Windows always has its desktop.
bool HasDisplay() { return true; }

}  // namespace nolvar
