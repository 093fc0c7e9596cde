// The spectrogram tab: a data folder read in the background into a colour
// map.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <cmath>
#include <cstdio>

#include "qt_base/qt_path.h"
#include "tests/support/meas_files.h"
#include "tests/support/temp_folder.h"
#include "viewer/spectrogram_panel.h"
#include "viewer/spectrogram_plot.h"

namespace nolvar {
namespace {

using testing::Meas;
using testing::TempFolder;

// Recordings at 10:00, 10:01 and 10:03 (none at 10:02), 100 to 104 kHz;
// 10:01 has no line at 102 kHz; a file of 10:05 lies beyond the end time.
void WriteFolder(const TempFolder& dir) {
  dir.Write("20110708100000.csv",
            Meas("2011,07,08,10,00,50",
                 "100,-1,0\r\n101,-10,0\r\n102,-20,0\r\n103,-30,0\r\n104,-2,0\r\n"));
  dir.Write("20110708100100.csv",
            Meas("2011,07,08,10,01,50", "100,-1,0\r\n101,-11,0\r\n103,-31,0\r\n104,-2,0\r\n"));
  dir.Write("20110708100300.csv",
            Meas("2011,07,08,10,03,50", "101,-13,0\r\n102,-23,0\r\n103,-33,0\r\n"));
  dir.Write("20110708100500.csv", Meas("2011,07,08,10,05,50", "102,-99,0\r\n"));
}

QString TakeMessage(QWidget& widget) {
  QMessageBox* box = widget.findChild<QMessageBox*>();
  if (box == nullptr) return QString();
  QString text = box->text();
  delete box;
  return text;
}

class SpectrogramTest : public ::testing::Test {
 protected:
  SpectrogramTest()
      : panel(ResumeChoices{dir.path(), "20110708100000", "20110708100400", 101, 103}) {
    panel.resize(800, 500);
    panel.show();
  }

  // Starts a reading and waits for its end.
  bool Read() {
    QSignalSpy ended(&panel, &SpectrogramPanel::ReadingEnded);
    if (!panel.StartReading()) return false;
    return ended.wait(20000);
  }

  TempFolder dir;
  SpectrogramPanel panel;
};

TEST_F(SpectrogramTest, CellsHoldTheLevelsOfTheWindowsFiles) {
  WriteFolder(dir);
  QSignalSpy status(&panel, &SpectrogramPanel::Status);
  ASSERT_TRUE(Read());
  const SpectrumGrid& grid = panel.plot()->grid();
  ASSERT_EQ(grid.time_bins(), 3) << "three recordings";
  ASSERT_EQ(grid.freq_bins(), 3) << "101 to 103 kHz";
  const double nan = std::nan("");
  const double want[3][3] = {{-10, -20, -30}, {-11, nan, -31}, {-13, -23, -33}};
  for (int t = 0; t < 3; ++t) {
    for (int j = 0; j < 3; ++j) {
      const double got = grid.at(t, j);
      if (std::isnan(want[t][j])) {
        EXPECT_TRUE(std::isnan(got)) << t << "," << j << ": " << got;
      } else {
        EXPECT_EQ(got, want[t][j]) << t << "," << j;
      }
    }
  }
  EXPECT_EQ(QDateTime::fromSecsSinceEpoch(qint64(grid.TimeStart(0)), Qt::UTC),
            QDateTime(QDate(2011, 7, 8), QTime(10, 0), Qt::UTC))
      << "the first bin is the minute of 20110708100000";
  EXPECT_EQ(grid.TimeEnd(1), grid.TimeStart(0) + 120) << "no recording at 10:02";
  EXPECT_TRUE(panel.plot()->isVisible());
  EXPECT_EQ(panel.progress()->value(), 100);
  EXPECT_EQ(status.last().at(0).toString(),
            "読込完了: 3 ファイル（周波数の範囲に値があったもの 3）");
  EXPECT_EQ(panel.level_low()->value(), -33) << "the colour range follows the levels";
  EXPECT_EQ(panel.level_high()->value(), -10);
  EXPECT_TRUE(TakeMessage(panel).isEmpty());
}

// The read-out under the pointer at `seconds` after 10:00 and `khz`.
QString ReadoutAt(SpectrogramPlot* plot, double seconds, double khz) {
  plot->replot();
  QSignalSpy readouts(plot, &PlotView::Readout);
  const double start = plot->grid().TimeStart(0);
  const QPointF at(plot->xAxis->coordToPixel(start + seconds), plot->yAxis->coordToPixel(khz));
  QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(plot, &move);
  return readouts.isEmpty() ? QString() : readouts.last().at(0).toString();
}

TEST_F(SpectrogramTest, ReadsOutTheCellUnderThePointer) {
  WriteFolder(dir);
  ASSERT_TRUE(Read());
  EXPECT_EQ(ReadoutAt(panel.plot(), 30, 102), "2011/07/08 10:00:00  102 kHz  -20");
  EXPECT_EQ(ReadoutAt(panel.plot(), 90, 102), "2011/07/08 10:01:00  102 kHz  値なし");
  EXPECT_EQ(ReadoutAt(panel.plot(), 150, 101), "2011/07/08 10:02:30  101 kHz  記録なし");
}

TEST_F(SpectrogramTest, ColourRangeCanBeSetAndFittedAgain) {
  WriteFolder(dir);
  ASSERT_TRUE(Read());
  panel.level_low()->setValue(-50);
  panel.level_high()->setValue(0);
  EXPECT_EQ(panel.plot()->LevelRange(), QCPRange(-50, 0));
  ASSERT_TRUE(Read());
  EXPECT_EQ(panel.plot()->LevelRange(), QCPRange(-50, 0)) << "a range set by hand is kept";
  for (QPushButton* button : panel.findChildren<QPushButton*>()) {
    if (button->text() == "自動") button->click();
  }
  EXPECT_EQ(panel.plot()->LevelRange(), QCPRange(-33, -10));
}

TEST_F(SpectrogramTest, RefusedChoicesAreSaidAndReadNothing) {
  WriteFolder(dir);
  struct Case {
    const char* start;
    const char* end;
    const char* low;
    const char* high;
    std::filesystem::path folder;
    QString message_start;
  } cases[] = {
      {"20110708100400", "20110708100000", "101", "103", dir.path(), "時間が逆です！"},
      {"20110708100000", "20110708100400", "103", "101", dir.path(), "周波数の範囲が逆です！"},
      {"20110708100000", "20110708100400", "abc", "103", dir.path(),
       "周波数はkHzの整数で指定してください！"},
      {"20110708100000", "20110708100400", "101", "103", dir.path() / "gone",
       "フォルダがありません！"},
      {"20120101000000", "20120101000400", "101", "103", dir.path(),
       "時間の範囲に測定ファイルがありません。"},
  };
  for (const Case& c : cases) {
    panel.start_box()->setText(c.start);
    panel.end_box()->setText(c.end);
    panel.low_box()->setText(c.low);
    panel.high_box()->setText(c.high);
    panel.folder_box()->setText(QStringFromPath(c.folder));
    Read();
    EXPECT_TRUE(TakeMessage(panel).startsWith(c.message_start)) << c.message_start.toStdString();
    EXPECT_EQ(panel.plot()->grid().time_bins(), 0) << "nothing drawn";
    EXPECT_FALSE(panel.Reading());
    EXPECT_TRUE(panel.start_box()->isEnabled());
  }
}

// Reading the folder takes far longer (hundreds of ms) than the steps from
// the start to the cancel, so the cancel lands while files are read.
TEST_F(SpectrogramTest, CancelStopsTheReadingAndFreesTheChoices) {
  std::string lines;
  for (int f = 0; f < 2000; ++f) lines += std::to_string(100 + f) + ",-10.5,0\r\n";
  const std::string file = Meas("2011,07,08,10,00,00", lines);
  for (int m = 0; m < 400; ++m) {
    char name[32];
    std::snprintf(name, sizeof name, "20110708%02d%02d00.csv", 10 + m / 60, m % 60);
    dir.Write(name, file);
  }
  panel.end_box()->setText("20110708235959");
  panel.high_box()->setText("2099");
  QSignalSpy ended(&panel, &SpectrogramPanel::ReadingEnded);
  QSignalSpy status(&panel, &SpectrogramPanel::Status);
  ASSERT_TRUE(panel.StartReading());
  EXPECT_TRUE(panel.Reading());
  EXPECT_FALSE(panel.start_box()->isEnabled()) << "choices wait while reading";
  EXPECT_FALSE(panel.StartReading()) << "one reading at a time";
  panel.CancelReading();
  ASSERT_TRUE(ended.wait(20000));
  EXPECT_FALSE(panel.Reading());
  EXPECT_TRUE(panel.start_box()->isEnabled());
  const QString last = status.last().at(0).toString();
  EXPECT_TRUE(last.startsWith("中止しました: ")) << last.toStdString();
}

}  // namespace
}  // namespace nolvar
