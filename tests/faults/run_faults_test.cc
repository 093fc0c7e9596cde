// The batch converter under hostile options and interruptions: more
// reading threads than the system gives, a user who stops the run.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/faults/fault_support.h"
#include "tests/support/sanitizers.h"

namespace nolvar {
namespace {

using namespace nolvar::testing;

// 300 measurement files, one per second, each with values at 5 and 6 kHz.
void MakeDataFolder(const TempFolder& dir) {
  for (int i = 0; i < 300; ++i) {
    char name[32], time[32];
    std::snprintf(name, sizeof name, "201101010%05d.csv", i);
    std::snprintf(time, sizeof time, "2011,01,01,00,%02d,%02d", i / 60, i % 60);
    dir.Write(name, Meas(time, "5," + std::to_string(i) + ",0\r\n6,1.5,0\r\n"));
  }
}

// Asked for far more threads than files, or than the system can start, the
// run reads with those it could start and writes the same table.
TEST(RunFaults, MoreJobsThanTheSystemGivesConvertTheSameTable) {
  TempFolder dir;
  MakeDataFolder(dir);
  const std::string folder = dir.path().string();
  const std::filesystem::path table = dir.path() / "ConvFile" / "out.csv";
  ChildResult r = RunConvert({"--folder", folder, "--freq=5,6", "--out", "out", "--jobs", "1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string expected = ReadAll(table);

  r = RunConvert({"--folder", folder, "--freq=5,6", "--out", "out", "--jobs=100000"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadAll(table), expected);

  if (kAddressSanitizer) GTEST_SKIP() << "an address-space limit leaves AddressSanitizer no room";
  // 100 MB of address space hold a few 8 MB thread stacks, not 64.
  r = RunConvert({"--folder", folder, "--freq=5,6", "--out", "out", "--jobs", "64"},
                 std::chrono::seconds(120), {"MALLOC_ARENA_MAX=1"}, [] {
                   struct rlimit limit {
                     100 << 20, 100 << 20
                   };
                   setrlimit(RLIMIT_AS, &limit);
                 });
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err,
            "nolvar-convert: 完了しました！\n"
            "nolvar-convert: 書き込んだ行 300、値のないファイル 0、読まなかった項目 0\n");
  EXPECT_EQ(ReadAll(table), expected);
  EXPECT_EQ(NamesIn(dir.path() / "ConvFile"), std::vector<std::string>{"out.csv"});
}

// The temporary files in `folder` (".nolvar-*.tmp").
std::vector<std::string> Temporaries(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  for (const std::string& name : NamesIn(folder)) {
    if (name.rfind(".nolvar-", 0) == 0) found.push_back(name);
  }
  return found;
}

// Stopped while it reads (here in a 4 GiB file without a line end, all
// holes), the converter removes its temporary table, says so and ends with
// 128 + the signal; the older table stays as it was. A kill that cannot be
// caught leaves the temporary file, which the next run passes over.
TEST(RunFaults, AStoppedRunLeavesTheOlderTableAndNoTemporaryFile) {
  TempFolder dir;
  dir.Write("20110101000000.csv", Meas("2011,01,01,00,00,00", "5,1.5,0\r\n"));
  std::filesystem::resize_file(dir.Write("20110101000001.csv", ""), std::uintmax_t{4} << 30);
  const std::filesystem::path conv = dir.path() / "ConvFile";
  const std::string kOlder = "older table\r\n";
  const struct {
    int signal;
    int exit_code;  // -1: killed
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGKILL, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    dir.Write("ConvFile/out.csv", kOlder);
    Child child({NOLVAR_CONVERT, "--folder", dir.path().string(), "--freq", "5", "--out", "out"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Temporaries(conv).empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(Temporaries(conv).size(), 1u) << "the run never made its temporary table";
    kill(child.pid(), c.signal);
    ChildResult r = child.Wait();
    EXPECT_EQ(ReadAll(conv / "out.csv"), kOlder);
    EXPECT_EQ(r.out, "");
    if (c.exit_code < 0) {
      EXPECT_EQ(r.signal, SIGKILL);
      EXPECT_EQ(Temporaries(conv).size(), 1u);
    } else {
      EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
      EXPECT_EQ(r.err, "nolvar-convert: 中断しました！\n");
      EXPECT_TRUE(Temporaries(conv).empty());
    }
  }
  // A run after the kill converts as usual and leaves the stray file alone.
  std::filesystem::remove(dir.path() / "20110101000001.csv");
  ChildResult r = RunConvert({"--folder", dir.path().string(), "--freq", "5", "--out", "out"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(ReadAll(conv / "out.csv"), kOlder);
  EXPECT_EQ(Temporaries(conv).size(), 1u);
}

// Waits up to a minute for `done`, polling.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Following a folder on a disk that fills up: the round that cannot write
// says why and keeps the older table; a later round, with room again,
// writes what a full run writes.
TEST(RunFaults, AFollowRoundThatCannotWriteKeepsTheOlderTableAndTriesAgain) {
  TinyTmpfs fs("size=256k");
  if (!fs.mounted()) GTEST_SKIP() << "no tiny tmpfs here: " << fs.why();
  const std::filesystem::path data = fs.path() / "data";
  WriteBytes(data / "20110101000000.csv", Meas("2011,01,01,00,00,00", "5,1.5,0\r\n"));
  const std::filesystem::path table = data / "ConvFile" / "out.csv";
  Child follow({NOLVAR_CONVERT, "--folder", data.string(), "--freq", "5", "--out", "out",
                "--follow", "--interval", "0.05"});
  ASSERT_TRUE(WaitFor([&] { return !follow.OutSoFar().empty(); })) << follow.ErrSoFar();
  const std::string older = ReadAll(table);

  WriteBytes(data / "20110101000100.csv", Meas("2011,01,01,00,01,00", "5,2.5,0\r\n"));
  WriteBytes(fs.path() / "filler", std::string(fs.Free(), 'f'));
  const std::string message = "nolvar-convert: 出力ファイルに書き込めません！ " + table.string() +
                              ": No space left on device (次の回にもう一度試します)\n";
  ASSERT_TRUE(WaitFor([&] { return follow.ErrSoFar().find(message) != std::string::npos; }))
      << follow.ErrSoFar();
  EXPECT_EQ(ReadAll(table), older);

  std::filesystem::remove(fs.path() / "filler");
  ChildResult full = RunConvert({"--folder", data.string(), "--freq", "5", "--out", "full"});
  ASSERT_EQ(full.exit_code, 0) << full.err;
  const std::string expected = ReadAll(data / "ConvFile" / "full.csv");
  EXPECT_TRUE(WaitFor([&] { return ReadAll(table) == expected; })) << follow.ErrSoFar();

  kill(follow.pid(), SIGTERM);
  ChildResult r = follow.Wait();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadAll(table), expected);
  EXPECT_EQ(NamesIn(data / "ConvFile"), (std::vector<std::string>{"full.csv", "out.csv"}));
}

}  // namespace
}  // namespace nolvar
