#include "viewer/date_ticker.h"

namespace nolvar {

DateTicker::DateTicker() {
  setDateTimeSpec(Qt::UTC);  // the recordings' clock, unshifted
  setTickCount(6);
}

QString DateTicker::FormatFor(double step) {
  if (step < 60) return QStringLiteral("HH:mm:ss\nyyyy/MM/dd");
  if (step < 86400) return QStringLiteral("HH:mm\nyyyy/MM/dd");
  if (step < 28 * 86400) return QStringLiteral("MM/dd\nyyyy");
  return QStringLiteral("yyyy/MM");
}

QString DateTicker::MomentText(double seconds) {
  return QDateTime::fromMSecsSinceEpoch(qRound64(seconds * 1000), Qt::UTC)
      .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

double DateTicker::getTickStep(const QCPRange& range) {
  step_ = QCPAxisTickerDateTime::getTickStep(range);
  return step_;
}

QString DateTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
  return QDateTime::fromMSecsSinceEpoch(qRound64(tick * 1000), Qt::UTC).toString(FormatFor(step_));
}

}  // namespace nolvar
