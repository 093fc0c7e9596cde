#include "viewer/command_export.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "engine/spectrum/spectrum_scan.h"
#include "qt_base/qt_path.h"
#include "trend/trend_table.h"
#include "viewer/spectrogram_plot.h"
#include "viewer/spectrum_texts.h"
#include "viewer/table_report.h"
#include "viewer/trend_plot.h"
#include "viewer/trend_view_window.h"

namespace nolvar {
namespace {

// Says `text` on stderr, a line at a time, after the program's name.
void Say(const QString& text) {
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    std::fprintf(stderr, "NolvarTrendView: %s\n", line.toLocal8Bit().constData());
  }
}

int Save(PlotView& plot, const QString& title, const PictureRequest& request) {
  plot.setWindowTitle(title + QStringLiteral(" - ") + kViewerTitle);
  plot.resize(request.size);
  plot.ShowAll();
  QString error;
  const bool svg = request.out.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
  if (svg ? plot.SaveSvg(request.out, &error) : plot.SavePng(request.out, &error)) return 0;
  Say(QStringLiteral("画像を保存できません！\n%1\n%2")
          .arg(QDir::toNativeSeparators(request.out), error));
  return 1;
}

int ExportTrend(const PictureRequest& request) {
  auto table = std::make_shared<TrendTable>();
  const QString path = QDir::toNativeSeparators(request.table);
  const TableFault fault = ReadTrendTable(PathFromQString(request.table), *table);
  if (fault != TableFault::kNone) {
    Say(TableFaultText(fault, path));
    return 1;
  }
  const QString name = QFileInfo(request.table).fileName();
  if (QString left_out = LeftOutText(*table); !left_out.isEmpty()) Say(left_out);
  if (QString nothing = NothingToDrawText(*table, name); !nothing.isEmpty()) {
    Say(nothing);
    return 1;
  }
  TrendPlot plot;
  plot.SetTable(table);
  return Save(plot, name, request);
}

int ExportSpectrogram(const PictureRequest& request) {
  SpectrumRequest scan_request;
  scan_request.data_folder = request.choices.folder;
  scan_request.start_text = request.choices.start_text;
  scan_request.end_text = request.choices.end_text;
  scan_request.low_khz = request.choices.low_khz;
  scan_request.high_khz = request.choices.high_khz;
  scan_request.parallel = request.parallel;
  SpectrumScan scan(scan_request);
  const SpectrumResult result = scan.Run(nullptr);
  const QString folder = QStringFromPath(request.choices.folder);
  if (QString problem = ScanProblemText(result, QDir::toNativeSeparators(folder));
      !problem.isEmpty()) {
    Say(problem);
  }
  SpectrumGrid grid;
  scan.Snapshot(grid);
  if (result.outcome != SpectrumOutcome::kDone || result.with_values == 0) return 1;
  SpectrogramPlot plot;
  plot.SetGrid(grid);
  plot.FitLevelRange();
  return Save(plot, QFileInfo(folder).fileName(), request);
}

}  // namespace

int ExportPicture(const PictureRequest& request) {
  return request.table.isEmpty() ? ExportSpectrogram(request) : ExportTrend(request);
}

}  // namespace nolvar
