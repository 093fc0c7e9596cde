// Parameter files hold paths in the ANSI code page (932 on Japanese
// Windows). The byte checks run where the code page is one of the samples;
// the Windows stage runs these tests in an English and a Japanese locale.
#include <gtest/gtest.h>

#include <array>

#include "params/drive_text.h"
#include "params/narrow_text.h"
#include "params/param_file.h"
#include "tests/support/temp_folder.h"
#include "tests/windows/windows_support.h"

namespace nolvar {
namespace {

using testing::ReadAll;
using testing::Sample;
using testing::SamplesOfThisCodePage;
using testing::TempFolder;
using testing::U8;

// A ParamView over a real folder, as the window and the batch converter
// hold it: the folder travels as narrow text and is set only when it exists.
class FolderView : public ParamView {
 public:
  std::string GetDrive() override { return DriveOf(folder); }
  bool SetDrive(const std::string& drive) override { return !DriveRoot(drive).empty(); }
  std::string GetFolder() override { return PathToNarrow(folder); }
  bool SetFolder(const std::string& text) override {
    std::filesystem::path path = NarrowToPath(text);
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) return false;
    folder = path;
    return true;
  }
  std::string GetTimeText(int k) override { return times[k]; }
  void SetTimeText(int k, const std::string& text) override { times[k] = text; }
  std::string GetFreqText(int i) override { return freq[i]; }
  void SetFreqText(int i, const std::string& text) override { freq[i] = text; }

  std::filesystem::path folder;
  std::array<std::string, 2> times;
  std::array<std::string, 20> freq;
};

TEST(AnsiCodePage, PathsTravelAsTheirAnsiBytes) {
  std::vector<Sample> samples = SamplesOfThisCodePage();
  if (samples.empty()) GTEST_SKIP() << "no samples for code page " << GetACP();
  for (const Sample& s : samples) {
    std::filesystem::path path = std::filesystem::path(L"C:\\") / U8(s.name) / U8(s.name);
    std::string bytes = "C:\\" + s.bytes + "\\" + s.bytes;
    EXPECT_EQ(PathToNarrow(path), bytes);
    EXPECT_EQ(NarrowToPath(bytes), path);
  }
  EXPECT_EQ(PathToNarrow(std::filesystem::path()), "");
  EXPECT_EQ(NarrowToPath(""), std::filesystem::path());
}

// A name the code page cannot hold is written with '?', which no folder
// name holds, so reading it back fails instead of finding a look-alike
// folder ("Cafe" for "Café").
TEST(AnsiCodePage, ANameTheCodePageLacksFindsNoLookAlike) {
  struct Case {
    UINT code_page;
    std::u8string name, look_alike;
    std::string bytes;
  };
  const Case kCases[] = {
      {932, u8"Café", u8"Cafe", "Caf?"},
      {1252, u8"Kārlis", u8"Karlis", "K?rlis"},
  };
  int checked = 0;
  for (const Case& c : kCases) {
    if (c.code_page != GetACP()) continue;
    ++checked;
    TempFolder dir;
    std::filesystem::create_directory(dir.path() / U8(c.name));
    std::filesystem::create_directory(dir.path() / U8(c.look_alike));
    EXPECT_EQ(PathToNarrow(U8(c.name)), c.bytes);

    FolderView source;
    source.folder = dir.path() / U8(c.name);
    ASSERT_TRUE(WriteParamFile(dir.path() / "p.txt", source));
    FolderView target;
    ReadParamFile(dir.path() / "p.txt", target);
    EXPECT_TRUE(target.folder.empty()) << target.folder;
  }
  if (checked == 0) GTEST_SKIP() << "no case for code page " << GetACP();
}

TEST(AnsiCodePage, AJapaneseFolderRoundTripsInCodePage932ByteForByte) {
  if (GetACP() != 932) GTEST_SKIP() << "code page " << GetACP() << ", not 932";
  for (const Sample& s : SamplesOfThisCodePage()) {
    TempFolder dir;
    FolderView source;
    source.folder = dir.path() / U8(s.name);
    std::filesystem::create_directory(source.folder);
    source.times = {"20110101000000", "21001231235959"};
    for (int i = 0; i < 20; ++i) source.freq[i] = std::to_string(1952000 + i);
    // The file itself lives in the Japanese folder.
    std::filesystem::path file = source.folder / U8(u8"設定.txt");
    ASSERT_TRUE(WriteParamFile(file, source));

    std::string bytes = ReadAll(file);
    std::string drive = DriveOf(source.folder);
    std::string folder_line = PathToNarrow(dir.path()) + "\\" + s.bytes;
    EXPECT_EQ(bytes.substr(0, drive.size() + folder_line.size() + 4),
              drive + "\r\n" + folder_line + "\r\n");

    FolderView target;
    ReadParamFile(file, target);
    ASSERT_FALSE(target.folder.empty()) << "folder not found: " << folder_line;
    EXPECT_TRUE(std::filesystem::equivalent(target.folder, source.folder));
    EXPECT_EQ(target.times, source.times);
    EXPECT_EQ(target.freq, source.freq);
    ASSERT_TRUE(WriteParamFile(dir.path() / "again.txt", target));
    EXPECT_EQ(ReadAll(dir.path() / "again.txt"), bytes);
  }
}

}  // namespace
}  // namespace nolvar
