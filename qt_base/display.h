// Whether a window can be shown at all, asked before QApplication exists:
// without a display Qt aborts with a long message, and the programs say it
// in one line instead.
#pragma once

namespace nolvar {

// True on Windows and macOS; elsewhere when DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM is set and not empty.
bool HasDisplay();

}  // namespace nolvar
