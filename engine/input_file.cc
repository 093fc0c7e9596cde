#include "engine/input_file.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace nolvar {

#ifdef _WIN32

bool InputFile::Open(const Char* path) {
  not_regular_ = false;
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

#else

bool InputFile::Open(const Char* path) {
  // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a
  // writer; it changes nothing for the regular files that are kept.
  not_regular_ = false;
  error_.clear();
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error_ = std::error_code(errno, std::generic_category());
    return false;
  }
  struct stat st;
  const bool stated = ::fstat(fd, &st) == 0;
  if (!stated || !S_ISREG(st.st_mode)) {
    if (!stated) error_ = std::error_code(errno, std::generic_category());
    not_regular_ = stated;
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InputFile::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

std::streamsize InputFile::xsgetn(char* to, std::streamsize n) {
  for (;;) {
    ssize_t got = ::read(fd_, to, static_cast<std::size_t>(n));
    if (got >= 0) return got;
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "read");
  }
}

#endif

}  // namespace nolvar
