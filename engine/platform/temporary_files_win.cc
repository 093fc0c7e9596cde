#include "engine/platform/temporary_files.h"

#include <windows.h>

#include <cstdint>

namespace nolvar {

bool RemoveFile(const std::filesystem::path& path) { return DeleteFileW(path.c_str()) != 0; }

// A writer keeps its file open without sharing until it is moved into
// place, so a file that can be deleted is nobody's.
void RemoveAbandonedTemporaries(const std::filesystem::path& folder) {
  const std::filesystem::path pattern = folder / L".nolvar-*.tmp";
  WIN32_FIND_DATAW found;
  HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  auto ticks = [](const FILETIME& t) {  // 100 ns
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  const std::uint64_t now = ticks(now_time);
  do {
    const std::wstring_view name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !IsTemporaryName(name)) {
      continue;
    }
    const std::uint64_t written = ticks(found.ftLastWriteTime);
    if (now < written || now - written < kAbandonedAfterSeconds * 10'000'000ull) continue;
    std::lock_guard lock(Registry().mu);
    if (!Registry().Holds(name)) DeleteFileW((folder / name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace nolvar
