// The viewer's texts about a converted table that was read: why it could
// not be shown, and what of it was left out.
#pragma once

#include <QString>

#include "trend/trend_table.h"

namespace nolvar {

// The message for a table that could not be read at all.
// REQUIRES: fault != TableFault::kNone.
QString TableFaultText(TableFault fault, const QString& path);

// One message about rows left out and cells that are no number, or an
// empty text when the whole table was taken.
QString LeftOutText(const TrendTable& table);

// The status line for a shown table: lines, rows, the time span, the rows
// left out for their dates, and the columns that hold no value.
QString TableSummary(const TrendTable& table, const QString& name);

// What the trend tab says in place of a plot when the table `name` has no
// value to draw, and why; an empty text when it has.
QString NothingToDrawText(const TrendTable& table, const QString& name);

}  // namespace nolvar
