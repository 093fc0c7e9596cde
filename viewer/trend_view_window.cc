#include "viewer/trend_view_window.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QTabWidget>

#include "trend/trend_table.h"
#include "ui/qt_path.h"
#include "viewer/spectrogram_panel.h"
#include "viewer/spectrogram_plot.h"
#include "viewer/table_report.h"
#include "viewer/trend_plot.h"

namespace nolvar {
namespace {

const QString kTitle = QStringLiteral("NOLVARトレンドビューア(V1.30)");
const QString kTableTitle = QStringLiteral("表の読込");
const QString kSaveTitle = QStringLiteral("画像の保存");

// The local file a drop carries, or an empty text.
QString DroppedFile(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls() || mime->urls().isEmpty()) return QString();
  return mime->urls().first().toLocalFile();
}

}  // namespace

TrendViewWindow::TrendViewWindow(const ResumeChoices& choices, QWidget* parent)
    : QMainWindow(parent), choices_(choices) {
  setWindowTitle(kTitle);
  BuildTabs();
  BuildMenus();
  BuildStatusBar();
  setAcceptDrops(true);
  resize(1000, 650);
}

void TrendViewWindow::BuildTabs() {
  tabs_ = new QTabWidget(this);
  trend_ = new TrendPlot(tabs_);
  spectrogram_ = new SpectrogramPanel(choices_, tabs_);
  tabs_->addTab(trend_, QStringLiteral("トレンド"));
  tabs_->addTab(spectrogram_, QStringLiteral("スペクトログラム"));
  setCentralWidget(tabs_);
}

void TrendViewWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  file->addAction(QStringLiteral("表を開く(&O)..."), QKeySequence::Open, this,
                  &TrendViewWindow::ChooseTable);
  file->addAction(QStringLiteral("表を読み直す(&R)"), QKeySequence::Refresh, this,
                  &TrendViewWindow::Reload);
  file->addSeparator();
  file->addAction(QStringLiteral("PNG画像で保存(&P)..."), this,
                  [this] { ChooseImage(QStringLiteral("PNG画像 (*.png)"), ".png"); });
  file->addAction(QStringLiteral("SVG画像で保存(&S)..."), this,
                  [this] { ChooseImage(QStringLiteral("SVG画像 (*.svg)"), ".svg"); });
  file->addSeparator();
  file->addAction(QStringLiteral("終了(&X)"), QKeySequence::Quit, this, &QWidget::close);

  QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
  view->addAction(QStringLiteral("全体を表示(&A)"), QKeySequence(Qt::CTRL | Qt::Key_0), this,
                  &TrendViewWindow::ShowAll);
  view->addAction(QStringLiteral("すべての線を表示"), this, [this] { trend_->ShowLines(true); });
  view->addAction(QStringLiteral("すべての線を隠す"), this, [this] { trend_->ShowLines(false); });
}

void TrendViewWindow::BuildStatusBar() {
  readout_ = new QLabel(statusBar());
  statusBar()->addPermanentWidget(readout_);
  connect(spectrogram_, &SpectrogramPanel::Status, statusBar(),
          [this](const QString& text) { statusBar()->showMessage(text); });
  for (PlotView* plot :
       {static_cast<PlotView*>(trend_), static_cast<PlotView*>(spectrogram_->plot())}) {
    connect(plot, &PlotView::Readout, readout_, &QLabel::setText);
  }
}

bool TrendViewWindow::OpenTable(const QString& path) {
  TrendTable table;
  TableFault fault = ReadTrendTable(PathFromQString(path), table);
  if (fault != TableFault::kNone) {
    Tell(kTableTitle, TableFaultText(fault, QDir::toNativeSeparators(path)));
    return false;
  }
  table_path_ = path;
  const QString name = QFileInfo(path).fileName();
  trend_->SetTable(table);
  tabs_->setCurrentWidget(trend_);
  setWindowTitle(name + QStringLiteral(" - ") + kTitle);
  statusBar()->showMessage(TableSummary(table, name));
  if (QString left_out = LeftOutText(table); !left_out.isEmpty()) Tell(kTableTitle, left_out);
  return true;
}

void TrendViewWindow::ReadSpectrogram() {
  tabs_->setCurrentWidget(spectrogram_);
  spectrogram_->StartReading();
}

bool TrendViewWindow::SaveView(const QString& path) {
  QString error;
  PlotView* plot = CurrentPlot();
  const bool svg = path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
  if (svg ? plot->SaveSvg(path, &error) : plot->SavePng(path, &error)) {
    statusBar()->showMessage(
        QStringLiteral("保存しました: %1").arg(QDir::toNativeSeparators(path)));
    return true;
  }
  Tell(kSaveTitle,
       QStringLiteral("画像を保存できません！\n%1\n%2").arg(QDir::toNativeSeparators(path), error));
  return false;
}

QString TrendViewWindow::TableDialogFolder() const {
  const QString folder = QStringFromPath(choices_.folder);
  if (!choices_.folder.empty()) {
    if (QDir(folder).exists(QStringLiteral("ConvFile"))) return QDir(folder).filePath("ConvFile");
    if (QDir(folder).exists()) return folder;
  }
  return QDir::homePath();
}

void TrendViewWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TrendViewWindow::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  OpenTable(path);
}

void TrendViewWindow::ChooseTable() {
  const QString start = table_path_.isEmpty() ? TableDialogFolder() : QFileInfo(table_path_).path();
  const QString path = QFileDialog::getOpenFileName(
      this, QStringLiteral("変換した表を開く"), start,
      QStringLiteral("変換した表 (*.csv *.CSV);;すべてのファイル (*)"));
  if (!path.isEmpty()) OpenTable(path);
}

void TrendViewWindow::Reload() {
  if (!table_path_.isEmpty()) OpenTable(table_path_);
}

void TrendViewWindow::ChooseImage(const QString& filter, const QString& suffix) {
  QString path = QFileDialog::getSaveFileName(this, kSaveTitle, QString(), filter);
  if (path.isEmpty()) return;
  if (!path.endsWith(suffix, Qt::CaseInsensitive)) path += suffix;
  SaveView(path);
}

void TrendViewWindow::ShowAll() { CurrentPlot()->ShowAll(); }

PlotView* TrendViewWindow::CurrentPlot() const {
  return tabs_->currentWidget() == trend_ ? static_cast<PlotView*>(trend_) : spectrogram_->plot();
}

void TrendViewWindow::Tell(const QString& title, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace nolvar
