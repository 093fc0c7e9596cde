#include "engine/atomic_file.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <random>
#include <string_view>
#include <vector>

#include "engine/error_text.h"
#include "engine/file_identity.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#endif

// The engine calls the system here to flush files and folders to the disk,
// which the standard library cannot do, to learn what the file to be
// replaced is (a link, read-only, a device, held open by another program),
// and to tell the temporary files of live processes from abandoned ones.

namespace nolvar {
namespace {

constexpr std::size_t kFlushAt = 64 * 1024;

// A temporary file unchanged for this long, and held by no process, was
// left by a process that was killed. Its writer holds it from the moment it
// is created; the age covers the instants around that.
constexpr int kAbandonedAfterSeconds = 60;

constexpr std::string_view kTempPrefix = ".nolvar-";
constexpr std::string_view kTempSuffix = ".tmp";

std::string RandomToken() {
  std::random_device rd;
  std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; ++i, v >>= 4) s.push_back(kHex[v & 15]);
  return s;
}

std::filesystem::path TempPathBeside(const std::filesystem::path& target) {
  return target.parent_path() /
         (std::string(kTempPrefix) + RandomToken() + std::string(kTempSuffix));
}

// Whether `name` is that of a temporary file: ".nolvar-", 16 hexadecimal
// digits, ".tmp".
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

Temporaries& Registry() {
  static Temporaries* registry = new Temporaries;  // outlives every thread
  return *registry;
}

bool RemoveFile(const std::filesystem::path& path);

// The folder of `target`, as a path the system opens.
std::filesystem::path FolderOf(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

#ifdef _WIN32

std::error_code LastError() {
  return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

// Whether the existing file `target` may be replaced now: only a file on
// the disk is (not a device such as NUL, nor a pipe), and another program
// that holds it open without letting it be deleted (a spreadsheet showing
// the table) keeps it from being replaced, with a sharing violation.
std::error_code CheckReplaceable(const std::filesystem::path& target) {
  HANDLE h =
      CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  const DWORD type = GetFileType(h);
  CloseHandle(h);
  if (type != FILE_TYPE_DISK) return EngineError::kNotRegularFile;
  return {};
}

// The path of the file that the link `path` ends in.
std::error_code FollowLink(const std::filesystem::path& path, std::filesystem::path& target) {
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  std::wstring final_path(MAX_PATH, L'\0');
  DWORD n = 0;
  for (;;) {
    n = GetFinalPathNameByHandleW(h, final_path.data(), static_cast<DWORD>(final_path.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n < final_path.size()) break;
    final_path.resize(n);
  }
  std::error_code reason = n == 0 ? LastError() : std::error_code();
  CloseHandle(h);
  if (reason) return reason;
  final_path.resize(n);
  target = final_path;
  return {};
}

// Removes the abandoned temporary files of `folder`: a writer keeps its
// file open without sharing until it is moved into place, so a file that
// can be deleted is nobody's.
void RemoveAbandonedTemporaries(const std::filesystem::path& folder) {
  const std::filesystem::path pattern = folder / L".nolvar-*.tmp";
  WIN32_FIND_DATAW found;
  HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  auto ticks = [](const FILETIME& t) {  // 100 ns
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  const std::uint64_t now = ticks(now_time);
  do {
    const std::wstring_view name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !IsTemporaryName(name)) {
      continue;
    }
    const std::uint64_t written = ticks(found.ftLastWriteTime);
    if (now < written || now - written < kAbandonedAfterSeconds * 10'000'000ull) continue;
    std::lock_guard lock(Registry().mu);
    if (!Registry().Holds(name)) DeleteFileW((folder / name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const std::filesystem::path& final_path) {
  target_ = final_path;
  DWORD attributes = GetFileAttributesW(target_.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_FILE_NOT_FOUND) {
    Fail(LastError());  // no such folder, a name the system refuses, ...
    return false;
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      if (std::error_code reason = FollowLink(final_path, target_)) {
        Fail(reason);
        return false;
      }
      attributes = GetFileAttributesW(target_.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        Fail(LastError());
        return false;
      }
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      Fail(std::make_error_code(std::errc::is_a_directory));
      return false;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      Fail(std::error_code(ERROR_ACCESS_DENIED, std::system_category()));
      return false;
    }
    if (std::error_code reason = CheckReplaceable(target_)) {
      Fail(reason);
      return false;
    }
  }
  RemoveAbandonedTemporaries(FolderOf(target_));
  temp_path_ = TempPathBeside(target_);
  HANDLE h;
  {
    std::lock_guard lock(Registry().mu);
    h = CreateFileW(temp_path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) Registry().paths.push_back(temp_path_);
  }
  if (h == INVALID_HANDLE_VALUE) {
    temp_path_.clear();
    Fail(LastError());
    return false;
  }
  handle_ = h;
  buffer_.reserve(kFlushAt + 1024);
  open_ = true;
  return true;
}

std::error_code AtomicFile::WriteSome(std::string_view bytes, std::size_t& wrote) {
  DWORD n = 0;
  DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
  if (!WriteFile(handle_, bytes.data(), want, &n, nullptr)) return LastError();
  wrote = n;
  return {};
}

bool AtomicFile::Prepare() {
  if (FlushBuffer() && !FlushFileBuffers(handle_)) Fail(LastError());
  if (handle_ != nullptr) {
    if (!CloseHandle(handle_) && !error_) Fail(LastError());
    handle_ = nullptr;
  }
  open_ = false;
  if (error_) {
    Discard();
    return false;
  }
  prepared_ = true;
  return true;
}

bool AtomicFile::Publish() {
  if (!prepared_) return false;
  prepared_ = false;
  // Write-through: the move is on the disk when it returns.
  std::error_code reason;
  {
    std::lock_guard lock(Registry().mu);
    if (MoveFileExW(temp_path_.c_str(), target_.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      Registry().Forget(temp_path_);
    } else {
      reason = LastError();
    }
  }
  if (!reason) {
    temp_path_.clear();
    return true;
  }
  // Replacing a file that another program holds open is refused as access
  // denied; the sharing violation says why.
  if (reason.value() == ERROR_ACCESS_DENIED) {
    std::error_code held = CheckReplaceable(target_);
    if (HeldByAnotherProgram(held)) reason = held;
  }
  Fail(reason);
  Discard();
  return false;
}

void AtomicFile::Discard() {
  if (handle_ != nullptr) {
    CloseHandle(handle_);
    handle_ = nullptr;
  }
  open_ = false;
  prepared_ = false;
  RemoveTemporary();
}

namespace {
bool RemoveFile(const std::filesystem::path& path) { return DeleteFileW(path.c_str()) != 0; }
}  // namespace

#else

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

// Locks the whole of the open file `fd` for writing, without waiting.
// Returns false when another holds a lock on it, or when its file system
// has no locks. The lock belongs to the open file (not to the process,
// where the system offers that), so a second open in this process does not
// share it, and it ends when the file is closed or its process ends.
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

// Removes the abandoned temporary files of `folder`: a writer holds a lock
// on its file until the file is moved into place, so a file that can be
// locked is nobody's.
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

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const std::filesystem::path& final_path) {
  // Follows links to the file they end in, which may not exist yet (writing
  // through a link that points nowhere creates its target).
  if (std::error_code reason = FollowLinks(final_path, target_)) {
    Fail(reason);
    return false;
  }
  struct stat older {};
  const bool exists = ::lstat(target_.c_str(), &older) == 0;
  if (!exists && errno != ENOENT) {
    Fail(LastError());  // a name too long, a path through a file, ...
    return false;
  }
  if (exists) {
    if (S_ISDIR(older.st_mode)) {
      Fail(std::make_error_code(std::errc::is_a_directory));
      return false;
    }
    if (!S_ISREG(older.st_mode)) {
      Fail(EngineError::kNotRegularFile);
      return false;
    }
    // Writing in place would fail on a file without write permission; so
    // does replacing it, even for a user whom the system would let write.
    if ((older.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      Fail(std::make_error_code(std::errc::permission_denied));
      return false;
    }
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      Fail(LastError());
      return false;
    }
  }
  RemoveAbandonedTemporaries(FolderOf(target_));
  temp_path_ = TempPathBeside(target_);
  const mode_t mode = exists ? (older.st_mode & 07777) : 0666;
  int fd;
  {
    std::lock_guard lock(Registry().mu);
    fd = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) Registry().paths.push_back(temp_path_);
  }
  if (fd < 0) {
    temp_path_.clear();
    Fail(LastError());
    return false;
  }
  fd_ = fd;
  open_ = true;
  LockWhole(fd);  // where the file system has no locks, the age alone protects it
  if (exists) {
    // The older file's owner where the system allows it, and its
    // permission bits whatever the umask.
    if (older.st_uid != ::geteuid() || older.st_gid != ::getegid()) {
      [[maybe_unused]] int ignored = ::fchown(fd, older.st_uid, older.st_gid);
    }
    if (::fchmod(fd, mode) != 0) {
      Fail(LastError());
      Discard();
      return false;
    }
  }
  buffer_.reserve(kFlushAt + 1024);
  return true;
}

std::error_code AtomicFile::WriteSome(std::string_view bytes, std::size_t& wrote) {
  ssize_t n = ::write(fd_, bytes.data(), bytes.size());
  if (n < 0) return errno == EINTR ? std::error_code() : LastError();
  wrote = static_cast<std::size_t>(n);
  return {};
}

bool AtomicFile::Prepare() {
  // The file stays open, and so locked, until it is moved into place.
  if (FlushBuffer() && ::fsync(fd_) != 0) Fail(LastError());
  open_ = false;
  if (error_) {
    Discard();
    return false;
  }
  prepared_ = true;
  return true;
}

bool AtomicFile::Publish() {
  if (!prepared_) return false;
  prepared_ = false;
  {
    std::lock_guard lock(Registry().mu);
    if (::rename(temp_path_.c_str(), target_.c_str()) == 0) {
      Registry().Forget(temp_path_);
    } else {
      Fail(LastError());
    }
  }
  if (error_) {
    Discard();
    return false;
  }
  temp_path_.clear();
  ::close(fd_);  // the data is on the disk already
  fd_ = -1;
  // The move itself is on the disk once the folder is. A folder that cannot
  // be flushed leaves the complete new file in place; that is not a failure.
  int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void AtomicFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  open_ = false;
  prepared_ = false;
  RemoveTemporary();
}

namespace {
bool RemoveFile(const std::filesystem::path& path) { return ::unlink(path.c_str()) == 0; }
}  // namespace

#endif

void AtomicFile::Write(std::string_view bytes) {
  if (!ok()) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushAt) FlushBuffer();
}

bool AtomicFile::FlushBuffer() {
  if (!ok()) return false;
  std::string_view left = buffer_;
  while (!left.empty()) {
    std::size_t wrote = 0;
    if (std::error_code reason = WriteSome(left, wrote)) {
      Fail(reason);
      break;
    }
    left.remove_prefix(wrote);
  }
  buffer_.clear();
  return ok();
}

void AtomicFile::RemoveTemporary() {
  if (temp_path_.empty()) return;
  std::lock_guard lock(Registry().mu);
  RemoveFile(temp_path_);
  Registry().Forget(temp_path_);
  temp_path_.clear();
}

void AtomicFile::AbandonAll() {
  Temporaries& registry = Registry();
  registry.mu.lock();  // never unlocked: the process is about to end
  for (const std::filesystem::path& path : registry.paths) RemoveFile(path);
  registry.paths.clear();
}

void AtomicFile::Fail(std::error_code reason) {
  if (!error_) error_ = reason;
}

}  // namespace nolvar
