#include "params/app_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "params/drive_text.h"
#include "tests/support/temp_folder.h"

namespace nolvar {
namespace {

using testing::TempFolder;

// XDG data home and mount points; the Windows counterparts are in tests/windows.
#ifndef _WIN32
// Runs PrepareAppFolder with XDG_DATA_HOME set, restoring the environment
// and the current directory afterwards.
class AppFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { start_ = std::filesystem::current_path(); }
  void TearDown() override {
    std::filesystem::current_path(start_);
    unsetenv("XDG_DATA_HOME");
  }
  std::filesystem::path Prepare(const std::filesystem::path& data_home) {
    setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    return PrepareAppFolder();
  }
  std::filesystem::path start_;
};

TEST_F(AppFolderTest, MakesTheFolderUnderTheDataHomeAndEntersIt) {
  TempFolder dir;
  std::filesystem::path data_home = dir.path() / "share";  // made when missing
  std::filesystem::path app = Prepare(data_home);
  EXPECT_EQ(app, std::filesystem::canonical(data_home / "NolvarFileConvert"));
  EXPECT_EQ(std::filesystem::current_path(), app);
  EXPECT_EQ(Prepare(data_home), app) << "a second start finds the folder made";
  EXPECT_EQ(ResumeFile(app), app / "resume_(V1.30).txt");
}

TEST_F(AppFolderTest, PassesOverEveryStepThatFails) {
  TempFolder dir;
  dir.Write("file", "not a folder");
  std::filesystem::current_path(dir.path());
  // The data home cannot be made under a file: the application folder is
  // made in the current directory instead.
  std::filesystem::path here = std::filesystem::canonical(dir.path());
  EXPECT_EQ(Prepare(dir.path() / "file" / "share"), here / "NolvarFileConvert");

  // A file stands where the application folder should be: the data home
  // itself is the end.
  dir.Write("home/NolvarFileConvert", "in the way");
  EXPECT_EQ(Prepare(dir.path() / "home"), here / "home");

  // Every step fails: the current directory at the start.
  std::filesystem::current_path(dir.path() / "home");
  EXPECT_EQ(Prepare(dir.path() / "file" / "share"), here / "home");
}

TEST(DriveText, NamesTheMountPointThatHoldsAFolder) {
  TempFolder dir;
  std::string drive = DriveOf(dir.path());
  ASSERT_FALSE(drive.empty());
  EXPECT_EQ(dir.path().string().rfind(drive == "/" ? "/" : drive + "/", 0), 0u) << drive;
  EXPECT_EQ(DriveOf("/"), "/");
  EXPECT_EQ(DriveRoot(drive), std::filesystem::path(drive));
  EXPECT_TRUE(DriveRoot("").empty());
  EXPECT_TRUE(DriveRoot((dir.path() / "missing").string()).empty());
}

#endif  // _WIN32

}  // namespace
}  // namespace nolvar
