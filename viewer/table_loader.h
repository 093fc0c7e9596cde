// TableLoader: reads one converted table at a time on a thread of its own,
// so that the window stays responsive however long the table; says on the
// window's thread how far the reading is and hands over the table.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

#include "trend/trend_table.h"

namespace nolvar {

class TableLoader : public QObject {
  Q_OBJECT

 public:
  explicit TableLoader(QObject* parent = nullptr);
  // Stops a running reading and waits for its thread.
  ~TableLoader() override;

  // Starts reading the table at `path`; a reading still running is
  // stopped first, and its end is not told.
  void Start(const QString& path);

  // Asks the running reading to stop; Finished (kCancelled) follows soon.
  void Cancel();

  // True from Start until Finished is delivered.
  bool Busy() const { return thread_.joinable(); }

 signals:
  void Progress(qulonglong done, qulonglong size);
  // The reading of `path` ended: `table` holds the table when `fault` is
  // kNone. `error` is set (and `fault` kUnreadable) when the system ran
  // out of memory.
  void Finished(std::shared_ptr<const nolvar::TrendTable> table, nolvar::TableFault fault,
                const QString& path, const QString& error);

 private:
  void Stop();

  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> cancel_;  // shared with the thread
  std::uint64_t started_ = 0;                  // the readings started, to drop stale ends
};

}  // namespace nolvar
