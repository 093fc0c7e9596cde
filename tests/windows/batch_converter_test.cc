// nolvar-convert on Windows: Japanese arguments through the wide command
// line, UTF-8 output when redirected, parameter files in the ANSI code page,
// and Japanese text on a console.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "params/narrow_text.h"
#include "tests/support/meas_files.h"
#include "tests/support/temp_folder.h"
#include "tests/windows/windows_support.h"

namespace nolvar {
namespace {

using testing::Bytes;
using testing::Meas;
using testing::ReadAll;
using testing::RunConverter;
using testing::RunConverterOn;
using testing::SamplesOfThisCodePage;
using testing::Table;
using testing::TempFolder;
using testing::U8;
using testing::WriteBytes;

const std::string kRows = Table({"2011,01,02,03,04,05,1.5", "2011,01,02,03,04,06,2.5"});

// `folder` made with two measurement files that convert to kRows.
void MakeDataFolder(const std::filesystem::path& folder) {
  WriteBytes(folder / "20110102030405.csv", Meas("2011,01,02,03,04,05", "5,1.5,0\r\n"));
  WriteBytes(folder / U8(u8"20110102030406_測定.csv"), Meas("2011,01,02,03,04,06", "5,2.5,0\r\n"));
}

std::string Utf8(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TEST(BatchConverter, TakesJapaneseArgumentsAndPrintsTheTablePathInUtf8) {
  TempFolder dir;
  std::filesystem::path folder = dir.path() / U8(u8"測定データ");
  MakeDataFolder(folder);
  std::filesystem::path table = folder / "ConvFile" / U8(u8"結果.csv");

  auto run = RunConverter(
      {L"--folder", folder.native(), L"--out", U8(u8"結果").native(), L"--freq", L"5"}, dir.path());
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, Utf8(table) + "\r\n");
  EXPECT_EQ(run.err,
            Bytes(u8"nolvar-convert: 完了しました！\r\n"
                  u8"nolvar-convert: 書き込んだ行 2、値のないファイル 0、読まなかった項目 0\r\n"));
  EXPECT_EQ(ReadAll(table), kRows);

  run = RunConverter({L"--folder", (dir.path() / U8(u8"無いフォルダ")).native()}, dir.path());
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, Bytes(u8"nolvar-convert: フォルダがありません！\r\n"));
}

TEST(BatchConverter, SavesAndReadsParameterFilesInTheAnsiCodePage) {
  std::vector<testing::Sample> samples = SamplesOfThisCodePage();
  if (samples.empty()) GTEST_SKIP() << "no folder name known for code page " << GetACP();
  for (const testing::Sample& s : samples) {
    TempFolder dir;
    std::filesystem::path folder = dir.path() / U8(s.name);
    MakeDataFolder(folder);
    std::filesystem::path params = folder / U8(u8"設定.txt");
    std::filesystem::path table = folder / "ConvFile" / "ConvFile110708100149.csv";

    auto run = RunConverter(
        {L"--folder", folder.native(), L"--freq", L"5", L"--save-params", params.native()},
        dir.path());
    ASSERT_EQ(run.code, 0) << run.err;
    std::string saved = ReadAll(params);
    std::string folder_line = PathToNarrow(dir.path()) + "\\" + s.bytes + "\r\n";
    EXPECT_NE(saved.find("\r\n" + folder_line), std::string::npos) << saved;

    std::filesystem::remove_all(folder / "ConvFile");
    run = RunConverter({L"--params", params.native()}, dir.path());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, Utf8(table) + "\r\n");
    EXPECT_EQ(ReadAll(table), kRows);
  }
}

// A screen buffer of this test's console, standing for the window of a
// command prompt; absent when the test has no console (under Wine without a
// terminal).
class ConsoleBuffer {
 public:
  ConsoleBuffer() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    handle_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, CONSOLE_TEXTMODE_BUFFER, nullptr);
  }
  ~ConsoleBuffer() {
    if (ok()) CloseHandle(handle_);
  }
  ConsoleBuffer(const ConsoleBuffer&) = delete;
  ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return handle_; }

  // The characters shown in the rows up to the cursor, row after row, each
  // double-width character once.
  std::wstring Text() const {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(handle_, &info)) return L"";
    std::wstring text;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(info.dwSize.X));
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
      SMALL_RECT row{0, y, static_cast<SHORT>(info.dwSize.X - 1), y};
      if (!ReadConsoleOutputW(handle_, cells.data(), COORD{info.dwSize.X, 1}, COORD{0, 0}, &row)) {
        break;
      }
      for (const CHAR_INFO& cell : cells) {
        if ((cell.Attributes & COMMON_LVB_TRAILING_BYTE) == 0) text += cell.Char.UnicodeChar;
      }
    }
    return text;
  }

 private:
  HANDLE handle_;
};

TEST(BatchConverterConsole, ShowsJapaneseTextAndRestoresTheCodePage) {
  ConsoleBuffer console;
  if (!console.ok()) {
    if (std::getenv("NOLVAR_REQUIRE_CONSOLE") != nullptr) FAIL() << "no console";
    GTEST_SKIP() << "no console; the Windows stage runs this test again on a terminal";
  }
  UINT code_page = GetConsoleOutputCP();
  TempFolder dir;
  std::filesystem::path folder = dir.path() / U8(u8"測定データ");
  MakeDataFolder(folder);
  HANDLE h = console.handle();

  EXPECT_EQ(RunConverterOn({L"--folder", (dir.path() / U8(u8"無いフォルダ")).native()}, h, h), 1);
  EXPECT_EQ(
      RunConverterOn({L"--folder", folder.native(), L"--out", L"結果", L"--freq", L"5"}, h, h), 0);
  EXPECT_EQ(ReadAll(folder / "ConvFile" / U8(u8"結果.csv")), kRows);

  std::wstring text = console.Text();
  for (const std::wstring& shown : {
           std::wstring(L"nolvar-convert: フォルダがありません！"),
           std::wstring(L"nolvar-convert: 完了しました！"),
           (folder / L"ConvFile" / L"結果.csv").native(),
       }) {
    EXPECT_NE(text.find(shown), std::wstring::npos) << "missing: " << Utf8(shown) << "\nconsole:\n"
                                                    << Utf8(text);
  }
  EXPECT_EQ(GetConsoleOutputCP(), code_page);
}

}  // namespace
}  // namespace nolvar
