#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/platform/path_text.h"
#include "engine/platform/replace_check.h"
#include "engine/platform/temporary_files.h"

namespace nolvar {
namespace {

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

}  // namespace

bool AtomicFile::Open(const std::filesystem::path& final_path) {
  OlderFile older;
  if (!ChooseTemporary(final_path, older)) return false;
  const mode_t mode = older.exists ? static_cast<mode_t>(older.mode) : 0666;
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
  if (older.exists) {
    // The older file's owner where the system allows it, and its
    // permission bits whatever the umask.
    if (older.owner != ::geteuid() || older.group != ::getegid()) {
      [[maybe_unused]] int ignored = ::fchown(fd, older.owner, older.group);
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

void AtomicFile::SyncFile() {
  // The file stays open, and so locked, until it is moved into place.
  if (FlushBuffer() && ::fsync(fd_) != 0) Fail(LastError());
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

void AtomicFile::CloseFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace nolvar
