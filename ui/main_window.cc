/*
 * Builds the one window from the layout table, keeps typed pointers to the controls it uses, and
 * connects the buttons, the drive list and the folder tree to their handlers. A drive choice runs
 * DriveChange, which rebuilds the tree on that drive's folder and then runs FolderChange. A folder
 * picked in the tree runs FolderChange directly, which lists the files, moves the process's
 * current directory there and records the folder for its drive. Convert packs the texts, the
 * folder and the listed names into a ConvertRequest and runs the conversion, which reports to the
 * window. Open, called after the constructor, reads the resume file, and closing writes it back.
 */
#include "ui/main_window.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>
#include <system_error>

#include "engine/conversion.h"
#include "engine/defaults.h"
#include "params/app_folder.h"
#include "params/drive_text.h"
#include "params/narrow_text.h"
#include "params/param_file.h"
#include "qt_base/message_box.h"
#include "qt_base/narrow_qstring.h"
#include "qt_base/qt_path.h"
#include "qt_base/utf8_qstring.h"
#include "ui/control_factory.h"
#include "ui/desktop.h"
#include "ui/dir_list.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/layout_table.h"
#include "ui/normal_folder.h"

namespace nolvar {
namespace {

constexpr char kTitle[] = "NOLVARファイル変換ユーティリティ";
constexpr char kDesignTitle[] = "NOLVARファイル変換ユーティリティ(Ver1.22)";
constexpr int kStatusBarHeightTwips = 255;

// Builds the table's names for indexed controls; for example, ("FreqText", 3) gives "FreqText(3)".
QString Indexed(const char* name, int i) {
  return QString::fromUtf8(name) + QLatin1Char('(') + QString::number(i) + QLatin1Char(')');
}

}  // namespace

template <typename T>
T* NolvarFileConvertMain::Control(const char* name) const {
  // at() throws std::out_of_range for a name the table lacks. A control of another type gives
  // nullptr, which Q_ASSERT reports only in debug builds.
  T* control = qobject_cast<T*>(controls_.at(QString::fromUtf8(name)));
  Q_ASSERT(control != nullptr);
  return control;
}

NolvarFileConvertMain::NolvarFileConvertMain(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QString::fromUtf8(kDesignTitle));
  setWindowIcon(QIcon(QStringLiteral(":/nolvar/icon.png")));
  // The design's client size of 8505 by 7320 twips becomes 567 by 488 pixels.
  resize(Pixels(kClientWidthTwips), Pixels(kClientHeightTwips));
  controls_ = BuildControls(this);

  for (int k = 0; k < 2; ++k) {
    start_date_[k] = qobject_cast<QLineEdit*>(controls_.at(Indexed("StartDate", k)));
  }
  const FreqBoxes freq_defaults = DefaultFreqTexts();
  for (int i = 0; i < kFreqSlots; ++i) {
    freq_text_[i] = qobject_cast<QLineEdit*>(controls_.at(Indexed("FreqText", i)));
    freq_text_[i]->setText(QString::fromUtf8(freq_defaults[i]));
  }
  output_file_ = Control<QLineEdit>("OutputFile");
  convert_ = Control<QPushButton>("Convert");
  drive_list_ = Control<DriveList>("DriveList");
  dir_list_ = Control<DirList>("DirList");
  file_list_ = Control<FileList>("FileList");
  progress_bar_ = Control<QProgressBar>("ProgressBar1");
  status_bar_ = Control<QStatusBar>("StatusBar1");
  status_panel_ = status_bar_->findChild<QLabel*>(QStringLiteral("StatusBar1Panel1"));

  connect(convert_, &QPushButton::clicked, this, &NolvarFileConvertMain::OnConvert);
  connect(Control<QPushButton>("FreqDefault"), &QPushButton::clicked, this,
          &NolvarFileConvertMain::OnFreqDefault);
  connect(Control<QPushButton>("AllPaste"), &QPushButton::clicked, this,
          &NolvarFileConvertMain::OnAllPaste);
  connect(Control<QPushButton>("FboxClear"), &QPushButton::clicked, this,
          &NolvarFileConvertMain::OnFboxClear);
  connect(Control<QPushButton>("SaveParam"), &QPushButton::clicked, this,
          &NolvarFileConvertMain::OnSaveParam);
  connect(Control<QPushButton>("LoadParam"), &QPushButton::clicked, this,
          &NolvarFileConvertMain::OnLoadParam);
  // DriveList blocks its signals inside Refresh and SelectDrive, so the list's own updates do not
  // run DriveChange.
  connect(drive_list_, &QComboBox::currentIndexChanged, this, &NolvarFileConvertMain::DriveChange);
  // ShowFolder emits nothing, so code that calls it must update the file list itself, as
  // DriveChange and SetFolder do through FolderChange.
  connect(dir_list_, &DirList::FolderPicked, this, &NolvarFileConvertMain::FolderChange);

  // The tree and the list start on the folder the program was started in;
  // the list shows "*.csv" until the first folder change.
  std::error_code ec;
  const std::filesystem::path start = std::filesystem::current_path(ec);
  // When the current directory cannot be read, the tree and the list stay empty here.
  if (!ec) {
    dir_list_->ShowFolder(NormalFolder(start));
    file_list_->ShowFolder(dir_list_->folder(), ListPattern::kCsv);
    // The drive is selected after the tree is built, from the folder the tree settled on;
    // SelectDrive emits nothing, so no DriveChange runs.
    drive_list_->SelectDrive(DriveOf(dir_list_->folder()));
  }
}

NolvarFileConvertMain::~NolvarFileConvertMain() = default;

void NolvarFileConvertMain::Open() {
  setWindowTitle(QString::fromUtf8(kTitle) + QString::fromUtf8(kVersionTag));
  app_folder_ = PrepareAppFolder();
  if (!app_folder_.empty()) ReadParamFile(ResumeFile(app_folder_), *this);
  // This runs even when the resume file set no folder. It switches the list to "*.xml;*.csv" and
  // moves the current directory to the tree's folder.
  FolderChange();
  status_panel_->setFixedWidth(width());
  convert_->setFocus();
}

void NolvarFileConvertMain::closeEvent(QCloseEvent* event) {
  if (!app_folder_.empty()) WriteParamFile(ResumeFile(app_folder_), *this);
  event->accept();
}

void NolvarFileConvertMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int height = Pixels(kStatusBarHeightTwips);
  // For example, the 255-twip bar is 17 pixels high, so in a 488-pixel window it spans rows 471 to
  // 487.
  status_bar_->setGeometry(0, this->height() - height, width(), height);
}

// ProgressSink.

void NolvarFileConvertMain::SetConvertEnabled(bool enabled) {
  convert_->setEnabled(enabled);
  convert_->repaint();
}

void NolvarFileConvertMain::SetProgress(float percent) {
  // The value is rounded and then clamped; for example, 99.6 becomes 100 and -2.3 becomes 0.
  progress_bar_->setValue(std::clamp(qRound(percent), 0, 100));
  progress_bar_->repaint();
}

void NolvarFileConvertMain::SetStatus(const std::string& text) {
  status_panel_->setText(QStringFromUtf8(text));
  status_panel_->repaint();
}

void NolvarFileConvertMain::ShowMessage(const std::string& text, const std::string& title) {
  ShowOkMessage(this, QStringFromUtf8(text), QStringFromUtf8(title));
}

// ParamView.

std::string NolvarFileConvertMain::GetDrive() { return drive_list_->Drive(); }

bool NolvarFileConvertMain::SetDrive(const std::string& drive) {
  // A text that names no drive returns false with nothing changed. After a selection, DriveChange
  // runs, and any failure there shows its message, yet true is still returned.
  if (!drive_list_->SelectDrive(drive)) return false;
  DriveChange();
  return true;
}

std::string NolvarFileConvertMain::GetFolder() { return PathToNarrow(dir_list_->folder()); }

bool NolvarFileConvertMain::SetFolder(const std::string& folder) {
  if (folder.empty()) return false;
  const std::filesystem::path path = NarrowToPath(folder);
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) return false;
  dir_list_->ShowFolder(NormalFolder(path));
  FolderChange();
  return true;
}

std::string NolvarFileConvertMain::GetTimeText(int k) {
  return NarrowFromQString(start_date_.at(k)->text());
}

void NolvarFileConvertMain::SetTimeText(int k, const std::string& text) {
  start_date_.at(k)->setText(QStringFromNarrow(text));
}

std::string NolvarFileConvertMain::GetFreqText(int i) {
  return NarrowFromQString(freq_text_.at(i)->text());
}

void NolvarFileConvertMain::SetFreqText(int i, const std::string& text) {
  freq_text_.at(i)->setText(QStringFromNarrow(text));
}

// Drive and folder changes.

std::filesystem::path NolvarFileConvertMain::FolderOnDrive(const std::string& drive) const {
  const std::filesystem::path root = DriveRoot(drive);
  if (root.empty()) return {};
  // The process keeps one current folder per drive: its current directory
  // when that lies on the drive, else the folder last shown there, else
  // the system's current folder of the drive (Windows keeps one for a
  // drive the program was started with), else the drive's root.
  const std::string key = DriveOf(root);
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  // FolderChange moves the current directory to each folder it shows, so a drive picked again
  // after a folder change on that drive gets that folder back.
  if (!ec && DriveOf(cwd) == key) return cwd;
  auto it = folder_on_drive_.find(key);
  if (it != folder_on_drive_.end()) return it->second;
  if (kCurrentFolderPerDrive) {
    // "x:" alone names the system's current folder on drive x.
    std::filesystem::path here = std::filesystem::absolute(root.root_name(), ec);
    if (!ec) return here;
  }
  return root;
}

void NolvarFileConvertMain::DriveChange() {
  const std::filesystem::path folder = FolderOnDrive(drive_list_->Drive());
  std::error_code ec;
  // When the drive has no root or no folder is found, the tree and the list stay as they were.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
    ShowMessage("ドライバがありません！", "ドライバ確認");
    return;
  }
  dir_list_->ShowFolder(NormalFolder(folder));
  FolderChange();
}

bool NolvarFileConvertMain::FolderChange() {
  const std::filesystem::path folder = dir_list_->folder();
  bool ok = file_list_->ShowFolder(folder, ListPattern::kXmlAndCsv);
  if (ok) {
    std::error_code ec;
    // The current directory moves only after the listing succeeds. If the move fails, the new list
    // stays shown, but false is returned.
    std::filesystem::current_path(folder, ec);
    ok = !ec;
  }
  if (!ok) {
    ShowMessage("フォルダがありません！", "フォルダ確認");
    return false;
  }
  const std::string drive = DriveOf(folder);
  drive_list_->SelectDrive(drive);
  folder_on_drive_[drive] = folder;
  return true;
}

void NolvarFileConvertMain::OnConvert() {
  // The tree is re-read first; the current folder is kept, so the request below still names it.
  dir_list_->Refresh();
  ConvertRequest request;
  request.StartText = GetTimeText(0);
  request.EndText = GetTimeText(1);
  for (int i = 0; i < kFreqSlots; ++i) request.FreqTexts[i] = GetFreqText(i);
  request.OutName = PathFromQString(output_file_->text());
  request.DataFolder = dir_list_->folder();
  // These are the names as last shown; they are not read again from the folder.
  request.FileNames = file_list_->names();
  RunConversion(request, *this);
}

}  // namespace nolvar
