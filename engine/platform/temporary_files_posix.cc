#include "engine/platform/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace nolvar {

bool RemoveFile(const std::filesystem::path& path) { return ::unlink(path.c_str()) == 0; }

bool LockWhole(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
  return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
#else
  return ::fcntl(fd, F_SETLK, &whole) == 0;
#endif
}

// A writer holds a lock on its file until the file is moved into place, so
// a file that can be locked is nobody's.
void RemoveAbandonedTemporaries(const std::filesystem::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(std::string_view(entry->d_name))) continue;
    const int fd = ::openat(dir_fd, entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat file {};
    if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) &&
        now - file.st_mtime >= kAbandonedAfterSeconds && LockWhole(fd)) {
      std::lock_guard lock(Registry().mu);
      if (!Registry().Holds(entry->d_name)) ::unlinkat(dir_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace nolvar
