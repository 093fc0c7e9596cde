// SpectrogramPanel: the spectrogram tab. The user chooses a data folder,
// a time window (14-digit texts, as in the main window) and a frequency
// range; the files are read in the background while the picture grows,
// with a progress bar and a cancel button, and the colour range can be set.
#pragma once

#include <QWidget>
#include <cstdint>

#include "engine/spectrum/spectrum_grid.h"
#include "engine/spectrum/spectrum_scan.h"
#include "params/resume_choices.h"

class QDoubleSpinBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace nolvar {

class PlotPage;
class SpectrogramPlot;
class SpectrumLoader;

class SpectrogramPanel : public QWidget {
  Q_OBJECT

 public:
  // `choices` gives the first folder, time window and frequency range.
  explicit SpectrogramPanel(const ResumeChoices& choices, QWidget* parent = nullptr);

  // Starts reading with the panel's choices, unless a reading runs or a
  // choice is refused (said in a message box). Returns true when started.
  bool StartReading();

  // Stops a running reading; the picture keeps what was read.
  void CancelReading();

  // How many files the readings read at once (the automatic choice unless
  // set).
  void SetParallelism(const ReadParallelism& parallel) { parallel_ = parallel; }

  bool Reading() const;

  // True when the plot is shown (a reading has drawn its bins), not the hint.
  bool ShowsPicture() const;

  SpectrogramPlot* plot() const { return plot_; }
  QLineEdit* folder_box() const { return folder_; }
  QLineEdit* start_box() const { return start_; }
  QLineEdit* end_box() const { return end_; }
  QLineEdit* low_box() const { return low_; }
  QLineEdit* high_box() const { return high_; }
  QProgressBar* progress() const { return progress_; }
  QDoubleSpinBox* level_low() const { return level_low_; }
  QDoubleSpinBox* level_high() const { return level_high_; }

 signals:
  // A line for the window's status bar.
  void Status(const QString& text);
  // A reading ended (done, cancelled or failed).
  void ReadingEnded();

 private:
  QWidget* BuildChoices();
  QWidget* BuildLevels();
  void ShowChoices(const ResumeChoices& choices);
  void Connect();
  void ChooseFolder();
  void ShowProgress(qulonglong done, qulonglong total);
  void Refresh();
  void Finish(const SpectrumResult& result);
  void Fail(const QString& what);
  void SetBusy(bool busy);
  void ApplyLevels();
  void FitLevels();
  void Tell(const QString& title, const QString& text);

  SpectrumLoader* loader_ = nullptr;
  SpectrogramPlot* plot_ = nullptr;
  PlotPage* page_ = nullptr;
  QTimer* refresh_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QLineEdit* start_ = nullptr;
  QLineEdit* end_ = nullptr;
  QLineEdit* low_ = nullptr;
  QLineEdit* high_ = nullptr;
  QPushButton* browse_ = nullptr;
  QPushButton* read_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QDoubleSpinBox* level_low_ = nullptr;
  QDoubleSpinBox* level_high_ = nullptr;
  QPushButton* fit_ = nullptr;

  ReadParallelism parallel_;
  SpectrumGrid snapshot_;    // the grid as last taken from the scan
  std::uint64_t since_ = 0;  // the scan's version at that time
  bool auto_levels_ = true;  // the colour range follows the data until set by hand
};

}  // namespace nolvar
