// SpectrogramPlot: a SpectrumGrid drawn as time × frequency with the level
// as colour (viewer/spectrogram_cells.h), and a colour scale beside it
// whose range can be set.
#pragma once

#include <vector>

#include "engine/spectrum/spectrum_grid.h"
#include "viewer/plot_view.h"

namespace nolvar {

class SpectrogramCells;

class SpectrogramPlot : public PlotView {
  Q_OBJECT

 public:
  explicit SpectrogramPlot(QWidget* parent = nullptr);

  // Takes the bins and every cell of `grid` (kept as the plot's own copy)
  // and shows all of it.
  void SetGrid(const SpectrumGrid& grid);

  // Takes the cells of the time bins `bins` of `grid`, whose bins are those
  // of the last SetGrid, and redraws.
  void UpdateBins(const SpectrumGrid& grid, const std::vector<int>& bins);

  // Removes the picture.
  void Clear();

  // The colour range: levels at or below `low` take the scale's first
  // colour, at or above `high` its last. REQUIRES: low < high.
  void SetLevelRange(double low, double high);
  QCPRange LevelRange() const;

  // Sets the colour range to the lowest and highest level drawn; returns
  // false (and keeps the range) when nothing is drawn yet.
  bool FitLevelRange();

  void ShowAll() override;

  const SpectrumGrid& grid() const { return grid_; }

  // The time bin under `seconds`, or -1 where no bin lies.
  int TimeBinAt(double seconds) const;

 protected:
  QString ReadoutAt(const QPointF& pixel) override;

 private:
  SpectrumGrid grid_;
  SpectrogramCells* cells_ = nullptr;
  QCPColorScale* scale_ = nullptr;
};

}  // namespace nolvar
