// The drive line of the parameter file.
//
// Windows names a drive by its letter: "c:", or "c: [LABEL]" as a drive
// list shows it; any text that starts with a letter and a colon selects
// that drive. Elsewhere a "drive" is the mount point of the volume that
// holds a folder ("/", "/media/usb0"), and a text selects it when that
// folder exists.
#pragma once

#include <filesystem>
#include <string>

namespace nolvar {

// The drive text of the volume that holds `folder` (without a label).
std::string DriveOf(const std::filesystem::path& folder);

// The root folder a drive text selects, or an empty path when the text
// names no drive that exists.
std::filesystem::path DriveRoot(const std::string& drive);

}  // namespace nolvar
