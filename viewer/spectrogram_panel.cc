#include "viewer/spectrogram_panel.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/format/numbers.h"
#include "engine/platform/error_text.h"
#include "qt_base/message_box.h"
#include "qt_base/narrow_qstring.h"
#include "qt_base/qt_path.h"
#include "viewer/plot_page.h"
#include "viewer/spectrogram_plot.h"
#include "viewer/spectrum_loader.h"
#include "viewer/spectrum_texts.h"

namespace nolvar {
namespace {

// How often the picture takes what the scan has read.
constexpr int kRefreshMs = 150;

const QString kHint = QStringLiteral(
    "スペクトログラムは読み込まれていません。\n\n"
    "データフォルダ、時間の範囲（年月日時分秒）と周波数の範囲（kHz）を指定して、\n"
    "「読込開始」を押してください。");

QLineEdit* Box(const QString& text, int chars, QWidget* parent) {
  auto* box = new QLineEdit(text, parent);
  box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 12);
  return box;
}

QDoubleSpinBox* LevelBox(double value, QWidget* parent) {
  auto* box = new QDoubleSpinBox(parent);
  box->setRange(-1e9, 1e9);
  box->setDecimals(1);
  box->setValue(value);
  box->setKeyboardTracking(false);
  return box;
}

}  // namespace

SpectrogramPanel::SpectrogramPanel(const ResumeChoices& choices, QWidget* parent)
    : QWidget(parent) {
  loader_ = new SpectrumLoader(this);
  plot_ = new SpectrogramPlot();
  page_ = new PlotPage(plot_, kHint, this);
  refresh_ = new QTimer(this);
  refresh_->setInterval(kRefreshMs);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuildChoices());
  layout->addWidget(BuildLevels());
  layout->addWidget(page_, 1);
  ShowChoices(choices);
  SetBusy(false);
  Connect();
}

void SpectrogramPanel::ShowChoices(const ResumeChoices& choices) {
  folder_->setText(QStringFromPath(choices.folder));
  start_->setText(QStringFromNarrow(choices.start_text));
  end_->setText(QStringFromNarrow(choices.end_text));
  low_->setText(QString::number(choices.low_khz));
  high_->setText(QString::number(choices.high_khz));
}

void SpectrogramPanel::Connect() {
  connect(browse_, &QPushButton::clicked, this, &SpectrogramPanel::ChooseFolder);
  connect(read_, &QPushButton::clicked, this, &SpectrogramPanel::StartReading);
  connect(cancel_, &QPushButton::clicked, this, &SpectrogramPanel::CancelReading);
  connect(fit_, &QPushButton::clicked, this, [this] {
    auto_levels_ = true;  // follows the levels again
    FitLevels();
  });
  connect(level_low_, &QDoubleSpinBox::valueChanged, this, &SpectrogramPanel::ApplyLevels);
  connect(level_high_, &QDoubleSpinBox::valueChanged, this, &SpectrogramPanel::ApplyLevels);
  connect(refresh_, &QTimer::timeout, this, &SpectrogramPanel::Refresh);
  connect(loader_, &SpectrumLoader::Progress, this, &SpectrogramPanel::ShowProgress);
  connect(loader_, &SpectrumLoader::Finished, this, &SpectrogramPanel::Finish);
  connect(loader_, &SpectrumLoader::Failed, this, &SpectrogramPanel::Fail);
}

QWidget* SpectrogramPanel::BuildChoices() {
  auto* row = new QWidget(this);
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  folder_ = new QLineEdit(row);
  browse_ = new QPushButton(QStringLiteral("参照..."), row);
  start_ = Box(QString(), 14, row);
  end_ = Box(QString(), 14, row);
  low_ = Box(QString(), 10, row);
  high_ = Box(QString(), 10, row);
  read_ = new QPushButton(QStringLiteral("読込開始"), row);
  cancel_ = new QPushButton(QStringLiteral("中止"), row);
  progress_ = new QProgressBar(row);
  progress_->setRange(0, 100);

  grid->addWidget(new QLabel(QStringLiteral("データフォルダ"), row), 0, 0);
  grid->addWidget(folder_, 0, 1, 1, 7);
  grid->addWidget(browse_, 0, 8);
  grid->addWidget(new QLabel(QStringLiteral("開始<年月日時分秒>"), row), 1, 0);
  grid->addWidget(start_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("～ 終了"), row), 1, 2);
  grid->addWidget(end_, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("周波数(kHz)"), row), 1, 4);
  grid->addWidget(low_, 1, 5);
  grid->addWidget(new QLabel(QStringLiteral("～"), row), 1, 6);
  grid->addWidget(high_, 1, 7);
  grid->addWidget(read_, 1, 8);
  grid->addWidget(progress_, 2, 0, 1, 8);
  grid->addWidget(cancel_, 2, 8);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  return row;
}

QWidget* SpectrogramPanel::BuildLevels() {
  auto* row = new QWidget(this);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  const QCPRange range = plot_->LevelRange();
  level_low_ = LevelBox(range.lower, row);
  level_high_ = LevelBox(range.upper, row);
  fit_ = new QPushButton(QStringLiteral("自動"), row);
  line->addWidget(new QLabel(QStringLiteral("色の範囲(レベル)"), row));
  line->addWidget(level_low_);
  line->addWidget(new QLabel(QStringLiteral("～"), row));
  line->addWidget(level_high_);
  line->addWidget(fit_);
  line->addStretch(1);
  return row;
}

bool SpectrogramPanel::StartReading() {
  if (loader_->Busy()) return false;
  SpectrumRequest request;
  request.data_folder = PathFromQString(folder_->text());
  request.start_text = NarrowFromQString(start_->text());
  request.end_text = NarrowFromQString(end_->text());
  std::optional<std::int32_t> low = ParseInt32(NarrowFromQString(low_->text()));
  std::optional<std::int32_t> high = ParseInt32(NarrowFromQString(high_->text()));
  if (!low || !high) {
    Tell(kFreqTitle, QStringLiteral("周波数はkHzの整数で指定してください！"));
    return false;
  }
  request.low_khz = *low;
  request.high_khz = *high;
  request.parallel = parallel_;
  plot_->Clear();
  page_->ShowHint(QStringLiteral("読込中..."));
  snapshot_ = SpectrumGrid();
  since_ = 0;
  progress_->setValue(0);
  SetBusy(true);
  emit Status(QStringLiteral("読込中..."));
  loader_->Start(std::move(request));
  refresh_->start();
  return true;
}

void SpectrogramPanel::CancelReading() { loader_->Cancel(); }

bool SpectrogramPanel::Reading() const { return loader_->Busy(); }

bool SpectrogramPanel::ShowsPicture() const { return page_->ShowsPlot(); }

void SpectrogramPanel::ChooseFolder() {
  const QString folder = QFileDialog::getExistingDirectory(
      this, QStringLiteral("データフォルダの選択"), folder_->text());
  if (!folder.isEmpty()) folder_->setText(QDir::toNativeSeparators(folder));
}

void SpectrogramPanel::ShowProgress(qulonglong done, qulonglong total) {
  progress_->setValue(total == 0 ? 100 : static_cast<int>(done * 100 / total));
  emit Status(QStringLiteral("読込中... %1 / %2 ファイル").arg(done).arg(total));
}

void SpectrogramPanel::Refresh() {
  std::vector<int> changed;
  since_ = loader_->Snapshot(snapshot_, since_, &changed);
  if (snapshot_.time_bins() == 0) return;
  if (!plot_->grid().SameBins(snapshot_)) {
    plot_->SetGrid(snapshot_);
    page_->ShowPlot();
  } else if (!changed.empty()) {
    plot_->UpdateBins(snapshot_, changed);
  } else {
    return;
  }
  if (auto_levels_) FitLevels();
}

void SpectrogramPanel::Finish(const SpectrumResult& result) {
  Refresh();
  SetBusy(false);
  if (!page_->ShowsPlot()) page_->ShowHint(kHint);
  const QString problem = ScanProblemText(result, QDir::toNativeSeparators(folder_->text()));
  if (!problem.isEmpty()) Tell(ScanProblemTitle(result), problem);
  emit Status(ScanSummary(result));
  emit ReadingEnded();
}

void SpectrogramPanel::Fail(const QString& what) {
  Refresh();
  SetBusy(false);
  if (!page_->ShowsPlot()) page_->ShowHint(kHint);
  Tell(kReadTitle, QStringLiteral("読込を中止しました！\n%1").arg(what));
  emit Status(QString());
  emit ReadingEnded();
}

void SpectrogramPanel::SetBusy(bool busy) {
  if (!busy) refresh_->stop();
  for (QWidget* w :
       {static_cast<QWidget*>(folder_), static_cast<QWidget*>(browse_),
        static_cast<QWidget*>(start_), static_cast<QWidget*>(end_), static_cast<QWidget*>(low_),
        static_cast<QWidget*>(high_), static_cast<QWidget*>(read_)}) {
    w->setEnabled(!busy);
  }
  cancel_->setEnabled(busy);
}

void SpectrogramPanel::ApplyLevels() {
  if (level_low_->value() >= level_high_->value()) return;
  auto_levels_ = false;  // set by hand: kept while more is read
  plot_->SetLevelRange(level_low_->value(), level_high_->value());
}

void SpectrogramPanel::FitLevels() {
  if (!plot_->FitLevelRange()) return;
  const QCPRange range = plot_->LevelRange();
  const QSignalBlocker block_low(level_low_), block_high(level_high_);
  level_low_->setValue(std::floor(range.lower * 10) / 10);
  level_high_->setValue(std::ceil(range.upper * 10) / 10);
}

void SpectrogramPanel::Tell(const QString& title, const QString& text) {
  OpenOkMessage(this, text, title);
}

}  // namespace nolvar
