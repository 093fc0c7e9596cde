#include "viewer/plot_page.h"

#include <QLabel>

#include "viewer/plot_view.h"

namespace nolvar {

PlotPage::PlotPage(PlotView* plot, const QString& hint, QWidget* parent)
    : QStackedWidget(parent), plot_(plot), hint_(new QLabel(hint, this)) {
  hint_->setAlignment(Qt::AlignCenter);
  hint_->setWordWrap(true);
  hint_->setMargin(24);
  addWidget(hint_);
  addWidget(plot_);
  setCurrentWidget(hint_);
}

void PlotPage::ShowHint(const QString& text) {
  hint_->setText(text);
  setCurrentWidget(hint_);
}

void PlotPage::ShowPlot() {
  setCurrentWidget(plot_);
  plot_->setFocus();
}

bool PlotPage::ShowsPlot() const { return currentWidget() == plot_; }

}  // namespace nolvar
