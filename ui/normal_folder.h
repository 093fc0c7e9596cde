// The form in which the window shows and remembers folders.
#pragma once

#include <filesystem>

namespace nolvar {

// `path` made absolute and lexically normal, without a trailing
// separator unless it is a root ("/", "C:\").
std::filesystem::path NormalFolder(const std::filesystem::path& path);

}  // namespace nolvar
