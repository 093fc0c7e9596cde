// Windows: the path a file opens as, every link followed. Private to the
// platform layer.
#pragma once

#include <filesystem>
#include <system_error>

namespace nolvar {

// Opens `path` (a file or a folder) to look at it, sharing it with every
// other program; the handle, or INVALID_HANDLE_VALUE when it does not open.
void* OpenToLookAt(const std::filesystem::path& path);

// The path of the file that `path` opens as, every link followed, into
// `target`: the system's reason when it does not open or has no path.
std::error_code FinalPath(const std::filesystem::path& path, std::filesystem::path& target);

}  // namespace nolvar
