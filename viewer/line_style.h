// The colour and dash of each line of a trend, so that lines stay apart.
//
// The colours are Kelly's twenty-two colours of maximum contrast (K. L.
// Kelly, "Twenty-two colors of maximum contrast", Color Engineering 3(6),
// 1965) without white and black, in Kelly's order, which makes the first
// colours of the list the most different from each other. Checked as
// CIEDE2000 differences: every pair of the twenty lies at least 10 apart
// for normal vision; under simulated protanopia, deuteranopia and
// tritanopia (Machado et al. 2009) the first nine stay at least 9 apart,
// while some pairs of all twenty fall together (no twenty colours avoid
// that). Beyond twenty lines the colours repeat, dashed, then dotted.
#pragma once

#include <QColor>

namespace nolvar {

// The colour of line i (from 0).
QColor LineColour(int i);

// The pen style of line i: solid for the first twenty.
Qt::PenStyle LineDash(int i);

}  // namespace nolvar
