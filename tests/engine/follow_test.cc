#include "engine/follow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/folder_listing.h"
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

  // The run that following starts with, and the follower.
  void Start() {
    std::error_code ec;
    ConvertRequest first = request;
    first.FileNames = ListDataFolder(dir.path(), ListPattern::kXmlAndCsv, ec);
    RunReport report;
    RunOptions options;
    options.report = &report;
    ASSERT_EQ(RunConversion(first, sink, options), RunOutcome::kDone);
    follower = std::make_unique<TableFollower>(first, report, ReadParallelism{2, 0});
  }

  // What a full run over the folder as it is writes.
  std::string FullRun() {
    std::error_code ec;
    ConvertRequest full = request;
    full.OutName = "full";
    full.FileNames = ListDataFolder(dir.path(), ListPattern::kXmlAndCsv, ec);
    EXPECT_EQ(RunConversion(full, sink), RunOutcome::kDone);
    return ReadAll(TablePath(dir.path(), "full"));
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
// files taken is a full run instead.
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
      {"the table is gone",
       [](FollowTest& t) { std::filesystem::remove(TablePath(t.dir.path(), "out")); },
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
    follower->Next();  // 4 taken: it is read again at the next round
    c.change(t);
    TableFollower::Round round = follower->Next();
    EXPECT_EQ(round.rebuild, c.rebuild);
    EXPECT_FALSE(round.failure) << round.failure.message();
    EXPECT_EQ(Table(), FullRun());
    EXPECT_EQ(round.rows, round.added);
  }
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
