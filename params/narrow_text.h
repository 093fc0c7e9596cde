// Conversions between paths and the narrow texts of parameter files.
#pragma once

#include <filesystem>
#include <string>

namespace nolvar {

// The path as the system's narrow text: its own bytes on POSIX systems,
// the ANSI code page on Windows.
std::string PathToNarrow(const std::filesystem::path& path);

// The inverse of PathToNarrow.
std::filesystem::path NarrowToPath(const std::string& text);

}  // namespace nolvar
