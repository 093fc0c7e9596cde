// The order in which a replaced file reaches the disk: its data before the
// rename, the folder after it. This program stands in for the C library's
// fsync and rename (the engine is linked into it), records the calls, and
// passes them on.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/atomic_file.h"
#include "params/param_file.h"
#include "tests/params/fake_param_view.h"
#include "tests/support/temp_folder.h"

namespace {

bool recording = false;
std::vector<std::string> calls;

// What the descriptor is open on, as /proc names it.
std::string PathOf(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  return n < 0 ? "?" : std::string(target, static_cast<std::size_t>(n));
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  if (recording) calls.push_back("fsync " + PathOf(fd));
  static auto next = Next<int (*)(int)>("fsync");
  return next(fd);
}

extern "C" int rename(const char* from, const char* to) {
  if (recording) calls.push_back(std::string("rename ") + from + " " + to);
  static auto next = Next<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

namespace nolvar {
namespace {

using testing::FakeParamView;
using testing::ReadAll;
using testing::TempFolder;

// Runs `write` while recording; expects the temporary file flushed, then
// moved over `path`, then the folder flushed, and nothing else.
void ExpectFlushedInOrder(const std::filesystem::path& path, const std::function<bool()>& write) {
  calls.clear();
  recording = true;
  const bool written = write();
  recording = false;
  ASSERT_TRUE(written);
  const std::string folder = std::filesystem::canonical(path.parent_path()).string();
  ASSERT_EQ(calls.size(), 3u) << ::testing::PrintToString(calls);
  const std::string temp = calls[0].substr(std::string("fsync ").size());
  EXPECT_EQ(temp.rfind(folder + "/.nolvar-", 0), 0u) << calls[0];
  EXPECT_EQ(calls[1], "rename " + temp + " " + path.string());
  EXPECT_EQ(calls[2], "fsync " + folder);
}

TEST(FlushOrder, TheDataReachesTheDiskBeforeTheRenameAndTheFolderAfterIt) {
  TempFolder dir;
  const std::filesystem::path folder = std::filesystem::canonical(dir.path());
  const std::filesystem::path table = dir.Write("t.csv", "older");
  ExpectFlushedInOrder(folder / "t.csv", [&] {
    AtomicFile file;
    if (!file.Open(folder / "t.csv")) return false;
    file.Write("newer");
    return file.Commit();
  });
  EXPECT_EQ(ReadAll(table), "newer");

  FakeParamView view;
  ExpectFlushedInOrder(folder / "p.txt", [&] { return WriteParamFile(folder / "p.txt", view); });
}

}  // namespace
}  // namespace nolvar
