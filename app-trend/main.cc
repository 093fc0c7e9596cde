// NolvarTrendView: the viewer of converted tables and data folders. Opens
// its window and runs the event loop until the window is closed.
//
//   NolvarTrendView [TABLE]
//   NolvarTrendView --folder DIR [--start TIME] [--end TIME] [--low KHZ] [--high KHZ]
//
// The first shows TABLE's trend; the second reads the spectrogram of DIR.
// Choices not given come from the main window's resume file.
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <utility>

#include "trend/resume_choices.h"
#include "ui/display.h"
#include "ui/qt_path.h"
#include "ui/ui_fonts.h"
#include "viewer/trend_view_window.h"

int main(int argc, char** argv) {
  if (!nolvar::HasDisplay()) {
    std::fputs("NolvarTrendView: no display; start it under a virtual one with xvfb-run\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("nolvar-trend-view"));
  nolvar::InstallFontSubstitutes();

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("変換した表のトレンドと、データフォルダのスペクトログラムを表示します。"));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("TABLE"), QStringLiteral("開く変換した表"),
                               QStringLiteral("[TABLE]"));
  const QCommandLineOption folder(QStringLiteral("folder"),
                                  QStringLiteral("スペクトログラムを読むデータフォルダ"),
                                  QStringLiteral("DIR"));
  const QCommandLineOption start(QStringLiteral("start"), QStringLiteral("開始<年月日時分秒>"),
                                 QStringLiteral("TIME"));
  const QCommandLineOption end(QStringLiteral("end"), QStringLiteral("終了<年月日時分秒>"),
                               QStringLiteral("TIME"));
  const QCommandLineOption low(QStringLiteral("low"), QStringLiteral("周波数の下限(kHz)"),
                               QStringLiteral("KHZ"));
  const QCommandLineOption high(QStringLiteral("high"), QStringLiteral("周波数の上限(kHz)"),
                                QStringLiteral("KHZ"));
  parser.addOptions({folder, start, end, low, high});
  parser.process(app);

  nolvar::ResumeChoices choices = nolvar::ReadResumeChoices(nolvar::MainWindowResumeFile());
  if (parser.isSet(folder)) choices.folder = nolvar::PathFromQString(parser.value(folder));
  if (parser.isSet(start)) choices.start_text = nolvar::NarrowFromQString(parser.value(start));
  if (parser.isSet(end)) choices.end_text = nolvar::NarrowFromQString(parser.value(end));
  for (auto [option, khz] :
       {std::pair{&low, &choices.low_khz}, std::pair{&high, &choices.high_khz}}) {
    if (!parser.isSet(*option)) continue;
    bool ok = false;
    *khz = parser.value(*option).toInt(&ok);
    if (!ok) {
      std::fprintf(stderr, "NolvarTrendView: --%s: not a frequency in kHz: %s\n",
                   qPrintable(option->names().first()), qPrintable(parser.value(*option)));
      return 2;
    }
  }

  nolvar::TrendViewWindow window(choices);
  window.show();
  if (!parser.positionalArguments().isEmpty()) {
    window.OpenTable(parser.positionalArguments().first());
  } else if (parser.isSet(folder)) {
    window.ReadSpectrogram();
  }
  return app.exec();
}
