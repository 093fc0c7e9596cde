#include "engine/follow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/folder_listing.h"
#include "tests/support/meas_files.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_folder.h"

namespace nolvar {
namespace {

using namespace nolvar::testing;

class FollowTest : public ::testing::Test {
 public:
  FollowTest() {
    request.StartText = "20110101000000";
    request.EndText = "20110101235959";
    request.FreqTexts[0] = "5";
    request.OutName = "out";
    request.DataFolder = dir.path();
  }

  // A measurement file at minute `minute` of the day, with the value `minute`.
  std::string Add(int minute, const std::string& extra = "") {
    char name[32], time[32];
    std::snprintf(name, sizeof name, "20110101%02d%02d00.csv", minute / 60, minute % 60);
    std::snprintf(time, sizeof time, "2011,01,01,%02d,%02d,00", minute / 60, minute % 60);
    dir.Write(name, Meas(time, "5," + std::to_string(minute) + ",0\r\n" + extra));
    return name;
  }

  // The run that following starts with, and the follower, which writes
  // `companions` with the table.
  void Start(const std::vector<RunCompanion>& companions = {}) {
    std::error_code ec;
    ConvertRequest first = request;
    first.FileNames = ListDataFolder(dir.path(), ListPattern::kXmlAndCsv, ec);
    follower = std::make_unique<TableFollower>(first, ReadParallelism{2, 0}, companions, 10.0);
    RunReport report;
    RunOptions options;
    options.report = &report;
    options.companions = companions;
    ASSERT_EQ(RunConversion(first, sink, options), RunOutcome::kDone);
    follower->Start(report);
  }

  // What a full run over the folder as it is writes, and its companions.
  std::string FullRun(const std::vector<RunCompanion>& companions = {}) {
    std::error_code ec;
    ConvertRequest full = request;
    full.OutName = "full";
    full.FileNames = ListDataFolder(dir.path(), ListPattern::kXmlAndCsv, ec);
    RunOptions options;
    options.companions = companions;
    EXPECT_EQ(RunConversion(full, sink, options), RunOutcome::kDone);
    return ReadAll(TablePath(dir.path(), "full"));
  }

  // A companion that lists each entry and what became of it.
  static RunCompanion Report(const std::filesystem::path& path) {
    return {path, "report",
            [](const std::vector<std::filesystem::path>& names, const RunReport& report) {
              std::string text;
              for (std::size_t i = 0; i < names.size(); ++i) {
                text += names[i].string() + " " +
                        std::to_string(static_cast<int>(report.entries[i].fate)) + "\n";
              }
              return text + std::to_string(report.state.datacounter) + " rows\n";
            }};
  }

  std::string Table() const { return ReadAll(TablePath(dir.path(), "out")); }

  TempFolder dir;
  ConvertRequest request;
  RecordingSink sink;
  std::unique_ptr<TableFollower> follower;
};

TEST_F(FollowTest, ANewFileIsTakenOnceItLooksAsAtTheRoundBefore) {
  Add(0);
  Start();
  TableFollower::Round round = follower->Next();
  EXPECT_EQ(round.added, 0);
  EXPECT_EQ(round.rows, 1);

  const std::string before = Table();
  Add(1);
  Add(2);
  round = follower->Next();  // seen, not yet taken
  EXPECT_EQ(round.added, 0);
  EXPECT_EQ(Table(), before);
  round = follower->Next();
  EXPECT_EQ(round.rebuild, TableFollower::Rebuild::kNone);
  EXPECT_EQ(round.added, 2);
  EXPECT_EQ(round.rows, 3);
  EXPECT_EQ(Table(), FullRun());
}

TEST_F(FollowTest, AFileThatStillGrowsWaitsAndSoDoTheFilesAfterIt) {
  Add(0);
  Start();
  const std::string before = Table();
  const std::string growing = Add(1, "");
  Add(2);
  for (int i = 0; i < 3; ++i) {
    follower->Next();
    EXPECT_EQ(Table(), before);
    std::string bytes = ReadAll(dir.path() / growing);
    dir.Write(growing, bytes + "9,9,0\r\n");  // still being written
  }
  EXPECT_EQ(follower->Next().added, 0);  // changed since the round before
  EXPECT_EQ(follower->Next().added, 2);  // as it was: taken, with the file after it
  EXPECT_EQ(Table(), FullRun());
}

// A round after which the table could not be one a run writes over the
// files taken is a full run instead; a file that is new or changed is taken
// once it stands still, so the table is a full run up to it until then.
TEST_F(FollowTest, ALateOrChangedFileOrTableMakesTheRoundAFullRun) {
  const struct {
    const char* what;
    std::function<void(FollowTest& t)> change;
    TableFollower::Rebuild rebuild;
  } cases[] = {
      {"a late copy that sorts before the files taken", [](FollowTest& t) { t.Add(1); },
       TableFollower::Rebuild::kLateFile},
      {"a file taken is gone",
       [](FollowTest& t) { std::filesystem::remove(t.dir.path() / "20110101000000.csv"); },
       TableFollower::Rebuild::kLateFile},
      {"a file read at the round before has changed", [](FollowTest& t) { t.Add(4, "7,1,0\r\n"); },
       TableFollower::Rebuild::kChangedFile},
      {"a file read rounds ago has changed", [](FollowTest& t) { t.Add(0, "7,1,0\r\n"); },
       TableFollower::Rebuild::kChangedFile},
      {"the table is gone",
       [](FollowTest& t) { std::filesystem::remove(TablePath(t.dir.path(), "out")); },
       TableFollower::Rebuild::kChangedTable},
      {"the ConvFile folder is gone",
       [](FollowTest& t) { std::filesystem::remove_all(TableFolder(t.dir.path())); },
       TableFollower::Rebuild::kChangedTable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FollowTest& t = *this;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      std::filesystem::remove_all(e.path());
    }
    Add(0);
    Add(2);
    Start();
    Add(4);
    follower->Next();
    follower->Next();  // 4 taken
    follower->Next();
    c.change(t);
    TableFollower::Round round = follower->Next();
    EXPECT_EQ(round.rebuild, c.rebuild);
    EXPECT_FALSE(round.failure) << round.failure.message();
    const std::string full = FullRun();
    EXPECT_TRUE(full.starts_with(Table())) << Table();
    round = follower->Next();
    EXPECT_FALSE(round.failure) << round.failure.message();
    EXPECT_EQ(Table(), FullRun());
  }
}

// A writer that pauses for rounds leaves a short file that is taken; when
// it goes on, the file's row is made again from the whole file.
TEST_F(FollowTest, AFileThatGrowsAfterItWasTakenIsReadAgain) {
  Add(0);
  Start();
  const std::string whole = Meas("2011,01,01,00,01,00", "5,1,0\r\n7,2,0\r\n");
  dir.Write("20110101000100.csv", whole.substr(0, whole.size() - 12));  // no value yet
  Add(2);
  for (int i = 0; i < 4; ++i) follower->Next();  // taken as it is: paused
  EXPECT_EQ(Table(), FullRun());
  dir.Write("20110101000100.csv", whole);
  EXPECT_EQ(follower->Next().rebuild, TableFollower::Rebuild::kChangedFile);
  follower->Next();
  EXPECT_EQ(Table(), FullRun());
  EXPECT_NE(Table().find("01,00,1,"), std::string::npos);
}

// An edit that keeps the table's size and even its modification time is
// found when rows are added: they are never appended to edited bytes.
TEST_F(FollowTest, ASameSizeEditOfTheTableMakesTheNextRoundAFullRun) {
  Add(0);
  Start();
  const std::filesystem::path table = TablePath(dir.path(), "out");
  const auto written = std::filesystem::last_write_time(table);
  std::string bytes = Table();
  bytes[bytes.size() - 3] = bytes[bytes.size() - 3] == '9' ? '8' : '9';
  WriteBytes(table, bytes);
  std::filesystem::last_write_time(table, written);
  Add(1);
  // Found by the time where it was not restored exactly (Windows), else by
  // the contents once the new row is to be added.
  const TableFollower::Round seen = follower->Next();
  const TableFollower::Round taken = follower->Next();
  EXPECT_TRUE(seen.rebuild == TableFollower::Rebuild::kChangedTable ||
              taken.rebuild == TableFollower::Rebuild::kChangedTable);
  EXPECT_EQ(Table(), FullRun());
}

// A .csv entry that is no recording (a report written into the data folder)
// sorts after the measurement files but never makes a file "late".
TEST_F(FollowTest, AnEntryThatIsNoRecordingChangesNoRound) {
  Add(0);
  dir.Write("report.csv", "not a recording");
  Start();
  Add(1);
  follower->Next();
  TableFollower::Round round = follower->Next();
  EXPECT_EQ(round.rebuild, TableFollower::Rebuild::kNone);
  EXPECT_EQ(round.added, 1);
  dir.Write("report.csv", "rewritten: still no recording");
  round = follower->Next();
  EXPECT_EQ(round.rebuild, TableFollower::Rebuild::kNone);
  EXPECT_EQ(Table(), FullRun());
}

// The companions describe the table after every round that changes it,
// as a full run's do.
TEST_F(FollowTest, CompanionsAreRewrittenWithTheTable) {
  TempFolder out;
  const std::vector<RunCompanion> report = {Report(out.path() / "report.txt")};
  const std::vector<RunCompanion> full_report = {Report(out.path() / "full.txt")};
  Add(0);
  dir.Write("notes.xml", "");
  Start(report);
  Add(2);
  follower->Next();
  follower->Next();
  FullRun(full_report);
  EXPECT_EQ(ReadAll(out.path() / "report.txt"), ReadAll(out.path() / "full.txt"));
  Add(1);  // late: a full run
  follower->Next();
  follower->Next();
  FullRun(full_report);
  EXPECT_EQ(ReadAll(out.path() / "report.txt"), ReadAll(out.path() / "full.txt"));
  EXPECT_NE(ReadAll(out.path() / "report.txt").find("3 rows"), std::string::npos);
}

// A round that cannot list the folder says so, not that the table failed.
TEST_F(FollowTest, AFolderThatCannotBeListedIsTheRoundsFailure) {
  Add(0);
  Start();
  const std::filesystem::path moved = dir.path().string() + "-moved";
  std::filesystem::rename(dir.path(), moved);
  const TableFollower::Round round = follower->Next();
  std::filesystem::rename(moved, dir.path());
  EXPECT_EQ(round.failure, std::errc::no_such_file_or_directory);
  EXPECT_EQ(round.failure_what, "フォルダを読めません！");
  EXPECT_EQ(round.failure_path, dir.path());
  EXPECT_EQ(round.rows, 1);
}

TEST_F(FollowTest, AFilePastTheEndTimeEndsTheFollowing) {
  Add(0);
  Start();
  Add(1);
  Add(24 * 60 + 1);  // the next day: past the end time
  follower->Next();
  TableFollower::Round round = follower->Next();
  EXPECT_TRUE(round.ended);
  EXPECT_EQ(round.rows, 2);
  EXPECT_EQ(Table(), FullRun());
}

}  // namespace
}  // namespace nolvar
