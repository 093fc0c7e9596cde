// AtomicFile: what a replacement keeps of the older file, and the reasons
// of the files it refuses.
#include "engine/atomic_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/temp_folder.h"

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
