// TrendViewWindow: the viewer's window. One tab shows a converted table as
// lines over time; the other a spectrogram of a data folder. The menus
// open a table, save the view and reset the zoom; a table dropped on the
// window opens too.
#pragma once

#include <QMainWindow>

#include "trend/resume_choices.h"

class QLabel;
class QTabWidget;

namespace nolvar {

class PlotView;
class SpectrogramPanel;
class TrendPlot;

class TrendViewWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `choices`: the main window's data folder and time window, the first
  // folder of the table dialog and the spectrogram's first choices.
  explicit TrendViewWindow(const ResumeChoices& choices, QWidget* parent = nullptr);

  // Reads the table at `path` and shows it in the trend tab. A table that
  // cannot be read is reported in a message box and the shown one stays;
  // rows left out are reported once. Returns true when the table is shown.
  bool OpenTable(const QString& path);

  // Shows the spectrogram tab and starts reading with its choices.
  void ReadSpectrogram();

  // Saves the plot of the current tab to `path`: SVG when the name ends in
  // ".svg", else PNG. Reports a failure in a message box; returns success.
  bool SaveView(const QString& path);

  TrendPlot* trend() const { return trend_; }
  SpectrogramPanel* spectrogram() const { return spectrogram_; }
  QTabWidget* tabs() const { return tabs_; }

  // The folder in which the table dialog starts: ConvFile of the data
  // folder when it exists, else the data folder, else the home folder.
  QString TableDialogFolder() const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildTabs();
  void BuildMenus();
  void BuildStatusBar();
  void ChooseTable();
  void Reload();
  void ChooseImage(const QString& filter, const QString& suffix);
  void ShowAll();
  PlotView* CurrentPlot() const;
  // A message box that does not hold up the caller.
  void Tell(const QString& title, const QString& text);

  ResumeChoices choices_;
  QString table_path_;
  QTabWidget* tabs_ = nullptr;
  TrendPlot* trend_ = nullptr;
  SpectrogramPanel* spectrogram_ = nullptr;
  QLabel* readout_ = nullptr;
};

}  // namespace nolvar
