// What the window does that only Windows has: drive letters with their
// volume labels, a data folder at a drive's root or with a Japanese name,
// the resume file under ProgramData, parameter files in the ANSI code page,
// and the settings of the native file dialog.
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include "params/narrow_text.h"
#include "qt_base/narrow_qstring.h"
#include "tests/support/meas_files.h"
#include "tests/ui/window_fixture.h"
#include "tests/windows/windows_support.h"
#include "ui/dir_list.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"

namespace nolvar::testing {
namespace {

// Every drive Windows lists, named as the chooser must name it: the lower
// case letter, a colon, and the volume label in brackets when it has one.
std::vector<QString> DrivesAsWindowsNamesThem() {
  std::vector<QString> drives;
  const DWORD letters = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if ((letters & (1u << i)) == 0) continue;
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', L'\0'};
    wchar_t label[MAX_PATH + 1] = {};
    QString caption = QString(QChar('a' + i)) + QLatin1Char(':');
    if (GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0) &&
        label[0] != L'\0') {
      caption += QStringLiteral(" [") + QString::fromWCharArray(label) + QLatin1Char(']');
    }
    drives.push_back(caption);
  }
  return drives;
}

std::vector<QString> Items(const QComboBox* box) {
  std::vector<QString> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i));
  return items;
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

class WindowsWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    MakeWindow();
    drives_ = Find<DriveList>("DriveList");
    tree_ = Find<DirList>("DirList");
    files_ = Find<FileList>("FileList");
    // One chosen frequency, 5 kHz, as the files the tests write hold.
    Find<QPushButton>("FboxClear")->click();
    Find<QLineEdit>("FreqText(0)")->setText(QStringLiteral("5"));
  }

  // Converts with Convert and returns the table and the messages shown.
  std::string ConvertAndRead(const std::filesystem::path& table) {
    std::vector<SeenMessage> seen;
    {
      auto answer = AnswerMessages(seen);
      QTest::mouseClick(Find<QPushButton>("Convert"), Qt::LeftButton);
    }
    EXPECT_EQ(seen.size(), 1u);
    if (!seen.empty()) {
      EXPECT_EQ(seen[0].text, QString::fromUtf8("完了しました！"));
    }
    return ReadAll(table);
  }

  DriveList* drives_ = nullptr;
  DirList* tree_ = nullptr;
  FileList* files_ = nullptr;
};

TEST_F(WindowsWindowTest, TheDriveListNamesEveryDriveWithItsLabel) {
  // Drive letters are the whole system's, and another test may map one for
  // a moment: the list is compared with the system's until both agree. (The
  // test stage gives drive U: a label; Wine does not always read it, so the
  // labels are the ones the system reports.)
  std::vector<QString> items;
  const bool agree = QTest::qWaitFor(
      [&] {
        drives_->Refresh();
        items = Items(drives_);
        return items == DrivesAsWindowsNamesThem();
      },
      10000);
  EXPECT_TRUE(agree) << QStringList(items.begin(), items.end()).join(", ").toStdString();
  // The start folder's drive is selected, named as the list names it.
  const QString letter = QString::fromStdWString(start_.path().native().substr(0, 1)).toLower();
  EXPECT_TRUE(drives_->currentText().startsWith(letter + QLatin1Char(':')))
      << drives_->currentText().toStdString();
  EXPECT_EQ(window_->GetDrive(), NarrowFromQString(drives_->currentText()));
}

TEST_F(WindowsWindowTest, ADataFolderAtTheRootOfADriveConverts) {
  const char* drive = std::getenv("NOLVAR_TEST_DRIVE");
  if (drive == nullptr || *drive == '\0')
    GTEST_SKIP() << "NOLVAR_TEST_DRIVE names no scratch drive";
  const std::filesystem::path root = std::string(drive).substr(0, 2) + "\\";
  WriteBytes(root / "20110102030405.csv", Meas("2011,01,02,03,04,05", "5,1.5,0\r\n"));
  WriteBytes(root / "20110102030406.csv", Meas("2011,01,02,03,04,06", "5,2.5,0\r\n"));

  std::vector<SeenMessage> seen;
  {
    auto answer = AnswerMessages(seen);
    // Any text that starts with the letter and a colon names the drive.
    ASSERT_TRUE(window_->SetDrive(std::string(drive).substr(0, 2) + " [ANY LABEL]"));
  }
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(SameFolder(tree_->folder(), root)) << tree_->folder();
  EXPECT_TRUE(SameFolder(std::filesystem::current_path(), root));
  EXPECT_EQ(files_->names(),
            (std::vector<std::filesystem::path>{"20110102030405.csv", "20110102030406.csv"}));
  EXPECT_EQ(window_->GetDrive().substr(0, 2), std::string(drive).substr(0, 2));

  const std::string table = ConvertAndRead(root / "ConvFile" / "ConvFile110708100149.csv");
  // The drive is left as empty as it was found.
  std::error_code ec;
  std::filesystem::current_path(start_.path(), ec);
  std::filesystem::remove_all(root / "ConvFile", ec);
  std::filesystem::remove(root / "20110102030405.csv", ec);
  std::filesystem::remove(root / "20110102030406.csv", ec);
  EXPECT_EQ(table, Table({"2011,01,02,03,04,05,1.5", "2011,01,02,03,04,06,2.5"}));
}

TEST_F(WindowsWindowTest, ComingBackToTheFirstDriveShowsItsFolderAgain) {
  const char* drive = std::getenv("NOLVAR_TEST_DRIVE");
  if (drive == nullptr || *drive == '\0')
    GTEST_SKIP() << "NOLVAR_TEST_DRIVE names no scratch drive";
  const std::string first = window_->GetDrive();
  std::vector<SeenMessage> seen;
  auto answer = AnswerMessages(seen);
  ASSERT_TRUE(window_->SetDrive(std::string(drive).substr(0, 2)));
  ASSERT_TRUE(window_->SetDrive(first));
  // The process's current folder on the first drive is the start folder.
  EXPECT_TRUE(SameFolder(tree_->folder(), start_.path())) << tree_->folder();
  EXPECT_TRUE(seen.empty());
}

TEST_F(WindowsWindowTest, ADriveThatVanishedIsReported) {
  // A letter mapped to a folder, as subst does, whose folder then goes: a
  // drive that is listed but cannot be shown.
  TempFolder target;
  std::wstring device;
  for (wchar_t letter = L'Y'; letter > L'D' && device.empty(); --letter) {
    const std::wstring name{letter, L':'};
    if ((GetLogicalDrives() & (1u << (letter - L'A'))) == 0 &&
        DefineDosDeviceW(0, name.c_str(), target.path().c_str())) {
      device = name;
    }
  }
  if (device.empty()) GTEST_SKIP() << "no drive letter can be mapped here";
  drives_->Refresh();
  const QString caption = QString::fromStdWString(device).toLower();
  const int row = drives_->findText(caption, Qt::MatchStartsWith);
  std::error_code ec;
  std::filesystem::remove_all(target.path(), ec);
  std::vector<SeenMessage> seen;
  if (row >= 0) {
    auto answer = AnswerMessages(seen);
    drives_->setCurrentIndex(row);  // as the user picks it from the list
  }
  DefineDosDeviceW(DDD_REMOVE_DEFINITION, device.c_str(), nullptr);
  ASSERT_GE(row, 0) << "the mapped drive is not listed";

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, QString::fromUtf8("ドライバ確認"));
  EXPECT_EQ(seen[0].text, QString::fromUtf8("ドライバがありません！"));
  EXPECT_TRUE(drives_->currentText().startsWith(caption));  // the chooser keeps the new drive
  EXPECT_EQ(tree_->folder(), start_.path());                // the tree keeps its folder
}

TEST_F(WindowsWindowTest, AJapaneseDataFolderConverts) {
  const std::filesystem::path folder = start_.path() / U8(u8"測定データ");
  WriteBytes(folder / U8(u8"20110102030405_測定.csv"), Meas("2011,01,02,03,04,05", "5,1.5,0\r\n"));
  tree_->Refresh();
  std::vector<SeenMessage> seen;
  {
    auto answer = AnswerMessages(seen);
    ClickItem(tree_, tree_->ItemOf(folder));
  }
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(tree_->folder(), folder);
  EXPECT_EQ(files_->names(), (std::vector<std::filesystem::path>{U8(u8"20110102030405_測定.csv")}));
  Find<QLineEdit>("OutputFile")->setText(QString::fromUtf8("結果"));
  EXPECT_EQ(ConvertAndRead(folder / "ConvFile" / U8(u8"結果.csv")),
            Table({"2011,01,02,03,04,05,1.5"}));
}

TEST_F(WindowsWindowTest, TheResumeFileIsWrittenUnderProgramData) {
  EXPECT_EQ(window_->app_folder(), data_home_.path() / "NolvarFileConvert");
  window_->close();
  const std::vector<std::string> lines = CrLfLines(ReadAll(ResumePath()));
  ASSERT_EQ(lines.size(), 23u);
  const QString letter = QString::fromStdWString(start_.path().native().substr(0, 1)).toLower();
  for (const QString& caption : DrivesAsWindowsNamesThem()) {
    if (caption.startsWith(letter + QLatin1Char(':'))) {
      EXPECT_EQ(lines[0], NarrowFromQString(caption));
    }
  }
  EXPECT_EQ(lines[1], PathToNarrow(start_.path()));
}

// Stores the window's values through the parameter dialog, which the test
// answers with `file`, or reads them back.
void RunParamDialog(QPushButton* button, const std::filesystem::path& file) {
  int dialogs = 0;
  ModalAnswerer answer([&](QWidget* modal) {
    ++dialogs;
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
    dialog->selectFile(QString::fromStdWString(file.native()));
    static_cast<QDialog*>(dialog)->accept();
  });
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(dialogs, 1);
}

TEST_F(WindowsWindowTest, ParameterFilesHoldFolderNamesInTheAnsiCodePage) {
  const std::vector<Sample> samples = SamplesOfThisCodePage();
  if (samples.empty()) GTEST_SKIP() << "no sample name for code page " << GetACP();
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.bytes);
    const std::filesystem::path folder = start_.path() / U8(sample.name);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(window_->SetFolder(PathToNarrow(folder)));
    ASSERT_EQ(tree_->folder(), folder);

    const std::filesystem::path file = start_.path() / "params.txt";
    RunParamDialog(Find<QPushButton>("SaveParam"), file);
    const std::vector<std::string> lines = CrLfLines(ReadAll(file));
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[1], PathToNarrow(start_.path()) + "\\" + sample.bytes);

    ASSERT_TRUE(window_->SetFolder(PathToNarrow(start_.path())));
    RunParamDialog(Find<QPushButton>("LoadParam"), file);
    EXPECT_EQ(tree_->folder(), folder);
  }
}

TEST_F(WindowsWindowTest, TheParameterDialogIsTheNativeOneAndAddsNoExtension) {
  QFileDialog* seen = nullptr;
  ModalAnswerer answer([&](QWidget* modal) {
    seen = qobject_cast<QFileDialog*>(modal);
    modal->close();
  });
  QTest::mouseClick(Find<QPushButton>("SaveParam"), Qt::LeftButton);
  ASSERT_NE(seen, nullptr);
  // Windows' own dialog where there is a desktop (the offscreen platform
  // used here has none and shows Qt's); the program itself adds ".TXT".
  EXPECT_FALSE(seen->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_TRUE(seen->defaultSuffix().isEmpty());
  EXPECT_EQ(seen->windowTitle(), QString::fromUtf8("パラメタファイルの選択"));
  EXPECT_EQ(seen->nameFilters(), QStringList{QStringLiteral("*.txt")});
  EXPECT_TRUE(SameFolder(seen->directory().absolutePath().toStdWString(), window_->app_folder()));
}

}  // namespace
}  // namespace nolvar::testing
