// AtomicFile: what a replacement keeps of the older file, and the reasons
// of the files it refuses.
#include "engine/platform/atomic_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/error_text.h"
#include "tests/support/temp_folder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace nolvar {
namespace {

using testing::ReadAll;
using testing::TempFolder;
namespace fs = std::filesystem;

std::size_t Entries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(AtomicFile, RefusalsCarryTheSystemsReason) {
  TempFolder dir;
  fs::create_directory(dir.path() / "folder.csv");
  dir.Write("file", "a file");
  const struct {
    fs::path path;
    std::errc reason;
  } cases[] = {
      {dir.path() / "folder.csv", std::errc::is_a_directory},
      {dir.path() / "missing" / "t.csv", std::errc::no_such_file_or_directory},
#ifndef _WIN32
      {dir.path() / "file" / "t.csv", std::errc::not_a_directory},
      {dir.path() / (std::string(300, 'n') + ".csv"), std::errc::filename_too_long},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    AtomicFile file;
    EXPECT_FALSE(file.Open(c.path));
    EXPECT_FALSE(file.ok());
    EXPECT_EQ(file.error(), std::make_error_condition(c.reason)) << file.error().message();
  }
  EXPECT_EQ(Entries(dir.path()), 2u);  // nothing was left behind
}

#ifndef _WIN32
bool Replace(const fs::path& path, const std::string& bytes, std::error_code* reason = nullptr) {
  AtomicFile file;
  bool done = file.Open(path);
  if (done) {
    file.Write(bytes);
    done = file.Commit();
  }
  if (reason != nullptr) *reason = file.error();
  return done;
}

// A file the user made read-only is not replaced, even by a user whom the
// system would let write it (root): writing it in place would fail.
TEST(AtomicFile, AReadOnlyOlderFileIsNotReplaced) {
  TempFolder dir;
  const fs::path path = dir.Write("t.csv", "older");
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::error_code reason;
  EXPECT_FALSE(Replace(path, "newer", &reason));
  EXPECT_EQ(reason, std::errc::permission_denied) << reason.message();
  EXPECT_EQ(ReadAll(path), "older");
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0444));
  EXPECT_EQ(Entries(dir.path()), 1u);
}

TEST(AtomicFile, ALinkStaysALinkAndItsTargetIsReplaced) {
  const struct {
    const char* what;
    std::function<void(const TempFolder& dir)> make;  // makes the link t.csv
    const char* target;                               // inside dir
  } cases[] = {
      {"a relative link",
       [](const TempFolder& dir) {
         dir.Write("real/r.csv", "older");
         fs::create_symlink("real/r.csv", dir.path() / "t.csv");
       },
       "real/r.csv"},
      {"an absolute link to a link",
       [](const TempFolder& dir) {
         dir.Write("real/r.csv", "older");
         fs::create_symlink("real/r.csv", dir.path() / "middle.csv");
         fs::create_symlink(dir.path() / "middle.csv", dir.path() / "t.csv");
       },
       "real/r.csv"},
      {"a link that points nowhere yet",
       [](const TempFolder& dir) {
         fs::create_directory(dir.path() / "real");
         fs::create_symlink("real/new.csv", dir.path() / "t.csv");
       },
       "real/new.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    c.make(dir);
    const fs::path link = dir.path() / "t.csv";
    const fs::path link_text = fs::read_symlink(link);
    ASSERT_TRUE(Replace(link, "newer"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), link_text);
    EXPECT_EQ(ReadAll(dir.path() / c.target), "newer");
    EXPECT_EQ(Entries(dir.path() / "real"), 1u);  // no temporary file beside the target
  }
}

// Only a regular file is replaced by a move: a device, FIFO or socket under
// the name, or at the end of its links, is refused and stays what it was
// (as root, moving a file over /dev/null would make it a file).
TEST(AtomicFile, ADeviceFifoOrSocketIsNeverReplaced) {
  TempFolder dir;
  ASSERT_EQ(::mkfifo((dir.path() / "fifo.csv").c_str(), 0666), 0);
  fs::create_symlink(dir.path() / "fifo.csv", dir.path() / "link-to-fifo.csv");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir.path() / "socket.csv").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::vector<std::string> names = {"fifo.csv", "link-to-fifo.csv", "socket.csv"};
  // A copy of /dev/null, where the system lets us make one (root); never
  // the system's own, which a build with this fault would turn into a file.
  const bool device =
      ::mknod((dir.path() / "null.csv").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (device) {
    fs::create_symlink(dir.path() / "null.csv", dir.path() / "link-to-null.csv");
    names.insert(names.end(), {"null.csv", "link-to-null.csv"});
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::error_code reason;
    EXPECT_FALSE(Replace(dir.path() / name, "newer", &reason));
    EXPECT_EQ(reason, EngineError::kNotRegularFile) << reason.message();
  }
  EXPECT_EQ(fs::status(dir.path() / "fifo.csv").type(), fs::file_type::fifo);
  EXPECT_EQ(fs::status(dir.path() / "socket.csv").type(), fs::file_type::socket);
  if (device) {
    EXPECT_EQ(fs::status(dir.path() / "null.csv").type(), fs::file_type::character);
  }
  EXPECT_EQ(Entries(dir.path()), names.size());  // no temporary file left
  ::close(sock);
}

// A temporary file that a killed process left behind is removed by the next
// file written in its folder, once nobody holds it and it has not changed
// for a minute; one that a live writer holds, or that is recent, stays.
TEST(AtomicFile, AbandonedTemporaryFilesAreRemoved) {
  TempFolder dir;
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::minutes(2);
  auto temporary = [&](const std::string& name, bool old) {
    const fs::path path = dir.Write(name, "rows");
    if (old) fs::last_write_time(path, long_ago);
    return path;
  };
  const fs::path abandoned = temporary(".nolvar-0123456789abcdef.tmp", true);
  const fs::path recent = temporary(".nolvar-00000000000000ff.tmp", false);
  const fs::path held = temporary(".nolvar-fedcba9876543210.tmp", true);
  const fs::path other = temporary(".nolvar-notours.tmp", true);
  const int fd = ::open(held.c_str(), O_RDWR);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &whole), 0);  // as a live writer holds its file

  ASSERT_TRUE(Replace(dir.path() / "t.csv", "table"));
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(recent));
  EXPECT_TRUE(fs::exists(held));
  EXPECT_TRUE(fs::exists(other));
  ::close(fd);
}

// The files of one change are all prepared before any is moved: a failure
// while preparing leaves every older file as it was.
TEST(AtomicFile, PreparedFilesMoveOnlyWhenPublished) {
  TempFolder dir;
  const fs::path a = dir.Write("a.csv", "older a");
  const fs::path b = dir.Write("b.csv", "older b");
  AtomicFile file_a, file_b;
  ASSERT_TRUE(file_a.Open(a));
  ASSERT_TRUE(file_b.Open(b));
  file_a.Write("newer a");
  file_b.Write("newer b");
  ASSERT_TRUE(file_a.Prepare());
  ASSERT_TRUE(file_b.Prepare());
  EXPECT_EQ(ReadAll(a), "older a");
  EXPECT_EQ(ReadAll(b), "older b");
  ASSERT_TRUE(file_a.Publish());
  ASSERT_TRUE(file_b.Publish());
  EXPECT_EQ(ReadAll(a), "newer a");
  EXPECT_EQ(ReadAll(b), "newer b");
  EXPECT_EQ(Entries(dir.path()), 2u);
}

TEST(AtomicFile, TheOlderFilesPermissionBitsStay) {
  for (fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0664), fs::perms(0606)}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TempFolder dir;
    const fs::path path = dir.Write("t.csv", "older");
    fs::permissions(path, mode);
    ASSERT_TRUE(Replace(path, "newer"));
    EXPECT_EQ(ReadAll(path), "newer");
    EXPECT_EQ(fs::status(path).permissions(), mode);
  }
}
#endif

}  // namespace
}  // namespace nolvar
