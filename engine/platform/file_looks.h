// What files look like from outside, to tell whether they changed since.
#pragma once

#include <cstdint>
#include <filesystem>

namespace nolvar {

// A file's size and modification time (in the system's own ticks). A file
// that cannot be looked at (gone, no rights) looks like no file.
struct FileLook {
  std::uint64_t size = UINT64_MAX;
  std::int64_t modified = 0;

  bool operator==(const FileLook&) const = default;
};

// Looks at the files of one folder by name. The folder is opened once
// where the system allows (POSIX), so that a name is not looked up from the
// root each time. Look() may be called from several threads at once.
class FolderLooks {
 public:
  explicit FolderLooks(const std::filesystem::path& folder);
  ~FolderLooks();
  FolderLooks(const FolderLooks&) = delete;
  FolderLooks& operator=(const FolderLooks&) = delete;

  // The look of the file `name` of the folder (links followed).
  FileLook Look(const std::filesystem::path& name) const;

 private:
  const std::filesystem::path folder_;
  int fd_ = -1;  // POSIX: the open folder, or -1
};

// The look of one file.
FileLook LookAtFile(const std::filesystem::path& path);

}  // namespace nolvar
