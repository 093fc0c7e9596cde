// The main window's commands besides Convert: the three frequency buttons
// and storing and reading parameter files.
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>

#include "params/param_file.h"
#include "qt_base/qt_path.h"
#include "ui/desktop.h"
#include "ui/main_window.h"
#include "ui/split_dir_file.h"

namespace nolvar {

void NolvarFileConvertMain::OnFreqDefault() {
  for (int i = 0; i < kFreqSlots; ++i) freq_text_[i]->setText(QString::number(i * 1000000));
}

void NolvarFileConvertMain::OnAllPaste() {
  const QString text = QGuiApplication::clipboard()->text();
  for (QLineEdit* box : freq_text_) box->setText(text);
}

void NolvarFileConvertMain::OnFboxClear() {
  for (QLineEdit* box : freq_text_) box->clear();
}

void NolvarFileConvertMain::OnSaveParam() {
  const QString name = AskParamFile(/*save=*/true);
  if (name.isEmpty()) return;
  WriteParamFile(PathFromQString(name), *this);
  SplitDirFile(name, last_param_dir_, last_param_name_);
}

void NolvarFileConvertMain::OnLoadParam() {
  const QString name = AskParamFile(/*save=*/false);
  if (name.isEmpty()) return;
  ReadParamFile(PathFromQString(name), *this);
  SplitDirFile(name, last_param_dir_, last_param_name_);
}

QFileDialog* NolvarFileConvertMain::FileCommonDialog() {
  if (file_dialog_ == nullptr) {
    file_dialog_ = new QFileDialog(this);
    file_dialog_->setObjectName(QStringLiteral("FileCommonDialog"));
    if (!kNativeFileDialog) file_dialog_->setOption(QFileDialog::DontUseNativeDialog);
    file_dialog_->setOption(QFileDialog::DontConfirmOverwrite);
    file_dialog_->setFileMode(QFileDialog::AnyFile);
  }
  return file_dialog_;
}

QString NolvarFileConvertMain::AskParamFile(bool save) {
  QFileDialog* dialog = FileCommonDialog();
  dialog->setWindowTitle(QString::fromUtf8("パラメタファイルの選択"));
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setNameFilter(QStringLiteral("*.txt"));
  dialog->setDirectory(last_param_dir_.isEmpty() ? QStringFromPath(app_folder_) : last_param_dir_);
  if (!last_param_name_.isEmpty()) dialog->selectFile(last_param_name_);
  // A cancelled dialog stores and reads nothing, and the remembered folder
  // and name stay.
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  QString name = QDir::toNativeSeparators(dialog->selectedFiles().constFirst());
  if (name.right(4).toUpper() != QLatin1String(".TXT")) {
    name += QLatin1String(".TXT");
    dialog->selectFile(name);
  }
  return name;
}

}  // namespace nolvar
