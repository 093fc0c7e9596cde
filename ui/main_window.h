// NolvarFileConvertMain: the program's only window.
//
// It shows the controls of the layout table, hands its values to the
// conversion run through ConvertRequest, and is the run's ProgressSink and
// the parameter routines' ParamView. It holds no conversion or file-format
// logic of its own. The window owns its controls and its state (the
// application folder and the last parameter file's folder and name).
#pragma once

#include <QWidget>
#include <array>
#include <filesystem>
#include <map>
#include <string>

#include "engine/format/meas_types.h"
#include "engine/progress_sink.h"
#include "params/param_view.h"

class QFileDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace nolvar {

class DirList;
class DriveList;
class FileList;

class NolvarFileConvertMain : public QWidget, public ProgressSink, public ParamView {
  Q_OBJECT

 public:
  // Builds the window with its design values; the folder tree and file
  // list show the process's current directory, the list with "*.csv".
  // The window's icon is the program's resource ":/nolvar/icon.png"
  // (app/CMakeLists.txt).
  explicit NolvarFileConvertMain(QWidget* parent = nullptr);
  ~NolvarFileConvertMain() override;

  // The opening step: sets the title, settles the application folder,
  // reads the resume file into the controls, runs the folder change once
  // and stretches the status panel to the window's width. Each failing
  // step is passed over. Call once, before the window is shown.
  void Open();

  // ProgressSink. SetProgress and SetStatus repaint their control at once,
  // since no event loop runs during a conversion.
  void SetConvertEnabled(bool enabled) override;
  void SetProgress(float percent) override;
  void SetStatus(const std::string& text) override;
  void ShowMessage(const std::string& text, const std::string& title) override;

  // ParamView.
  std::string GetDrive() override;
  bool SetDrive(const std::string& drive) override;
  std::string GetFolder() override;
  bool SetFolder(const std::string& folder) override;
  std::string GetTimeText(int k) override;
  void SetTimeText(int k, const std::string& text) override;
  std::string GetFreqText(int i) override;
  void SetFreqText(int i, const std::string& text) override;

  // The window's state.
  const std::filesystem::path& app_folder() const { return app_folder_; }
  const QString& last_param_dir() const { return last_param_dir_; }
  const QString& last_param_name() const { return last_param_name_; }

 protected:
  // Closing writes the resume file; the program then ends.
  void closeEvent(QCloseEvent* event) override;
  // Keeps the status bar along the bottom edge across the whole width.
  void resizeEvent(QResizeEvent* event) override;

 private:
  template <typename T>
  T* Control(const char* name) const;

  // The drive change: the tree shows the chosen drive's current folder, or
  // the message "ドライバがありません！" when that fails.
  void DriveChange();
  // The folder change: the file list shows the tree's folder with
  // "*.xml;*.csv" and the process's current directory follows it; on a
  // failure the message "フォルダがありません！". Returns false on a failure.
  bool FolderChange();
  // The folder the tree shows when `drive` is chosen.
  std::filesystem::path FolderOnDrive(const std::string& drive) const;

  void OnConvert();

  // Window commands (window_commands.cc).
  void OnFreqDefault();
  void OnAllPaste();
  void OnFboxClear();
  void OnSaveParam();
  void OnLoadParam();
  // Asks for a parameter file; returns its full name with the ".TXT" rule
  // applied, or an empty text when the dialog was cancelled.
  QString AskParamFile(bool save);
  QFileDialog* FileCommonDialog();

  std::map<QString, QWidget*> controls_;
  std::array<QLineEdit*, 2> start_date_;
  std::array<QLineEdit*, kFreqSlots> freq_text_;
  QLineEdit* output_file_;
  QPushButton* convert_;
  DriveList* drive_list_;
  DirList* dir_list_;
  FileList* file_list_;
  QProgressBar* progress_bar_;
  QStatusBar* status_bar_;
  QLabel* status_panel_;
  QFileDialog* file_dialog_ = nullptr;

  std::filesystem::path app_folder_;
  QString last_param_dir_;
  QString last_param_name_;
  // The last folder shown on each drive, as a drive's current folder.
  std::map<std::string, std::filesystem::path> folder_on_drive_;
};

}  // namespace nolvar
