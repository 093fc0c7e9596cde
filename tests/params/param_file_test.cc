#include "params/param_file.h"

#include <gtest/gtest.h>

#include "tests/params/fake_param_view.h"
#include "tests/support/temp_folder.h"

namespace nolvar {
namespace {

using testing::FakeParamView;
using testing::ReadAll;
using testing::TempFolder;

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\r\n";
  return s;
}

std::vector<std::string> ParamLines(std::string drive, std::string folder, std::string times) {
  std::vector<std::string> lines{drive, folder, times};
  for (int i = 0; i < 20; ++i) lines.push_back(std::to_string(1952000 + i));
  return lines;
}

TEST(ParamFile, RoundTripsAllTwentyFourValuesByteForByte) {
  TempFolder dir;
  FakeParamView source;
  source.drive = "/media/usb 0";
  source.folder = "/media/usb 0/\xe6\xb8\xac\xe5\xae\x9a \x91\xaa";  // UTF-8 and CP932 bytes alike
  source.time = {" 2011 ", ""};
  for (int i = 0; i < 20; ++i) source.freq[i] = i % 3 ? std::to_string(i) : (i % 2 ? " " : "");
  std::filesystem::path path = dir.path() / "p.txt";
  ASSERT_TRUE(WriteParamFile(path, source));
  EXPECT_EQ(
      ReadAll(path),
      Lines({source.drive, source.folder, " 2011 ,", "", "1",  "2",  " ", "4",  "5",  "", "7", "8",
             " ",          "10",          "11",      "", "13", "14", " ", "16", "17", "", "19"}));

  FakeParamView target;
  ReadParamFile(path, target);
  EXPECT_EQ(target.drive, source.drive);
  EXPECT_EQ(target.folder, source.folder);
  EXPECT_EQ(target.time, source.time);
  EXPECT_EQ(target.freq, source.freq);
  ASSERT_TRUE(WriteParamFile(dir.path() / "again.txt", target));
  EXPECT_EQ(ReadAll(dir.path() / "again.txt"), ReadAll(path));
}

TEST(ParamFile, ReadingStopsAtTheFirstFailureAndKeepsWhatWasApplied) {
  using Why = ParamFileEnd::Why;
  const std::string long_line(kMaxParamLine + 1, '5');
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> log;  // settings made, in order
    Why why;                       // where and why the reading stopped
    int line;
  } cases[] = {
      {"bad drive: nothing after line 1",
       Lines(ParamLines("bad", "/d", "1,2")),
       {"drive bad"},
       Why::kDriveRefused,
       1},
      {"missing folder: nothing after line 2",
       Lines(ParamLines("/", "gone", "1,2")),
       {"drive /", "folder gone"},
       Why::kFolderRefused,
       2},
      {"short file: boxes up to the last line",
       Lines({"/", "/d", "1,2", "a", "b"}),
       {"drive /", "folder /d", "time0 1", "time1 2", "freq0 a", "freq1 b"},
       Why::kShort,
       6},
      {"empty file", "", {}, Why::kShort, 1},
      {"line 3 with one field",
       Lines({"/", "/d", "1"}),
       {"drive /", "folder /d", "time0 1", "time1 "},
       Why::kShort,
       4},
      {"line 3 with three fields",
       Lines({"/", "/d", "1,2,3"}),
       {"drive /", "folder /d", "time0 1", "time1 2"},
       Why::kShort,
       4},
      {"line 3 with four fields",
       Lines({"/", "/d", "1,2,3,4"}),
       {"drive /", "folder /d", "time0 1", "time1 2"},
       Why::kShort,
       4},
      {"line 3 with five fields empties both",
       Lines({"/", "/d", "1,2,3,4,5"}),
       {"drive /", "folder /d", "time0 ", "time1 "},
       Why::kShort,
       4},
      {"a time holding a comma splits differently",
       Lines({"/", "/d", "20,11,2"}),
       {"drive /", "folder /d", "time0 20", "time1 11"},
       Why::kShort,
       4},
      {"lone CR ends a line too",
       "/\r/d\r1,2\rx",
       {"drive /", "folder /d", "time0 1", "time1 2", "freq0 x"},
       Why::kShort,
       5},
      {"a line over 1 MiB",
       Lines({"/", "/d", "1,2", "7", long_line, "8"}),
       {"drive /", "folder /d", "time0 1", "time1 2", "freq0 7"},
       Why::kLineTooLong,
       5},
      {"a first line over 1 MiB", long_line, {}, Why::kLineTooLong, 1},
      {"every line", Lines(ParamLines("/", "/d", "1,2")),
       [] {
         std::vector<std::string> log{"drive /", "folder /d", "time0 1", "time1 2"};
         for (int i = 0; i < 20; ++i) {
           log.push_back("freq" + std::to_string(i) + " " + std::to_string(1952000 + i));
         }
         return log;
       }(),
       Why::kComplete, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    FakeParamView view;
    view.bad_drives = {"bad"};
    view.bad_folders = {"gone"};
    const ParamFileEnd end = ReadParamFile(dir.Write("p.txt", c.bytes), view);
    EXPECT_EQ(view.log, c.log);
    EXPECT_EQ(end.why, c.why);
    EXPECT_EQ(end.line, c.line);
    EXPECT_FALSE(end.error);
  }
}

TEST(ParamFile, ALineBreakInsideABoxShiftsTheLinesThatFollow) {
  TempFolder dir;
  FakeParamView source;
  source.freq[0] = "1\r\n2";
  WriteParamFile(dir.path() / "p.txt", source);
  FakeParamView target;
  ReadParamFile(dir.path() / "p.txt", target);
  EXPECT_EQ(target.freq[0], "1");
  EXPECT_EQ(target.freq[1], "2");
  EXPECT_EQ(target.freq[2], "f1");
  EXPECT_EQ(target.freq[19], "f18");
}

TEST(ParamFile, MissingFileChangesNothing) {
  TempFolder dir;
  FakeParamView view;
  EXPECT_EQ(ReadParamFile(dir.path() / "none.txt", view).why, ParamFileEnd::Why::kNotAFile);
  // A folder is no parameter file.
  EXPECT_EQ(ReadParamFile(dir.path(), view).why, ParamFileEnd::Why::kNotAFile);
  EXPECT_TRUE(view.log.empty());
}

TEST(ParamFile, AFailedWriteLeavesTheOlderFileAsItWas) {
  TempFolder dir;
  FakeParamView view;
  EXPECT_FALSE(WriteParamFile(dir.path() / "missing" / "p.txt", view));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));

  std::filesystem::create_directory(dir.path() / "p.txt");  // cannot be replaced by a file
  EXPECT_FALSE(WriteParamFile(dir.path() / "p.txt", view));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "p.txt"));

  std::filesystem::path kept = dir.Write("kept.txt", "older");
  ASSERT_TRUE(WriteParamFile(kept, view));
  EXPECT_EQ(ReadAll(kept).substr(0, 3), "/\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

}  // namespace
}  // namespace nolvar
