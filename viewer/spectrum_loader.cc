#include "viewer/spectrum_loader.h"

#include <exception>

namespace nolvar {
namespace {

// Hands the scan's progress to the loader's thread.
class QueuedProgress : public SpectrumProgress {
 public:
  explicit QueuedProgress(SpectrumLoader* loader) : loader_(loader) {}
  void FilesDone(std::size_t done, std::size_t total) override {
    QMetaObject::invokeMethod(
        loader_, [l = loader_, done, total] { emit l->Progress(done, total); },
        Qt::QueuedConnection);
  }

 private:
  SpectrumLoader* loader_;
};

}  // namespace

SpectrumLoader::SpectrumLoader(QObject* parent) : QObject(parent) {}

SpectrumLoader::~SpectrumLoader() {
  if (scan_) scan_->Cancel();
  if (thread_.joinable()) thread_.join();
}

void SpectrumLoader::Start(SpectrumRequest request) {
  scan_ = std::make_shared<SpectrumScan>(std::move(request));
  thread_ = std::thread([this, scan = scan_] {
    QueuedProgress progress(this);
    try {
      SpectrumResult result = scan->Run(&progress);
      QMetaObject::invokeMethod(
          this,
          [this, result] {
            Done();
            emit Finished(result);
          },
          Qt::QueuedConnection);
    } catch (const std::exception& e) {
      QMetaObject::invokeMethod(
          this,
          [this, what = QString::fromLocal8Bit(e.what())] {
            Done();
            emit Failed(what);
          },
          Qt::QueuedConnection);
    }
  });
}

void SpectrumLoader::Cancel() {
  if (scan_) scan_->Cancel();
}

std::uint64_t SpectrumLoader::Snapshot(SpectrumGrid& into, std::uint64_t since,
                                       std::vector<int>* changed) const {
  const std::shared_ptr<SpectrumScan>& scan = scan_ ? scan_ : last_;
  if (!scan) {
    into = SpectrumGrid();
    return 0;
  }
  return scan->Snapshot(into, since, changed);
}

void SpectrumLoader::Done() {
  if (thread_.joinable()) thread_.join();
  last_ = std::move(scan_);
  scan_.reset();
}

}  // namespace nolvar
