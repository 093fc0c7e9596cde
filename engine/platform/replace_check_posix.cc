#include "engine/platform/replace_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/platform/error_text.h"
#include "engine/platform/file_identity.h"

namespace nolvar {

std::error_code CheckReplaceable(const std::filesystem::path& final_path,
                                 std::filesystem::path& target, OlderFile& older) {
  if (std::error_code reason = FollowLinks(final_path, target)) return reason;
  struct stat file {};
  older.exists = ::lstat(target.c_str(), &file) == 0;
  if (!older.exists) {
    // A name too long, a path through a file, ...
    return errno == ENOENT ? std::error_code() : std::error_code(errno, std::generic_category());
  }
  if (S_ISDIR(file.st_mode)) return std::make_error_code(std::errc::is_a_directory);
  if (!S_ISREG(file.st_mode)) return EngineError::kNotRegularFile;
  // Writing in place would fail on a file without write permission; so
  // does replacing it, even for a user whom the system would let write.
  if ((file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return std::make_error_code(std::errc::permission_denied);
  }
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return std::error_code(errno, std::generic_category());
  }
  older.mode = file.st_mode & 07777;
  older.owner = file.st_uid;
  older.group = file.st_gid;
  return {};
}

std::error_code ReasonOfFailedReplace(const std::filesystem::path& /*target*/,
                                      std::error_code reason) {
  return reason;
}

}  // namespace nolvar
