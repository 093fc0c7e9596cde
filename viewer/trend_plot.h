// TrendPlot: the levels of a converted table over the recording time, one
// line per frequency column, with a legend whose entries show and hide
// their line.
#pragma once

#include <memory>

#include "trend/trend_table.h"
#include "viewer/plot_view.h"

namespace nolvar {

class TrendLine;

class TrendPlot : public PlotView {
  Q_OBJECT

 public:
  explicit TrendPlot(QWidget* parent = nullptr);

  // Replaces the lines with those of `table` (shared, not copied; a blank
  // value is a gap in its line) and shows them all.
  void SetTable(std::shared_ptr<const TrendTable> table);

  int lineCount() const { return plottableCount(); }
  TrendLine* line(int i);

  // Fits the axes to the shown lines, with a margin on every side.
  void ShowAll() override;

  // Shows or hides every line.
  void ShowLines(bool shown);

  // Shows or hides line `i` and greys its legend entry when hidden.
  void ShowLine(int i, bool shown);

  // The name of a column's line: "1952012 kHz", a repeated frequency
  // numbered from its second column on ("1952017 kHz (2)"), a heading that
  // is no frequency as written.
  static QString LineName(const TrendColumn& column, int repeat);

 protected:
  QString ReadoutAt(const QPointF& pixel) override;
  // Lays out the plot, then has the lines make their pictures.
  void updateLayout() override;

 private:
  void ToggleLine(QCPLegend* legend, QCPAbstractLegendItem* item, QMouseEvent* event);
  // Has the lines make their pictures for the coming draw, on several
  // threads when the table is large.
  void PrepareLines();

  std::shared_ptr<const TrendTable> table_;
  QImage scratch_;  // where the lines set their dense pictures' pixels
};

}  // namespace nolvar
