// Conversions between Qt's texts and the paths and narrow texts of the
// engine and the parameter routines. Paths never pass through a narrow
// encoding on the way: wide on Windows, the file system's bytes elsewhere.
#pragma once

#include <QString>
#include <filesystem>
#include <string>

namespace nolvar {

// The path a text names (on POSIX systems encoded as the file system
// expects, which is UTF-8 here).
std::filesystem::path PathFromQString(const QString& text);

// The path as text for display and dialogs.
QString QStringFromPath(const std::filesystem::path& path);

// A control's text as the system's narrow encoding (ANSI code page on
// Windows, UTF-8 elsewhere), as the parameter file holds it, and back.
std::string NarrowFromQString(const QString& text);
QString QStringFromNarrow(const std::string& text);

// A UTF-8 text (the engine's messages and status texts).
QString QStringFromUtf8(const std::string& text);

// `path` made absolute and lexically normal, without a trailing
// separator unless it is a root ("/", "C:\").
std::filesystem::path NormalFolder(const std::filesystem::path& path);

}  // namespace nolvar
