// What files look like from outside, to tell whether they changed since.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace nolvar {

// A file's size and modification time (in the system's own ticks). A file
// that cannot be looked at (gone, no rights) looks like no file.
struct FileLook {
  std::uint64_t size = UINT64_MAX;
  std::int64_t modified = 0;

  bool operator==(const FileLook&) const = default;
};

// The looks of the files `names` of `folder` (links followed), in the
// order of `names`, with up to `threads` of them looked at at once: on a
// network share every look is a round trip.
std::vector<FileLook> LookAtFiles(const std::filesystem::path& folder,
                                  const std::vector<const std::filesystem::path*>& names,
                                  unsigned threads);

// The look of one file.
FileLook LookAtFile(const std::filesystem::path& path);

}  // namespace nolvar
