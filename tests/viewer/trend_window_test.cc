// The trend tab: a converted table opened in the viewer's window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <cmath>

#include "tests/support/temp_folder.h"
#include "ui/qt_path.h"
#include "viewer/trend_plot.h"
#include "viewer/trend_view_window.h"

namespace nolvar {
namespace {

using testing::TempFolder;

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

QString Write(const TempFolder& dir, const std::filesystem::path& name, const std::string& bytes) {
  return QStringFromPath(dir.Write(name, bytes));
}

// The text of the message box the window shows, closing it; empty if none.
QString TakeMessage(QWidget& window) {
  QMessageBox* box = window.findChild<QMessageBox*>();
  if (box == nullptr) return QString();
  QString text = box->text();
  delete box;
  return text;
}

class TrendWindowTest : public ::testing::Test {
 protected:
  TrendWindowTest() : window(ResumeChoices{dir.path(), "", "", 1, 2}) {
    window.resize(900, 600);
    window.show();
  }
  TempFolder dir;
  TrendViewWindow window;
};

TEST_F(TrendWindowTest, DrawsOneLinePerMeasuredColumnWithGapsForBlanks) {
  ASSERT_TRUE(window.OpenTable(Write(dir, u8"結果.csv", kTable)));
  TrendPlot* plot = window.trend();
  ASSERT_EQ(plot->graphCount(), 4) << "the blank box's column draws nothing";
  EXPECT_EQ(plot->graph(0)->name(), "1952008 kHz");
  EXPECT_EQ(plot->graph(1)->name(), "1952012 kHz");
  EXPECT_EQ(plot->graph(2)->name(), "1952017 kHz");
  EXPECT_EQ(plot->graph(3)->name(), "1952017 kHz (2)");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(plot->graph(i)->data()->size(), 4) << i;
  auto value = [&](int line, int row) {
    return (plot->graph(line)->data()->constBegin() + row)->value;
  };
  EXPECT_EQ(value(0, 0), -93.5);
  EXPECT_TRUE(std::isnan(value(0, 1))) << "a blank value is a gap, not a zero";
  EXPECT_EQ(value(0, 2), -91.25);
  EXPECT_EQ(value(1, 3), -59);
  EXPECT_TRUE(std::isnan(value(2, 2)));
  EXPECT_TRUE(std::isnan(value(3, 0)));
  const double first = plot->graph(0)->data()->constBegin()->key;
  EXPECT_EQ((plot->graph(0)->data()->constBegin() + 3)->key - first, 4 * 60 + 1)
      << "10:00:51 to 10:04:52, the undated row left out";
  EXPECT_TRUE(window.windowTitle().startsWith("結果.csv - "));
  EXPECT_EQ(TakeMessage(window),
            "日時が読めない行が 1 行あります（最初は 6 行目）。これらの行は表示しません。");
}

TEST_F(TrendWindowTest, RefusesWhatIsNoTableAndKeepsTheShownOne) {
  ASSERT_TRUE(window.OpenTable(Write(dir, "t.csv", kTable)));
  TakeMessage(window);
  struct Case {
    QString path;
    QString message_start;
  } cases[] = {
      {Write(dir, "20110708100000.csv", "Model,NOLVAR\r\nWrite,2011,07,08\r\n[DATA]\r\n"),
       "変換した表ではありません！"},
      {Write(dir, "empty.csv", ""), "表が空です。"},
      {QStringFromPath(dir.path() / "none.csv"), "表がありません！"},
      {QStringFromPath(dir.path()), "ファイルではありません！"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(window.OpenTable(c.path));
    EXPECT_TRUE(TakeMessage(window).startsWith(c.message_start)) << c.path.toStdString();
    EXPECT_EQ(window.trend()->graphCount(), 4);
    EXPECT_TRUE(window.windowTitle().startsWith("t.csv - "));
  }
}

TEST_F(TrendWindowTest, LegendEntriesShowAndHideTheirLine) {
  ASSERT_TRUE(window.OpenTable(Write(dir, "t.csv", kTable)));
  TakeMessage(window);
  TrendPlot* plot = window.trend();
  plot->replot();
  QCPAbstractLegendItem* entry = plot->legend->itemWithPlottable(plot->graph(1));
  ASSERT_NE(entry, nullptr);
  const QPoint centre = entry->rect().center();
  QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_FALSE(plot->graph(1)->visible());
  EXPECT_TRUE(plot->graph(0)->visible());
  QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_TRUE(plot->graph(1)->visible());
}

TEST_F(TrendWindowTest, KeysZoomAndPanAndHomeShowsAll) {
  ASSERT_TRUE(window.OpenTable(Write(dir, "t.csv", kTable)));
  TakeMessage(window);
  TrendPlot* plot = window.trend();
  const QCPRange whole = plot->xAxis->range();
  QTest::keyClick(plot, Qt::Key_Plus);
  EXPECT_NEAR(plot->xAxis->range().size(), whole.size() * 0.8, 1e-6);
  QTest::keyClick(plot, Qt::Key_Right);
  EXPECT_GT(plot->xAxis->range().center(), whole.center());
  const QCPRange values = plot->yAxis->range();
  QTest::keyClick(plot, Qt::Key_Minus, Qt::ShiftModifier);
  EXPECT_NEAR(plot->yAxis->range().size(), values.size() * 1.25, 1e-6);
  QTest::keyClick(plot, Qt::Key_Home);
  EXPECT_EQ(plot->xAxis->range(), whole);
  EXPECT_EQ(plot->yAxis->range(), values);
}

TEST_F(TrendWindowTest, ReadsOutTheNearestPointUnderThePointer) {
  ASSERT_TRUE(window.OpenTable(Write(dir, "t.csv", kTable)));
  TakeMessage(window);
  TrendPlot* plot = window.trend();
  plot->replot();
  QSignalSpy readouts(plot, &PlotView::Readout);
  const QCPGraphData point = *(plot->graph(1)->data()->constBegin() + 1);  // 10:01:55, -57.25
  const QPointF at(plot->xAxis->coordToPixel(point.key) + 2,
                   plot->yAxis->coordToPixel(point.value) - 2);
  QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(plot, &move);
  ASSERT_FALSE(readouts.isEmpty());
  EXPECT_EQ(readouts.last().at(0).toString(), "1952012 kHz  2011/07/08 10:01:55  -57.25");
}

TEST_F(TrendWindowTest, SavesTheViewAsPngAndSvgOrSaysWhyNot) {
  ASSERT_TRUE(window.OpenTable(Write(dir, "t.csv", kTable)));
  TakeMessage(window);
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

TEST_F(TrendWindowTest, SavesTheSpectrogramTabsPlotWhenItIsShown) {
  window.tabs()->setCurrentIndex(1);
  const QString svg = QStringFromPath(dir.path() / "spectrogram.svg");
  ASSERT_TRUE(window.SaveView(svg));
  const std::string text = testing::ReadAll(dir.path() / "spectrogram.svg");
  // Axis labels stay text (split into runs where the fonts change).
  EXPECT_NE(text.find("周波数"), std::string::npos);
  EXPECT_NE(text.find("レベル"), std::string::npos);
}

TEST_F(TrendWindowTest, OpensATableDroppedOnTheWindow) {
  const QString path = Write(dir, "dropped.csv", kTable);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  EXPECT_EQ(window.trend()->graphCount(), 4);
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
