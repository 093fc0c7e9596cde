// Names that are not valid text in the system's encoding (UTF-8 here): a
// data folder, measurement files and an output name holding 0xFF, a lone
// continuation byte or Shift_JIS bytes. They are listed, read, written,
// reported and stored in parameter files by their bytes.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/folder_listing.h"
#include "tests/faults/fault_support.h"

namespace nolvar {
namespace {

using namespace nolvar::testing;
using Path = std::filesystem::path;

const std::string kFolder = "data\xff\xfe";
const std::string kFirst = "20110101000000\xff.csv";
const std::string kSecond = "20110101000100\x82\xa0\x83\x4a.csv";  // Shift_JIS "あカ"
const std::string kOut = "out\x80\xff";

class NameFaultsTest : public ::testing::Test {
 protected:
  NameFaultsTest() : data_(dir_.path() / kFolder) {
    std::filesystem::create_directories(data_);
    std::ofstream(data_ / kFirst, std::ios::binary) << Meas("2011,01,01,00,00,00", "5,1,0\r\n");
    std::ofstream(data_ / kSecond, std::ios::binary) << Meas("2011,01,01,00,01,00", "5,2,0\r\n");
  }

  Path TablePath() const { return data_ / "ConvFile" / (kOut + ".csv"); }
  std::vector<std::string> Args(std::vector<std::string> more) const {
    std::vector<std::string> args = {
        "--start", "20110101000000", "--end", "20110101235959", "--freq", "5", "--out", kOut};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  TempFolder dir_;
  Path data_;
};

std::string TwoRows() {
  std::string blanks;
  for (int i = 1; i < 20; ++i) blanks += ", ";
  return "Write Time,,,,,            ,Frequency(kHz)\r\nYear,Month,Day,Time,Min,Sec,5" +
         std::string(19, ',') + "\r\n2011,01,01,00,00,00,1" + blanks + "\r\n2011,01,01,00,01,00,2" +
         blanks + "\r\n";
}

TEST_F(NameFaultsTest, TheListingKeepsTheBytesOfEveryName) {
  std::error_code ec;
  EXPECT_EQ(ListDataFolder(data_, ListPattern::kCsv, ec), (std::vector<Path>{kFirst, kSecond}));
  EXPECT_FALSE(ec);
}

TEST_F(NameFaultsTest, BatchConverterConvertsAndNamesTheTableByItsBytes) {
  ChildResult r = RunConvert(Args({"--folder", data_.string()}));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadAll(TablePath()), TwoRows());
  EXPECT_EQ(r.out, TablePath().string() + "\n");
}

TEST_F(NameFaultsTest, AFailureMessageCarriesTheNameAsItIs) {
  std::ofstream(data_ / "ConvFile") << "a file";
  ChildResult r = RunConvert(Args({"--folder", data_.string()}));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("出力ファイルを作成できません！ " + TablePath().string()), std::string::npos)
      << r.err;
}

TEST_F(NameFaultsTest, AParameterFileStoresAndRestoresTheFolderByItsBytes) {
  const Path params = dir_.path() / ("params\xff.txt");
  ChildResult r = RunConvert(Args({"--folder", data_.string(), "--save-params", params.string()}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(ReadAll(params).find(kFolder + "\r\n"), std::string::npos);
  std::filesystem::remove(TablePath());

  r = RunConvert({"--params", params.string(), "--out", kOut});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(ReadAll(TablePath()), TwoRows());
}

}  // namespace
}  // namespace nolvar
