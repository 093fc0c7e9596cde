// The trend tab: a converted table opened in the viewer's window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <cmath>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/trend_line.h"
#include "viewer/trend_plot.h"

namespace nolvar {
namespace {

using testing::Open;
using testing::TakeMessage;
using testing::TempFolder;
using testing::WriteTable;

// Three frequency columns (one repeated), a blank box, and a column never
// measured; row 4 has no date; rows hold blanks where the recording gave
// no value.
const char kTable[] =
    "Write Time,,,,,            ,Frequency(kHz)\r\n"
    "Year,Month,Day,Time,Min,Sec,1952008,,1952012,1952017,1952017\r\n"
    "2011,07,08,10,00,51,-93.5, ,-58.5,-95.5, \r\n"
    "2011,07,08,10,01,55, , ,-57.25,-95.25, \r\n"
    "2011,07,08,10,02,53,-91.25, ,-56.5, , \r\n"
    "2011,07,,10,03,50,-90, ,-55,-94, \r\n"
    "2011,07,08,10,04,52,-92, ,-59,-96,-96\r\n";

class TrendWindowTest : public ::testing::Test {
 protected:
  TrendWindowTest() : window(ResumeChoices{dir.path(), "", "", 1, 2}) {
    window.resize(900, 600);
    window.show();
  }

  // Opens kTable as `name` and closes the message about its undated row.
  void OpenTable(const char* name = "t.csv") {
    ASSERT_TRUE(Open(window, WriteTable(dir, name, kTable)));
    TakeMessage(window);
  }

  TempFolder dir;
  TrendViewWindow window;
};

TEST_F(TrendWindowTest, DrawsOneLinePerMeasuredColumnWithGapsForBlanks) {
  ASSERT_TRUE(Open(window, WriteTable(dir, std::filesystem::path(u8"結果.csv"), kTable)));
  TrendPlot* plot = window.trend();
  ASSERT_EQ(plot->lineCount(), 4) << "the blank box's column draws nothing";
  EXPECT_EQ(plot->line(0)->name(), "1952008 kHz");
  EXPECT_EQ(plot->line(1)->name(), "1952012 kHz");
  EXPECT_EQ(plot->line(2)->name(), "1952017 kHz");
  EXPECT_EQ(plot->line(3)->name(), "1952017 kHz (2)");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(plot->line(i)->values().size(), 4u) << i;
  auto value = [&](int line, int row) { return plot->line(line)->values()[row]; };
  EXPECT_EQ(value(0, 0), -93.5);
  EXPECT_TRUE(std::isnan(value(0, 1))) << "a blank value is a gap, not a zero";
  EXPECT_EQ(value(0, 2), -91.25);
  EXPECT_EQ(value(1, 3), -59);
  EXPECT_TRUE(std::isnan(value(2, 2)));
  EXPECT_TRUE(std::isnan(value(3, 0)));
  const std::span<const double> keys = plot->line(0)->keys();
  EXPECT_EQ(keys[3] - keys[0], 4 * 60 + 1) << "10:00:51 to 10:04:52, the undated row left out";
  EXPECT_TRUE(window.windowTitle().startsWith("結果.csv - "));
  EXPECT_EQ(TakeMessage(window),
            "日時が読めない行が 1 行あります（最初は 6 行目）。これらの行は表示しません。");
}

TEST_F(TrendWindowTest, RefusesWhatIsNoTableAndKeepsTheShownOne) {
  OpenTable();
  struct Case {
    QString path;
    QString message_start;
  } cases[] = {
      {WriteTable(dir, "20110708100000.csv", "Model,NOLVAR\r\nWrite,2011,07,08\r\n[DATA]\r\n"),
       "変換した表ではありません！"},
      {WriteTable(dir, "empty.csv", ""), "表が空です。"},
      {QStringFromPath(dir.path() / "none.csv"), "表がありません！"},
      {QStringFromPath(dir.path()), "ファイルではありません！"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Open(window, c.path));
    EXPECT_TRUE(TakeMessage(window).startsWith(c.message_start)) << c.path.toStdString();
    EXPECT_EQ(window.trend()->lineCount(), 4);
    EXPECT_TRUE(window.trend()->isVisible());
    EXPECT_TRUE(window.windowTitle().startsWith("t.csv - "));
  }
}

// A long table is read in the background: the progress bar shows while it
// is read, and a cancelled reading leaves the shown table as it was.
TEST_F(TrendWindowTest, ReadsInTheBackgroundAndACancelKeepsTheShownTable) {
  OpenTable();
  std::string big = "Write Time\r\nYear,Month,Day,Time,Min,Sec,1952008\r\n";
  for (int r = 0; r < 300000; ++r) big += "2011,07,08,10,00,51,-93.5\r\n";
  const QString path = WriteTable(dir, "big.csv", big);
  QSignalSpy read(&window, &TrendViewWindow::TableRead);
  window.OpenTable(path);
  EXPECT_TRUE(window.table_progress()->isVisible());
  window.CancelTable();
  ASSERT_TRUE(read.wait(20000));
  EXPECT_FALSE(read.last().at(0).toBool());
  EXPECT_TRUE(TakeMessage(window).isEmpty()) << "a cancel is no fault";
  EXPECT_FALSE(window.table_progress()->isVisible());
  EXPECT_EQ(window.trend()->line(0)->values().size(), 4u);
  EXPECT_TRUE(window.windowTitle().startsWith("t.csv - "));

  ASSERT_TRUE(Open(window, path));
  EXPECT_EQ(window.trend()->line(0)->values().size(), 300000u);
}

TEST_F(TrendWindowTest, LegendEntriesShowAndHideTheirLine) {
  OpenTable();
  TrendPlot* plot = window.trend();
  plot->replot();
  QCPAbstractLegendItem* entry = plot->legend->itemWithPlottable(plot->line(1));
  ASSERT_NE(entry, nullptr);
  const QPoint centre = entry->rect().center();
  QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_FALSE(plot->line(1)->visible());
  EXPECT_TRUE(plot->line(0)->visible());
  QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_TRUE(plot->line(1)->visible());
}

// + and - zoom the time axis whatever the keyboard and Shift: on a US
// keyboard "+" is Shift and "=", on a Japanese one Shift and ";", and Shift
// and "-" gives "="; Page Up and Page Down zoom the value axis.
TEST_F(TrendWindowTest, ZoomKeysWorkOnUsAndJapaneseKeyboardsWithOrWithoutShift) {
  OpenTable();
  TrendPlot* plot = window.trend();
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    double time_factor, value_factor;
  } cases[] = {
      {Qt::Key_Plus, Qt::ShiftModifier, 0.8, 1},         // US Shift+"=", Japanese Shift+";"
      {Qt::Key_Equal, Qt::NoModifier, 0.8, 1},           // US "=+" alone
      {Qt::Key_Semicolon, Qt::NoModifier, 0.8, 1},       // Japanese ";+" alone
      {Qt::Key_Plus, Qt::KeypadModifier, 0.8, 1},        // keypad
      {Qt::Key_Minus, Qt::NoModifier, 1.25, 1},          // "-" alone, either keyboard
      {Qt::Key_Underscore, Qt::ShiftModifier, 1.25, 1},  // US Shift+"-"
      {Qt::Key_Equal, Qt::ShiftModifier, 1.25, 1},       // Japanese Shift+"-"
      {Qt::Key_PageUp, Qt::NoModifier, 1, 0.8},         {Qt::Key_PageDown, Qt::NoModifier, 1, 1.25},
  };
  for (const Case& c : cases) {
    QTest::keyClick(plot, Qt::Key_Home);
    const QCPRange times = plot->xAxis->range(), values = plot->yAxis->range();
    QTest::keyClick(plot, c.key, c.modifiers);
    EXPECT_NEAR(plot->xAxis->range().size(), times.size() * c.time_factor, 1e-6) << c.key;
    EXPECT_NEAR(plot->yAxis->range().size(), values.size() * c.value_factor, 1e-9) << c.key;
  }
  QTest::keyClick(plot, Qt::Key_Home);
  const QCPRange whole = plot->xAxis->range();
  QTest::keyClick(plot, Qt::Key_Right);
  EXPECT_GT(plot->xAxis->range().center(), whole.center());
  QTest::keyClick(plot, Qt::Key_Home);
  EXPECT_EQ(plot->xAxis->range(), whole);
}

// The keys work on the plot as soon as it shows a table: it has the
// keyboard, not the tab bar (where Right would switch tabs).
TEST_F(TrendWindowTest, ThePlotHasTheKeyboardOnceATableIsShown) {
  window.activateWindow();
  OpenTable();
  EXPECT_EQ(window.focusWidget(), window.trend());
  const QCPRange whole = window.trend()->xAxis->range();
  QTest::keyClick(window.focusWidget(), Qt::Key_Right);
  EXPECT_EQ(window.tabs()->currentIndex(), 0);
  EXPECT_GT(window.trend()->xAxis->range().center(), whole.center());
}

TEST_F(TrendWindowTest, ReadsOutTheNearestPointUnderThePointer) {
  OpenTable();
  TrendPlot* plot = window.trend();
  plot->replot();
  QSignalSpy readouts(plot, &PlotView::Readout);
  // 10:01:55, -57.25
  const double key = plot->line(1)->keys()[1], value = plot->line(1)->values()[1];
  const QPointF at(plot->xAxis->coordToPixel(key) + 2, plot->yAxis->coordToPixel(value) - 2);
  QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(plot, &move);
  ASSERT_FALSE(readouts.isEmpty());
  EXPECT_EQ(readouts.last().at(0).toString(), "1952012 kHz  2011/07/08 10:01:55  -57.25");
}

TEST_F(TrendWindowTest, SavesTheViewAsPngAndSvgOrSaysWhyNot) {
  OpenTable();
  const QString png = QStringFromPath(dir.path() / "view.png");
  const QString svg = QStringFromPath(dir.path() / "view.SVG");
  ASSERT_TRUE(window.SaveView(png));
  QImage image(png);
  EXPECT_EQ(image.size(), window.trend()->size());
  ASSERT_TRUE(window.SaveView(svg));
  const std::string text = testing::ReadAll(dir.path() / "view.SVG");
  EXPECT_NE(text.find("<svg"), std::string::npos);
  EXPECT_NE(text.find("1952012 kHz"), std::string::npos) << "the legend is text in the SVG";

  const QString nowhere = QStringFromPath(dir.path() / "no folder" / "view.png");
  EXPECT_FALSE(window.SaveView(nowhere));
  EXPECT_TRUE(TakeMessage(window).startsWith("画像を保存できません！"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "no folder"));
}

TEST_F(TrendWindowTest, ATabWithoutAPictureSavesNothingAndSaysSo) {
  OpenTable();
  window.tabs()->setCurrentIndex(1);
  EXPECT_FALSE(window.SaveView(QStringFromPath(dir.path() / "spectrogram.svg")));
  EXPECT_EQ(TakeMessage(window), "保存する図がありません！");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "spectrogram.svg"));
}

TEST_F(TrendWindowTest, OpensATableDroppedOnTheWindow) {
  const QString path = WriteTable(dir, "dropped.csv", kTable);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QSignalSpy read(&window, &TrendViewWindow::TableRead);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  ASSERT_TRUE(read.wait(20000));
  EXPECT_EQ(window.trend()->lineCount(), 4);
  EXPECT_TRUE(window.windowTitle().startsWith("dropped.csv - "));
}

TEST(TrendWindow, TableDialogStartsInTheConvFileFolderOfTheDataFolder) {
  TempFolder dir;
  TrendViewWindow without(ResumeChoices{dir.path(), "", "", 1, 2});
  EXPECT_EQ(PathFromQString(without.TableDialogFolder()), dir.path());
  std::filesystem::create_directory(dir.path() / "ConvFile");
  TrendViewWindow with(ResumeChoices{dir.path(), "", "", 1, 2});
  EXPECT_EQ(PathFromQString(with.TableDialogFolder()), dir.path() / "ConvFile");
  TrendViewWindow gone(ResumeChoices{dir.path() / "gone", "", "", 1, 2});
  EXPECT_EQ(gone.TableDialogFolder(), QDir::homePath());
}

}  // namespace
}  // namespace nolvar
