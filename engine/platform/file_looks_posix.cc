/*
 * POSIX looks come from stat or fstatat, with times in nanoseconds since the epoch.
 */
#include "engine/platform/file_looks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolvar {
namespace {

FileLook FromStat(const struct stat& file) {
  FileLook look;
  look.size = static_cast<std::uint64_t>(file.st_size);
  // Seconds and nanoseconds combine: 5 s and 250 ns give 5'000'000'250.
  look.modified =
      static_cast<std::int64_t>(file.st_mtim.tv_sec) * 1'000'000'000 + file.st_mtim.tv_nsec;
  return look;
}

}  // namespace

FileLook LookAtFile(const std::filesystem::path& path) {
  struct stat file {};
  return ::stat(path.c_str(), &file) == 0 ? FromStat(file) : FileLook{};
}

FolderLooks::FolderLooks(const std::filesystem::path& folder)
    : folder_(folder),
      fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

FolderLooks::~FolderLooks() {
  if (fd_ >= 0) ::close(fd_);
}

FileLook FolderLooks::Look(const std::filesystem::path& name) const {
  struct stat file {};
  return fd_ >= 0 && ::fstatat(fd_, name.c_str(), &file, 0) == 0 ? FromStat(file) : FileLook{};
}

}  // namespace nolvar
