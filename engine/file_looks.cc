#include "engine/file_looks.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "engine/path_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace nolvar {
namespace {

// Looks are handed out to the threads this many at a time.
constexpr std::size_t kLooksPerTake = 64;

#ifdef _WIN32

FileLook LookAt(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  FileLook look;
  if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    look.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    look.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime);
  }
  return look;
}

// The folder is named again for every file.
class Folder {
 public:
  explicit Folder(const std::filesystem::path& folder) : folder_(folder) {}
  FileLook Look(const std::filesystem::path& name) const { return LookAt(JoinName(folder_, name)); }

 private:
  const std::filesystem::path& folder_;
};

#else

FileLook FromStat(const struct stat& file) {
  FileLook look;
  look.size = static_cast<std::uint64_t>(file.st_size);
  look.modified =
      static_cast<std::int64_t>(file.st_mtim.tv_sec) * 1'000'000'000 + file.st_mtim.tv_nsec;
  return look;
}

FileLook LookAt(const std::filesystem::path& path) {
  struct stat file {};
  return ::stat(path.c_str(), &file) == 0 ? FromStat(file) : FileLook{};
}

// Names are looked up from the open folder, not from the root each time.
class Folder {
 public:
  explicit Folder(const std::filesystem::path& folder)
      : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~Folder() {
    if (fd_ >= 0) ::close(fd_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  FileLook Look(const std::filesystem::path& name) const {
    struct stat file {};
    return fd_ >= 0 && ::fstatat(fd_, name.c_str(), &file, 0) == 0 ? FromStat(file) : FileLook{};
  }

 private:
  int fd_;
};

#endif

}  // namespace

FileLook LookAtFile(const std::filesystem::path& path) { return LookAt(path); }

std::vector<FileLook> LookAtFiles(const std::filesystem::path& folder,
                                  const std::vector<const std::filesystem::path*>& names,
                                  unsigned threads) {
  std::vector<FileLook> looks(names.size());
  const Folder open_folder(folder);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (;;) {
      const std::size_t begin = next.fetch_add(kLooksPerTake);
      if (begin >= names.size()) return;
      const std::size_t end = std::min(begin + kLooksPerTake, names.size());
      for (std::size_t i = begin; i < end; ++i) looks[i] = open_folder.Look(*names[i]);
    }
  };
  const std::size_t wanted = std::min<std::size_t>(
      std::max(threads, 1u), (names.size() + kLooksPerTake - 1) / kLooksPerTake);
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < wanted; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the threads that started share the list
    }
  }
  work();
  for (std::thread& t : helpers) t.join();
  return looks;
}

}  // namespace nolvar
