// Replacing a file on Windows: a read-only older file and one that another
// program holds open stay as they were, and the refusal says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/conversion.h"
#include "engine/defaults.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/error_text.h"
#include "engine/platform/path_text.h"
#include "tests/support/meas_files.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_folder.h"
#include "tests/windows/windows_support.h"

namespace nolvar {
namespace {

using testing::Meas;
using testing::ReadAll;
using testing::RecordingSink;
using testing::RunConverter;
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

// A device name is never replaced by a file: "NUL" is the system's null
// device, as /dev/null is elsewhere, and so is a pipe.
TEST(Replace, ADeviceIsNotReplaced) {
  for (const wchar_t* device : {L"NUL", L"\\\\.\\NUL"}) {
    SCOPED_TRACE(std::filesystem::path(device).string());
    std::error_code reason;
    EXPECT_FALSE(Replace(device, reason));
    EXPECT_TRUE(reason) << "replaced";
  }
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

  // Taken open after the temporary file was made: the move is refused.
  AtomicFile file;
  ASSERT_TRUE(file.Open(path));
  file.Write("newer");
  held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.error(), std::error_code(ERROR_SHARING_VIOLATION, std::system_category()));
  CloseHandle(held);
  EXPECT_EQ(ReadAll(path), "older");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  ASSERT_TRUE(Replace(path, reason)) << reason.message();  // closed, it is replaced
  EXPECT_EQ(ReadAll(path), "newer");
}

// The table is open in a spreadsheet, a program of its own: the window and
// the batch converter ask to close it there and convert again.
TEST(Replace, ATableHeldOpenElsewhereAsksToCloseItThere) {
  TempFolder dir;
  const std::filesystem::path folder = dir.path() / "data";
  dir.Write("data/20110102030405.csv", Meas("2011,01,02,03,04,05", "5,1.5,0\r\n"));
  dir.Write("data/ConvFile/out.csv", "older");
  const std::filesystem::path table = folder / "ConvFile" / "out.csv";
  HANDLE held = CreateFileW(table.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::string reason =
      ErrorText(std::error_code(ERROR_SHARING_VIOLATION, std::system_category()));
  ASSERT_FALSE(reason.empty());

  auto run =
      RunConverter({L"--folder", folder.native(), L"--freq", L"5", L"--out", L"out"}, dir.path());
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "nolvar-convert: 出力ファイルを作成できません！ " + PathToUtf8(table) + ": " +
                         reason + "\r\nnolvar-convert: " + kCloseElsewhereAndRetry + "\r\n");

  ConvertRequest request;
  request.StartText = kDefaultStartText;
  request.EndText = kDefaultEndText;
  request.FreqTexts[0] = "5";
  request.OutName = "out";
  request.DataFolder = folder;
  request.FileNames = {"20110102030405.csv"};
  RecordingSink sink;
  EXPECT_EQ(RunConversion(request, sink), RunOutcome::kFailed);
  EXPECT_TRUE(std::find(sink.calls.begin(), sink.calls.end(),
                        "message 出力ファイルを作成できません！\n" + PathToUtf8(table) + "\n" +
                            kCloseElsewhereAndRetry + " | ファイル変換") != sink.calls.end())
      << ::testing::PrintToString(sink.calls);

  CloseHandle(held);
  EXPECT_EQ(ReadAll(table), "older");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "ConvFile"), {}), 1);
}

}  // namespace
}  // namespace nolvar
