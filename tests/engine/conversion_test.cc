#include "engine/conversion.h"

#include <gtest/gtest.h>

#include <tuple>

#include "engine/defaults.h"
#include "tests/support/meas_files.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_folder.h"

namespace nolvar {
namespace {

using testing::Meas;
using testing::ReadAll;
using testing::RecordingSink;
using testing::TempFolder;

class ConversionTest : public ::testing::Test {
 protected:
  ConversionTest() {
    request.StartText = kDefaultStartText;
    request.EndText = kDefaultEndText;
    request.FreqTexts[0] = "5";
    request.FreqTexts[1] = "6";
    request.OutName = "out";
    request.DataFolder = dir.path();
  }

  RunOutcome Run(ReadParallelism parallel = {1, 0}) {
    RunOptions options;
    options.parallel = parallel;
    return RunConversion(request, sink, options);
  }
  std::filesystem::path Table() const { return dir.path() / "ConvFile" / "out.csv"; }

  TempFolder dir;
  ConvertRequest request;
  RecordingSink sink;
};

const std::string kHeader =
    "Write Time,,,,,            "
    ",Frequency(kHz)\r\nYear,Month,Day,Time,Min,Sec,5,6,,,,,,,,,,,,,,,,,,\r\n";
// The blank values of slots 2 to 19.
std::string Blanks18() {
  std::string s;
  for (int i = 0; i < 18; ++i) s += ", ";
  return s;
}
const std::string kBlanks18 = Blanks18();

TEST_F(ConversionTest, ConvertsTheListedFilesAndReportsEveryStep) {
  dir.Write("20110101000000.csv", Meas("2011,01,01,00,00,00", "5,1.5,0\r\n6,2,0\r\n"));
  dir.Write("20110101000100.CSV", "no write line\r\n[DATA]\r\nh\r\n6,3,0\r\n");
  request.FileNames = {"20110101000000.csv", "notes.xml", "20110101000100.CSV"};

  EXPECT_EQ(Run(), RunOutcome::kDone);
  EXPECT_EQ(ReadAll(Table()), kHeader + "2011,01,01,00,00,00,1.5,2" + kBlanks18 +
                                  "\r\n2011,01,01,00,00,00, ,3" + kBlanks18 + "\r\n");
  EXPECT_EQ(sink.calls,
            (std::vector<std::string>{
                "enabled 0", "progress 0", "status ", "status 1/3 処理中", "progress 33.3333",
                "status 2/3 処理中", "progress 66.6667", "status 3/3 処理中", "progress 100",
                "progress 100", "status 3/3 処理完了", "enabled 1",
                "message 完了しました！ | ファイル変換", "progress 0", "status "}));
}

TEST_F(ConversionTest, ReportsWhatBecameOfEveryEntry) {
  dir.Write("20110101000000.csv", Meas("2011,01,01,00,00,00", "5,1.5,0\r\n"));
  dir.Write("20110101000100.csv", Meas("2011,01,01,00,01,00", "4,1,0\r\n5,x,0\r\n"));
  std::filesystem::create_directory(dir.path() / "20110101000200.csv");
  dir.Write("20110101000350.csv", Meas("2011,01,01,00,03,50", "5,1,0\r\n6,x,0\r\n"));
  request.StartText = "20110101000000";
  request.EndText = "20110101000400";
  request.FileNames = {"20101231235959.csv", "notes.xml",          "20110101000000.csv",
                       "20110101000100.csv", "20110101000200.csv", "20110101000300.csv",
                       "20110101000350.csv", "20110101000500.csv", "20110101000000.xml"};
  for (unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE(jobs);
    RunReport report;
    RunOptions options;
    options.parallel.jobs = jobs;
    options.report = &report;
    ASSERT_EQ(RunConversion(request, sink, options), RunOutcome::kDone);
    std::vector<std::tuple<EntryFate, ReadEnd, std::uint32_t>> fates;
    for (const EntryReport& e : report.entries) fates.emplace_back(e.fate, e.why, e.line);
    const std::vector<std::tuple<EntryFate, ReadEnd, std::uint32_t>> expected = {
        {EntryFate::kOutsideWindow, ReadEnd::kValue, 0},
        {EntryFate::kNotMeasurement, ReadEnd::kValue, 0},
        {EntryFate::kRow, ReadEnd::kValue, 0},
        {EntryFate::kNoValue, ReadEnd::kBadValue, 6},
        {EntryFate::kNotRegular, ReadEnd::kNotRegular, 0},
        {EntryFate::kNotOpened, ReadEnd::kNotOpened, 0},
        {EntryFate::kRow, ReadEnd::kBadValue, 6},         // a row whose second value is blank
        {EntryFate::kOutsideWindow, ReadEnd::kValue, 0},  // past the end: it stops the run
        {EntryFate::kNotReached, ReadEnd::kValue, 0},
    };
    EXPECT_EQ(fates, expected);
    EXPECT_EQ(report.entries[5].error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(report.state.datacounter, 2);
    EXPECT_TRUE(report.state.stopped);
    EXPECT_EQ(report.state.date1, (Date1{"2011", "01", "01", "00", "03", "50"}));
  }
}

TEST_F(ConversionTest, StopsAtTheFirstCsvPastTheEndTime) {
  for (const char* name : {"20110101000000.csv", "20110101000200.csv", "20110101000100.csv"}) {
    dir.Write(name, Meas("1,2,3,4,5,6", "5,1,0\r\n"));
  }
  request.EndText = "20110101000100";
  // An entry that fails the extension test never ends the loop.
  request.FileNames = {"29991231235959.xml", "20110101000000.csv", "20110101000200.csv",
                       "20110101000100.csv"};
  EXPECT_EQ(Run(), RunOutcome::kDone);
  EXPECT_EQ(ReadAll(Table()), kHeader + "1,2,3,4,5,6,1, " + kBlanks18 + "\r\n");
  std::vector<std::string> tail(sink.calls.end() - 8, sink.calls.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{
                "status 3/4 処理中", "progress 75", "progress 100", "status 4/4 処理完了",
                "enabled 1", "message 完了しました！ | ファイル変換", "progress 0", "status "}));
}

TEST_F(ConversionTest, SelectsByTheTimeStampBeforeTheFirstPoint) {
  for (const char* name : {"2011.07.08.csv", "20110708100149.csv", "x.csv", "20110708100150.cSv"}) {
    dir.Write(name, Meas(name, "5,1,0\r\n"));
  }
  request.StartText = "20110708100149";
  request.EndText = "2011 0708 100149";  // blanks inside the number are skipped
  request.FileNames = {"2011.07.08.csv", "20110708100149.csv", "x.csv", "20110708100150.cSv"};
  EXPECT_EQ(Run(), RunOutcome::kDone);
  EXPECT_EQ(ReadAll(Table()), kHeader + "20110708100149.csv,,,,,,1, " + kBlanks18 + "\r\n");
}

TEST_F(ConversionTest, EmptyListOrNoValueGivesAnEmptyTable) {
  EXPECT_EQ(Run(), RunOutcome::kDone);
  EXPECT_TRUE(std::filesystem::exists(Table()));
  EXPECT_EQ(ReadAll(Table()), "");
  EXPECT_EQ(sink.calls[3], "progress 100");
  EXPECT_EQ(sink.calls[4], "status 0/0 処理完了");

  request.FreqTexts.fill("");
  dir.Write("20110101000000.csv", Meas("1,2,3,4,5,6", "5,1,0\r\n"));
  request.FileNames = {"20110101000000.csv"};
  EXPECT_EQ(Run(), RunOutcome::kDone);
  EXPECT_EQ(ReadAll(Table()), "");
}

TEST_F(ConversionTest, RefusesAReversedWindowOrABadFrequencyBeforeTouchingAnything) {
  const struct {
    const char* start;
    const char* end;
    std::array<const char*, 3> boxes;
    const char* message;
  } cases[] = {
      {"20110101000001",
       "20110101000000",
       {"5", "", ""},
       "message 時間が逆です！ | 開始終了時間指定"},
      {"1",
       "1",
       {"5", " ", "abc"},
       "message 周波数3番目の指定が数値でないか範囲外です！ | 周波数指定"},
      {"1",
       "2",
       {"2147483648", "", ""},
       "message 周波数1番目の指定が数値でないか範囲外です！ | 周波数指定"},
      {"1",
       "2",
       {"5", "  ", ""},
       "message 周波数2番目の指定が数値でないか範囲外です！ | 周波数指定"},
  };
  for (const auto& c : cases) {
    RecordingSink fresh;
    request.StartText = c.start;
    request.EndText = c.end;
    for (int i = 0; i < 3; ++i) request.FreqTexts[i] = c.boxes[i];
    EXPECT_EQ(RunConversion(request, fresh), RunOutcome::kRefused);
    EXPECT_EQ(fresh.calls, std::vector<std::string>{c.message});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ConvFile"));
  }
}

TEST_F(ConversionTest, ReportsAnOutputThatCannotBeCreated) {
  dir.Write("ConvFile", "a file where the folder should be");
  dir.Write("20110101000000.csv", Meas("1,2,3,4,5,6", "5,1,0\r\n"));
  request.FileNames = {"20110101000000.csv"};
  EXPECT_EQ(Run(), RunOutcome::kFailed);
  std::string path = (dir.path() / "ConvFile" / "out.csv").string();
  EXPECT_EQ(sink.calls, (std::vector<std::string>{
                            "enabled 0", "progress 0", "status ", "enabled 1",
                            "message 出力ファイルを作成できません！\n" + path + " | ファイル変換",
                            "progress 0", "status "}));
}

TEST_F(ConversionTest, ReplacesAnOlderTableAndLeavesNoTemporaryFile) {
  dir.Write("ConvFile/out.csv", "older table");
  dir.Write("20110101000000.csv", Meas("1,2,3,4,5,6", "5,1,0\r\n"));
  request.FileNames = {"20110101000000.csv"};
  EXPECT_EQ(Run(), RunOutcome::kDone);
  EXPECT_EQ(ReadAll(Table()), kHeader + "1,2,3,4,5,6,1, " + kBlanks18 + "\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "ConvFile"), {}), 1);
}

// Reading on several threads changes nothing that can be seen: the table and
// every report are those of the sequential run, write times carried over
// in list order included.
// Enough files that every job count's window of readings wraps around and fills.
TEST_F(ConversionTest, ParallelReadingMatchesTheSequentialRun) {
  for (int i = 0; i < 1500; ++i) {
    std::string name = std::to_string(20110101000000LL + i) + (i % 7 == 0 ? ".xml" : ".csv");
    std::string body;
    switch (i % 5) {
      case 0:
        body = Meas("2011,01,01,00,00," + std::to_string(i),
                    "5,1,0\r\n6," + std::to_string(i) + ",0\r\n");
        break;
      case 1:
        body = "[DATA]\r\nh\r\n5," + std::to_string(i) + ",0\r\n";
        break;  // no write line
      case 2:
        body = "Write,a,b,c,d,e,f\r\nno data\r\n";
        break;
      case 3:
        body = "";
        break;
      default:
        std::filesystem::create_directory(dir.path() / name);
        break;
    }
    if (i % 5 != 4) dir.Write(name, body);
    request.FileNames.push_back(name);
  }
  request.EndText = "20110101001250";
  ASSERT_EQ(Run(), RunOutcome::kDone);
  std::string sequential = ReadAll(Table());
  std::vector<std::string> sequential_calls = sink.calls;
  // Thread counts, then files read at once: fixed, from a single job, and
  // at the ceiling.
  for (ReadParallelism parallel :
       {ReadParallelism{2, 0}, ReadParallelism{3, 0}, ReadParallelism{8, 0}, ReadParallelism{1, 5},
        ReadParallelism{0, 64}}) {
    SCOPED_TRACE(std::to_string(parallel.jobs) + " jobs, io depth " +
                 std::to_string(parallel.io_depth));
    sink.calls.clear();
    ASSERT_EQ(Run(parallel), RunOutcome::kDone);
    EXPECT_EQ(ReadAll(Table()), sequential);
    EXPECT_EQ(sink.calls, sequential_calls);
  }
}

}  // namespace
}  // namespace nolvar
