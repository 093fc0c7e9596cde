/*
 * Tests how converted trend tables are read back: ParseTrendTable works on bytes already in
 * memory, ReadTrendTable works on a file, and RecordTime turns six date fields into seconds.
 * WrittenTable builds a small table with the converter's own writer, so the read tests check the
 * round trip. The read checks cover series per heading, gaps for blanks, and counts of bad rows
 * and cells. The larger tests check three more things: reading a multi-megabyte file in blocks
 * matches one whole parse, a stop flag empties the result, and a table too large for a capped
 * address space is refused.
 */
#include "trend/trend_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "engine/format/table_writer.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_folder.h"
#include "trend/record_time.h"

namespace nolvar {
namespace {

using testing::TempFolder;

// A table as the converter writes it: slots 0 and 2 chosen, slot 1 blank,
// slot 3 chosen but never measured; the second row has no value at 2.
std::string WrittenTable(const TempFolder& dir) {
  FreqTable freq;
  // Every slot starts at -1; only slots 0, 2 and 3 are set, and slot 1 yields no column at all.
  freq.fill(-1);
  freq[0] = 1952008;
  freq[2] = 1952010;
  freq[3] = 1952011;
  Data first, second;
  // Both rows start with no value anywhere, so slot 3 stays unmeasured in every row and ends up in
  // empty_columns.
  first.fill(NoValue);
  second.fill(NoValue);
  first[0] = -85.25;
  first[2] = 1.5e20;
  second[0] = -60;
  TableFile file;
  EXPECT_TRUE(file.Open(dir.path() / "t.csv"));
  MakeOutpFile(file, 0, freq, Date1{"2011", "07", "08", "10", "01", "49"}, first);
  MakeOutpFile(file, 1, freq, Date1{"2011", "07", "08", "10", "02", "50"}, second);
  EXPECT_TRUE(file.Commit());
  return testing::ReadAll(dir.path() / "t.csv");
}

TEST(ReadTrendTable, GivesOneSeriesPerMeasuredColumnWithGapsForBlanks) {
  TempFolder dir;
  WrittenTable(dir);
  TrendTable table;
  ASSERT_EQ(ReadTrendTable(dir.path() / "t.csv", table), TableFault::kNone);
  ASSERT_EQ(table.times.size(), 2u);
  EXPECT_EQ(table.times[0], *RecordTime("2011", "07", "08", "10", "01", "49"));
  EXPECT_EQ(table.times[1] - table.times[0], 61.0);
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[0].heading, "1952008");
  EXPECT_EQ(table.columns[0].khz, 1952008);
  // The six date fields take columns 0 to 5, so slot 0 lands in column 6 and slot 2 in column 8.
  EXPECT_EQ(table.columns[0].table_column, 6);
  EXPECT_EQ(table.columns[0].values, (std::vector<double>{-85.25, -60}));
  EXPECT_EQ(table.columns[1].table_column, 8);
  EXPECT_EQ(table.columns[1].values[0], 1.5e20);
  EXPECT_TRUE(std::isnan(table.columns[1].values[1])) << "a blank is a gap, not a zero";
  EXPECT_EQ(table.empty_columns, std::vector<std::string>{"1952011"});
  EXPECT_EQ(table.bad_date_rows, 0);
  EXPECT_EQ(table.bad_values, 0);
}

// Rows whose date does not parse are left out and counted once, with the
// first such line; cells that are no number become gaps and are counted.
TEST(ParseTrendTable, LeavesOutRowsWithoutADateAndCountsThem) {
  TrendTable table;
  ASSERT_EQ(ParseTrendTable("Write Time,,,,,            ,Frequency(kHz)\r\n"
                            "Year,Month,Day,Time,Min,Sec,100,200\r\n"
                            "2011,07,08,10,00,00,1,2\r\n"
                            ",,,,,,3,4\r\n"
                            "2011,02,29,10,00,00,5,6\r\n"
                            "\r\n"
                            "2012,02,29,23,59,59.5,x, \r\n"
                            "2012,02,29,23,59,60,7\r\n",
                            table),
            TableFault::kNone);
  EXPECT_EQ(table.times.size(), 3u);
  EXPECT_EQ(table.bad_date_rows, 2);
  EXPECT_EQ(table.first_bad_date_line, 4);
  EXPECT_EQ(table.bad_values, 1);
  EXPECT_EQ(table.first_bad_value_line, 7);
  ASSERT_EQ(table.columns.size(), 2u);
  EXPECT_EQ(table.columns[0].values[0], 1);
  EXPECT_TRUE(std::isnan(table.columns[0].values[1]));
  EXPECT_EQ(table.columns[0].values[2], 7);
  EXPECT_TRUE(std::isnan(table.columns[1].values[2])) << "a short row has gaps at its end";
  // Row 7 is at 23:59:59.5 and row 8 at 23:59:60, half a second apart.
  EXPECT_EQ(table.times[2] - table.times[1], 0.5);
}

TEST(ParseTrendTable, TakesEveryLineEndAndIgnoresFieldsBeyondTheHeading) {
  for (std::string end : {"\r\n", "\n", "\r"}) {
    TrendTable table;
    // The last row has no line end, and "extra,9" lies past the single heading column.
    ASSERT_EQ(ParseTrendTable("Write Time" + end + "Year,Month,Day,Time,Min,Sec,5" + end +
                                  "2011,7,8,10,0,0,-1,extra,9" + end + "2011,7,8,10,0,1,-2",
                              table),
              TableFault::kNone);
    ASSERT_EQ(table.columns.size(), 1u);
    EXPECT_EQ(table.columns[0].values, (std::vector<double>{-1, -2})) << "line end " << end.size();
    EXPECT_EQ(table.bad_values, 0);
  }
}

// A file without the Year,Month,... heading row is no table. The heading row alone, or with no
// frequency columns and no rows, still parses.
TEST(ParseTrendTable, RefusesWhatIsNoConvertedTable) {
  struct Case {
    std::string bytes;
    TableFault fault;
  } cases[] = {
      {"", TableFault::kEmpty},
      {"Model,NOLVAR-20\r\nWrite,2011,07,08,10,01,49\r\n[DATA]\r\n", TableFault::kNotATable},
      {"Write Time\r\n", TableFault::kNotATable},
      {"Year,Month,Day,Time,Min,Sec,7\r\n2011,7,8,10,0,0,1\r\n", TableFault::kNone},
      {"Write Time\r\nYear,Month,Day,Time,Min,Sec\r\n", TableFault::kNone},
  };
  for (const Case& c : cases) {
    TrendTable table;
    EXPECT_EQ(ParseTrendTable(c.bytes, table), c.fault) << c.bytes;
  }
}

TEST(ReadTrendTable, TellsAMissingFileFromAFolder) {
  TempFolder dir;
  TrendTable table;
  EXPECT_EQ(ReadTrendTable(dir.path() / "none.csv", table), TableFault::kMissing);
  // A folder path is told apart from a missing one, and a zero-byte file is reported as empty.
  EXPECT_EQ(ReadTrendTable(dir.path(), table), TableFault::kNotAFile);
  dir.Write("empty.csv", "");
  EXPECT_EQ(ReadTrendTable(dir.path() / "empty.csv", table), TableFault::kEmpty);
}

TEST(RecordTime, TakesRealDatesOnly) {
  struct Case {
    const char* fields[6];
    bool valid;
  } cases[] = {
      {{"1970", "01", "01", "00", "00", "00"}, true},
      {{" 2011", "7", "8 ", "10", "1", "49.25"}, true},
      {{"2000", "02", "29", "23", "59", "60"}, true},
      {{"1900", "02", "29", "00", "00", "00"}, false},
      {{"2011", "04", "31", "00", "00", "00"}, false},
      {{"2011", "13", "01", "00", "00", "00"}, false},
      {{"2011", "07", "08", "24", "00", "00"}, false},
      {{"2011", "07", "08", "10", "60", "00"}, false},
      {{"2011", "07", "08", "10", "00", "61"}, false},
      {{"2011", "07", "08", "10", "00", "-1"}, false},
      {{"2011.5", "07", "08", "10", "00", "00"}, false},
      {{"2011", "07", "08", "10", "00", ""}, false},
      {{"平成23", "07", "08", "10", "00", "00"}, false},
  };
  for (const Case& c : cases) {
    auto f = c.fields;
    EXPECT_EQ(RecordTime(f[0], f[1], f[2], f[3], f[4], f[5]).has_value(), c.valid)
        << f[0] << "-" << f[1] << "-" << f[2] << " " << f[3] << ":" << f[4] << ":" << f[5];
  }
  // Times are seconds since 1970-01-01 with no zone offset. One day is 86400 seconds, plus 1 gives
  // 86401. For 2011-07-08, 188 days past 1293840000 plus 36109 seconds gives 1310119309.
  EXPECT_EQ(*RecordTime("1970", "01", "02", "00", "00", "01"), 86401.0);
  EXPECT_EQ(*RecordTime("2011", "07", "08", "10", "01", "49"), 1310119309.0);
}

}  // namespace
}  // namespace nolvar

namespace nolvar {
namespace {

// A table of several megabytes is read in blocks, their lines on several
// threads at once: what it gives is what parsing its bytes in one piece
// gives, whatever line ends cut the blocks, with the line numbers of the
// whole file, the rows in time order and a stop that leaves nothing.
TEST(ReadTrendTable, ReadsATableOfManyBlocksAsItsBytesParse) {
  // The third heading is blank, so only 100, 200 and 300 become series.
  std::string text = "Write Time\r\nYear,Month,Day,Time,Min,Sec,100,200, ,300\r\n";
  const char* ends[] = {"\r\n", "\n", "\r"};
  for (int r = 0; r < 120000; ++r) {
    // 7919 is prime and does not divide 40000, so minutes run through all 40000 values scattered,
    // days 1 to 28, three times over.
    const int minute = (r * 7919) % 40000;  // out of time order, 28 days
    char row[128];
    // Per row, the 100 column holds -(r%97).25, the 200 column is blank every fifth row and -7.5
    // otherwise, and the 300 column is "x" every third row and 1e3 otherwise.
    std::snprintf(row, sizeof row, "2011,07,%02d,%02d,%02d,%02d,%d.25,%s, ,%s", 1 + minute / 1440,
                  minute / 60 % 24, minute % 60, r % 60, -r % 97, r % 5 == 0 ? " " : "-7.5",
                  r % 3 == 0 ? "x" : "1e3");
    if (r == 50000) std::snprintf(row, sizeof row, "2011,13,01,00,00,00,1,2, ,3");  // no date
    text += row;
    // Cycling the three line ends lets block boundaries fall after each kind.
    text += ends[r % 3];
  }
  TempFolder dir;
  const std::filesystem::path path = dir.Write("big.csv", text);
  TrendTable parsed, read;
  ASSERT_EQ(ParseTrendTable(text, parsed), TableFault::kNone);
  std::vector<std::uint64_t> progress;
  ASSERT_EQ(ReadTrendTable(path, read, nullptr,
                           [&](std::uint64_t done, std::uint64_t) { progress.push_back(done); }),
            TableFault::kNone);
  ASSERT_GT(text.size(), 4u << 20);
  EXPECT_GE(progress.size(), 4u);
  EXPECT_EQ(progress.back(), text.size());
  EXPECT_EQ(read.times, parsed.times);
  // Rows were written out of time order, so equality with the parse plus this check shows both
  // sort by time.
  EXPECT_TRUE(std::is_sorted(read.times.begin(), read.times.end()));
  ASSERT_EQ(read.columns.size(), 3u);
  for (std::size_t c = 0; c < 3; ++c) {
    ASSERT_EQ(read.columns[c].values.size(), parsed.columns[c].values.size());
    for (std::size_t i = 0; i < read.columns[c].values.size(); ++i) {
      const double a = read.columns[c].values[i], b = parsed.columns[c].values[i];
      ASSERT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << c << " " << i;
    }
  }
  EXPECT_EQ(read.bad_date_rows, 1);
  EXPECT_EQ(read.first_bad_date_line, 2 + 50000 + 1);
  EXPECT_EQ(read.bad_values, parsed.bad_values);
  EXPECT_EQ(read.first_bad_value_line, 3) << "row 0's third value is x";
  // The 300 column's only numbers are 1e3, since every "x" is a gap.
  EXPECT_EQ(read.columns[2].lowest, 1000);

  // The flag is already set, so the read stops and must also clear the data read earlier into
  // `read`.
  std::atomic<bool> stop{true};
  EXPECT_EQ(ReadTrendTable(path, read, &stop), TableFault::kCancelled);
  EXPECT_TRUE(read.times.empty());
  EXPECT_TRUE(read.columns.empty());
}

#ifndef _WIN32
// A table whose numbers do not fit in the memory the process may have is
// refused as too large, its memory given back, instead of ending the
// program. Read in a child process whose address space is capped a little
// above what it uses already.
TEST(ReadTrendTable, ATableTooLargeForTheMemoryIsRefused) {
  if (testing::kAddressSanitizer)
    GTEST_SKIP() << "an address-space limit leaves AddressSanitizer no room";
  TempFolder dir;
  {
    std::string text =
        "Write Time,,,,,            ,Frequency(kHz)\r\nYear,Month,Day,Time,Min,Sec"
        ",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\r\n";
    std::string row = "2011,07,08,10,00,00";
    for (int c = 0; c < 20; ++c) row += ",-85.25";
    row += "\r\n";
    std::FILE* f = std::fopen((dir.path() / "big.csv").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    // 300000 rows of 20 doubles at 8 bytes each make 48 MB, twice the 24 MiB headroom the child
    // gets.
    for (int r = 0; r < 300000; ++r) std::fwrite(row.data(), 1, row.size(), f);  // 48 MB of numbers
    std::fclose(f);
  }
  // Forking keeps the address-space cap in the child, so the test process itself is unaffected.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit cap{};
    std::FILE* status = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    // The first field of /proc/self/statm is the process size in pages. Exit code 3 marks a setup
    // failure, apart from 1.
    if (status == nullptr || std::fscanf(status, "%lu", &pages) != 1) _exit(3);
    std::fclose(status);
    cap.rlim_cur = cap.rlim_max =
        pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) + (24 << 20);
    if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(3);
    TrendTable table;
    const TableFault fault = ReadTrendTable(dir.path() / "big.csv", table);
    // _exit leaves at once, without the exit handlers or gtest teardown running in the child.
    _exit(fault == TableFault::kTooLarge && table.times.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Death by a signal means the read crashed instead of returning kTooLarge.
  ASSERT_TRUE(WIFEXITED(status)) << "the reading ended the process, signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "not refused as too large";
}
#endif

}  // namespace
}  // namespace nolvar
