// SpectrumLoader: runs one SpectrumScan at a time on a thread of its own,
// so that the window stays responsive; says on the window's thread how far
// the scan is and how it ended, and lends out the grid as it fills.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <thread>

#include "engine/spectrum/spectrum_scan.h"

namespace nolvar {

class SpectrumLoader : public QObject {
  Q_OBJECT

 public:
  explicit SpectrumLoader(QObject* parent = nullptr);
  // Cancels a running scan and waits for its thread.
  ~SpectrumLoader() override;

  // Starts a scan of `request`. REQUIRES: !Busy().
  void Start(SpectrumRequest request);

  // Asks the running scan to stop; Finished follows soon.
  void Cancel();

  // True from Start until Finished or Failed is delivered.
  bool Busy() const { return scan_ != nullptr; }

  // See SpectrumScan::Snapshot; an empty grid when no scan ran.
  std::uint64_t Snapshot(SpectrumGrid& into, std::uint64_t since, std::vector<int>* changed) const;

 signals:
  void Progress(qulonglong done, qulonglong total);
  void Finished(const nolvar::SpectrumResult& result);
  // The scan threw (no memory): `what` says why; the grid holds what was read.
  void Failed(const QString& what);

 private:
  void Done();

  std::shared_ptr<SpectrumScan> scan_;  // shared with the thread
  std::shared_ptr<SpectrumScan> last_;  // the ended scan, whose grid stays lent
  std::thread thread_;
};

}  // namespace nolvar
