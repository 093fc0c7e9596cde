/*
 * Tests the CSV table writer. Table opens a TableFile in a temporary folder, passes each row to
 * MakeOutpFile with a counter that rises from 0, commits, and reads the text back, so each test
 * compares the whole written table. Values builds a Data row in which every slot is NoValue except
 * the chosen ones. The TableFile tests check two things: the target keeps its older contents until
 * Commit, and Open refuses a folder or a path whose parent folder is missing.
 */
#include "engine/format/table_writer.h"

#include <gtest/gtest.h>

#include "engine/conversion.h"
#include "tests/support/temp_folder.h"

namespace nolvar {
namespace {

using testing::ReadAll;
using testing::TempFolder;

std::string Table(const FreqTable& freq, const std::vector<std::pair<Date1, Data>>& rows) {
  TempFolder dir;
  std::filesystem::path path = dir.path() / "t.csv";
  TableFile file;
  EXPECT_TRUE(file.Open(path));
  std::int32_t counter = 0;
  // The counter starts at 0 and rises by one per row; the first test shows that the two heading
  // lines come out only once, before the first row.
  for (const auto& [date1, data] : rows) MakeOutpFile(file, counter++, freq, date1, data);
  EXPECT_TRUE(file.Commit());
  return ReadAll(path);
}

Data Values(std::vector<std::pair<int, double>> values) {
  Data data;
  // Slots left unset print as a lone space between commas in the expected tables.
  data.fill(NoValue);
  for (auto [slot, v] : values) data[slot] = v;
  return data;
}

TEST(MakeOutpFile, WritesHeadersBeforeTheFirstRowOnly) {
  FreqTable freq;
  // A slot holding -1 gets an empty heading, as slot 1 and slots 3 to 19 show in the second
  // heading line.
  freq.fill(-1);
  freq[0] = 0;
  freq[2] = 1952008;
  Date1 date1{"2011", "07", "08", "10", "01", "49"};
  // The second row has an empty Date1, so its six date fields are empty; 1e-7 prints as 1E-07, and
  // slot 19 comes after eighteen blanks.
  std::string table = Table(freq, {{date1, Values({{0, -85.25}, {2, -1E+50}})},
                                   {Date1{}, Values({{1, 1e-7}, {19, 1.5e20}})}});
  EXPECT_EQ(table,
            "Write Time,,,,,            ,Frequency(kHz)\r\n"
            "Year,Month,Day,Time,Min,Sec,0,,1952008,,,,,,,,,,,,,,,,,\r\n"
            "2011,07,08,10,01,49,-85.25, ,-1E+50, , , , , , , , , , , , , , , , , \r\n"
            ",,,,,, ,1E-07, , , , , , , , , , , , , , , , , ,1.5E+20\r\n");
}

// Equal neighbours share one text; a blank, a different value or a zero of
// the other sign in between must not carry an older text forward.
TEST(MakeOutpFile, RepeatedValuesKeepTheirOwnText) {
  FreqTable freq;
  freq.fill(7);
  Data row = Values({{0, -93.2},
                     {1, -93.2},
                     {3, -93.2},
                     {4, 1e20},
                     {5, 1e20},
                     {6, 0.0},
                     {7, -0.0},
                     {8, 2.5},
                     {9, -93.2},
                     {10, -93.2}});
  std::string table = Table(freq, {{Date1{}, row}});
  // Unset slot 2 gives " ", both 0.0 and -0.0 print "0", and the loop adds blanks for slots 11 to
  // 19.
  std::string want = "\r\n,,,,,,-93.2,-93.2, ,-93.2,1E+20,1E+20,0,0,2.5,-93.2,-93.2";
  for (int i = 11; i < 20; ++i) want += ", ";
  EXPECT_NE(table.find(want + "\r\n"), std::string::npos) << table;
}

TEST(MakeOutpFile, AllBlankSlotsGiveTwentyEmptyHeadings) {
  FreqTable freq;
  freq.fill(-1);
  // As the blank row checked below shows, this value in slot 0 prints as a blank.
  std::string table = Table(freq, {{Date1{}, Values({{0, -2.0000001E+50}})}});
  EXPECT_NE(table.find("Year,Month,Day,Time,Min,Sec,,,,,,,,,,,,,,,,,,,,\r\n"), std::string::npos);
  std::string blank_row = ",,,,,, ";
  for (int i = 1; i < 20; ++i) blank_row += ", ";
  EXPECT_NE(table.find("\n" + blank_row + "\r\n"), std::string::npos);
}

TEST(TableFile, KeepsTheOlderFileUntilCommit) {
  TempFolder dir;
  std::filesystem::path path = dir.Write("t.csv", "older");
  {
    TableFile file;
    ASSERT_TRUE(file.Open(path));
    file.Write("newer");
    EXPECT_EQ(ReadAll(path), "older");
  }  // abandoned: the temporary file goes, the older table stays
  EXPECT_EQ(ReadAll(path), "older");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  TableFile file;
  ASSERT_TRUE(file.Open(path));
  file.Write("newer");
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(ReadAll(path), "newer");
  // Commit has put the new text in place of t.csv, so the folder holds one entry again.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(TableFile, RefusesAFolderOrAMissingParent) {
  TempFolder dir;
  std::filesystem::create_directory(dir.path() / "t.csv");
  TableFile file;
  EXPECT_FALSE(file.Open(dir.path() / "t.csv"));
  TableFile other;
  EXPECT_FALSE(other.Open(dir.path() / "missing" / "t.csv"));
}

}  // namespace
}  // namespace nolvar
