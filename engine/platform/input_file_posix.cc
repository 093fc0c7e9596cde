#include "engine/platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace nolvar {

bool InputFile::Open(const Char* path) {
  // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a
  // writer; it changes nothing for the regular files that are kept.
  not_regular_ = false;
  size_at_open_ = 0;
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
  size_at_open_ = static_cast<std::uint64_t>(st.st_size);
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

}  // namespace nolvar
