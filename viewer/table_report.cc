#include "viewer/table_report.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "qt_base/narrow_qstring.h"
#include "viewer/date_ticker.h"

namespace nolvar {

QString TableFaultText(TableFault fault, const QString& path) {
  switch (fault) {
    case TableFault::kMissing:
      return QStringLiteral("表がありません！\n%1").arg(path);
    case TableFault::kNotAFile:
      return QStringLiteral("ファイルではありません！\n%1").arg(path);
    case TableFault::kUnreadable:
      return QStringLiteral("表を読めません！\n%1").arg(path);
    case TableFault::kEmpty:
      return QStringLiteral("表が空です。変換で値が一つも見つからなかった表です。\n%1").arg(path);
    case TableFault::kNotATable:
      return QStringLiteral(
                 "変換した表ではありません！\n2行目が「Year,Month,Day,Time,Min,Sec」で"
                 "始まっていません。\n%1")
          .arg(path);
    case TableFault::kTooLarge:
      return QStringLiteral(
                 "表が大きすぎて、使えるメモリに読み込めません！\n"
                 "変換する時間帯を短くするか、周波数を減らした表を開いてください。\n%1")
          .arg(path);
    case TableFault::kNone:
    case TableFault::kCancelled:
      break;
  }
  return QString();
}

QString LeftOutText(const TrendTable& table) {
  QStringList lines;
  if (table.bad_date_rows > 0) {
    lines << QStringLiteral(
                 "日時が読めない行が %1 行あります（最初は %2 行目）。"
                 "これらの行は表示しません。")
                 .arg(table.bad_date_rows)
                 .arg(table.first_bad_date_line);
  }
  if (table.bad_values > 0) {
    lines << QStringLiteral(
                 "数値でない値が %1 個あります（最初は %2 行目）。"
                 "線の切れ目として表示します。")
                 .arg(table.bad_values)
                 .arg(table.first_bad_value_line);
  }
  return lines.join(QLatin1Char('\n'));
}

QString TableSummary(const TrendTable& table, const QString& name) {
  QString text = QStringLiteral("%1: 線 %2 本、%3 行")
                     .arg(name)
                     .arg(table.columns.size())
                     .arg(table.times.size());
  if (!table.times.empty()) {
    auto [first, last] = std::minmax_element(table.times.begin(), table.times.end());
    text += QStringLiteral("（%1 ～ %2）")
                .arg(DateTicker::MomentText(*first), DateTicker::MomentText(*last));
  }
  if (table.bad_date_rows > 0) {
    text += QStringLiteral("。日時が読めない行 %1 行").arg(table.bad_date_rows);
  }
  if (!table.empty_columns.empty()) {
    QStringList headings;
    for (const std::string& heading : table.empty_columns) {
      headings << QStringFromNarrow(heading);
    }
    headings.removeDuplicates();
    text += QStringLiteral("。値のない列: %1 kHz（%2 列）")
                .arg(headings.join(QStringLiteral(", ")))
                .arg(table.empty_columns.size());
  }
  return text;
}

QString NothingToDrawText(const TrendTable& table, const QString& name) {
  const bool values = std::any_of(table.columns.begin(), table.columns.end(),
                                  [](const TrendColumn& c) { return !std::isnan(c.lowest); });
  if (values) return QString();
  if (table.times.empty() && table.bad_date_rows > 0) {
    return QStringLiteral(
               "%1 には表示できる行がありません。\n"
               "日時が読めない行が %2 行あります（最初は %3 行目）。")
        .arg(name)
        .arg(table.bad_date_rows)
        .arg(table.first_bad_date_line);
  }
  if (table.times.empty()) return QStringLiteral("%1 には行がありません。").arg(name);
  return QStringLiteral("%1 には値がありません。").arg(name);
}

}  // namespace nolvar
