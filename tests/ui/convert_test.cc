// Convert, end to end: the window's values go to the conversion run, the
// table is written, and the window follows the run's progress.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "tests/support/meas_files.h"
#include "tests/ui/window_fixture.h"

namespace nolvar::testing {
namespace {

// Records what the progress bar and the status panel show each time one of
// them is painted, leaving out paints that show nothing new.
class PaintRecorder : public QObject {
 public:
  PaintRecorder(QProgressBar* bar, QLabel* panel, QPushButton* convert)
      : bar_(bar), panel_(panel), convert_(convert) {
    bar_->installEventFilter(this);
    panel_->installEventFilter(this);
  }

  std::vector<std::string> shown;
  std::vector<bool> convert_enabled;  // at each status change

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    if (watched == bar_) {
      Add(last_bar_, "progress " + std::to_string(bar_->value()));
    } else if (watched == panel_ && Add(last_panel_, "status " + panel_->text().toStdString())) {
      convert_enabled.push_back(convert_->isEnabled());
    }
    return false;
  }

 private:
  bool Add(std::string& last, const std::string& now) {
    if (now == last) return false;
    last = now;
    shown.push_back(now);
    return true;
  }

  QProgressBar* bar_;
  QLabel* panel_;
  QPushButton* convert_;
  std::string last_bar_, last_panel_;
};

class ConvertTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Listed in this order; the .xml entry is counted but not read, and
    // the last file lies after the end time.
    start_.Write("20110101000000.csv", Meas("2011,01,01,00,00,00", "100,1.5,x\r\n200,2.5,x\r\n"));
    start_.Write("20110101120000.xml", "<not read/>");
    start_.Write("20110102000000.csv", Meas("2011,01,02,00,00,00", "200,-7,x\r\n"));
    start_.Write("20300101000000.csv", Meas("2030,01,01,00,00,00", "100,9,x\r\n"));
    MakeWindow();
    Find<QPushButton>("FboxClear")->click();
    Find<QLineEdit>("FreqText(0)")->setText("100");
    Find<QLineEdit>("FreqText(1)")->setText("200");
    Find<QLineEdit>("StartDate(0)")->setText("20110101000000");
    Find<QLineEdit>("StartDate(1)")->setText("20201231235959");
    Find<QLineEdit>("OutputFile")->setText("out");
  }

  void ClickConvert() { QTest::mouseClick(Find<QPushButton>("Convert"), Qt::LeftButton); }

  std::filesystem::path Table() const { return start_.path() / "ConvFile" / "out.csv"; }
};

TEST_F(ConvertTest, WritesTheTableAndShowsTheRunInTheWindow) {
  auto* bar = Find<QProgressBar>("ProgressBar1");
  auto* panel = Find<QLabel>("StatusBar1Panel1");
  auto* convert = Find<QPushButton>("Convert");
  PaintRecorder recorder(bar, panel, convert);
  std::vector<SeenMessage> seen;
  std::string at_message;
  auto answer = AnswerMessages(seen, [&] {
    at_message = std::to_string(bar->value()) + " " + panel->text().toStdString() + " " +
                 (convert->isEnabled() ? "enabled" : "disabled");
  });

  ClickConvert();

  const std::string blanks = [] {
    std::string s;
    for (int i = 2; i < 20; ++i) s += ", ";
    return s;
  }();
  EXPECT_EQ(ReadAll(Table()),
            "Write Time,,,,,            ,Frequency(kHz)\r\n"
            "Year,Month,Day,Time,Min,Sec,100,200" +
                std::string(18, ',') + "\r\n" + "2011,01,01,00,00,00,1.5,2.5" + blanks +
                "\r\n"
                "2011,01,02,00,00,00, ,-7" +
                blanks + "\r\n");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, QString::fromUtf8("ファイル変換"));
  EXPECT_EQ(seen[0].text, QString::fromUtf8("完了しました！"));
  EXPECT_TRUE(seen[0].no_icon && seen[0].only_ok && seen[0].modal);
  EXPECT_EQ(at_message, "100 4/4 処理完了 enabled");

  // Every change reached the screen while the run worked, without an
  // event loop: the entries count the .xml file too, and the run stops at
  // the file after the end time.
  EXPECT_EQ(recorder.shown, (std::vector<std::string>{
                                "progress 0",
                                "status ",
                                "status 1/4 処理中",
                                "progress 25",
                                "status 2/4 処理中",
                                "progress 50",
                                "status 3/4 処理中",
                                "progress 75",
                                "status 4/4 処理中",
                                "progress 100",
                                "status 4/4 処理完了",
                                "progress 0",
                                "status ",
                            }));
  // Convert comes back only after the last status, before the message.
  EXPECT_EQ(recorder.convert_enabled,
            (std::vector<bool>{false, false, false, false, false, false, true}));
  EXPECT_EQ(bar->value(), 0);
  EXPECT_TRUE(panel->text().isEmpty());
}

TEST_F(ConvertTest, ReversedTimesAreRefusedWithoutTouchingAnything) {
  Find<QLineEdit>("StartDate(0)")->setText("20110102000000");
  Find<QLineEdit>("StartDate(1)")->setText("20110101000000");
  auto* bar = Find<QProgressBar>("ProgressBar1");
  PaintRecorder recorder(bar, Find<QLabel>("StatusBar1Panel1"), Find<QPushButton>("Convert"));
  std::vector<SeenMessage> seen;
  auto answer = AnswerMessages(seen);

  ClickConvert();

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, QString::fromUtf8("開始終了時間指定"));
  EXPECT_EQ(seen[0].text, QString::fromUtf8("時間が逆です！"));
  EXPECT_TRUE(seen[0].no_icon && seen[0].only_ok && seen[0].modal);
  EXPECT_FALSE(std::filesystem::exists(start_.path() / "ConvFile"));
  EXPECT_TRUE(Find<QPushButton>("Convert")->isEnabled());
  for (const std::string& s : recorder.shown) EXPECT_TRUE(s == "progress 0" || s == "status ") << s;
}

TEST_F(ConvertTest, EachRunTakesTheBoxesAsTheyAreThen) {
  std::vector<SeenMessage> seen;
  auto answer = AnswerMessages(seen);
  Find<QPushButton>("FboxClear")->click();
  Find<QLineEdit>("FreqText(0)")->setText("200");
  ClickConvert();
  const std::vector<std::string> lines = CrLfLines(ReadAll(Table()));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "Year,Month,Day,Time,Min,Sec,200" + std::string(19, ','));
  EXPECT_EQ(lines[2].substr(0, 24), "2011,01,01,00,00,00,2.5,");
  EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
}  // namespace nolvar::testing
