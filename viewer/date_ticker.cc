#include "viewer/date_ticker.h"

#include <cmath>

namespace nolvar {
namespace {

// True when `step` seconds is a whole number of `unit` seconds.
bool Whole(double step, double unit) { return std::fmod(step, unit) == 0; }

}  // namespace

DateTicker::DateTicker() {
  setDateTimeSpec(Qt::UTC);  // the recordings' clock, unshifted
  setTickCount(6);
}

QString DateTicker::FormatFor(double step) {
  if (!Whole(step, 1)) return QStringLiteral("HH:mm:ss.zzz\nyyyy/MM/dd");
  if (!Whole(step, 60)) return QStringLiteral("HH:mm:ss\nyyyy/MM/dd");
  if (!Whole(step, 86400)) return QStringLiteral("HH:mm\nyyyy/MM/dd");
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
