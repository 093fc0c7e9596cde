/*
 * Windows looks come from GetFileAttributesExW; FolderLooks keeps no handle and joins folder and
 * name on each call.
 */
#include "engine/platform/file_looks.h"

#include <windows.h>

#include "engine/platform/path_text.h"

namespace nolvar {

FileLook LookAtFile(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  FileLook look;
  if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    // Size and time each come in two 32-bit halves; the time is in FILETIME ticks of 100 ns.
    look.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    look.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime);
  }
  // On failure the default look, size UINT64_MAX, stands for no file.
  return look;
}

// The folder is named again for every file.
FolderLooks::FolderLooks(const std::filesystem::path& folder) : folder_(folder) {}

FolderLooks::~FolderLooks() = default;

FileLook FolderLooks::Look(const std::filesystem::path& name) const {
  return LookAtFile(JoinName(folder_, name));
}

}  // namespace nolvar
