#include "engine/format/meas_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "tests/support/temp_folder.h"

namespace nolvar {
namespace {

using testing::TempFolder;

FreqTable Freq(std::vector<std::string> boxes) {
  std::array<std::string, 20> texts;
  for (std::size_t i = 0; i < boxes.size(); ++i) texts[i] = boxes[i];
  FreqTable freq{};
  EXPECT_EQ(BuildFreqTable(texts, freq), -1);
  return freq;
}

std::string File(const std::string& data_lines,
                 const std::string& write = "Write,2011,07,08,10,01,49") {
  return "Model,NOLVAR\r\n" + write + "\r\nInfo,x\r\n[DATA]\r\nFreq(kHz),Level\r\n" + data_lines;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> boxes;
  bool found;
  std::vector<std::pair<int, double>> values;  // slots with a value; all others NoValue
};

TEST(ReadMeasFile, PicksValuesAtTheChosenFrequencies) {
  const ReaderCase cases[] = {
      {"typical",
       File("1952007,1,0\r\n1952008,-85.25,0\r\n1952009,2,0\r\n"),
       {"1952008", "1952009"},
       true,
       {{0, -85.25}, {1, 2}}},
      {"merge passes over unchosen lines",
       File("1952008,1,0\r\n1952009,2,0\r\n1952010,3,0\r\n"),
       {"1952008", "1952010"},
       true,
       {{0, 1}, {1, 3}}},
      {"stops above the highest chosen",
       File("5,1,0\r\n9,2,0\r\n6,3,0\r\n"),
       {"5", "6"},
       true,
       {{0, 1}}},
      {"a slot below a matched one is not found",
       File("5,1,0\r\n6,2,0\r\n"),
       {"6", "5"},
       true,
       {{1, 1}}},
      {"duplicate slots take successive lines",
       File("5,1,0\r\n5,2,0\r\n5,3,0\r\n"),
       {"5", "5"},
       true,
       {{0, 1}, {1, 2}}},
      {"one line fills one slot",
       File("5,1,0\r\n6,2,0\r\n"),
       {"5", "5", "6"},
       true,
       {{0, 1}, {2, 2}}},
      {"two-field line with a chosen frequency ends the reading",
       File("5,1,0\r\n6,2\r\n7,3,0\r\n"),
       {"5", "6", "7"},
       true,
       {{0, 1}}},
      {"two-field line with an unchosen frequency is passed over",
       File("5,1,0\r\n6,2\r\n7,3,0\r\n"),
       {"5", "7"},
       true,
       {{0, 1}, {1, 3}}},
      {"empty line ends the data", File("5,1,0\r\n\r\n6,2,0\r\n"), {"5", "6"}, true, {{0, 1}}},
      {"value that is not a number ends the reading",
       File("5,abc,0\r\n6,2,0\r\n"),
       {"5", "6"},
       false,
       {}},
      {"blanks around numbers", File(" 5 , -1.5e1 ,0\r\n"), {"5"}, true, {{0, -15}}},
      {"tab is not a number", File("5\t,1,0\r\n6,2,0\r\n"), {"6"}, false, {}},
      {"fraction rounds half to even", File("1952008.5,7,0\r\n"), {"1952008"}, true, {{0, 7}}},
      {"no data section", "Write,2011,07,08,10,01,49\r\n5,1,0\r\n", {"5"}, false, {}},
      {"end right after the data start", "[DATA]", {"5"}, false, {}},
      {"blank boxes never match", File("-1,1,0\r\n5,2,0\r\n"), {"", "5", " "}, true, {{1, 2}}},
      {"a chosen -1 fills the blank boxes too, which hold -1",
       File("-1,1,0\r\n-1,2,0\r\n5,3,0\r\n"),
       {"-1", "", "5"},
       true,
       {{0, 1}, {1, 2}, {2, 3}}},
      {"frequencies alike in their low bits stay apart",
       File("5,1,0\r\n1029,2,0\r\n2053,3,0\r\n3077,4,0\r\n"),
       {"1029", "3077"},
       true,
       {{0, 2}, {1, 4}}},
      {"nothing chosen", File("5,1,0\r\n"), {}, false, {}},
      {"lower-case heads are ordinary lines",
       "write,1,2,3,4,5,6\r\n[data]\r\nh\r\n5,1,0\r\n",
       {"5"},
       false,
       {}},
      {"data start may carry more", "[DATA 17\r\nh\r\n5,1,0\r\n", {"5"}, true, {{0, 1}}},
      {"lone CR ends lines", "Write,a,b,c,d,e,f\r[DATA]\rh\r5,4,0", {"5"}, true, {{0, 4}}},
      {"lone LF stays in the line", File("5\n,1,0\r\n5,2,0\r\n"), {"5"}, false, {}},
  };
  for (const ReaderCase& c : cases) {
    TempFolder dir;
    std::filesystem::path path = dir.Write("f.csv", c.bytes);
    Date1 date1;
    Data data;
    EXPECT_EQ(ReadMeasFile(path, Freq(c.boxes), date1, data), c.found) << c.name;
    Data expected;
    expected.fill(NoValue);
    for (auto [slot, value] : c.values) expected[slot] = value;
    EXPECT_EQ(data, expected) << c.name;
  }
}

TEST(ReadMeasFile, TakesTheWriteTimeAsWritten) {
  const struct {
    const char* name;
    std::string bytes;
    Date1 date1;
  } cases[] = {
      {"leading zeros kept",
       "Write,2011,07,08,10,01,49\r\n",
       {"2011", "07", "08", "10", "01", "49"}},
      {"no write line keeps the previous time", "Info\r\n", {"p0", "p1", "p2", "p3", "p4", "p5"}},
      {"later write line wins",
       "Write,1,2,3,4,5,6\r\nWrite,a,b,c,d,e,f\r\n",
       {"a", "b", "c", "d", "e", "f"}},
      {"write line inside the data is a data line",
       "[DATA]\r\nh\r\nWrite,1,2,3,4,5,6\r\n",
       {"p0", "p1", "p2", "p3", "p4", "p5"}},
      {"short write line leaves fresh slots empty",
       "Write,2011,07\r\n",
       {"2011", "07", "", "", "", ""}},
      {"short line after a full one keeps that line's slots",
       "Write,1,2,3,4,5,6\r\nWrite,a,b\r\n",
       {"a", "b", "3", "4", "5", "6"}},
      {"more than eleven fields empties the year",
       "Write,1,2,3,4,5,6,7,8,9,10,11\r\n",
       {"", "2", "3", "4", "5", "6"}},
      {"bytes copied unchanged",
       std::string("Write,\x82\xa0,\xff,\0,\xe6\x97\xa5,5,6\r\n", 22),
       {"\x82\xa0", "\xff", std::string("\0", 1), "\xe6\x97\xa5", "5", "6"}},
      {"line breaks inside fields are dropped",
       "Write,20\n11,2,3,4,5,6\r\n",
       {"2011", "2", "3", "4", "5", "6"}},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    std::filesystem::path path = dir.Write("f.csv", c.bytes);
    Date1 date1{"p0", "p1", "p2", "p3", "p4", "p5"};
    Data data;
    ReadMeasFile(path, Freq({"5"}), date1, data);
    EXPECT_EQ(date1, c.date1) << c.name;
  }
}

TEST(ReadMeasFile, LongLinesFollowTheSixteenBitLimits) {
  TempFolder dir;
  Date1 date1;
  Data data;
  // A write line over 32767 bytes fails to split: the year is emptied and
  // the other fields come from the file's earlier write line.
  std::string long_write = "Write,9,9,9,9,9,9," + std::string(40000, 'x');
  ReadMeasFile(dir.Write("a.csv", "Write,1,2,3,4,5,6\r\n" + long_write + "\r\n"), Freq({"5"}),
               date1, data);
  EXPECT_EQ(date1, (Date1{"", "2", "3", "4", "5", "6"}));

  // A data line whose second comma lies beyond position 32767 ends the reading
  // even when its frequency is not chosen; without that comma it is passed over.
  std::string far_comma = "4," + std::string(40000, '1') + ",0\r\n";
  std::string no_comma = "4," + std::string(40000, '1') + "\r\n";
  EXPECT_FALSE(ReadMeasFile(dir.Write("b.csv", File(far_comma + "5,1,0\r\n")), Freq({"3", "5"}),
                            date1, data));
  EXPECT_TRUE(ReadMeasFile(dir.Write("c.csv", File(no_comma + "5,1,0\r\n")), Freq({"3", "5"}),
                           date1, data));
  EXPECT_EQ(data[1], 1);
}

TEST(ReadMeasFile, EntriesThatAreNotFilesYieldNothing) {
  TempFolder dir;
  std::filesystem::create_directory(dir.path() / "d.csv");
  Date1 date1{"keep", "", "", "", "", ""};
  Data data;
  EXPECT_FALSE(ReadMeasFile(dir.path() / "d.csv", Freq({"5"}), date1, data));
  EXPECT_FALSE(ReadMeasFile(dir.path() / "missing.csv", Freq({"5"}), date1, data));
  EXPECT_EQ(date1[0], "keep");
  for (double v : data) EXPECT_EQ(v, NoValue);
}

// Why a file gave no value, and where: the line at which the reading ended
// (the helper File() puts the data lines from line 6 on).
TEST(MeasFileReader, SaysWhyAFileGaveNoValue) {
  const struct {
    const char* name;
    std::string bytes;  // empty: make a folder instead
    ReadEnd end;
    std::uint32_t line;
  } cases[] = {
      {"a value", File("5,1,0\r\n"), ReadEnd::kValue, 0},
      {"no data section", "Write,1,2,3,4,5,6\r\n5,1,0\r\n", ReadEnd::kNoDataSection, 0},
      {"the file ends after the data line", "Write,1,2,3,4,5,6\r\n[DATA]\r\n",
       ReadEnd::kEndAfterDataLine, 0},
      {"the file ends at the data line", "[DATA]", ReadEnd::kEndAfterDataLine, 0},
      {"a frequency that is not a number", File("4,1,0\r\nx,1,0\r\n5,1,0\r\n"),
       ReadEnd::kBadFrequency, 7},
      {"a frequency out of range", File("99999999999,1,0\r\n"), ReadEnd::kBadFrequency, 6},
      {"the end mark before any chosen line", File("4,1,0\r\n[END]\r\n"), ReadEnd::kBadFrequency,
       7},
      {"a chosen value that is empty", File("4,1,0\r\n5,,0\r\n"), ReadEnd::kBadValue, 7},
      {"a chosen value without the comma after it", File("5,1\r\n"), ReadEnd::kBadValue, 6},
      {"a chosen value that is not a number", File("5,1.2.3,0\r\n"), ReadEnd::kBadValue, 6},
      {"no chosen frequency", File("4,1,0\r\n6,1,0\r\n5,1,0\r\n"), ReadEnd::kNoChosenFrequency, 0},
      {"data lines that all lie below", File("3,1,0\r\n4,1,0\r\n"), ReadEnd::kNoChosenFrequency, 0},
      {"not a regular file", "", ReadEnd::kNotRegular, 0},
      // A comma the splitter needs beyond byte 32767 is not a bad frequency.
      {"the second comma of a chosen line beyond byte 32767",
       File("5," + std::string(40000, '1') + ",0\r\n"), ReadEnd::kFarComma, 6},
      {"the second comma of an unchosen line beyond byte 32767",
       File("4,1,0\r\n4," + std::string(40000, '1') + ",0\r\n5,1,0\r\n"), ReadEnd::kFarComma, 7},
      {"the first comma beyond byte 32767", File(std::string(40000, '5') + ",1,0\r\n"),
       ReadEnd::kFarComma, 6},
      // LF alone ends no line: the whole file is one line, or the data
      // section is not where the lines are.
      {"LF line ends", "Model,NOLVAR\nWrite,1,2,3,4,5,6\n[DATA]\nFreq\n5,1,0\n",
       ReadEnd::kLoneLineFeeds, 1},
      {"LF line ends after a CR LF line",
       "Model,NOLVAR\r\nWrite,1,2,3,4,5,6\n[DATA]\nFreq\n5,1,0\n", ReadEnd::kLoneLineFeeds, 2},
      {"LF line ends from the data line on", "Model,NOLVAR\r\n[DATA]\nFreq\n5,1,0\n",
       ReadEnd::kLoneLineFeeds, 2},
  };
  MeasFileReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    std::filesystem::path path = dir.path() / "f.csv";
    if (c.bytes.empty()) {
      std::filesystem::create_directory(path);
    } else {
      dir.Write("f.csv", c.bytes);
    }
    MeasReading r = reader.Read(path, Freq({"5"}));
    EXPECT_EQ(r.found, c.end == ReadEnd::kValue);
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.line, c.line);
  }
  TempFolder dir;
  const MeasReading missing = reader.Read(dir.path() / "missing.csv", Freq({"5"}));
  EXPECT_EQ(missing.end, ReadEnd::kNotOpened);
  EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);
#ifdef __linux__
  // Reading this process's memory from its start fails with EIO.
  std::filesystem::create_symlink("/proc/self/mem", dir.path() / "error.csv");
  const MeasReading error = reader.Read(dir.path() / "error.csv", Freq({"5"}));
  EXPECT_EQ(error.end, ReadEnd::kReadError);
  EXPECT_EQ(error.line, 1u);
  EXPECT_EQ(error.error, std::errc::io_error);
#endif
}

// A file that gave a value tells why its reading ended before its natural
// end, since the chosen slots after that line stay blank.
TEST(MeasFileReader, SaysWhyAReadingThatGaveAValueEndedEarly) {
  const struct {
    const char* name;
    std::string bytes;
    ReadEnd end;
    std::uint32_t line;
  } cases[] = {
      {"a line above the chosen ones", File("5,1,0\r\n6,1,0\r\n9,1,0\r\n7,x,0\r\n"),
       ReadEnd::kValue, 0},
      {"the end of the file, a chosen frequency missing", File("5,1,0\r\n"), ReadEnd::kValue, 0},
      {"a chosen value that is not a number", File("5,1,0\r\n6,x,0\r\n7,1,0\r\n"),
       ReadEnd::kBadValue, 7},
      {"a frequency that is not a number", File("5,1,0\r\n[END]\r\n6,1,0\r\n"),
       ReadEnd::kBadFrequency, 7},
      {"a comma beyond byte 32767", File("5,1,0\r\n6," + std::string(40000, '1') + ",0\r\n"),
       ReadEnd::kFarComma, 7},
  };
  MeasFileReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    MeasReading r = reader.Read(dir.Write("f.csv", c.bytes), Freq({"5", "6", "7"}));
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.data[0], 1);
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.line, c.line);
  }
}

// Records what VisitRange hands over.
class Lines : public RangeVisitor {
 public:
  void Line(std::int32_t f, double value) override { got.emplace_back(f, value); }
  std::vector<std::pair<std::int32_t, double>> got;
};

// The table of a conversion whose boxes hold every kHz of [low, high].
FreqTable EveryKHz(std::int32_t low, std::int32_t high) {
  std::vector<std::string> boxes;
  for (std::int32_t f = low; f <= high; ++f) boxes.push_back(std::to_string(f));
  return Freq(boxes);
}

// VisitRange must hand over exactly the values a conversion of every kHz
// of the range would store, and end where it ends. `what` names the case.
void ExpectSameAsConversion(MeasFileReader& reader, const std::filesystem::path& path,
                            std::int32_t low, std::int32_t high, const std::string& what) {
  SCOPED_TRACE(what);
  Lines lines;
  const RangeReading visit = reader.VisitRange(path.c_str(), low, high, lines);
  const MeasReading read = reader.Read(path, EveryKHz(low, high));
  Data visited;
  visited.fill(NoValue);
  for (auto [f, value] : lines.got) {
    ASSERT_TRUE(f >= low && f <= high) << f;
    ASSERT_EQ(visited[f - low], NoValue) << "twice " << f;
    visited[f - low] = value;
  }
  EXPECT_EQ(visited, read.data);
  EXPECT_EQ(visit.lines, lines.got.size());
  EXPECT_EQ(visit.lines > 0, read.found);
  EXPECT_EQ(visit.end, read.end);
  EXPECT_EQ(visit.line, read.line);
}

TEST(MeasFileReader, VisitRangeTakesTheLinesOfTheRange) {
  const struct {
    const char* name;
    std::string bytes;
    std::int32_t low, high;
    std::vector<std::pair<std::int32_t, double>> lines;
    ReadEnd end;
    std::uint32_t line;
  } cases[] = {
      {"both ends included, lines outside left",
       File("3,1,0\r\n4,2,0\r\n5,3,0\r\n6,4,0\r\n7,5,0\r\n"),
       4,
       6,
       {{4, 2}, {5, 3}, {6, 4}},
       ReadEnd::kValue,
       0},
      {"one kHz", File("3,1,0\r\n4,2,0\r\n5,3,0\r\n"), 4, 4, {{4, 2}}, ReadEnd::kValue, 0},
      {"stops after the first line above",
       File("4,1,0\r\n9,2,0\r\n5,3,0\r\n"),
       4,
       6,
       {{4, 1}},
       ReadEnd::kValue,
       0},
      {"a bad value below the range does not matter",
       File("3,x,0\r\n4,1,0\r\n"),
       4,
       6,
       {{4, 1}},
       ReadEnd::kValue,
       0},
      {"a bad value in the range ends it, with the line",
       File("4,1,0\r\n5,x,0\r\n6,3,0\r\n"),
       4,
       6,
       {{4, 1}},
       ReadEnd::kBadValue,
       7},
      {"a value without the comma after it ends it",
       File("4,1,0\r\n5,2\r\n"),
       4,
       6,
       {{4, 1}},
       ReadEnd::kBadValue,
       7},
      {"a bad frequency ends it, with the line",
       File("4,1,0\r\n[END]\r\n5,2,0\r\n"),
       4,
       6,
       {{4, 1}},
       ReadEnd::kBadFrequency,
       7},
      {"a repeated frequency is passed over, value unread",
       File("4,1,0\r\n4,x,0\r\n3,x,0\r\n5,2,0\r\n"),
       4,
       6,
       {{4, 1}, {5, 2}},
       ReadEnd::kValue,
       0},
      {"nothing in the range",
       File("3,1,0\r\n7,1,0\r\n"),
       4,
       6,
       {},
       ReadEnd::kNoChosenFrequency,
       0},
      {"a comma beyond byte 32767 ends it, with the line",
       File("4,1,0\r\n5," + std::string(40000, '1') + ",0\r\n6,3,0\r\n"),
       4,
       6,
       {{4, 1}},
       ReadEnd::kFarComma,
       7},
      {"no data section", "Write,1,2,3,4,5,6\r\n4,1,0\r\n", 4, 6, {}, ReadEnd::kNoDataSection, 0},
      {"LF line ends",
       "Write,1,2,3,4,5,6\n[DATA]\nh\n4,1,0\n",
       4,
       6,
       {},
       ReadEnd::kLoneLineFeeds,
       1},
      {"the file ends after the data line", "[DATA]\r\n", 4, 6, {}, ReadEnd::kEndAfterDataLine, 0},
      {"the widest range",
       File("-2147483648,1,0\r\n0,2,0\r\n2147483647,3,0\r\n"),
       std::numeric_limits<std::int32_t>::min(),
       std::numeric_limits<std::int32_t>::max(),
       {{std::numeric_limits<std::int32_t>::min(), 1}, {0, 2}, {2147483647, 3}},
       ReadEnd::kValue,
       0},
  };
  MeasFileReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    std::filesystem::path path = dir.Write("f.csv", c.bytes);
    Lines lines;
    RangeReading r = reader.VisitRange(path.c_str(), c.low, c.high, lines);
    EXPECT_EQ(lines.got, c.lines);
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.line, c.line);
    EXPECT_FALSE(r.stopped);
    if (std::int64_t{c.high} - c.low < 20)
      ExpectSameAsConversion(reader, path, c.low, c.high, c.name);
  }
  TempFolder dir;
  Lines lines;
  EXPECT_EQ(reader.VisitRange((dir.path() / "none.csv").c_str(), 4, 6, lines).end,
            ReadEnd::kNotOpened);
  std::filesystem::create_directory(dir.path() / "d.csv");
  EXPECT_EQ(reader.VisitRange((dir.path() / "d.csv").c_str(), 4, 6, lines).end,
            ReadEnd::kNotRegular);
}

// Files made of lines that test every rule of the reader, in random order,
// against a conversion of every kHz of random ranges.
TEST(MeasFileReader, VisitRangeEndsWhereAConversionEnds) {
  const std::vector<std::string> pieces = {"3,1,0", "4,2,0",   "5,3,0",  "6,-4.5,0", "7,5,0",
                                           "8,6,0", "5,7,0",   "4,8",    "6,,0",     "5,x,0",
                                           "[END]", "",        " 6 ,9,", "6.5,10,0", "5.5,11,0",
                                           "x,1,0", "Write,1", "[DATA]", "7,1e2,0",  "4,12,1,2,3"};
  std::mt19937 rng(20261213);
  MeasFileReader reader;
  TempFolder dir;
  for (int k = 0; k < 3000; ++k) {
    std::string data;
    const int n = static_cast<int>(rng() % 8);
    for (int i = 0; i < n; ++i) data += pieces[rng() % pieces.size()] + "\r\n";
    std::string bytes = rng() % 10 == 0 ? data : File(data);
    if (rng() % 4 == 0 && !bytes.empty()) bytes.pop_back();  // a lone CR at the end
    // A new file each time: rewriting one file makes the file system flush it.
    const std::filesystem::path path = dir.Write(std::to_string(k) + ".csv", bytes);
    const std::int32_t low = 2 + static_cast<std::int32_t>(rng() % 6);
    const std::int32_t high = low + static_cast<std::int32_t>(rng() % 5);
    ExpectSameAsConversion(reader, path, low, high, bytes);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(MeasFileReader, VisitRangeStopsWhenAsked) {
  TempFolder dir;
  const std::filesystem::path path = dir.Write("f.csv", File("4,1,0\r\n5,2,0\r\n"));
  MeasFileReader reader;
  Lines lines;
  std::atomic<bool> stop{true};
  RangeReading r = reader.VisitRange(path.c_str(), 4, 6, lines, &stop);
  EXPECT_TRUE(r.stopped);
  EXPECT_TRUE(lines.got.empty());
  stop = false;
  r = reader.VisitRange(path.c_str(), 4, 6, lines, &stop);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.lines, 2u);
}

}  // namespace
}  // namespace nolvar
