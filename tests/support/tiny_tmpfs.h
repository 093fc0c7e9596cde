// A tiny tmpfs for tests of full disks and separate volumes (Linux; it
// needs the privilege to mount).
#pragma once

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace nolvar::testing {

// A tmpfs mounted on a fresh folder for the life of the object. Mounting
// needs privileges; mounted() tells whether it worked (why() says why not).
class TinyTmpfs {
 public:
  explicit TinyTmpfs(const std::string& options) {
    if (mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      why_ = std::string("mount -t tmpfs -o ") + options + " refused: " + std::strerror(errno);
    }
  }
  ~TinyTmpfs() {
    if (mounted_) umount2(folder_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return folder_.path(); }

  // Bytes still free for an unprivileged writer.
  std::uintmax_t Free() const {
    struct statvfs s {};
    statvfs(folder_.path().c_str(), &s);
    return static_cast<std::uintmax_t>(s.f_bavail) * s.f_frsize;
  }

 private:
  TempFolder folder_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace nolvar::testing
