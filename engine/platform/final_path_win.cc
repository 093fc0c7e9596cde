/*
 * Windows path lookups through a handle opened with no access rights and every kind of sharing, so
 * files others hold open still open here.
 */
#include "engine/platform/final_path_win.h"

#include <windows.h>

#include <string>

namespace nolvar {

void* OpenToLookAt(const std::filesystem::path& path) {
  // Backup semantics let the same call open folders.
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::error_code FinalPath(const std::filesystem::path& path, std::filesystem::path& target) {
  HANDLE h = OpenToLookAt(path);
  if (h == INVALID_HANDLE_VALUE) {
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
  }
  std::wstring final_path(MAX_PATH, L'\0');
  DWORD n = 0;
  for (;;) {
    n = GetFinalPathNameByHandleW(h, final_path.data(), static_cast<DWORD>(final_path.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    // The call returns the length without the final zero when it fits, else the size needed with
    // it, or 0 on failure; a 300-unit path first gives 301, then 300 after the resize.
    if (n < final_path.size()) break;
    final_path.resize(n);
  }
  const std::error_code reason =
      n == 0 ? std::error_code(static_cast<int>(GetLastError()), std::system_category())
             : std::error_code();
  CloseHandle(h);
  if (reason) return reason;
  final_path.resize(n);
  target = final_path;
  return {};
}

}  // namespace nolvar
