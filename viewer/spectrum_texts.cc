#include "viewer/spectrum_texts.h"

#include <QStringList>

#include "engine/platform/error_text.h"
#include "qt_base/qt_path.h"
#include "qt_base/utf8_qstring.h"

namespace nolvar {

QString ScanProblemText(const SpectrumResult& result, const QString& folder) {
  switch (result.outcome) {
    case SpectrumOutcome::kReversedTimes:
      return QStringLiteral("時間が逆です！");
    case SpectrumOutcome::kReversedFreqs:
      return QStringLiteral("周波数の範囲が逆です！");
    case SpectrumOutcome::kFolderNotListed:
      return QStringLiteral("フォルダがありません！\n%1\n%2")
          .arg(folder, QStringFromUtf8(ErrorText(result.error)));
    case SpectrumOutcome::kDone:
    case SpectrumOutcome::kCancelled:
      break;
  }
  QStringList lines;
  if (result.selected == 0) {
    lines << QStringLiteral("時間の範囲に測定ファイルがありません。");
  } else if (result.outcome == SpectrumOutcome::kDone && result.read > 0 &&
             result.with_values == 0) {
    lines << QStringLiteral("周波数の範囲に値のあるファイルがありません。");
  }
  if (result.undated > 0) {
    lines << QStringLiteral(
                 "名前の日時が暦にないファイルが %1 個あり、読みませんでした（最初は %2）。")
                 .arg(result.undated)
                 .arg(QStringFromPath(result.first_undated.filename()));
  }
  if (result.not_readable > 0) {
    lines << QStringLiteral("読めないファイルが %1 個ありました。").arg(result.not_readable);
  }
  return lines.join(QLatin1Char('\n'));
}

QString ScanProblemTitle(const SpectrumResult& result) {
  switch (result.outcome) {
    case SpectrumOutcome::kReversedTimes:
      return QStringLiteral("開始終了時間指定");
    case SpectrumOutcome::kReversedFreqs:
      return kFreqTitle;
    case SpectrumOutcome::kFolderNotListed:
      return QStringLiteral("フォルダ確認");
    default:
      return kReadTitle;
  }
}

QString ScanSummary(const SpectrumResult& result) {
  const qulonglong total = result.selected - result.undated;
  switch (result.outcome) {
    case SpectrumOutcome::kDone:
      return QStringLiteral("読込完了: %1 ファイル（周波数の範囲に値があったもの %2）")
          .arg(result.read)
          .arg(result.with_values);
    case SpectrumOutcome::kCancelled:
      return QStringLiteral("中止しました: %1 / %2 ファイル").arg(result.read).arg(total);
    default:
      return QString();
  }
}

}  // namespace nolvar
