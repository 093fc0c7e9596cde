// PlotPage: a plot, or in its place a plain hint (what to open and how)
// while there is nothing to draw, so that an empty page shows no axes.
#pragma once

#include <QStackedWidget>

class QLabel;

namespace nolvar {

class PlotView;

class PlotPage : public QStackedWidget {
  Q_OBJECT

 public:
  // Shows `hint` until ShowPlot().
  PlotPage(PlotView* plot, const QString& hint, QWidget* parent = nullptr);

  // Shows `text` in place of the plot.
  void ShowHint(const QString& text);

  // Shows the plot and gives it the keyboard focus.
  void ShowPlot();

  bool ShowsPlot() const;
  QLabel* hint() const { return hint_; }

 private:
  PlotView* plot_;
  QLabel* hint_;
};

}  // namespace nolvar
