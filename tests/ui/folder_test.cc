// Choosing the data folder: the folder tree, the drive chooser, and their
// failure messages.
#include "params/drive_text.h"
#include "params/param_file.h"
#ifndef _WIN32
#include "tests/support/tiny_tmpfs.h"
#endif
#include "tests/ui/window_fixture.h"
#include "ui/dir_list.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"

namespace nolvar::testing {
namespace {

std::vector<std::string> Names(const FileList* list) {
  std::vector<std::string> names;
  for (const auto& name : list->names()) names.push_back(name.string());
  return names;
}

class FolderTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    start_.Write("20110101000000.csv", "");
    start_.Write("sub/b.xml", "");
    start_.Write("sub/A.csv", "");
    start_.Write("sub/deeper/c.csv", "");
    std::filesystem::create_directory(start_.path() / "other");
    MakeWindow();
    tree_ = Find<DirList>("DirList");
    files_ = Find<FileList>("FileList");
  }

  DirList* tree_ = nullptr;
  FileList* files_ = nullptr;
};

TEST_F(FolderTest, TreeShowsAncestorsCurrentFolderAndSubfolders) {
  for (auto p = start_.path();; p = p.parent_path()) {
    QTreeWidgetItem* item = tree_->ItemOf(p);
    ASSERT_NE(item, nullptr) << p;
    EXPECT_TRUE(item->isExpanded()) << p;
    if (p == p.root_path()) break;
  }
  EXPECT_EQ(tree_->currentItem(), tree_->ItemOf(start_.path()));
  EXPECT_NE(tree_->ItemOf(start_.path() / "sub"), nullptr);
  EXPECT_NE(tree_->ItemOf(start_.path() / "other"), nullptr);
}

TEST_F(FolderTest, ClickingAFolderMakesItTheDataFolder) {
  std::vector<SeenMessage> seen;
  auto answer = AnswerMessages(seen);
  ClickItem(tree_, tree_->ItemOf(start_.path() / "sub"));

  EXPECT_EQ(tree_->folder(), start_.path() / "sub");
  EXPECT_EQ(window_->GetFolder(), (start_.path() / "sub").string());
  EXPECT_EQ(Names(files_), (std::vector<std::string>{"A.csv", "b.xml"}));
  EXPECT_EQ(std::filesystem::current_path(), start_.path() / "sub");
  EXPECT_NE(tree_->ItemOf(start_.path() / "sub" / "deeper"), nullptr);  // its subfolders show
  EXPECT_TRUE(seen.empty());
}

TEST_F(FolderTest, TheArrowOpensAFolderWithoutChoosingIt) {
  QTreeWidgetItem* sub = tree_->ItemOf(start_.path() / "sub");
  ASSERT_NE(sub, nullptr);
  ASSERT_FALSE(sub->isExpanded());
  tree_->scrollToItem(sub);
  QApplication::processEvents();
  const QRect row = tree_->visualItemRect(sub);
  const QPoint arrow(row.left() - tree_->indentation() / 2, row.center().y());
  ASSERT_TRUE(tree_->viewport()->rect().contains(arrow));
  QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, arrow);

  EXPECT_TRUE(sub->isExpanded());
  EXPECT_NE(tree_->ItemOf(start_.path() / "sub" / "deeper"), nullptr);
  EXPECT_EQ(tree_->folder(), start_.path());
  EXPECT_EQ(Names(files_), (std::vector<std::string>{"20110101000000.csv"}));
}

TEST_F(FolderTest, FolderThatVanishedIsReported) {
  std::filesystem::remove_all(start_.path() / "sub");
  std::vector<SeenMessage> seen;
  auto answer = AnswerMessages(seen);
  ClickItem(tree_, tree_->ItemOf(start_.path() / "sub"));

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, QString::fromUtf8("フォルダ確認"));
  EXPECT_EQ(seen[0].text, QString::fromUtf8("フォルダがありません！"));
  EXPECT_TRUE(seen[0].no_icon && seen[0].only_ok && seen[0].modal);
  // The list and the current directory stay with the last good folder.
  EXPECT_EQ(Names(files_), (std::vector<std::string>{"20110101000000.csv"}));
  EXPECT_EQ(std::filesystem::current_path(), start_.path());
}

TEST_F(FolderTest, SetFolderShowsAnExistingFolderOnly) {
  std::vector<SeenMessage> seen;
  auto answer = AnswerMessages(seen);
  EXPECT_TRUE(window_->SetFolder((start_.path() / "sub" / "").string()));
  EXPECT_EQ(tree_->folder(), start_.path() / "sub");  // no trailing separator
  EXPECT_EQ(Names(files_), (std::vector<std::string>{"A.csv", "b.xml"}));

  EXPECT_FALSE(window_->SetFolder((start_.path() / "nowhere").string()));
  EXPECT_EQ(tree_->folder(), start_.path() / "sub");
  EXPECT_TRUE(seen.empty());
}

#ifndef _WIN32  // drive letters: windows_window_test.cc
TEST_F(FolderTest, DriveThatVanishedIsReported) {
  // A volume that is listed and then goes away: here a folder taken for a
  // drive's mount point and then removed.
  TempFolder volume;
  auto* drives = Find<DriveList>("DriveList");
  ASSERT_TRUE(drives->SelectDrive(volume.path().string()));
  const int row = drives->currentIndex();
  drives->SelectDrive(DriveOf(start_.path()));
  std::filesystem::remove_all(volume.path());
  std::vector<SeenMessage> seen;
  auto answer = AnswerMessages(seen);

  drives->setCurrentIndex(row);  // as the user picks it from the list

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, QString::fromUtf8("ドライバ確認"));
  EXPECT_EQ(seen[0].text, QString::fromUtf8("ドライバがありません！"));
  EXPECT_TRUE(seen[0].no_icon && seen[0].only_ok && seen[0].modal);
  EXPECT_EQ(window_->GetDrive(), volume.path().string());  // the chooser keeps the new drive
  EXPECT_EQ(tree_->folder(), start_.path());               // the tree keeps its folder
}
#endif

TEST_F(FolderTest, DriveChangeShowsTheDrivesCurrentFolder) {
  std::vector<SeenMessage> seen;
  auto answer = AnswerMessages(seen);
  auto* drives = Find<DriveList>("DriveList");
  const std::string drive = drives->Drive();
  ASSERT_EQ(DriveRoot(drive), DriveRoot(DriveOf(start_.path())));  // (Windows adds the label)

  // Choosing the drive the folder lies on again keeps the folder, as the
  // drive's current folder, instead of going to the drive's root.
  ASSERT_TRUE(window_->SetFolder((start_.path() / "sub").string()));
  ASSERT_TRUE(window_->SetDrive(drive));
  EXPECT_EQ(tree_->folder(), start_.path() / "sub");

  // A drive text naming nothing selects nothing and says nothing.
  EXPECT_FALSE(window_->SetDrive("/no/such/drive"));
  EXPECT_EQ(drives->Drive(), drive);
  EXPECT_EQ(tree_->folder(), start_.path() / "sub");
  EXPECT_TRUE(seen.empty());
}

#ifndef _WIN32  // mount points as drives; drive letters: windows_window_test.cc
// A drive the list shows but that cannot be reached now (a card reader
// without its card; here a folder taken for a mount point, then removed),
// named by a parameter file: it is selected, the drive change says it is
// missing, and the reading goes on with the folder and the boxes.
TEST_F(FolderTest, AListedDriveThatIsGoneIsSelectedAndTheReadingGoesOn) {
  auto* drives = Find<DriveList>("DriveList");
  std::string gone;
  {
    TempFolder volume;
    gone = volume.path().string();
    ASSERT_TRUE(drives->SelectDrive(gone));
    drives->SelectDrive(DriveOf(start_.path()));
  }
  std::string lines = gone + "\r\n" + (start_.path() / "sub").string() + "\r\n1,2\r\n";
  for (int i = 0; i < 20; ++i) lines += "7\r\n";
  const std::filesystem::path params = start_.Write("p.txt", lines);
  std::vector<SeenMessage> seen;
  auto answer = AnswerMessages(seen);

  ReadParamFile(params, *window_);

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, QString::fromUtf8("ドライバ確認"));
  EXPECT_EQ(seen[0].text, QString::fromUtf8("ドライバがありません！"));
  EXPECT_EQ(tree_->folder(), start_.path() / "sub");  // the reading went on
  EXPECT_EQ(Names(files_), (std::vector<std::string>{"A.csv", "b.xml"}));
  EXPECT_EQ(window_->GetTimeText(0), "1");
  EXPECT_EQ(window_->GetTimeText(1), "2");
  EXPECT_EQ(window_->GetFreqText(19), "7");
}

// The user picks another drive that exists, chooses a folder there, and
// comes back: each drive shows the folder last shown on it.
TEST_F(FolderTest, AnotherDriveAndBackShowEachDrivesLastFolder) {
  TinyTmpfs volume("size=1m");
  if (!volume.mounted()) GTEST_SKIP() << "no second volume here: " << volume.why();
  WriteBytes(volume.path() / "data" / "20110101000000.csv", "");
  std::vector<SeenMessage> seen;
  auto answer = AnswerMessages(seen);
  auto* drives = Find<DriveList>("DriveList");
  ASSERT_TRUE(window_->SetFolder((start_.path() / "sub").string()));
  const std::string first = drives->Drive();
  const int first_row = drives->currentIndex();
  ASSERT_TRUE(drives->SelectDrive(volume.path().string()));  // listed, as a mounted volume is
  const int second_row = drives->currentIndex();
  drives->setCurrentIndex(first_row);

  drives->setCurrentIndex(second_row);        // as the user picks it from the list
  EXPECT_EQ(tree_->folder(), volume.path());  // nothing was shown there yet: its root
  EXPECT_EQ(std::filesystem::current_path(), volume.path());
  ASSERT_TRUE(window_->SetFolder((volume.path() / "data").string()));
  EXPECT_EQ(Names(files_), std::vector<std::string>{"20110101000000.csv"});

  drives->setCurrentIndex(first_row);
  EXPECT_EQ(window_->GetDrive(), first);
  EXPECT_EQ(tree_->folder(), start_.path() / "sub");
  EXPECT_EQ(Names(files_), (std::vector<std::string>{"A.csv", "b.xml"}));
  EXPECT_EQ(std::filesystem::current_path(), start_.path() / "sub");

  drives->setCurrentIndex(second_row);
  EXPECT_EQ(tree_->folder(), volume.path() / "data");
  EXPECT_EQ(Names(files_), std::vector<std::string>{"20110101000000.csv"});
  EXPECT_TRUE(seen.empty());
  drives->setCurrentIndex(first_row);  // leave the volume before it goes
}
#endif

}  // namespace
}  // namespace nolvar::testing
