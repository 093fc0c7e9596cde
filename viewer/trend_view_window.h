// TrendViewWindow: the viewer's window. One tab shows a converted table as
// lines over time; the other a spectrogram of a data folder. The menus
// open a table, save the view and reset the zoom; a table dropped on the
// window opens too. A table is read in the background, with a progress bar
// and a cancel button in the status bar, whose lasting part says what is
// shown.
#pragma once

#include <QMainWindow>
#include <memory>

#include "params/resume_choices.h"
#include "trend/trend_table.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace nolvar {

class PlotPage;
class PlotView;
class SpectrogramPanel;
class TableLoader;
class TrendPlot;

// The viewer's title.
inline const QString kViewerTitle = QStringLiteral("NOLVARトレンドビューア(V1.30)");

class TrendViewWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `choices`: the main window's data folder and time window, the first
  // folder of the table dialog and the spectrogram's first choices.
  explicit TrendViewWindow(const ResumeChoices& choices, QWidget* parent = nullptr);

  // Starts reading the table at `path` (stopping a table being read) and
  // shows it in the trend tab once read; TableRead follows. A table that
  // cannot be read is reported in a message box and the shown one stays;
  // rows left out are reported once.
  void OpenTable(const QString& path);

  // Stops the reading of a table; the shown one stays.
  void CancelTable();

  // Shows the spectrogram tab and starts reading with its choices.
  void ReadSpectrogram();

  // Saves the plot of the current tab to `path`: SVG when the name ends in
  // ".svg", else PNG. Reports a failure (or a tab without a picture) in a
  // message box; returns success.
  bool SaveView(const QString& path);

  TrendPlot* trend() const { return trend_; }
  SpectrogramPanel* spectrogram() const { return spectrogram_; }
  QTabWidget* tabs() const { return tabs_; }
  QProgressBar* table_progress() const { return progress_; }
  // The lasting part of the status bar: what the current tab shows.
  QLabel* summary() const { return summary_; }

  // The folder in which the table dialog starts: ConvFile of the data
  // folder when it exists, else the data folder, else the home folder.
  QString TableDialogFolder() const;

 signals:
  // The reading of a table ended; `shown` when it is in the trend tab now.
  void TableRead(bool shown);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildTabs();
  void BuildMenus();
  void BuildStatusBar();
  void ShowTableProgress(qulonglong done, qulonglong size);
  void TableEnded(std::shared_ptr<const TrendTable> table, TableFault fault, const QString& path,
                  const QString& error);
  void ShowTable(std::shared_ptr<const TrendTable> table, const QString& path);
  void SetTableBusy(bool busy);
  void TabChanged();
  void ChooseTable();
  void Reload();
  void ChooseImage(const QString& filter, const QString& suffix);
  void ShowAll();
  PlotView* CurrentPlot() const;
  // A message box that does not hold up the caller.
  void Tell(const QString& title, const QString& text);

  ResumeChoices choices_;
  QString table_path_;
  QString table_summary_;
  QString spectrogram_summary_;
  TableLoader* loader_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  TrendPlot* trend_ = nullptr;
  PlotPage* trend_page_ = nullptr;
  SpectrogramPanel* spectrogram_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* readout_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace nolvar
