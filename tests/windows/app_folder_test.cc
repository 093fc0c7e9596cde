// The application folder under ProgramData and the drive texts on Windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "params/app_folder.h"
#include "params/drive_text.h"
#include "tests/support/temp_folder.h"
#include "tests/windows/windows_support.h"

namespace nolvar {
namespace {

using testing::TempFolder;
using testing::U8;

// Sets ProgramData for one test and restores it, and the current
// directory, afterwards.
class ProgramDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = std::filesystem::current_path();
#ifdef _MSC_VER
#pragma warning(suppress : 4996)  // _wdupenv_s is missing from MinGW's msvcrt
#endif
    const wchar_t* value = _wgetenv(L"ProgramData");
    if (value != nullptr) saved_ = value;
  }
  void TearDown() override {
    std::filesystem::current_path(start_);
    Set(saved_ ? saved_->c_str() : nullptr);
  }
  // REQUIRES: `value` has no '=' (nullptr removes the variable).
  static void Set(const wchar_t* value) {
    _wputenv_s(L"ProgramData", value == nullptr ? L"" : value);
  }

  std::filesystem::path start_;
  std::optional<std::wstring> saved_;
};

TEST_F(ProgramDataTest, TheRootIsProgramDataElseCProgramData) {
  TempFolder dir;
  std::filesystem::path japanese = dir.path() / U8(u8"データ");
  Set(japanese.c_str());
  EXPECT_EQ(AppDataRoot(), japanese);
  for (const wchar_t* unusable : {static_cast<const wchar_t*>(nullptr), L"ProgramData", L"\\pd"}) {
    Set(unusable);
    EXPECT_EQ(AppDataRoot(), std::filesystem::path(L"C:\\ProgramData"))
        << (unusable ? unusable : L"(unset)");
  }
}

TEST_F(ProgramDataTest, MakesNolvarFileConvertUnderProgramDataAndEntersIt) {
  TempFolder dir;
  std::filesystem::path data = dir.path() / U8(u8"共有データ");  // made when missing
  Set(data.c_str());
  std::filesystem::path app = PrepareAppFolder();
  EXPECT_TRUE(std::filesystem::equivalent(app, data / "NolvarFileConvert"));
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), app));
  EXPECT_EQ(ResumeFile(app).native(), app.native() + L"\\resume_(V1.30).txt");
}

TEST(DriveText, ADriveIsItsLetterAndAColon) {
  EXPECT_EQ(DriveOf(L"C:\\Windows"), "c:");
  EXPECT_EQ(DriveOf(L"c:\\"), "c:");
  for (const char* text : {"c:", "C:", "c: [SYSTEM]", "c:\\", "c:anything"}) {
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::equivalent(DriveRoot(text), L"C:\\", ec)) << text;
  }
  for (const char* text : {"", "c", ":", "1:", " c:", "\x83\x66:", "\\\\server\\share"}) {
    EXPECT_TRUE(DriveRoot(text).empty()) << text;
  }
  DWORD used = GetLogicalDrives();
  for (char letter = 'Z'; letter > 'C'; --letter) {
    if ((used & (1u << (letter - 'A'))) == 0) {
      EXPECT_TRUE(DriveRoot(std::string(1, letter) + ": [NONE]").empty()) << letter;
      break;
    }
  }
}

}  // namespace
}  // namespace nolvar
