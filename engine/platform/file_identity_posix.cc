/*
 * FollowLinks() walks links by hand with lstat, and SameFile() compares the device and inode of
 * what the followed paths reach, falling back to names when files are missing.
 */
#include "engine/platform/file_identity.h"

#include <sys/stat.h>

#include <cerrno>

#include "engine/platform/path_text.h"

namespace nolvar {

std::error_code FollowLinks(const std::filesystem::path& path, std::filesystem::path& target) {
  target = path;
  for (int links = 0;; ++links) {
    struct stat entry {};
    if (::lstat(target.c_str(), &entry) != 0) {
      // A missing file ends the walk without error, leaving target at the name the last link
      // points to.
      return errno == ENOENT ? std::error_code() : std::error_code(errno, std::generic_category());
    }
    if (!S_ISLNK(entry.st_mode)) return {};
    // At most 40 links are followed; a 41st fails as a loop.
    if (links == 40) return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    std::error_code reason;
    std::filesystem::path link = std::filesystem::read_symlink(target, reason);
    if (reason) return reason;
    target = target.parent_path() / link;  // an absolute link replaces the whole
  }
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::filesystem::path final_a, final_b;
  // When either path cannot be followed, the unfollowed texts are compared.
  if (FollowLinks(a, final_a) || FollowLinks(b, final_b)) return SamePathText(a, b);
  struct stat file_a {
  }, file_b{};
  const bool has_a = ::stat(final_a.c_str(), &file_a) == 0;
  const bool has_b = ::stat(final_b.c_str(), &file_b) == 0;
  // If only one exists they differ; when neither does, equal names in one folder count as one
  // file.
  if (has_a || has_b) {
    return has_a && has_b && file_a.st_dev == file_b.st_dev && file_a.st_ino == file_b.st_ino;
  }
  if (final_a.filename() != final_b.filename()) return false;
  struct stat folder_a {
  }, folder_b{};
  if (::stat(FolderOf(final_a).c_str(), &folder_a) == 0 &&
      ::stat(FolderOf(final_b).c_str(), &folder_b) == 0) {
    return folder_a.st_dev == folder_b.st_dev && folder_a.st_ino == folder_b.st_ino;
  }
  return SamePathText(final_a, final_b);
}

}  // namespace nolvar
