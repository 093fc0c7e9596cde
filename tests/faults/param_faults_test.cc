// Faults of parameter and resume files and of the application folder:
// files that are empty, truncated, binary, 100 MB, a FIFO or a folder; an
// application folder that cannot be made or written; a full disk under a
// parameter file. Reading applies what it could and stops, in bounded
// memory and without blocking; writing fails without harming an older file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <random>
#include <string>

#include "engine/platform/error_text.h"
#include "params/app_folder.h"
#include "params/param_file.h"
#include "tests/faults/fault_support.h"
#include "tests/params/fake_param_view.h"

namespace nolvar {
namespace {

using namespace nolvar::testing;
using Path = std::filesystem::path;

std::string Lines(int from, int to) {  // parameter lines from..to (1-based), each ending CR LF
  std::string s;
  for (int n = from; n <= to; ++n) {
    if (n == 1)
      s += "/\r\n";
    else if (n == 2)
      s += "/data\r\n";
    else if (n == 3)
      s += "20110101000000,21001231235959\r\n";
    else
      s += std::to_string(1952008 + n - 4) + "\r\n";
  }
  return s;
}

// The log of a reader that applied lines 1..n of Lines().
std::vector<std::string> Applied(int n) {
  std::vector<std::string> log;
  if (n >= 1) log.push_back("drive /");
  if (n >= 2) log.push_back("folder /data");
  if (n >= 3) log.insert(log.end(), {"time0 20110101000000", "time1 21001231235959"});
  for (int line = 4; line <= n; ++line) {
    log.push_back("freq" + std::to_string(line - 4) + " " + std::to_string(1952008 + line - 4));
  }
  return log;
}

// Makes `path` a file of `size` bytes: `head`, then a hole (NUL bytes).
void SparseFile(const Path& path, const std::string& head, std::uintmax_t size) {
  std::ofstream(path, std::ios::binary) << head;
  std::filesystem::resize_file(path, size);
}

TEST(ParamFaults, ReadingAppliesWhatItCouldAndStops) {
  std::mt19937 rng(5);
  std::string noise(64 * 1024, '\0');
  for (char& c : noise) {
    c = static_cast<char>(rng());
    if (c == '\r') c = 'x';  // one line, no end
  }
  using Why = ParamFileEnd::Why;
  const struct {
    const char* what;
    std::function<void(const Path&)> make;
    std::vector<std::string> log;
    Why why;  // where and why the reading says it stopped
    int line;
  } cases[] = {
      {"empty", [](const Path& p) { std::ofstream(p) << ""; }, {}, Why::kShort, 1},
      {"truncated after line 9", [](const Path& p) { std::ofstream(p) << Lines(1, 9); }, Applied(9),
       Why::kShort, 10},
      {"truncated inside line 9", [](const Path& p) { std::ofstream(p) << Lines(1, 8) + "19520"; },
       [] {
         std::vector<std::string> log = Applied(8);
         log.push_back("freq5 19520");
         return log;
       }(),
       Why::kShort, 10},
      {"binary without a line end",
       [&](const Path& p) { std::ofstream(p, std::ios::binary) << noise; },
       {"drive " + noise},
       Why::kShort,
       2},
      {"100 MB in one line (a hole)",
       [](const Path& p) { SparseFile(p, "/", 100'000'000); },
       {},
       Why::kLineTooLong,
       1},
      {"100 MB of lines after the 23",
       [](const Path& p) {
         std::ofstream out(p, std::ios::binary);
         out << Lines(1, 23);
         std::string block(1 << 20, 'z');
         block.replace(block.size() - 2, 2, "\r\n");
         for (int i = 0; i < 100; ++i) out << block;
       },
       Applied(23), Why::kComplete, 0},
      {"a 2 MiB fifth line",
       [](const Path& p) {
         std::ofstream(p) << Lines(1, 4) + std::string(2 << 20, '5') + "\r\n" + Lines(6, 23);
       },
       Applied(4), Why::kLineTooLong, 5},
      {"a folder",
       [](const Path& p) { std::filesystem::create_directory(p); },
       {},
       Why::kNotAFile,
       0},
      {"a FIFO",
       [](const Path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       {},
       Why::kNotAFile,
       0},
      {"a read error (/proc/self/mem cannot be read at 0)",
       [](const Path& p) { std::filesystem::create_symlink("/proc/self/mem", p); },
       {},
       Why::kReadError,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const Path path = dir.path() / "params.txt";
    c.make(path);
    // In a child process, which is killed (failing the test) when it blocks.
    ForkedResult r = RunForked([&] {
      FakeParamView view;
      const ParamFileEnd end = ReadParamFile(path, view);
      std::string log;
      for (const std::string& call : view.log) log += call + '\x1e';
      return log + "end " + std::to_string(static_cast<int>(end.why)) + " " +
             std::to_string(end.line) + " " + end.error.message();
    });
    EXPECT_TRUE(r.finished) << "the reader blocked";
    std::string want;
    for (const std::string& call : c.log) want += call + '\x1e';
    want +=
        "end " + std::to_string(static_cast<int>(c.why)) + " " + std::to_string(c.line) + " " +
        (c.why == Why::kReadError ? std::make_error_code(std::errc::io_error) : std::error_code())
            .message();
    EXPECT_EQ(r.text, want);
    EXPECT_LT(r.peak_rss_kb, 100 * 1024) << "memory grew with the file";
  }
}

// The batch converter's answers to the same files: a clear message and a
// failing exit status, or a conversion with what the file gave.
TEST(ParamFaults, BatchConverterAnswersEveryBrokenParameterFile) {
  TempFolder dir;
  const Path data = dir.path() / "data";
  std::filesystem::create_directories(data);
  const Path p = dir.path() / "params.txt";
  const std::string drive_and_folder = "/\r\n" + data.string() + "\r\n";
  const struct {
    const char* what;
    std::string bytes;
    int exit_code;
    std::string message;
  } cases[] = {
      {"empty", "", 2,
       "--folder (または --params) でフォルダを指定してください (パラメタファイル " + p.string() +
           " は0行で終わり、2行目のフォルダがありません)"},
      {"a 2 MiB third line", drive_and_folder + std::string(2 << 20, '1') + "\r\n", 1,
       "パラメタファイルを読めません！ " + p.string() + ": 3行目が長すぎます (1行は1 MiBまで)"},
      {"binary", std::string("\x00\xff\x01\r\x80", 5), 1, "ドライバがありません！"},
      {"a folder that does not exist", "/\r\n/nowhere/at/all\r\n", 1, "フォルダがありません！"},
      {"truncated after the folder", drive_and_folder, 0, "完了しました！"},
      {"truncated in the boxes", drive_and_folder + "20110101000000,21001231235959\r\n5\r\n6", 0,
       "完了しました！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(p, std::ios::binary) << c.bytes;
    ChildResult r = RunConvert({"--params", p.string()}, std::chrono::seconds(60));
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  std::filesystem::remove(p);
  ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
  ChildResult r = RunConvert({"--params", p.string()}, std::chrono::seconds(30));
  EXPECT_FALSE(r.timed_out) << "blocked on a FIFO";
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("パラメタファイルがありません！"), std::string::npos) << r.err;

  // A file whose reading fails: this process's memory cannot be read at 0.
  std::filesystem::remove(p);
  std::filesystem::create_symlink("/proc/self/mem", p);
  r = RunConvert({"--params", p.string()}, std::chrono::seconds(30));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "nolvar-convert: パラメタファイルを読めません！ " + p.string() +
                       ": 1行目で読み込みエラー: Input/output error\n");
}

// Opening and closing as the window does them: settle the application
// folder, read the resume file, write it back.
class AppFolderFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override { start_ = std::filesystem::current_path(); }
  void TearDown() override {
    std::filesystem::current_path(start_);
    unsetenv("XDG_DATA_HOME");
  }

  // Returns the application folder; `saved` tells whether the resume file
  // was written, `log` what reading it back applied.
  Path OpenAndClose(const Path& data_home, bool& saved, std::vector<std::string>& log) {
    setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    Path app = PrepareAppFolder();
    FakeParamView opening;
    ReadParamFile(ResumeFile(app), opening);
    opening.freq[0] = "5";
    saved = WriteParamFile(ResumeFile(app), opening);
    FakeParamView next_start;
    ReadParamFile(ResumeFile(app), next_start);
    log = next_start.log;
    return app;
  }

  Path start_;
};

TEST_F(AppFolderFaultsTest, AFolderThatCannotBeMadeFallsBackToTheCurrentOne) {
  TempFolder dir;
  dir.Write("file", "not a folder");
  std::filesystem::current_path(dir.path());
  bool saved = false;
  std::vector<std::string> log;
  Path app = OpenAndClose(dir.path() / "file" / "share", saved, log);
  EXPECT_EQ(app, std::filesystem::canonical(dir.path()) / "NolvarFileConvert");
  EXPECT_TRUE(saved);
  ASSERT_EQ(log.size(), 24u);
  EXPECT_EQ(log[4], "freq0 5");
}

TEST_F(AppFolderFaultsTest, AFolderThatCannotBeWrittenKeepsTheDesignValues) {
  TinyTmpfs read_only("size=64k");
  if (!read_only.mounted()) GTEST_SKIP() << read_only.why();
  ASSERT_EQ(mount(nullptr, read_only.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  TempFolder dir;
  dir.Write("file", "not a folder");
  const struct {
    const char* what;
    Path data_home;
    Path cwd;
    Path app;
  } cases[] = {
      {"data home read-only", read_only.path(), dir.path(), read_only.path()},
      {"data home impossible, current folder read-only", dir.path() / "file" / "share",
       read_only.path(), read_only.path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::current_path(c.cwd);
    bool saved = true;
    std::vector<std::string> log;
    EXPECT_EQ(OpenAndClose(c.data_home, saved, log), c.app);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(log.empty());  // no resume file: the next start keeps its design values
  }
}

TEST_F(AppFolderFaultsTest, AResumeFileThatIsAFolderIsNeitherReadNorReplaced) {
  TempFolder dir;
  std::filesystem::create_directories(dir.path() / "NolvarFileConvert" / "resume_(V1.30).txt");
  bool saved = true;
  std::vector<std::string> log;
  OpenAndClose(dir.path(), saved, log);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(
      std::filesystem::is_directory(dir.path() / "NolvarFileConvert" / "resume_(V1.30).txt"));
}

TEST(ParamFaults, AFullDiskLeavesTheOlderParameterFileWhole) {
  TinyTmpfs fs("size=64k");
  if (!fs.mounted()) GTEST_SKIP() << fs.why();
  const Path path = fs.path() / "params.txt";
  std::ofstream(path, std::ios::binary) << Lines(1, 23);
  std::ofstream(fs.path() / "filler", std::ios::binary) << std::string(fs.Free(), 'f');
  FakeParamView view;
  view.folder = std::string(8192, 'd');  // more than the last free bytes
  EXPECT_FALSE(WriteParamFile(path, view));
  EXPECT_EQ(ReadAll(path), Lines(1, 23));
  EXPECT_EQ(NamesIn(fs.path()), (std::vector<std::string>{"filler", "params.txt"}));
  std::error_code reason;
  EXPECT_FALSE(WriteParamFile(path, view, reason));
  EXPECT_EQ(reason, std::errc::no_space_on_device) << reason.message();

  TempFolder data;
  ChildResult r = RunConvert({"--folder", data.path().string(), "--save-params", path.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("パラメタファイルを格納できません！"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(path.string() + ": No space left on device"), std::string::npos) << r.err;
  EXPECT_EQ(ReadAll(path), Lines(1, 23));
  EXPECT_EQ(NamesIn(fs.path()), (std::vector<std::string>{"filler", "params.txt"}));
}

// A parameter file the user made read-only stays as it is, as it would if
// it were written in place; the batch converter says why.
TEST(ParamFaults, AReadOnlyParameterFileIsNotReplaced) {
  TempFolder dir;
  const Path path = dir.Write("params.txt", Lines(1, 23));
  std::filesystem::permissions(path, std::filesystem::perms(0444));
  FakeParamView view;
  std::error_code reason;
  EXPECT_FALSE(WriteParamFile(path, view, reason));
  EXPECT_EQ(reason, std::errc::permission_denied) << reason.message();
  EXPECT_EQ(ReadAll(path), Lines(1, 23));

  TempFolder data;
  ChildResult r = RunConvert({"--folder", data.path().string(), "--save-params", path.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(
      r.err.find("パラメタファイルを格納できません！ " + path.string() + ": Permission denied"),
      std::string::npos)
      << r.err;
  EXPECT_EQ(ReadAll(path), Lines(1, 23));
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"params.txt"});
}

// A parameter or resume file whose name leads to a device is never
// replaced by a file: the window's parameter buttons and its resume file
// write through the same routine. (A copy of /dev/null, never the system's
// own: a build with this fault would turn that into a file.)
TEST(ParamFaults, AParameterFileThatIsADeviceIsNotReplaced) {
  TempFolder dir;
  const Path device = dir.path() / "null";
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "no device can be made here (mknod needs root)";
  }
  const Path path = dir.path() / "params.txt";
  std::filesystem::create_symlink(device, path);
  FakeParamView view;
  std::error_code reason;
  EXPECT_FALSE(WriteParamFile(path, view, reason));
  EXPECT_EQ(reason, EngineError::kNotRegularFile) << reason.message();
  EXPECT_EQ(std::filesystem::status(device).type(), std::filesystem::file_type::character);
  EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"null", "params.txt"}));
}

}  // namespace
}  // namespace nolvar
