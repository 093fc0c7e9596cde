// The pictures say what the data say: each value drawn where it belongs and
// visible, each cell of a spectrogram over exactly its bins, lines told
// apart, ticks that name their moment, nothing drawn where there is
// nothing, and the status bar and saved files keeping what they say.
// Checked on the pixels the plots draw and the files they write.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QXmlStreamReader>
#include <cmath>
#include <set>

#include "tests/support/meas_files.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/date_ticker.h"
#include "viewer/spectrogram_panel.h"
#include "viewer/spectrogram_plot.h"
#include "viewer/trend_plot.h"

namespace nolvar {
namespace {

using testing::CountColour;
using testing::Open;
using testing::Render;
using testing::TakeMessage;
using testing::TempFolder;
using testing::WriteTable;

// Seconds of a moment of 2011-07-08 on the recordings' clock.
double At(int hour, int minute, int second) {
  return static_cast<double>(
      QDateTime(QDate(2011, 7, 8), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch());
}

// A converted table of `columns` frequency columns from 1952000 kHz, one
// row a minute from 10:00; `cell(row, column)` gives each cell's text.
template <typename Cell>
std::string Table(int rows, int columns, Cell cell) {
  std::string text = "Write Time,,,,,            ,Frequency(kHz)\r\nYear,Month,Day,Time,Min,Sec";
  for (int c = 0; c < columns; ++c) text += "," + std::to_string(1952000 + c);
  text += "\r\n";
  for (int r = 0; r < rows; ++r) {
    text += "2011,07,08," + std::to_string(10 + r / 60) + "," + std::to_string(r % 60) + ",00";
    for (int c = 0; c < columns; ++c) text += "," + cell(r, c);
    text += "\r\n";
  }
  return text;
}

std::string Row(int r) { return std::to_string(r); }

class TrendPictureTest : public ::testing::Test {
 protected:
  TrendPictureTest() : window(ResumeChoices{dir.path(), "", "", 1, 2}) {
    window.resize(900, 600);
    window.show();
  }
  QColor LineColour(int i) { return window.trend()->plottable(i)->pen().color(); }
  // The pixel of (key, value) on the trend plot.
  QPoint Pixel(double key, double value) {
    TrendPlot* plot = window.trend();
    return QPoint(qRound(plot->xAxis->coordToPixel(key)), qRound(plot->yAxis->coordToPixel(value)));
  }

  TempFolder dir;
  TrendViewWindow window;
};

// A value with a blank before and after it, as every value of a column
// blank every other row, and the one value of a one-row table, are drawn.
TEST_F(TrendPictureTest, AValueWithoutNeighboursIsDrawn) {
  const std::string every_other =
      Table(9, 1, [](int r, int) { return r % 2 == 0 ? std::to_string(-90 + 3 * r) : " "; });
  ASSERT_TRUE(Open(window, WriteTable(dir, "alternate.csv", every_other)));
  QImage image = Render(window.trend());
  for (int r = 0; r < 9; r += 2) {
    const QPoint at = Pixel(At(10, r, 0), -90 + 3 * r);
    EXPECT_GE(CountColour(image, QRect(at - QPoint(3, 3), QSize(7, 7)), LineColour(0)), 5)
        << "row " << r;
  }

  ASSERT_TRUE(Open(window, WriteTable(dir, "one.csv",
                                      Table(1, 1, [](int, int) { return std::string("-75.5"); }))));
  image = Render(window.trend());
  const QPoint at = Pixel(At(10, 0, 0), -75.5);
  EXPECT_GE(CountColour(image, QRect(at - QPoint(3, 3), QSize(7, 7)), LineColour(0)), 5);
}

// While the points in view are few, each carries a mark; the legend shows
// the mark too, so that a lone dot can be matched to its line.
TEST_F(TrendPictureTest, FewPointsAreMarkedAndTheLegendShowsTheMark) {
  ASSERT_TRUE(Open(window, WriteTable(dir, "few.csv", Table(6, 1, [](int r, int) {
                                        return std::to_string(-80 + (r % 2) * 10);
                                      }))));
  const QImage image = Render(window.trend());
  for (int r = 0; r < 6; ++r) {
    const QPoint at = Pixel(At(10, r, 0), -80 + (r % 2) * 10);
    EXPECT_GE(CountColour(image, QRect(at - QPoint(2, 2), QSize(5, 5)), LineColour(0)), 8)
        << "row " << r;
  }
  TrendPlot* plot = window.trend();
  QCPAbstractLegendItem* entry = plot->legend->itemWithPlottable(plot->plottable(0));
  ASSERT_NE(entry, nullptr);
  int tallest = 0;  // the most pixels of the line's colour in one column of the entry
  for (int x = entry->rect().left(); x <= entry->rect().right(); ++x) {
    tallest = std::max(tallest,
                       CountColour(image, QRect(x, entry->rect().top(), 1, entry->rect().height()),
                                   LineColour(0)));
  }
  EXPECT_GE(tallest, 4) << "a mark, not only a line";
}

TEST_F(TrendPictureTest, TwentyLinesHaveTwentyDistinctColoursAndMoreChangeTheirDash) {
  ASSERT_TRUE(Open(window, WriteTable(dir, "twenty-one.csv", Table(30, 21, [](int r, int c) {
                                        return std::to_string(-90 + c + r % 3);
                                      }))));
  ASSERT_EQ(window.trend()->plottableCount(), 21);
  // CIELAB of an sRGB colour (D65).
  auto lab = [](QColor colour) {
    auto linear = [](double c) {
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(colour.redF()), g = linear(colour.greenF()), b = linear(colour.blueF());
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) {
      return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return std::array<double, 3>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
  };
  double closest = 1e9;
  for (int i = 0; i < 20; ++i) {
    for (int j = i + 1; j < 20; ++j) {
      const auto a = lab(LineColour(i)), b = lab(LineColour(j));
      closest = std::min(closest, std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
    }
  }
  EXPECT_GE(closest, 12) << "the two closest of the twenty colours";
  const QPen first = window.trend()->plottable(0)->pen(),
             last = window.trend()->plottable(20)->pen();
  EXPECT_TRUE(first.color() != last.color() || first.style() != last.style());
}

// Every tick's label names its moment, down to the second when the step is
// not a whole minute (10:17:30 at a step of 2.5 minutes), to the minute
// when it is not a whole day.
TEST_F(TrendPictureTest, TickLabelsNameTheirMomentExactly) {
  ASSERT_TRUE(Open(window, WriteTable(dir, "long.csv", Table(600, 1, [](int r, int) {
                                        return std::to_string(-90 + r % 7);
                                      }))));
  TrendPlot* plot = window.trend();
  const char* formats[] = {"HH:mm:ss.zzz\nyyyy/MM/dd", "HH:mm:ss\nyyyy/MM/dd", "HH:mm\nyyyy/MM/dd",
                           "MM/dd HH:mm\nyyyy",        "MM/dd\nyyyy",          "yyyy/MM"};
  const double spans[] = {20, 100, 15 * 60, 40 * 60, 5 * 3600, 40 * 3600, 9 * 86400, 400 * 86400};
  for (double span : spans) {
    plot->xAxis->setRange(At(10, 3, 0), At(10, 3, 0) + span);
    plot->replot();
    const QVector<double> ticks = plot->xAxis->tickVector();
    const QVector<QString> labels = plot->xAxis->tickVectorLabels();
    ASSERT_FALSE(ticks.isEmpty());
    for (int i = 0; i < ticks.size(); ++i) {
      QDateTime named;
      for (const char* format : formats) {
        named = QDateTime::fromString(labels[i], QString::fromLatin1(format));
        if (named.isValid()) break;
      }
      named.setTimeSpec(Qt::UTC);
      EXPECT_EQ(named.toMSecsSinceEpoch(), qRound64(ticks[i] * 1000))
          << "span " << span << " s: " << labels[i].toStdString();
    }
  }
}

// Before anything is read, each tab says what to open and how, and shows
// no axes.
TEST(EmptyTabs, SayWhatToOpenAndShowNoAxes) {
  TempFolder dir;
  TrendViewWindow window(ResumeChoices{dir.path(), "", "", 1, 2});
  window.resize(900, 600);
  window.show();
  for (int tab = 0; tab < 2; ++tab) {
    window.tabs()->setCurrentIndex(tab);
    QCustomPlot* plot = tab == 0 ? static_cast<QCustomPlot*>(window.trend())
                                 : static_cast<QCustomPlot*>(window.spectrogram()->plot());
    EXPECT_FALSE(plot->isVisible()) << "tab " << tab;
    bool hint = false;
    for (QLabel* label : window.tabs()->currentWidget()->findChildren<QLabel*>()) {
      hint = hint ||
             (label->isVisible() && label->text().contains(tab == 0 ? "表を開く" : "読込開始"));
    }
    EXPECT_TRUE(hint) << "tab " << tab;
  }
}

// The summary of the shown table stays in the status bar when a menu's tip
// or a saved picture speaks there.
TEST_F(TrendPictureTest, TheStatusBarKeepsTheTablesSummary) {
  ASSERT_TRUE(
      Open(window, WriteTable(dir, "t.csv", Table(5, 2, [](int r, int) { return Row(r); }))));
  QStatusTipEvent tip(QStringLiteral("表を開きます"));
  QApplication::sendEvent(&window, &tip);
  ASSERT_TRUE(window.SaveView(QStringFromPath(dir.path() / "t.png")));
  QStatusTipEvent none{QString()};
  QApplication::sendEvent(&window, &none);
  bool summary = false;
  for (QLabel* label : window.statusBar()->findChildren<QLabel*>()) {
    summary = summary || (label->isVisible() && label->text().startsWith("t.csv: 線 2 本、5 行"));
  }
  EXPECT_TRUE(summary);
}

// A table whose dates are all garbage says that its dates could not be
// read, and names as columns without a value only those that have none.
TEST_F(TrendPictureTest, ATableOfBadDatesSaysSoAndCallsNoFullColumnEmpty) {
  const std::string table = Table(4, 3, [](int r, int c) { return c == 2 ? " " : Row(r); });
  std::string garbage;
  for (std::size_t at = 0, line = 0; at < table.size(); ++line) {
    std::size_t end = table.find("\r\n", at);
    end = end == std::string::npos ? table.size() : end + 2;
    std::string text = table.substr(at, end - at);
    if (line >= 2) text.replace(0, 4, "20xx");  // the year
    garbage += text;
    at = end;
  }
  Open(window, WriteTable(dir, "garbage.csv", garbage));
  EXPECT_TRUE(TakeMessage(window).startsWith("日時が読めない行が 4 行あります"));
  QString summary;
  for (QLabel* label : window.statusBar()->findChildren<QLabel*>()) {
    if (label->text().startsWith("garbage.csv")) summary = label->text();
  }
  if (summary.isEmpty()) summary = window.statusBar()->currentMessage();
  EXPECT_TRUE(summary.contains("日時が読めない行 4 行")) << summary.toStdString();
  EXPECT_TRUE(summary.contains("値のない列: 1952002 kHz（1 列）")) << summary.toStdString();
  EXPECT_FALSE(summary.contains("1952000")) << summary.toStdString();
}

// A folder of 1,001 kHz (1952000 to 1953000) in 1,000 frequency bins: the
// first bin holds 2 kHz, the others one. A carrier at 1952012 kHz.
class SpectrogramPictureTest : public ::testing::Test {
 protected:
  SpectrogramPictureTest()
      : window(ResumeChoices{dir.path(), "20110708100000", "20110708100400", 1952000, 1953000}) {
    std::string lines;
    for (int k = 1952000; k <= 1953000; ++k) {
      lines += std::to_string(k) + (k == 1952012 ? ",-40,0\r\n" : ",-95,0\r\n");
    }
    for (const char* name : {"20110708100000.csv", "20110708100100.csv", "20110708100300.csv"}) {
      dir.Write(name, testing::Meas("2011,07,08,10,00,50", lines));
    }
    window.resize(900, 700);
    window.show();
  }

  bool Read() {
    QSignalSpy ended(window.spectrogram(), &SpectrogramPanel::ReadingEnded);
    window.ReadSpectrogram();
    return ended.wait(20000);
  }

  TempFolder dir;
  TrendViewWindow window;
};

TEST_F(SpectrogramPictureTest, EachCellIsDrawnOverTheFrequenciesAndTimesItsBinHolds) {
  ASSERT_TRUE(Read());
  SpectrogramPlot* plot = window.spectrogram()->plot();
  plot->yAxis->setRange(1951999.5, 1952030.5);
  const QImage image = Render(plot);
  const int x = qRound(plot->xAxis->coordToPixel(At(10, 0, 30)));
  auto colour = [&](double khz) { return image.pixel(x, qRound(plot->yAxis->coordToPixel(khz))); };
  const QRgb noise = colour(1952020);
  EXPECT_NE(colour(1952012), noise) << "the carrier is drawn at its own frequency";
  for (double khz : {1952000.0, 1952001.0, 1952011.0, 1952011.4, 1952012.6, 1952013.0, 1952030.0}) {
    EXPECT_EQ(colour(khz), noise) << std::fixed << khz;
  }
  EXPECT_EQ(image.pixel(qRound(plot->xAxis->coordToPixel(At(10, 2, 30))),
                        qRound(plot->yAxis->coordToPixel(1952012))),
            QColor(Qt::white).rgb())
      << "no recording at 10:02: no cell";
  EXPECT_EQ(image.pixel(qRound(plot->xAxis->coordToPixel(At(10, 3, 30))),
                        qRound(plot->yAxis->coordToPixel(1952012))),
            colour(1952012));

  // The readout names the bin under the pointer, with its span when it
  // holds more than one kHz.
  QSignalSpy readouts(plot, &PlotView::Readout);
  auto readout = [&](double khz) {
    const QPointF at(x, plot->yAxis->coordToPixel(khz));
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    return readouts.isEmpty() ? QString() : readouts.last().at(0).toString();
  };
  EXPECT_EQ(readout(1952012), "2011/07/08 10:00:00  1952012 kHz  -40");
  EXPECT_EQ(readout(1952000.2), "2011/07/08 10:00:00  1952000～1952001 kHz  -95");
}

// The SVG of a spectrogram: its cells sharp in any renderer (rectangles,
// or images placed on whole pixels and scaled by a whole number), its text
// in a family every reader knows with fallbacks, and a title.
TEST_F(SpectrogramPictureTest, TheSvgIsSharpNamesRealFontsAndHasATitle) {
  ASSERT_TRUE(Read());
  const std::filesystem::path path = dir.path() / "spectrogram.svg";
  ASSERT_TRUE(window.SaveView(QStringFromPath(path)));
  const QRect cells = window.spectrogram()->plot()->axisRect()->rect();
  QXmlStreamReader xml(QByteArray::fromStdString(testing::ReadAll(path)));
  QString title;
  std::set<QString> families;
  int images = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    const QXmlStreamAttributes a = xml.attributes();
    if (xml.name() == QLatin1String("title")) title = xml.readElementText();
    if (a.hasAttribute("font-family")) families.insert(a.value("font-family").toString());
    const QRectF place(a.value("x").toDouble(), a.value("y").toDouble(),
                       a.value("width").toDouble(), a.value("height").toDouble());
    if (xml.name() == QLatin1String("image") && place.intersects(cells)) {  // not the scale's
      ++images;
      const QString href = a.value("xlink:href").toString();
      const QImage png =
          QImage::fromData(QByteArray::fromBase64(href.section(',', 1).toLatin1()), "PNG");
      ASSERT_FALSE(png.isNull());
      const double width = a.value("width").toDouble(), height = a.value("height").toDouble();
      const double sx = width / png.width(), sy = height / png.height();
      EXPECT_EQ(sx, std::round(sx)) << "scaled by " << sx;
      EXPECT_EQ(sy, std::round(sy)) << "scaled by " << sy;
      EXPECT_EQ(a.value("x").toDouble(), std::round(a.value("x").toDouble()));
      EXPECT_EQ(a.value("y").toDouble(), std::round(a.value("y").toDouble()));
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_FALSE(title.trimmed().isEmpty());
  ASSERT_FALSE(families.empty());
  for (const QString& family : families) {
    EXPECT_FALSE(family.contains("Sans Serif")) << family.toStdString();
    EXPECT_TRUE(family.endsWith("sans-serif")) << family.toStdString();
  }
  SUCCEED() << images << " images";
}

}  // namespace
}  // namespace nolvar
