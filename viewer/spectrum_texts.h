// The viewer's texts about a spectrogram reading: what went wrong, and how
// it ended.
#pragma once

#include <QString>

#include "engine/spectrum/spectrum_scan.h"

namespace nolvar {

inline const QString kReadTitle = QStringLiteral("スペクトログラムの読込");
inline const QString kFreqTitle = QStringLiteral("周波数範囲指定");

// The message about what kept the reading from taking every file of the
// time window, or an empty text when nothing did. `folder`: the data
// folder as shown.
QString ScanProblemText(const SpectrumResult& result, const QString& folder);

// The title of that message.
QString ScanProblemTitle(const SpectrumResult& result);

// The status line at the end of a reading.
QString ScanSummary(const SpectrumResult& result);

}  // namespace nolvar
