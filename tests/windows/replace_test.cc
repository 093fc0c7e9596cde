// Replacing a file on Windows: a read-only older file and one that another
// program holds open stay as they were, and the refusal says why.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/atomic_file.h"
#include "tests/support/recording_sink.h"
#include "tests/windows/windows_support.h"

namespace nolvar {
namespace {

using testing::ReadAll;
using testing::TempFolder;

bool Replace(const std::filesystem::path& path, std::error_code& reason) {
  AtomicFile file;
  bool done = file.Open(path);
  if (done) {
    file.Write("newer");
    done = file.Commit();
  }
  reason = file.error();
  return done;
}

TEST(Replace, AReadOnlyOlderFileIsNotReplaced) {
  TempFolder dir;
  const std::filesystem::path path = dir.Write("t.csv", "older");
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  std::error_code reason;
  EXPECT_FALSE(Replace(path, reason));
  EXPECT_EQ(reason, std::error_code(ERROR_ACCESS_DENIED, std::system_category()));
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadAll(path), "older");
}

// Another program (here this test, while the converter is a process of its
// own) holds the older file open without sharing, as a spreadsheet does.
TEST(Replace, AFileHeldOpenElsewhereIsNotReplaced) {
  TempFolder dir;
  const std::filesystem::path path = dir.Write("t.csv", "older");
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::error_code reason;
  EXPECT_FALSE(Replace(path, reason));
  EXPECT_EQ(reason, std::error_code(ERROR_SHARING_VIOLATION, std::system_category()));
  CloseHandle(held);
  EXPECT_EQ(ReadAll(path), "older");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  ASSERT_TRUE(Replace(path, reason)) << reason.message();  // closed, it is replaced
  EXPECT_EQ(ReadAll(path), "newer");
}

}  // namespace
}  // namespace nolvar
