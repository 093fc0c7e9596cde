// The window as the designer drew it: every control's place, text, font,
// colour and visibility, the focus order, the title and the icon, and what
// moves when the window is resized.
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <optional>

#include "tests/ui/window_fixture.h"

namespace nolvar::testing {
namespace {

// One row per designed control. Every test walks kLayout, and Find must locate each name, so a new
// row has to match a control's objectName exactly. A nullptr text skips the text check, points 0
// demands the application font, and colour is checked only where set.
struct Expected {
  const char* name;
  const char* qt_class;
  const char* parent;  // "" for the window
  int x, y, w, h;      // pixels
  const char* text;    // nullptr: no text to check
  double points;       // 0: the window's default font
  std::optional<QRgb> colour;
  // Defaults to true, so only rows that name false, such as FileCreate, expect the control to stay
  // hidden once the window is shown.
  bool visible = true;
};

// Plain 0xRRGGBB values with no alpha byte, so they compare equal to what MainColour returns after
// masking each pixel.
constexpr QRgb kYellow = 0xFFFF00, kPaleCyan = 0xC0FFFF, kPaleGreen = 0xC0FFC0, kPink = 0xFFC0FF,
               kCream = 0xFFFFC0;

// Written from the design drawing in pixels (twips / 15).
// clang-format off
const Expected kLayout[] = {
    {"Frame1", "QGroupBox", "", 48, 8, 377, 65, "\u3000\u3000開始<年月日時分秒>       ～\u3000  終了<年月日時分秒>", 9, {}},
    {"StartDate(0)", "QLineEdit", "Frame1", 8, 16, 169, 23, "20110101000000", 14.25, {}},
    {"StartDate(1)", "QLineEdit", "Frame1", 192, 16, 169, 23, "21001231235959", 14.25, {}},
    {"Label2", "QLabel", "Frame1", 48, 40, 241, 17, "形式：YYYYMMDDTTMMSS", 14.25, kYellow},
    {"Frame4", "QGroupBox", "", 432, 8, 81, 65, "パラメタ", 0, kPaleCyan},
    {"SaveParam", "QPushButton", "Frame4", 8, 16, 57, 17, "格納", 9, {}},
    {"LoadParam", "QPushButton", "Frame4", 8, 40, 57, 17, "読出し", 9, {}},
    {"Frame3", "QGroupBox", "", 16, 80, 313, 41, "出力ファイル名称", 9.75, {}},
    {"OutputFile", "QLineEdit", "Frame3", 8, 16, 297, 19, "ConvFile110708100149", 12, {}},
    {"Convert", "QPushButton", "", 344, 88, 113, 41, "変換開始", 15.75, kPaleGreen},
    {"FileCreate", "QPushButton", "", 512, 96, 41, 25, "Command1", 0, {}, false},
    {"Frame2", "QGroupBox", "", 8, 128, 201, 321, "選択周波数(kHz)", 9, {}},
    {"Label3", "QLabel", "Frame2", 24, 16, 73, 17, "低↓→高", 12, kYellow},
    {"AllPaste", "QPushButton", "Frame2", 112, 16, 73, 19, "全ペースト", 9, kPink},
    {"FboxClear", "QPushButton", "Frame2", 16, 40, 73, 20, "全クリア", 9, kYellow},
    {"FreqDefault", "QPushButton", "Frame2", 112, 40, 73, 17, "デフォルト", 9, kPaleGreen},
    {"FreqText(0)", "QLineEdit", "Frame2", 8, 72, 89, 25, "1952008", 12, {}},
    {"FreqText(1)", "QLineEdit", "Frame2", 8, 96, 89, 25, "1952009", 12, {}},
    {"FreqText(2)", "QLineEdit", "Frame2", 8, 120, 89, 25, "1952010", 12, {}},
    {"FreqText(3)", "QLineEdit", "Frame2", 8, 144, 89, 25, "1952011", 12, {}},
    {"FreqText(4)", "QLineEdit", "Frame2", 8, 168, 89, 25, "1952012", 12, {}},
    {"FreqText(5)", "QLineEdit", "Frame2", 8, 192, 89, 25, "1952013", 12, {}},
    {"FreqText(6)", "QLineEdit", "Frame2", 8, 216, 89, 25, "1952014", 12, {}},
    {"FreqText(7)", "QLineEdit", "Frame2", 8, 240, 89, 25, "1952015", 12, {}},
    {"FreqText(8)", "QLineEdit", "Frame2", 8, 264, 89, 25, "1952016", 12, {}},
    {"FreqText(9)", "QLineEdit", "Frame2", 8, 288, 89, 25, "1952017", 12, {}},
    {"FreqText(10)", "QLineEdit", "Frame2", 104, 72, 89, 25, "1952017", 12, {}},
    {"FreqText(11)", "QLineEdit", "Frame2", 104, 96, 89, 25, "1952017", 12, {}},
    {"FreqText(12)", "QLineEdit", "Frame2", 104, 120, 89, 25, "1952017", 12, {}},
    {"FreqText(13)", "QLineEdit", "Frame2", 104, 144, 89, 25, "1952017", 12, {}},
    {"FreqText(14)", "QLineEdit", "Frame2", 104, 168, 89, 25, "1952017", 12, {}},
    {"FreqText(15)", "QLineEdit", "Frame2", 104, 192, 89, 25, "1952017", 12, {}},
    {"FreqText(16)", "QLineEdit", "Frame2", 104, 216, 89, 25, "1952017", 12, {}},
    {"FreqText(17)", "QLineEdit", "Frame2", 104, 240, 89, 25, "1952017", 12, {}},
    {"FreqText(18)", "QLineEdit", "Frame2", 104, 264, 89, 25, "1952017", 12, {}},
    {"FreqText(19)", "QLineEdit", "Frame2", 104, 288, 89, 25, "1952017", 12, {}},
    {"FolderSelectFrame", "QGroupBox", "", 216, 136, 345, 305, "フォルダ選択パネル", 9, kCream},
    {"DriveList", "QComboBox", "FolderSelectFrame", 8, 24, 185, 20, nullptr, 0, {}},
    {"DirList", "QTreeView", "FolderSelectFrame", 8, 48, 185, 244, nullptr, 0, {}},
    {"FileList", "QListView", "FolderSelectFrame", 192, 24, 145, 270, nullptr, 0, {}},
    {"ProgressBar1", "QProgressBar", "", 8, 448, 553, 20, nullptr, 0, {}},
    {"StatusBar1", "QStatusBar", "", 0, 471, 567, 17, nullptr, 0, {}},
};
// clang-format on

QString TextOf(QWidget* w) {
  // Each control type keeps its text in a different property. Any class not listed here yields an
  // empty string, which is why rows for the combo box, views and bars carry nullptr text.
  if (auto* box = qobject_cast<QGroupBox*>(w)) return box->title();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  return {};
}

// The colour of most pixels the control paints itself (children left out,
// and no background unless the control fills its own).
QRgb MainColour(QWidget* w) {
  // The image starts black, so a pixel the control leaves unpainted counts as black. A control
  // that does not fill its own background will usually come out black rather than its colour.
  QImage image(w->size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  // Empty RenderFlags leave out the parent's background and the children, so a group box is
  // measured without the edits and buttons inside it.
  w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  QHash<QRgb, int> count;
  for (int y = 0; y < image.height(); ++y) {
    // Masking with 0xFFFFFF drops the alpha byte: an opaque yellow pixel 0xFFFFFF00 is counted as
    // 0xFFFF00, equal to kYellow.
    for (int x = 0; x < image.width(); ++x) ++count[image.pixel(x, y) & 0xFFFFFF];
  }
  // best starts as black, so another colour must outnumber black to win; among equal counts the
  // one met first stays.
  QRgb best = 0;
  for (auto it = count.cbegin(); it != count.cend(); ++it) {
    if (it.value() > count.value(best)) best = it.key();
  }
  return best;
}

TEST_F(WindowTest, EveryControlSitsAsDesigned) {
  NolvarFileConvertMain& window = MakeWindow();
  // 567 by 488 agrees with the last row: the status bar spans the full width 567 and ends at 471 +
  // 17 = 488.
  EXPECT_EQ(window.size(), QSize(567, 488));
  const QFont window_font = QApplication::font();
  for (const Expected& e : kLayout) {
    SCOPED_TRACE(e.name);
    QWidget* w = Find<QWidget>(e.name);
    ASSERT_NE(w, nullptr);
    // inherits() accepts subclasses, so a class derived from QComboBox passes for the DriveList
    // row.
    EXPECT_TRUE(w->inherits(e.qt_class)) << w->metaObject()->className();
    // Rows with parent "" expect an unnamed direct parent. Nested rows name their group box.
    EXPECT_EQ(w->parentWidget()->objectName(), QString::fromUtf8(e.parent));
    // geometry() is relative to the parent, so StartDate(0) at 8,16 is measured inside Frame1, not
    // the window.
    EXPECT_EQ(w->geometry(), QRect(e.x, e.y, e.w, e.h));
    if (e.text) {
      EXPECT_EQ(TextOf(w), QString::fromUtf8(e.text));
    }
    // A positive size means the design font: the requested family, bold, and the exact size, e.g.
    // 14.25 for the date edits. Which font the system actually matched is checked separately
    // through QFontInfo.
    if (e.points > 0) {
      EXPECT_EQ(w->font().family(), QString::fromUtf8("ＭＳ Ｐゴシック"));
      EXPECT_TRUE(w->font().bold());
      EXPECT_DOUBLE_EQ(w->font().pointSizeF(), e.points);
    } else {
      EXPECT_EQ(w->font().family(), window_font.family());
      EXPECT_DOUBLE_EQ(w->font().pointSizeF(), window_font.pointSizeF());
      EXPECT_EQ(w->font().bold(), window_font.bold());
    }
    // isVisible is only true once the window is shown, which MakeWindow does by default.
    EXPECT_EQ(w->isVisible(), e.visible);
  }
  auto* bar = Find<QProgressBar>("ProgressBar1");
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 100);
  // No layout manager may move the controls about.
  EXPECT_EQ(window.layout(), nullptr);
}

TEST_F(WindowTest, ColouredControlsAreDrawnInTheirColour) {
  MakeWindow();
  for (const Expected& e : kLayout) {
    // Rows without a colour are skipped. The colour covering most pixels must equal the design
    // value exactly.
    if (!e.colour) continue;
    SCOPED_TRACE(e.name);
    EXPECT_EQ(MainColour(Find<QWidget>(e.name)), *e.colour);
  }
}

TEST_F(WindowTest, DesignFontFallsBackToIpaPGothic) {
  MakeWindow();
  // QFontInfo reports the font actually matched, whereas font() returns the family that was
  // requested.
  const QFontInfo used(Find<QWidget>("Convert")->font());
  EXPECT_EQ(used.family(), QStringLiteral("IPAPGothic"));
  EXPECT_TRUE(used.bold());
}

// Whether `edit` shows its whole text at once, as it does after the text
// was set: with the cursor at the end, the text has not scrolled.
bool ShowsWholeText(QLineEdit* edit) {
  // The cursor is moved to each end and the edit repainted before the cursor rectangle is read, so
  // each reading reflects the scroll offset for that cursor position.
  edit->setCursorPosition(0);
  edit->repaint();  // the line edit scrolls when it paints
  const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  edit->setCursorPosition(static_cast<int>(edit->text().size()));
  edit->repaint();
  const int end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  // If the text had scrolled, the two cursor positions would lie closer together than the text is
  // wide. For example, start 3 and end 90 give 88, which passes only if the text advance is 88 or
  // less.
  return end - start + 1 >= QFontMetrics(edit->font()).horizontalAdvance(edit->text());
}

TEST_F(WindowTest, DesignTextsShowWhole) {
  MakeWindow();
  for (const Expected& e : kLayout) {
    // Rows without text and hidden controls are skipped. Group boxes and buttons match neither
    // branch below and go unchecked.
    if (e.text == nullptr || !e.visible) continue;
    SCOPED_TRACE(e.name);
    QWidget* w = Find<QWidget>(e.name);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      EXPECT_TRUE(ShowsWholeText(edit)) << edit->text().toStdString();
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      // A label does not scroll, so its text advance is compared directly with the width inside
      // its frame.
      EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()),
                label->contentsRect().width());
    }
  }
}

TEST_F(WindowTest, TabVisitsTheControlsInDesignOrder) {
  NolvarFileConvertMain& window = MakeWindow();
  window.activateWindow();
  // The test waits for the window to become active before it reads the focus widget.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  // Convert holds focus at opening, so the Tab walk starts from it.
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("Convert"));

  // Labels, group boxes, the hidden FileCreate, the progress bar and the status bar are not in
  // this list.
  QStringList expected = {"FileList", "DriveList", "DirList", "StartDate(0)", "StartDate(1)"};
  for (int i = 0; i < 10; ++i) expected << QStringLiteral("FreqText(%1)").arg(i);
  expected << "OutputFile";
  for (int i = 10; i < 20; ++i) expected << QStringLiteral("FreqText(%1)").arg(i);
  expected << "FboxClear"
           << "LoadParam"
           << "SaveParam"
           << "AllPaste"
           << "FreqDefault"
           << "Convert";
  QStringList visited;
  // One Tab per expected name, 32 presses in all. The last must land on Convert again, so the
  // chain closes on itself.
  for (int i = 0; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(visited, expected);
}

TEST_F(WindowTest, TitleAndIconAreSetAtOpening) {
  // The window is built neither opened nor shown, so the title can be read before Open changes it.
  NolvarFileConvertMain& window = MakeWindow(/*open=*/false, /*show=*/false);
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("NOLVARファイル変換ユーティリティ(Ver1.22)"));
  window.Open();
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("NOLVARファイル変換ユーティリティ(V1.30)"));

  const QImage icon = window.windowIcon().pixmap(32, 32).toImage();
  ASSERT_EQ(icon.size(), QSize(32, 32));
  QSet<QRgb> colours;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Every pixel must be fully opaque. Across the 32 by 32 icon at most 16 distinct colours may
      // appear, black and white among them.
      EXPECT_EQ(qAlpha(icon.pixel(x, y)), 255);
      colours.insert(icon.pixel(x, y));
    }
  }
  EXPECT_LE(colours.size(), 16);
  EXPECT_TRUE(colours.contains(qRgb(0, 0, 0)));
  EXPECT_TRUE(colours.contains(qRgb(255, 255, 255)));
}

TEST_F(WindowTest, ResizingMovesOnlyTheStatusBar) {
  NolvarFileConvertMain& window = MakeWindow();
  QHash<QString, QRect> before;
  // Geometries are taken after show and before the resize, so each control is compared with its
  // own opening place.
  for (const Expected& e : kLayout) before[e.name] = Find<QWidget>(e.name)->geometry();
  auto* panel = Find<QLabel>("StatusBar1Panel1");
  // StatusBar1Panel1 is a QLabel found by its own name. At opening it is as wide as the window.
  EXPECT_EQ(panel->width(), 567);  // as wide as the window at opening

  window.resize(800, 600);
  // Lets the resize reach the status bar before any geometry is read.
  QApplication::processEvents();
  for (const Expected& e : kLayout) {
    SCOPED_TRACE(e.name);
    // Only the status bar follows the window: at 800 by 600 it sits at y = 600 - 17 = 583 and
    // spans the full 800.
    const QRect expected =
        QString(e.name) == "StatusBar1" ? QRect(0, 583, 800, 17) : before[e.name];
    EXPECT_EQ(Find<QWidget>(e.name)->geometry(), expected);
  }
  EXPECT_EQ(panel->width(), 567);  // the panel keeps its width
}

}  // namespace
}  // namespace nolvar::testing
