// The temporary files that AtomicFile writes beside the files it replaces:
// their names, the registry of those this process holds, and the removal of
// those that killed processes left behind. Private to the platform layer.
#pragma once

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

namespace nolvar {

// A temporary file unchanged for this long, and held by no process, was
// left by a process that was killed. Its writer holds it from the moment it
// is created; the age covers the instants around that.
inline constexpr int kAbandonedAfterSeconds = 60;

inline constexpr std::string_view kTempPrefix = ".nolvar-";
inline constexpr std::string_view kTempSuffix = ".tmp";

// A new temporary name in the folder of `target`: ".nolvar-", 16 random
// hexadecimal digits, ".tmp".
std::filesystem::path TempPathBeside(const std::filesystem::path& target);

// Whether `name` is that of a temporary file.
template <typename Char>
bool IsTemporaryName(std::basic_string_view<Char> name) {
  if (name.size() != kTempPrefix.size() + 16 + kTempSuffix.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const Char c = name[i];
    if (i < kTempPrefix.size()) {
      if (c != static_cast<Char>(kTempPrefix[i])) return false;
    } else if (i < kTempPrefix.size() + 16) {
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    } else if (c != static_cast<Char>(kTempSuffix[i - kTempPrefix.size() - 16])) {
      return false;
    }
  }
  return true;
}

// The temporary files that exist in this process. Each is created, moved
// into place or removed under the lock together with its entry here, so
// that the list always names exactly the files there are.
struct Temporaries {
  std::mutex mu;
  std::vector<std::filesystem::path> paths;

  void Forget(const std::filesystem::path& path) {
    auto it = std::find(paths.begin(), paths.end(), path);
    if (it != paths.end()) paths.erase(it);
  }

  // Whether a temporary file of this process has the name `name`.
  // REQUIRES: mu held.
  bool Holds(const std::filesystem::path& name) const {
    return std::any_of(paths.begin(), paths.end(),
                       [&](const std::filesystem::path& p) { return p.filename() == name; });
  }
};

// The process's registry; it outlives every thread.
Temporaries& Registry();

// Removes the file `path`; false when it could not.
bool RemoveFile(const std::filesystem::path& path);

// Removes the abandoned temporary files of `folder`: those no process holds
// (POSIX: a lock on the file; Windows: the file open without sharing) that
// have not been written for kAbandonedAfterSeconds.
void RemoveAbandonedTemporaries(const std::filesystem::path& folder);

// POSIX: locks the whole of the open file `fd` for writing, without
// waiting, as a writer holds its temporary file. Returns false when another
// holds a lock on it, or when its file system has no locks. The lock
// belongs to the open file (not to the process, where the system offers
// that), so a second open in this process does not share it, and it ends
// when the file is closed or its process ends.
bool LockWhole(int fd);

}  // namespace nolvar
