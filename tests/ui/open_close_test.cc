// Opening restores the resume file into the controls; closing writes it.
#include <QLineEdit>

#include "engine/defaults.h"
#include "params/drive_text.h"
#include "qt_base/narrow_qstring.h"
#include "tests/ui/window_fixture.h"
#include "ui/dir_list.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"

namespace nolvar::testing {
namespace {

// Turns the listed paths into plain strings so expectations can be written as string vectors.
std::vector<std::string> Names(const FileList* list) {
  std::vector<std::string> names;
  for (const auto& name : list->names()) names.push_back(name.string());
  return names;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  // Every line, the last included, ends in CR LF: {"a", "b"} becomes "a\r\nb\r\n", the form the
  // window is expected to write.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class OpenTest : public WindowTest {
 protected:
  // notes.txt checks that files other than .csv and .xml stay out of the listing. The upper case
  // .CSV in other_ checks that the extension match ignores case.
  void SetUp() override {
    WindowTest::SetUp();
    start_.Write("20110101000000.csv", "");
    start_.Write("20110101000001.xml", "");
    start_.Write("notes.txt", "");
    other_.Write("20120101000000.CSV", "");
    other_.Write("a.xml", "");
  }

  void WriteResume(const std::vector<std::string>& lines) {
    // Binary mode keeps the CR LF pairs exactly as Join wrote them.
    std::filesystem::create_directories(ResumePath().parent_path());
    std::ofstream(ResumePath(), std::ios::binary) << Join(lines);
  }

  // The 23 lines of a resume file choosing `folder` on its drive.
  static std::vector<std::string> Resume(const std::string& drive, const std::string& folder) {
    // The line order is drive, folder, start and end time joined by a comma, then 20 frequencies
    // 100, 200 up to 2000: 23 lines in all.
    std::vector<std::string> lines = {drive, folder, "20120101000000,20130101000000"};
    for (int i = 0; i < 20; ++i) lines.push_back(std::to_string(100 * (i + 1)));
    return lines;
  }

  std::vector<std::string> TimeTexts() {
    return {window_->GetTimeText(0), window_->GetTimeText(1)};
  }
  std::vector<std::string> FreqTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < 20; ++i) texts.push_back(window_->GetFreqText(i));
    return texts;
  }
  static std::vector<std::string> DesignFreqs() {
    auto d = DefaultFreqTexts();
    return {d.begin(), d.end()};
  }

  // A second folder with files of its own, for resume files to point at.
  TempFolder other_;
};

TEST_F(OpenTest, WithoutResumeFileShowsDesignValuesAndStartFolder) {
  std::vector<SeenMessage> seen;
  auto answer = AnswerMessages(seen);
  MakeWindow();
  EXPECT_EQ(TimeTexts(), (std::vector<std::string>{kDefaultStartText, kDefaultEndText}));
  EXPECT_EQ(FreqTexts(), DesignFreqs());
  EXPECT_EQ(Find<QLineEdit>("OutputFile")->text(), QString(kDefaultOutName));
  // Without a resume file, the tree stays on the current directory that SetUp chose.
  EXPECT_EQ(Find<DirList>("DirList")->folder(), start_.path());
  EXPECT_EQ(Names(Find<FileList>("FileList")),
            (std::vector<std::string>{"20110101000000.csv", "20110101000001.xml"}));
  EXPECT_EQ(std::filesystem::current_path(), start_.path());
  EXPECT_EQ(window_->app_folder(), data_home_.path() / "NolvarFileConvert");
  EXPECT_TRUE(seen.empty());
}

TEST_F(OpenTest, ListsOnlyCsvUntilTheFirstFolderChange) {
  MakeWindow(/*open=*/false, /*show=*/false);
  // Before Open only the .csv file is listed. Open widens the listing to .xml as well.
  EXPECT_EQ(Names(Find<FileList>("FileList")), (std::vector<std::string>{"20110101000000.csv"}));
  window_->Open();
  EXPECT_EQ(Names(Find<FileList>("FileList")),
            (std::vector<std::string>{"20110101000000.csv", "20110101000001.xml"}));
}

TEST_F(OpenTest, ResumeFileRestoresEveryValue) {
  const std::string drive = DriveOf(other_.path());
  WriteResume(Resume(drive, other_.path().string()));
  std::vector<SeenMessage> seen;
  auto answer = AnswerMessages(seen);
  MakeWindow();
  EXPECT_EQ(window_->GetDrive(), drive);
  EXPECT_EQ(Find<DirList>("DirList")->folder(), other_.path());
  EXPECT_EQ(Names(Find<FileList>("FileList")),
            (std::vector<std::string>{"20120101000000.CSV", "a.xml"}));
  EXPECT_EQ(std::filesystem::current_path(), other_.path());
  EXPECT_EQ(TimeTexts(), (std::vector<std::string>{"20120101000000", "20130101000000"}));
  const std::vector<std::string> lines = Resume("", "");
  EXPECT_EQ(FreqTexts(), std::vector<std::string>(lines.begin() + 3, lines.end()));
  EXPECT_TRUE(seen.empty());
}

TEST_F(OpenTest, ResumeFileStopsAtWhatCannotBeSelected) {
  struct Case {
    const char* what;
    std::string drive, folder;
    bool drive_restored;
  };
  const std::string missing = (other_.path() / "gone").string();
  const Case cases[] = {
      {"missing folder", DriveOf(other_.path()), missing, true},
      {"missing drive", "/no/such/drive", other_.path().string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteResume(Resume(c.drive, c.folder));
    std::vector<SeenMessage> seen;
    auto answer = AnswerMessages(seen);
    MakeWindow();
    // A missing folder still lets the drive line take effect; a missing drive does not. Either way
    // the times and frequencies keep their design values and no message appears.
    if (c.drive_restored) {
      EXPECT_EQ(window_->GetDrive(), c.drive);
    }
    EXPECT_NE(window_->GetDrive(), "/no/such/drive");
    EXPECT_NE(Find<DirList>("DirList")->folder(), std::filesystem::path(missing));
    EXPECT_EQ(TimeTexts(), (std::vector<std::string>{kDefaultStartText, kDefaultEndText}));
    EXPECT_EQ(FreqTexts(), DesignFreqs());
    // The text after << is evaluated only when the check fails, so front() is reached only with a
    // non-empty vector.
    EXPECT_TRUE(seen.empty()) << seen.front().text.toStdString();
    // Restoring a resume may change the current directory. Resetting it makes the next case start
    // from the start folder again.
    std::filesystem::current_path(start_.path());
  }
}

TEST_F(OpenTest, ClosingWritesTheResumeFile) {
  struct Case {
    const char* what;
    bool change;
  };
  for (const Case c : {Case{"unchanged", false}, Case{"changed", true}}) {
    SCOPED_TRACE(c.what);
    // Removing the file first means anything read afterwards was written by this window's close.
    std::filesystem::remove(ResumePath());
    MakeWindow();
    // Unchanged, the file holds the start folder's drive, the folder, the default times and the
    // design frequencies.
    std::vector<std::string> expected = {DriveOf(start_.path()), start_.path().string(),
                                         std::string(kDefaultStartText) + "," + kDefaultEndText};
    for (const std::string& f : DesignFreqs()) expected.push_back(f);
    if (c.change) {
      Find<QLineEdit>("StartDate(1)")->setText("20200101000000");
      // An emptied frequency still takes its own line, so the file stays 23 lines long.
      Find<QLineEdit>("FreqText(19)")->setText("");
      Find<QLineEdit>("FreqText(3)")->setText(QString::fromUtf8("１ 2"));
      expected[2] = std::string(kDefaultStartText) + ",20200101000000";
      expected[3 + 19] = "";
      // Non-ASCII text is expected in the narrow encoding the program writes, not as UTF-8.
      expected[3 + 3] = NarrowFromQString(QString::fromUtf8("１ 2"));  // as the system encodes it
    }
    // Closing the window is what writes the file. Its whole content is then compared with the
    // expected lines.
    window_->close();
    EXPECT_EQ(ReadAll(ResumePath()), Join(expected));
  }
}

}  // namespace
}  // namespace nolvar::testing
