// Conversions between Qt's texts and the paths of the engine and the
// parameter routines (qt_path_posix.cc, qt_path_win.cc). Paths never pass
// through a narrow encoding on the way: wide on Windows, the file system's
// bytes elsewhere.
#pragma once

#include <QString>
#include <filesystem>

namespace nolvar {

// The path a text names (on POSIX systems encoded as the file system
// expects, which is UTF-8 here).
std::filesystem::path PathFromQString(const QString& text);

// The path as text for display and dialogs.
QString QStringFromPath(const std::filesystem::path& path);

}  // namespace nolvar
