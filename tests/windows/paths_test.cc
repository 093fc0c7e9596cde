// Paths on Windows: Japanese folder and file names and a data folder at the
// root of a drive, through the listing, the run and the table.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "engine/conversion.h"
#include "engine/defaults.h"
#include "engine/platform/folder_listing.h"
#include "engine/platform/path_text.h"
#include "params/drive_text.h"
#include "tests/support/meas_files.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_folder.h"
#include "tests/windows/windows_support.h"

namespace nolvar {
namespace {

using testing::Bytes;
using testing::Meas;
using testing::ReadAll;
using testing::RecordingSink;
using testing::Table;
using testing::TempFolder;
using testing::U8;
using testing::WriteBytes;

// Runs one conversion the way the window would: default start and end texts, the single frequency
// box "5" (the column Table() expects), and the folder's XML and CSV names as listed, reported
// into a throwaway sink; the listing's error code is not read.
RunOutcome Convert(const std::filesystem::path& folder, const std::filesystem::path& out_name) {
  std::error_code ec;
  ConvertRequest request;
  request.StartText = kDefaultStartText;
  request.EndText = kDefaultEndText;
  request.FreqTexts[0] = "5";
  request.OutName = out_name;
  request.DataFolder = folder;
  request.FileNames = ListDataFolder(folder, ListPattern::kXmlAndCsv, ec);
  RecordingSink sink;
  return RunConversion(request, sink);
}

// A folder that already ends in a separator (a drive root, a share, or a trailing backslash) gets
// the name appended directly; any other folder gets one backslash first, so "C:\data" plus
// "ConvFile" gives "C:\data\ConvFile".
TEST(JoinName, KeepsOneSeparatorAfterADriveRoot) {
  struct Case {
    std::wstring folder, name, joined;
  };
  for (const Case& c : {
           Case{L"C:\\", L"ConvFile", L"C:\\ConvFile"},
           Case{L"C:/", L"ConvFile", L"C:/ConvFile"},
           Case{L"C:\\data", L"ConvFile", L"C:\\data\\ConvFile"},
           Case{L"C:\\data\\", L"ConvFile", L"C:\\data\\ConvFile"},
           Case{L"\\\\server\\share\\", L"x.csv", L"\\\\server\\share\\x.csv"},
           Case{L"C:\\\u6e2c\u5b9a", L"\u7d50\u679c.csv", L"C:\\\u6e2c\u5b9a\\\u7d50\u679c.csv"},
       }) {
    // The native wide strings are compared, so the separator's kind counts: "C:/" must keep its
    // forward slash and gain none.
    EXPECT_EQ(JoinName(c.folder, c.name).native(), c.joined);
  }
}

// Windows names are UTF-16 and case-insensitive: ASCII letters fold to
// lower case, other characters go by their UTF-16 units.
TEST(ListDataFolder, ListsWideNamesInFoldedOrder) {
  TempFolder dir;
  // The decoys (e.csvx, d.txt, 測定.xml.txt, and the folder dir.csv made below) appear in neither
  // list, so only files whose last extension is exactly csv or xml, in any case, are listed.
  for (const char8_t* name : {u8"b.csv", u8"A.CSV", u8"_x.csv", u8"c.Xml", u8"d.txt", u8"e.csvx",
                              u8"日.csv", u8".csv", u8"ア.CSV", u8"Z.csv", u8"測定.xml.txt"}) {
    WriteBytes(dir.path() / U8(name), "x");
  }
  std::filesystem::create_directory(dir.path() / "dir.csv");
  std::error_code ec;
  auto names = [&](ListPattern pattern) {
    std::vector<std::string> listed;
    for (const auto& p : ListDataFolder(dir.path(), pattern, ec)) listed.push_back(PathToUtf8(p));
    return listed;
  };
  // Folding puts "_x.csv" before "A.CSV" because '_' (0x5F) sorts below a lower-case 'a' (0x61),
  // and "Z.csv" after "b.csv"; ア (U+30A2) comes before 日 (U+65E5) by their UTF-16 units.
  EXPECT_EQ(names(ListPattern::kCsv),
            (std::vector<std::string>{".csv", "_x.csv", "A.CSV", "b.csv", "Z.csv",
                                      Bytes(u8"ア.CSV"), Bytes(u8"日.csv")}));
  // c.Xml is merged into the same folded order, between b and Z, not appended after the CSV files.
  EXPECT_EQ(names(ListPattern::kXmlAndCsv),
            (std::vector<std::string>{".csv", "_x.csv", "A.CSV", "b.csv", "c.Xml", "Z.csv",
                                      Bytes(u8"ア.CSV"), Bytes(u8"日.csv")}));
  EXPECT_FALSE(ec);
}

TEST(JapaneseNames, ConvertAFolderOfJapaneseFilesIntoAJapaneseTable) {
  TempFolder dir;
  std::filesystem::path folder = dir.path() / U8(u8"測定データ");
  std::filesystem::create_directory(folder);
  WriteBytes(folder / U8(u8"20110102030405_測定.csv"), Meas("2011,01,02,03,04,05", "5,1.5,0\r\n"));
  WriteBytes(folder / U8(u8"20110102030406_第2回.CSV"), Meas("2011,01,02,03,04,06", "5,2.5,0\r\n"));
  WriteBytes(folder / U8(u8"メモ.txt"), "not listed");

  std::error_code ec;
  EXPECT_EQ(ListDataFolder(folder, ListPattern::kXmlAndCsv, ec),
            (std::vector<std::filesystem::path>{U8(u8"20110102030405_測定.csv"),
                                                U8(u8"20110102030406_第2回.CSV")}));
  // The output name 結果 becomes 結果.csv in a ConvFile folder created inside the Japanese data
  // folder.
  ASSERT_EQ(Convert(folder, U8(u8"結果")), RunOutcome::kDone);
  // Each row is the date and time from the file's header followed by its value at frequency 5, in
  // listing order.
  EXPECT_EQ(ReadAll(folder / U8(u8"ConvFile") / U8(u8"結果.csv")),
            Table({"2011,01,02,03,04,05,1.5", "2011,01,02,03,04,06,2.5"}));
}

// A drive whose root is an empty folder the test may write to: the drive
// NOLVAR_TEST_DRIVE names (the Wine stage maps one), else a free letter
// mapped to a temporary folder for the test's lifetime, as subst does.
class ScratchDrive {
 public:
  ScratchDrive() {
    // Only the first two characters of the variable are used, so "Q:" or "Q:\anything" both give
    // the root "Q:\".
    if (const char* named = std::getenv("NOLVAR_TEST_DRIVE"); named != nullptr && *named) {
      root_ = std::filesystem::path(std::string(named).substr(0, 2) + "\\");
    } else {
      DWORD used = GetLogicalDrives();
      // Letters are tried from Z down to E; A to D are never tried. The loop stops at the first
      // free letter that can be mapped onto target_.
      for (wchar_t letter = L'Z'; letter > L'D' && device_.empty(); --letter) {
        std::wstring device{letter, L':'};
        // Bit 0 of the mask is A, so Z is bit 25; a set bit means the letter is in use.
        if ((used & (1u << (letter - L'A'))) == 0 &&
            DefineDosDeviceW(0, device.c_str(), target_.path().c_str())) {
          device_ = device;
          root_ = device + L"\\";
        }
      }
    }
    std::error_code ec;
    // When neither source gives a directory, root_ is cleared and why_ is set, and the test skips
    // instead of failing.
    if (root_.empty() || !std::filesystem::is_directory(root_, ec)) {
      why_ = "no drive letter can be mapped here; set NOLVAR_TEST_DRIVE to a scratch drive";
      root_.clear();
    } else if (std::filesystem::directory_iterator entries(root_, ec);
               !ec && entries != std::filesystem::directory_iterator()) {
      // (MinGW's library fails to list an empty root, which has no "." entry.)
      why_ = "the root of the scratch drive is not empty";
      root_.clear();
    }
  }
  // Only a mapping this object made is removed, matched against the same target. The body runs
  // before target_ is destroyed, so the letter is gone before its folder.
  ~ScratchDrive() {
    if (!device_.empty()) {
      DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, device_.c_str(),
                       target_.path().c_str());
    }
  }

  // "X:\", or empty when there is no scratch drive (see why()).
  const std::filesystem::path& root() const { return root_; }
  const std::string& why() const { return why_; }

 private:
  // Declared first, so it exists before the constructor maps a letter to it.
  TempFolder target_;
  // "X:" only when this object made the mapping; it stays empty when the environment named the
  // drive.
  std::wstring device_;
  std::filesystem::path root_;
  std::string why_;
};

TEST(DriveRoot, ConvertsADataFolderAtTheRootOfADrive) {
  ScratchDrive drive;
  if (drive.root().empty()) GTEST_SKIP() << drive.why();
  const std::filesystem::path& root = drive.root();
  const std::filesystem::path a = root / "20110102030405.csv", b = root / "20110102030406.csv";
  WriteBytes(a, Meas("2011,01,02,03,04,05", "5,1.5,0\r\n"));
  WriteBytes(b, Meas("2011,01,02,03,04,06", "5,2.5,0\r\n"));

  RunOutcome outcome = Convert(root, "out");
  // The path is built by concatenation, so it expects exactly one separator after the root, for
  // example "Q:\ConvFile\out.csv".
  std::filesystem::path table = root.native() + L"ConvFile\\out.csv";
  // Reading and cleaning up happen before the expectations, so a failed check still leaves the
  // root empty for the next run; removal errors are ignored.
  std::string written = ReadAll(table);
  std::error_code ec;
  std::filesystem::remove_all(root / "ConvFile", ec);
  std::filesystem::remove(a, ec);
  std::filesystem::remove(b, ec);

  EXPECT_EQ(outcome, RunOutcome::kDone);
  EXPECT_EQ(written, Table({"2011,01,02,03,04,05,1.5", "2011,01,02,03,04,06,2.5"}));
  // Lower-cases the drive letter, so a root of "Q:\" gives "q".
  std::string letter(1,
                     static_cast<char>(std::tolower(static_cast<unsigned char>(root.native()[0]))));
  EXPECT_EQ(DriveOf(root), letter + ":");
  // A drive text with a label after the letter still gives the bare root "q:\".
  EXPECT_EQ(DriveRoot(letter + ": [SCRATCH]"), std::filesystem::path(letter + ":\\"));
}

}  // namespace
}  // namespace nolvar
