// NolvarTrendView: the viewer of converted tables and data folders. Opens
// its window and runs the event loop until the window is closed; with
// --export it writes the picture instead, without a window.
//
//   NolvarTrendView [TABLE]
//   NolvarTrendView --folder DIR [--start TIME] [--end TIME] [--low KHZ] [--high KHZ]
//   ... --export FILE.png|FILE.svg [--width PX] [--height PX]
//
// The first shows TABLE's trend; the second reads the spectrogram of DIR.
// Choices not given come from the main window's resume file. --help and
// --version need no display.
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "params/resume_choices.h"
#include "qt_base/display.h"
#include "qt_base/font_substitutes.h"
#include "qt_base/narrow_qstring.h"
#include "qt_base/qt_path.h"
#include "qt_base/qt_translations.h"
#include "viewer/command_export.h"
#include "viewer/spectrogram_panel.h"
#include "viewer/trend_view_window.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kLargestSide = 20000;  // pixels of an exported picture

// What the command line asks for, seen before Qt reads it: help and the
// version need no display, an export no window.
enum class Mode { kWindow, kText, kExport };

Mode ModeOf(int argc, char** argv) {
  Mode mode = Mode::kWindow;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--") == 0) break;
    for (const char* text : {"-h", "--help", "-v", "--version"}) {
      if (std::strcmp(a, text) == 0) return Mode::kText;
    }
    if (std::strcmp(a, "--export") == 0 || std::strncmp(a, "--export=", 9) == 0) {
      mode = Mode::kExport;
    }
  }
  return mode;
}

struct Options {
  // Qt's own help option has an English text in Qt's Japanese translation.
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("使い方を表示する。")};
  QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                             QStringLiteral("プログラムの名前と版数を表示する。")};
  QCommandLineOption folder{QStringLiteral("folder"),
                            QStringLiteral("スペクトログラムを読むデータフォルダ"),
                            QStringLiteral("DIR")};
  QCommandLineOption start{QStringLiteral("start"), QStringLiteral("開始<年月日時分秒>"),
                           QStringLiteral("TIME")};
  QCommandLineOption end{QStringLiteral("end"), QStringLiteral("終了<年月日時分秒>"),
                         QStringLiteral("TIME")};
  QCommandLineOption low{QStringLiteral("low"), QStringLiteral("周波数の下限(kHz)"),
                         QStringLiteral("KHZ")};
  QCommandLineOption high{QStringLiteral("high"), QStringLiteral("周波数の上限(kHz)"),
                          QStringLiteral("KHZ")};
  QCommandLineOption io_depth{
      QStringLiteral("io-depth"),
      QStringLiteral("スペクトログラムで同時に読むファイル数(0: 自動、既定)"), QStringLiteral("N")};
  QCommandLineOption out{
      QStringLiteral("export"),
      QStringLiteral("ウィンドウを開かず、図を FILE に保存する(.png または .svg)"),
      QStringLiteral("FILE")};
  QCommandLineOption width{QStringLiteral("width"),
                           QStringLiteral("保存する図の幅(ピクセル、既定 1000)"),
                           QStringLiteral("PX"), QStringLiteral("1000")};
  QCommandLineOption height{QStringLiteral("height"),
                            QStringLiteral("保存する図の高さ(ピクセル、既定 650)"),
                            QStringLiteral("PX"), QStringLiteral("650")};

  explicit Options(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "変換した表のトレンドと、データフォルダのスペクトログラムを表示します。\n"
        "--export を付けると、ウィンドウを開かずに図を PNG または SVG で保存します。"));
    parser.addPositionalArgument(QStringLiteral("TABLE"), QStringLiteral("開く変換した表"),
                                 QStringLiteral("[TABLE]"));
    parser.addOptions({help, version, folder, start, end, low, high, io_depth, out, width, height});
  }
};

int UsageError(const QString& text) {
  std::fprintf(stderr, "NolvarTrendView: %s\n", text.toLocal8Bit().constData());
  std::fputs("NolvarTrendView --help で使い方を表示します。\n", stderr);
  return kUsageError;
}

// The whole number of `option` in [least, most] into `value`.
bool Number(const QCommandLineParser& parser, const QCommandLineOption& option, int least, int most,
            int* value) {
  bool ok = false;
  *value = parser.value(option).toInt(&ok);
  return ok && *value >= least && *value <= most;
}

}  // namespace

int main(int argc, char** argv) {
  const Mode mode = ModeOf(argc, argv);
  // An export draws on Qt's offscreen platform where there is no display;
  // elsewhere (Windows, a desktop) on the usual one, showing no window.
  if (mode == Mode::kExport && !nolvar::HasDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Help, the version and the command line's errors come from a core
  // application: they need no display.
  const bool displayed = mode == Mode::kExport || (mode == Mode::kWindow && nolvar::HasDisplay());
  std::unique_ptr<QCoreApplication> app;
  if (!displayed) {
    app = std::make_unique<QCoreApplication>(argc, argv);
  } else {
    app = std::make_unique<QApplication>(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("nolvar-trend-view"));
    nolvar::InstallFontSubstitutes();
  }
  QCoreApplication::setApplicationName(QStringLiteral("NolvarTrendView"));
  QCoreApplication::setApplicationVersion(QStringLiteral(NOLVAR_VERSION));
  nolvar::InstallQtJapanese(*app);

  QCommandLineParser parser;
  const Options options(parser);
  if (!parser.parse(QCoreApplication::arguments())) return UsageError(parser.errorText());
  if (parser.isSet(options.help)) parser.showHelp(0);
  if (parser.isSet(options.version)) parser.showVersion();

  nolvar::ResumeChoices choices = nolvar::ReadResumeChoices(nolvar::MainWindowResumeFile());
  if (parser.isSet(options.folder)) {
    choices.folder = nolvar::PathFromQString(parser.value(options.folder));
  }
  if (parser.isSet(options.start)) {
    choices.start_text = nolvar::NarrowFromQString(parser.value(options.start));
  }
  if (parser.isSet(options.end)) {
    choices.end_text = nolvar::NarrowFromQString(parser.value(options.end));
  }
  for (auto [option, khz] :
       {std::pair{&options.low, &choices.low_khz}, std::pair{&options.high, &choices.high_khz}}) {
    if (!parser.isSet(*option)) continue;
    bool ok = false;
    *khz = parser.value(*option).toInt(&ok);
    if (!ok) {
      return UsageError(QStringLiteral("--%1: kHz の整数ではありません: %2")
                            .arg(option->names().first(), parser.value(*option)));
    }
  }
  nolvar::ReadParallelism parallel;
  int depth = 0;
  if (parser.isSet(options.io_depth)) {
    if (!Number(parser, options.io_depth, 0, 64, &depth)) {
      return UsageError(QStringLiteral("--io-depth: 0 から 64 の整数ではありません: %1")
                            .arg(parser.value(options.io_depth)));
    }
    parallel.io_depth = static_cast<unsigned>(depth);
  }
  const QStringList tables = parser.positionalArguments();
  if (tables.size() > 1) return UsageError(QStringLiteral("開く表は一つです"));

  if (mode == Mode::kExport) {
    nolvar::PictureRequest request{tables.value(0), choices, parallel, parser.value(options.out),
                                   QSize()};
    int width = 0, height = 0;
    if (!Number(parser, options.width, 1, kLargestSide, &width) ||
        !Number(parser, options.height, 1, kLargestSide, &height)) {
      return UsageError(
          QStringLiteral("--width と --height は 1 から %1 のピクセル数です").arg(kLargestSide));
    }
    request.size = QSize(width, height);
    if (request.table.isEmpty() && !parser.isSet(options.folder)) {
      return UsageError(QStringLiteral("--export には表か --folder を指定してください"));
    }
    if (request.out.isEmpty())
      return UsageError(QStringLiteral("--export: ファイル名がありません"));
    return nolvar::ExportPicture(request);
  }

  if (!displayed) {
    std::fputs("NolvarTrendView: no display; start it under a virtual one with xvfb-run\n", stderr);
    return 1;
  }
  nolvar::TrendViewWindow window(choices);
  window.spectrogram()->SetParallelism(parallel);
  window.show();
  if (!tables.isEmpty()) {
    window.OpenTable(tables.first());
  } else if (parser.isSet(options.folder)) {
    window.ReadSpectrogram();
  }
  return app->exec();
}
