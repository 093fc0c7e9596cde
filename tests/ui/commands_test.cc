// The frequency buttons, and storing and reading parameter files through
// the file dialog.
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>
#include <optional>

#include "params/param_file.h"
#include "tests/ui/window_fixture.h"
#include "ui/dir_list.h"
#include "ui/split_dir_file.h"

namespace nolvar::testing {
namespace {

class CommandsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    MakeWindow();
  }

  std::vector<QString> Boxes() {
    std::vector<QString> texts;
    for (int i = 0; i < 20; ++i) {
      texts.push_back(Find<QLineEdit>(QStringLiteral("FreqText(%1)").arg(i).toUtf8())->text());
    }
    return texts;
  }

  void SetBoxes(const QString& prefix) {
    for (int i = 0; i < 20; ++i) {
      Find<QLineEdit>(QStringLiteral("FreqText(%1)").arg(i).toUtf8())
          ->setText(prefix + QString::number(i));
    }
  }

  void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
};

TEST_F(CommandsTest, FrequencyButtonsFillAllTwentyBoxes) {
  struct Case {
    const char* button;
    std::optional<QString> clipboard;  // nullopt: the clipboard holds no text
    std::vector<QString> expected;
  };
  std::vector<QString> defaults;
  for (int i = 0; i < 20; ++i) defaults.push_back(QString::number(i * 1000000));
  const Case cases[] = {
      {"FreqDefault", {}, defaults},
      {"FboxClear", {}, std::vector<QString>(20)},
      {"AllPaste", QStringLiteral("1952010"), std::vector<QString>(20, "1952010")},
      {"AllPaste", QStringLiteral(" 12 , 13"), std::vector<QString>(20, " 12 , 13")},
      {"AllPaste", std::nullopt, std::vector<QString>(20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    SetBoxes("x");
    if (c.clipboard) {
      QGuiApplication::clipboard()->setText(*c.clipboard);
    } else {
      QGuiApplication::clipboard()->clear();
    }
    Click(c.button);
    EXPECT_EQ(Boxes(), c.expected);
  }
}

// Text boxes take any length: a long text pasted into every box, or read
// from a parameter file, is kept whole.
TEST_F(CommandsTest, BoxesKeepTextsOfAnyLength) {
  const QString pasted(40000, QLatin1Char('7'));
  QGuiApplication::clipboard()->setText(pasted);
  Click("AllPaste");
  for (const QString& box : Boxes()) {
    EXPECT_EQ(box.size(), pasted.size());
    EXPECT_TRUE(box == pasted);
  }

  const std::string line(50000, '8');
  std::string lines = window_->GetDrive() + "\r\n" + start_.path().string() + "\r\n1,2\r\n";
  for (int i = 0; i < 20; ++i) lines += line + "\r\n";
  ReadParamFile(start_.Write("long.txt", lines), *window_);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(window_->GetFreqText(i).size(), line.size()) << i;
    EXPECT_TRUE(window_->GetFreqText(i) == line) << i;
  }
  EXPECT_EQ(Find<QLineEdit>("OutputFile")->maxLength(), std::numeric_limits<int>::max());
}

// Enter and Escape press no button, wherever the focus is: the window has
// no default and no cancel button.
TEST_F(CommandsTest, EnterAndEscapePressNoButton) {
  int clicks = 0;
  for (QPushButton* button : window_->findChildren<QPushButton*>()) {
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
  }
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  for (const char* focus : {"Convert", "StartDate(0)", "FreqText(3)", "OutputFile", "SaveParam"}) {
    SCOPED_TRACE(focus);
    QWidget* control = Find<QWidget>(focus);
    control->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([control] { return control->hasFocus(); }));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QTest::keyClick(control, key);
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(window_->isVisible());
  }
  EXPECT_TRUE(Find<QLabel>("StatusBar1Panel1")->text().isEmpty());  // no run started
}

TEST(SplitDirFileTest, SplitsAtTheLastSeparator) {
  struct Case {
    const char* text;
    const char* dir;
    const char* file;
  };
  const Case cases[] = {
      {"C:\\data\\params.TXT", "C:\\data", "params.TXT"},
      {"C:\\params.txt", "C:", "params.txt"},  // a file at a drive's root
#ifdef _WIN32
      {"/home/u/p.txt", "kept dir", "kept file"},  // "/" is no separator here
#else
      {"/home/u/p.txt", "/home/u", "p.txt"},
#endif
      {"/home/u\\odd\\p.txt", "/home/u\\odd", "p.txt"},
      {"noseparator.txt", "kept dir", "kept file"},  // both keep their values
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QString dir = "kept dir", file = "kept file";
    SplitDirFile(QString::fromUtf8(c.text), dir, file);
    EXPECT_EQ(dir, QString::fromUtf8(c.dir));
    EXPECT_EQ(file, QString::fromUtf8(c.file));
  }
}

// What the user saw in the parameter dialog.
struct SeenDialog {
  QString title;
  QString folder;  // with the system's separators
  QString name;    // the file name box
  QStringList filters;
  bool save = false;
  bool confirms_overwrite = true;
};

class ParamDialogTest : public CommandsTest {
 protected:
  // Clicks `button` and answers its dialog by typing `typed` and accepting,
  // or by cancelling when `typed` is nullopt. Returns what the dialog showed.
  SeenDialog Run(const char* button, std::optional<QString> typed) {
    SeenDialog seen;
    int dialogs = 0;
    ModalAnswerer answer([&](QWidget* modal) {
      ++dialogs;
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (dialog == nullptr) {
        ADD_FAILURE() << "unexpected " << modal->metaObject()->className();
        modal->close();
        return;
      }
      auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      seen = {dialog->windowTitle(),
              QDir::toNativeSeparators(dialog->directory().absolutePath()),
              edit ? edit->text() : QString(),
              dialog->nameFilters(),
              dialog->acceptMode() == QFileDialog::AcceptSave,
              !dialog->testOption(QFileDialog::DontConfirmOverwrite)};
      if (!typed) {
        dialog->reject();
        return;
      }
      // Typed as a user types: into the focused name box, which also drops
      // the preset file's selection in the dialog's list.
      ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
      edit->setFocus();
      ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }));
      edit->selectAll();
      QTest::keyClicks(edit, *typed);
      QTest::keyClick(edit, Qt::Key_Return);  // the dialog's default button
    });
    Click(button);
    EXPECT_EQ(dialogs, 1);
    return seen;
  }

  std::string Q(const QString& s) { return s.toStdString(); }

  TempFolder params_;
};

TEST_F(ParamDialogTest, StoreThenReadRemembersFolderAndName) {
  const QString folder = QString::fromStdString(params_.path().string());
  SetBoxes("a");
  SeenDialog save = Run("SaveParam", folder + "/params");
  EXPECT_EQ(save.title, QString::fromUtf8("パラメタファイルの選択"));
  EXPECT_EQ(Q(save.folder), window_->app_folder().string());  // nothing remembered yet
  EXPECT_EQ(save.filters, QStringList{"*.txt"});
  EXPECT_TRUE(save.save);
  EXPECT_FALSE(save.confirms_overwrite);

  // ".TXT" was added; the file holds the window's 23 values.
  const std::vector<std::string> lines = CrLfLines(ReadAll(params_.path() / "params.TXT"));
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[1], start_.path().string());
  EXPECT_EQ(lines[3], "a0");
  EXPECT_EQ(lines[22], "a19");
  EXPECT_EQ(window_->last_param_dir(), folder);
  EXPECT_EQ(window_->last_param_name(), QStringLiteral("params.TXT"));

  // Reading it back opens where it was stored, with its name preset.
  SetBoxes("b");
  SeenDialog load = Run("LoadParam", QStringLiteral("params.TXT"));
  EXPECT_EQ(load.title, QString::fromUtf8("パラメタファイルの選択"));
  EXPECT_EQ(load.folder, folder);
  EXPECT_EQ(load.name, QStringLiteral("params.TXT"));
  EXPECT_FALSE(load.save);
  EXPECT_EQ(Boxes().front(), QStringLiteral("a0"));
  EXPECT_EQ(Boxes().back(), QStringLiteral("a19"));
}

TEST_F(ParamDialogTest, TxtIsAppendedUnlessTheNameEndsInTxt) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"p1.txt", "p1.txt"}, {"p2.TxT", "p2.TxT"},       {"p3.dat", "p3.dat.TXT"},
      {"p4", "p4.TXT"},     {"p5.text", "p5.text.TXT"},
  };
  SetBoxes("x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Run("SaveParam", QString::fromStdString(params_.path().string()) + "/" + c.typed);
    EXPECT_TRUE(std::filesystem::is_regular_file(params_.path() / c.stored));
    EXPECT_EQ(Q(window_->last_param_name()), c.stored);
  }
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(params_.path())) {
    ++files;
  }
  EXPECT_EQ(files, std::size(cases));  // nothing else was written

  // Reading follows the same rule: "p4" reads p4.TXT.
  SetBoxes("z");
  Run("LoadParam", QString::fromStdString((params_.path() / "p4").string()));
  EXPECT_EQ(Q(window_->last_param_name()), "p4.TXT");
  EXPECT_EQ(Boxes().front(), QStringLiteral("x0"));
}

// A cell copied from a spreadsheet ends in CR LF: every box receives the
// whole text, line end included, and a parameter file stored after it
// holds each box's text as it is, so that its lines shift.
TEST_F(ParamDialogTest, APastedSpreadsheetCellIsStoredAsItIs) {
  QGuiApplication::clipboard()->setText(QStringLiteral("1952010\r\n"));
  Click("AllPaste");
  EXPECT_EQ(Boxes(), std::vector<QString>(20, QStringLiteral("1952010\r\n")));

  Run("SaveParam", QString::fromStdString((params_.path() / "cell.txt").string()));
  const std::string stored = ReadAll(params_.path() / "cell.txt");
  std::string boxes;
  for (int i = 0; i < 20; ++i) boxes += "1952010\r\n\r\n";
  ASSERT_GE(stored.size(), boxes.size());
  EXPECT_EQ(stored.substr(stored.size() - boxes.size()), boxes);
  EXPECT_EQ(CrLfLines(stored).size(), 43u);  // 3 lines, then two per box

  // Converting refuses the box by its number instead of reading a wrong
  // frequency.
  std::vector<SeenMessage> seen;
  auto answer = AnswerMessages(seen);
  Click("Convert");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, QString::fromUtf8("周波数指定"));
  EXPECT_EQ(seen[0].text, QString::fromUtf8("周波数1番目の指定が数値でないか範囲外です！"));
}

TEST_F(ParamDialogTest, StoringOverAnExistingFileAsksNothing) {
  params_.Write("old.txt", "old\r\n");
  Run("SaveParam", QString::fromStdString((params_.path() / "old.txt").string()));
  EXPECT_EQ(CrLfLines(ReadAll(params_.path() / "old.txt")).size(), 23u);
}

TEST_F(ParamDialogTest, CancelStoresAndReadsNothingAndKeepsTheRememberedFile) {
  const QString folder = QString::fromStdString(params_.path().string());
  Run("SaveParam", folder + "/kept.txt");
  const std::string kept = ReadAll(params_.path() / "kept.txt");
  SetBoxes("c");

  Run("SaveParam", std::nullopt);
  EXPECT_EQ(ReadAll(params_.path() / "kept.txt"), kept);
  Run("LoadParam", std::nullopt);
  EXPECT_EQ(Boxes().front(), QStringLiteral("c0"));

  EXPECT_EQ(window_->last_param_dir(), folder);
  EXPECT_EQ(window_->last_param_name(), QStringLiteral("kept.txt"));
  // The next dialog still opens on the remembered file.
  SeenDialog again = Run("LoadParam", std::nullopt);
  EXPECT_EQ(again.folder, folder);
  EXPECT_EQ(again.name, QStringLiteral("kept.txt"));
}

}  // namespace
}  // namespace nolvar::testing
