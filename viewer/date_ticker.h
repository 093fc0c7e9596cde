// DateTicker: the ticks of a time axis in seconds of the recordings' own
// clock (no time zone), each labelled down to the unit that tells it from
// its neighbours: seconds while the step is not a whole minute, minutes
// while it is not a whole day, days below a month, months beyond.
#pragma once

#include <qcustomplot.h>

namespace nolvar {

class DateTicker : public QCPAxisTickerDateTime {
 public:
  DateTicker();

  // The label format for ticks `step` seconds apart.
  static QString FormatFor(double step);

  // The text of a moment, to the second, for read-outs.
  static QString MomentText(double seconds);

 protected:
  double getTickStep(const QCPRange& range) override;
  QString getTickLabel(double tick, const QLocale& locale, QChar format_char,
                       int precision) override;

 private:
  double step_ = 1;  // the step of the ticks being labelled
};

}  // namespace nolvar
