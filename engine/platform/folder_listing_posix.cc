#include "engine/platform/folder_listing_system.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

namespace nolvar {
namespace {

using NativeString = std::filesystem::path::string_type;

// Calls `take(dir, entry)` for every entry of `folder` but "." and "..".
// The entry's type comes with its name where the file system gives it, so
// a folder on a network share costs its listing's round trips and not one
// more per entry.
template <typename Take>
void ForEachEntry(const std::filesystem::path& folder, std::error_code& ec, Take take) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    ec.assign(errno, std::generic_category());
    return;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) ec.assign(errno, std::generic_category());
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    take(dir, *entry);
  }
  ::closedir(dir);
}

// Whether `entry` of `dir` is of the type `mode` (S_IFREG or S_IFDIR); links
// are followed (broken ones are neither), and some file systems give no
// type with the name.
bool IsKind(DIR* dir, const dirent& entry, unsigned char d_type, mode_t mode) {
  if (entry.d_type == d_type) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat st;
  return ::fstatat(::dirfd(dir), entry.d_name, &st, 0) == 0 && (st.st_mode & S_IFMT) == mode;
}

}  // namespace

// With the system's own calls: directory_iterator builds a full path per
// entry, which costs more than reading the folder itself.
void CollectNames(const std::filesystem::path& folder, ListPattern pattern,
                  std::vector<std::filesystem::path>& names, std::error_code& ec) {
  ForEachEntry(folder, ec, [&](DIR* dir, const dirent& entry) {
    NativeString name = entry.d_name;
    if (ListingWants(name, pattern) && IsKind(dir, entry, DT_REG, S_IFREG)) {
      names.emplace_back(std::move(name));
    }
  });
}

void CollectSubfolders(const std::filesystem::path& folder,
                       std::vector<std::filesystem::path>& names, std::error_code& ec) {
  ForEachEntry(folder, ec, [&](DIR* dir, const dirent& entry) {
    if (IsKind(dir, entry, DT_DIR, S_IFDIR)) names.emplace_back(entry.d_name);
  });
}

}  // namespace nolvar
