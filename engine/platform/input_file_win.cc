#include "engine/platform/input_file.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

namespace nolvar {

bool InputFile::Open(const Char* path) {
  not_regular_ = false;
  size_at_open_ = 0;  // another call to ask; reads are sized without it
  error_.clear();
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error_ = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    // Folders do not open this way either.
    DWORD attributes = GetFileAttributesW(path);
    not_regular_ =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (not_regular_) error_.clear();
    return false;
  }
  // A name such as "CON.csv" may open a device rather than a file.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    not_regular_ = true;
    return false;
  }
  handle_ = h;
  return true;
}

void InputFile::Close() {
  if (handle_ == nullptr) return;
  CloseHandle(handle_);
  handle_ = nullptr;
}

std::streamsize InputFile::xsgetn(char* to, std::streamsize n) {
  DWORD got = 0;
  DWORD want = static_cast<DWORD>(std::min<std::streamsize>(n, 1 << 30));
  if (!ReadFile(handle_, to, want, &got, nullptr)) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "ReadFile");
  }
  return static_cast<std::streamsize>(got);
}

}  // namespace nolvar
