#include "engine/platform/replace_check.h"

#include <windows.h>

#include "engine/platform/error_text.h"
#include "engine/platform/final_path_win.h"

namespace nolvar {
namespace {

std::error_code LastError() {
  return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

// Whether the existing file `target` may be replaced now: only a file on
// the disk is (not a device such as NUL, nor a pipe), and another program
// that holds it open without letting it be deleted (a spreadsheet showing
// the table) keeps it from being replaced, with a sharing violation.
std::error_code CheckHeld(const std::filesystem::path& target) {
  HANDLE h =
      CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  const DWORD type = GetFileType(h);
  CloseHandle(h);
  if (type != FILE_TYPE_DISK) return EngineError::kNotRegularFile;
  return {};
}

}  // namespace

std::error_code CheckReplaceable(const std::filesystem::path& final_path,
                                 std::filesystem::path& target, OlderFile& older) {
  target = final_path;
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    older.exists = false;
    // No such folder, a name the system refuses, ...
    return GetLastError() == ERROR_FILE_NOT_FOUND ? std::error_code() : LastError();
  }
  older.exists = true;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    if (std::error_code reason = FinalPath(final_path, target)) return reason;
    attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::make_error_code(std::errc::is_a_directory);
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return std::error_code(ERROR_ACCESS_DENIED, std::system_category());
  }
  return CheckHeld(target);
}

std::error_code ReasonOfFailedReplace(const std::filesystem::path& target, std::error_code reason) {
  // Replacing a file that another program holds open is refused as access
  // denied; the sharing violation says why.
  if (reason.value() == ERROR_ACCESS_DENIED) {
    std::error_code held = CheckHeld(target);
    if (HeldByAnotherProgram(held)) return held;
  }
  return reason;
}

}  // namespace nolvar
