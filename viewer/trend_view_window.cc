#include "viewer/trend_view_window.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include "qt_base/message_box.h"
#include "qt_base/qt_path.h"
#include "viewer/plot_page.h"
#include "viewer/spectrogram_panel.h"
#include "viewer/spectrogram_plot.h"
#include "viewer/table_loader.h"
#include "viewer/table_report.h"
#include "viewer/trend_plot.h"

namespace nolvar {
namespace {

const QString kTableTitle = QStringLiteral("表の読込");
const QString kSaveTitle = QStringLiteral("画像の保存");
const QString kNoTableHint = QStringLiteral(
    "変換した表が開かれていません。\n\n"
    "ファイル > 表を開く（Ctrl+O）で変換した表を開くか、\n"
    "表のファイルをこのウィンドウにドロップしてください。");

// The local file a drop carries, or an empty text.
QString DroppedFile(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls() || mime->urls().isEmpty()) return QString();
  return mime->urls().first().toLocalFile();
}

}  // namespace

TrendViewWindow::TrendViewWindow(const ResumeChoices& choices, QWidget* parent)
    : QMainWindow(parent), choices_(choices) {
  setWindowTitle(kViewerTitle);
  loader_ = new TableLoader(this);
  BuildTabs();
  BuildMenus();
  BuildStatusBar();
  setAcceptDrops(true);
  resize(1000, 650);
}

void TrendViewWindow::BuildTabs() {
  tabs_ = new QTabWidget(this);
  trend_ = new TrendPlot();
  trend_page_ = new PlotPage(trend_, kNoTableHint, tabs_);
  spectrogram_ = new SpectrogramPanel(choices_, tabs_);
  tabs_->addTab(trend_page_, QStringLiteral("トレンド"));
  tabs_->addTab(spectrogram_, QStringLiteral("スペクトログラム"));
  setCentralWidget(tabs_);
  connect(tabs_, &QTabWidget::currentChanged, this, &TrendViewWindow::TabChanged);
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
  progress_ = new QProgressBar(statusBar());
  progress_->setRange(0, 100);
  progress_->setMaximumWidth(200);
  cancel_ = new QPushButton(QStringLiteral("中止"), statusBar());
  summary_ = new QLabel(statusBar());
  readout_ = new QLabel(statusBar());
  // Lasting widgets: neither a menu's tip nor a passing message hides them.
  statusBar()->addPermanentWidget(progress_);
  statusBar()->addPermanentWidget(cancel_);
  statusBar()->addPermanentWidget(summary_);
  statusBar()->addPermanentWidget(readout_);
  SetTableBusy(false);
  connect(cancel_, &QPushButton::clicked, this, &TrendViewWindow::CancelTable);
  connect(loader_, &TableLoader::Progress, this, &TrendViewWindow::ShowTableProgress);
  connect(loader_, &TableLoader::Finished, this, &TrendViewWindow::TableEnded);
  connect(spectrogram_, &SpectrogramPanel::Status, this, [this](const QString& text) {
    spectrogram_summary_ = text;
    TabChanged();
  });
  for (PlotView* plot :
       {static_cast<PlotView*>(trend_), static_cast<PlotView*>(spectrogram_->plot())}) {
    connect(plot, &PlotView::Readout, readout_, &QLabel::setText);
  }
}

void TrendViewWindow::OpenTable(const QString& path) {
  if (!trend_page_->ShowsPlot()) {
    trend_page_->ShowHint(
        QStringLiteral("表を読み込んでいます: %1").arg(QDir::toNativeSeparators(path)));
  }
  tabs_->setCurrentWidget(trend_page_);
  SetTableBusy(true);
  loader_->Start(path);
}

void TrendViewWindow::CancelTable() { loader_->Cancel(); }

void TrendViewWindow::ShowTableProgress(qulonglong done, qulonglong size) {
  progress_->setValue(size == 0 ? 0 : static_cast<int>(done * 100 / size));
}

void TrendViewWindow::TableEnded(std::shared_ptr<const TrendTable> table, TableFault fault,
                                 const QString& path, const QString& error) {
  SetTableBusy(false);
  const QString shown_path = QDir::toNativeSeparators(path);
  if (fault == TableFault::kNone) {
    ShowTable(std::move(table), path);
  } else if (!error.isEmpty()) {
    Tell(kTableTitle, QStringLiteral("表を読めません！\n%1\n%2").arg(shown_path, error));
  } else if (fault != TableFault::kCancelled) {
    Tell(kTableTitle, TableFaultText(fault, shown_path));
  }
  if (fault != TableFault::kNone && !trend_page_->ShowsPlot()) trend_page_->ShowHint(kNoTableHint);
  if (fault == TableFault::kCancelled)
    statusBar()->showMessage(QStringLiteral("読込を中止しました"));
  emit TableRead(fault == TableFault::kNone);
}

void TrendViewWindow::ShowTable(std::shared_ptr<const TrendTable> table, const QString& path) {
  table_path_ = path;
  const QString name = QFileInfo(path).fileName();
  tabs_->setCurrentWidget(trend_page_);
  // Shown first, so that the plot is drawn once, at its own size.
  if (QString nothing = NothingToDrawText(*table, name); !nothing.isEmpty()) {
    trend_page_->ShowHint(nothing);
  } else {
    trend_page_->ShowPlot();
  }
  trend_->SetTable(table);
  setWindowTitle(name + QStringLiteral(" - ") + kViewerTitle);
  table_summary_ = TableSummary(*table, name);
  TabChanged();
  if (QString left_out = LeftOutText(*table); !left_out.isEmpty()) Tell(kTableTitle, left_out);
}

void TrendViewWindow::SetTableBusy(bool busy) {
  progress_->setValue(0);
  progress_->setVisible(busy);
  cancel_->setVisible(busy);
}

void TrendViewWindow::TabChanged() {
  const bool trend = tabs_->currentWidget() == trend_page_;
  summary_->setText(trend ? table_summary_ : spectrogram_summary_);
  readout_->clear();
  if (trend && trend_page_->ShowsPlot()) trend_->setFocus();
  if (!trend && spectrogram_->ShowsPicture()) spectrogram_->plot()->setFocus();
}

void TrendViewWindow::ReadSpectrogram() {
  tabs_->setCurrentWidget(spectrogram_);
  spectrogram_->StartReading();
}

bool TrendViewWindow::SaveView(const QString& path) {
  const bool trend = tabs_->currentWidget() == trend_page_;
  if (trend ? !trend_page_->ShowsPlot() : !spectrogram_->ShowsPicture()) {
    Tell(kSaveTitle, QStringLiteral("保存する図がありません！"));
    return false;
  }
  QString error;
  PlotView* plot = CurrentPlot();
  const bool svg = path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive);
  if (svg ? plot->SaveSvg(path, &error) : plot->SavePng(path, &error)) {
    statusBar()->showMessage(QStringLiteral("保存しました: %1").arg(QDir::toNativeSeparators(path)),
                             10000);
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
  return tabs_->currentWidget() == trend_page_ ? static_cast<PlotView*>(trend_)
                                               : spectrogram_->plot();
}

void TrendViewWindow::Tell(const QString& title, const QString& text) {
  OpenOkMessage(this, text, title);
}

}  // namespace nolvar
