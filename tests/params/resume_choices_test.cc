#include "params/resume_choices.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace nolvar {
namespace {

using testing::TempFolder;

TEST(ReadResumeChoices, TakesFolderAndTimesEvenWhenTheFolderIsGone) {
  TempFolder dir;
  std::string lines =
      "/\r\n" + (dir.path() / "moved away").string() + "\r\n20110708100000,20110708103000\r\n";
  for (int i = 0; i < 20; ++i) lines += i == 3 ? "1952100\r\n" : i == 5 ? "\r\n" : "1952017\r\n";
  ResumeChoices choices = ReadResumeChoices(dir.Write("resume.txt", lines));
  EXPECT_EQ(choices.folder, dir.path() / "moved away");
  EXPECT_EQ(choices.start_text, "20110708100000");
  EXPECT_EQ(choices.end_text, "20110708103000");
  EXPECT_EQ(choices.low_khz, 1952017);
  EXPECT_EQ(choices.high_khz, 1952100);
}

TEST(ReadResumeChoices, GivesTheWindowsDesignTimesWithoutAResumeFile) {
  TempFolder dir;
  ResumeChoices choices = ReadResumeChoices(dir.path() / "resume.txt");
  EXPECT_TRUE(choices.folder.empty());
  EXPECT_EQ(choices.start_text, "20110101000000");
  EXPECT_EQ(choices.end_text, "21001231235959");
  EXPECT_EQ(choices.low_khz, 1952008);
  EXPECT_EQ(choices.high_khz, 1952017);
}

}  // namespace
}  // namespace nolvar
