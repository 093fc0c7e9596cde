// Faults on the table's side: a disk that fills up, a ConvFile that is a
// file, a table name taken by a folder, a data folder that is gone. Every
// one ends with a message and no "完了しました！", and an older table under
// the output name survives whole.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/conversion.h"
#include "engine/platform/folder_listing.h"
#include "tests/faults/fault_support.h"

namespace nolvar {
namespace {

using namespace nolvar::testing;

const std::string kOlderTable = "older table\r\n";
const std::string kCannotWrite = "出力ファイルに書き込めません！";
const std::string kCannotCreate = "出力ファイルを作成できません！";

ConvertRequest RequestFor(const std::filesystem::path& folder) {
  ConvertRequest r;
  r.StartText = "20110101000000";
  r.EndText = "20110101235959";
  r.FreqTexts[0] = "5";
  r.OutName = "out";
  r.DataFolder = folder;
  std::error_code ec;
  r.FileNames = ListDataFolder(folder, ListPattern::kXmlAndCsv, ec);
  return r;
}

// A failed run gives the button back, shows one message, then clears the
// progress and the status; it never says it is done.
void ExpectFailedRun(const RecordingSink& sink, const std::string& message) {
  ASSERT_GE(sink.calls.size(), 4u);
  const std::size_t n = sink.calls.size();
  EXPECT_EQ(sink.calls[n - 4], "enabled 1");
  EXPECT_EQ(sink.calls[n - 3].rfind("message " + message + "\n", 0), 0u) << sink.calls[n - 3];
  EXPECT_EQ(sink.calls[n - 2], "progress 0");
  EXPECT_EQ(sink.calls[n - 1], "status ");
  EXPECT_FALSE(Saw(sink, "完了しました！"));
}

// The data folder lives on a 64 KiB tmpfs with an older table in ConvFile.
// Its measurement files are links to one file on the ordinary disk whose
// write-time line is 20 KB long, so every row of the table is 20 KB and a
// few rows fill the tmpfs.
class DiskFullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs_.mounted()) GTEST_SKIP() << "no tiny tmpfs here: " << fs_.why();
    data_ = fs_.path() / "data";
    std::filesystem::create_directories(data_ / "ConvFile");
    std::ofstream(Table(), std::ios::binary) << kOlderTable;
    big_ =
        disk_.Write("big.csv", Meas("2011,01,01,00,00," + std::string(20000, 'S'), "5,1.5,0\r\n"));
  }

  void LinkFiles(int count) {
    for (int k = 0; k < count; ++k) {
      std::string name = "2011010100" + std::to_string(10 + k) + "00.csv";
      std::filesystem::create_symlink(big_, data_ / name);
    }
  }
  // Leaves `bytes` free on the tmpfs.
  void Fill(std::uintmax_t bytes) {
    std::uintmax_t free = fs_.Free();
    ASSERT_GT(free, bytes);
    std::ofstream(fs_.path() / "filler", std::ios::binary) << std::string(free - bytes, 'f');
  }
  std::filesystem::path Table() const { return data_ / "ConvFile" / "out.csv"; }

  TinyTmpfs fs_{"size=64k"};
  TempFolder disk_;
  std::filesystem::path data_, big_;
};

TEST_F(DiskFullTest, MidRunStopsWithAMessageAndKeepsTheOlderTable) {
  LinkFiles(10);  // 200 KB of rows: the first 64 KiB block already fails
  RecordingSink sink;
  RunOptions options;
  options.parallel.jobs = 2;
  EXPECT_EQ(RunConversion(RequestFor(data_), sink, options), RunOutcome::kFailed);
  ExpectFailedRun(sink, kCannotWrite);
  EXPECT_FALSE(Saw(sink, "処理完了"));  // it stopped before the last entry
  EXPECT_EQ(ReadAll(Table()), kOlderTable);
  EXPECT_EQ(NamesIn(data_ / "ConvFile"), std::vector<std::string>{"out.csv"});
}

TEST_F(DiskFullTest, AtTheEndStopsWithAMessageAndKeepsTheOlderTable) {
  LinkFiles(2);  // 40 KB of rows, written out only when the table is closed
  Fill(16 * 1024);
  RecordingSink sink;
  EXPECT_EQ(RunConversion(RequestFor(data_), sink), RunOutcome::kFailed);
  ExpectFailedRun(sink, kCannotWrite);
  EXPECT_TRUE(Saw(sink, "2/2 処理完了"));
  EXPECT_EQ(ReadAll(Table()), kOlderTable);
  EXPECT_EQ(NamesIn(data_ / "ConvFile"), std::vector<std::string>{"out.csv"});
}

TEST_F(DiskFullTest, BatchConverterExitsWithFailure) {
  LinkFiles(10);
  ChildResult r = RunConvert({"--folder", data_.string(), "--start", "20110101000000", "--end",
                              "20110101235959", "--freq", "5", "--out", "out"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find(kCannotWrite), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(kCannotWrite + " " + Table().string() + ": No space left on device\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("完了しました！"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadAll(Table()), kOlderTable);
  EXPECT_EQ(NamesIn(data_ / "ConvFile"), std::vector<std::string>{"out.csv"});
}

// Where the table cannot be made at all: the run says so before reading
// anything, and whatever stood in the way is left as it was.
TEST(OutputFaults, ATableThatCannotBeCreatedIsReportedAndNothingIsTouched) {
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path& data)> make;
    std::function<void(const std::filesystem::path& data)> check;
  } cases[] = {
      {"ConvFile is a file", [](const auto& data) { std::ofstream(data / "ConvFile") << "a file"; },
       [](const auto& data) { EXPECT_EQ(ReadAll(data / "ConvFile"), "a file"); }},
      {"the table's name is a folder",
       [](const auto& data) { std::filesystem::create_directories(data / "ConvFile/out.csv/x"); },
       [](const auto& data) {
         EXPECT_TRUE(std::filesystem::is_directory(data / "ConvFile/out.csv/x"));
       }},
      {"the data folder is gone", [](const auto& data) { std::filesystem::remove_all(data); },
       [](const auto& data) { EXPECT_FALSE(std::filesystem::exists(data)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    const std::filesystem::path data = dir.path() / "data";
    dir.Write("data/20110101000000.csv", Meas("2011,01,01,00,00,00", "5,1.5,0\r\n"));
    ConvertRequest request = RequestFor(data);  // listed before the fault
    ASSERT_EQ(request.FileNames.size(), 1u);
    c.make(data);
    RecordingSink sink;
    EXPECT_EQ(RunConversion(request, sink), RunOutcome::kFailed);
    ExpectFailedRun(sink, kCannotCreate);
    EXPECT_FALSE(Saw(sink, "処理中"));  // no entry was looked at
    c.check(data);
  }
}

TEST(OutputFaults, BatchConverterReportsATableThatCannotBeCreated) {
  TempFolder dir;
  dir.Write("20110101000000.csv", Meas("2011,01,01,00,00,00", "5,1.5,0\r\n"));
  dir.Write("ConvFile", "a file");
  ChildResult r = RunConvert({"--folder", dir.path().string(), "--freq", "5", "--out", "out"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find(kCannotCreate), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("完了しました！"), std::string::npos) << r.err;
  EXPECT_EQ(ReadAll(dir.path() / "ConvFile"), "a file");

  r = RunConvert({"--folder", (dir.path() / "gone").string(), "--freq", "5"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("フォルダがありません！"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));
}

// Every file below `folder` with its bytes and permission bits.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    files[e.path().string()] =
        std::to_string(static_cast<int>(e.status().permissions())) + " " + ReadAll(e.path());
  }
  return files;
}

// The batch converter names the system's reason after the path, and leaves
// everything as it was.
TEST(OutputFaults, BatchConverterSaysWhyATableCannotBeCreated) {
  const std::string long_name(300, 'n');
  const struct {
    const char* what;
    std::string out;                                  // --out
    std::function<void(const TempFolder& dir)> make;  // the fault
    std::string table;                                // inside the folder
    std::string reason;
  } cases[] = {
      {"ConvFile is a file", "out", [](const TempFolder& dir) { dir.Write("ConvFile", "a file"); },
       "ConvFile/out.csv", "Not a directory"},
      {"a name too long for the file system", long_name, [](const TempFolder&) {},
       "ConvFile/" + long_name + ".csv", "File name too long"},
      {"a read-only older table", "out",
       [](const TempFolder& dir) {
         std::filesystem::permissions(dir.Write("ConvFile/out.csv", kOlderTable),
                                      std::filesystem::perms(0444));
       },
       "ConvFile/out.csv", "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    dir.Write("20110101000000.csv", Meas("2011,01,01,00,00,00", "5,1.5,0\r\n"));
    c.make(dir);
    const auto before = Snapshot(dir.path());
    ChildResult r = RunConvert({"--folder", dir.path().string(), "--freq", "5", "--out", c.out});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "nolvar-convert: " + kCannotCreate + " " + (dir.path() / c.table).string() +
                         ": " + c.reason + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
}

}  // namespace
}  // namespace nolvar
