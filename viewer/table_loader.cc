#include "viewer/table_loader.h"

#include <chrono>
#include <exception>
#include <new>

#include "qt_base/qt_path.h"

namespace nolvar {
namespace {

// The progress is told at most this often.
constexpr std::chrono::milliseconds kProgressEvery(50);

}  // namespace

TableLoader::TableLoader(QObject* parent) : QObject(parent) {}

TableLoader::~TableLoader() { Stop(); }

void TableLoader::Stop() {
  if (cancel_) cancel_->store(true);
  if (thread_.joinable()) thread_.join();
}

void TableLoader::Start(const QString& path) {
  Stop();
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  const std::uint64_t reading = ++started_;
  thread_ = std::thread([this, path, reading, cancel = cancel_] {
    auto table = std::make_shared<TrendTable>();
    TableFault fault = TableFault::kUnreadable;
    QString error;
    auto next_report = std::chrono::steady_clock::now();
    auto progress = [&](std::uint64_t done, std::uint64_t size) {
      const auto now = std::chrono::steady_clock::now();
      if (now < next_report) return;
      next_report = now + kProgressEvery;
      QMetaObject::invokeMethod(
          this, [this, done, size] { emit Progress(done, size); }, Qt::QueuedConnection);
    };
    try {
      fault = ReadTrendTable(PathFromQString(path), *table, cancel.get(), progress);
    } catch (const std::bad_alloc&) {  // no memory for the table's reading itself
      *table = TrendTable();
      fault = TableFault::kTooLarge;
    } catch (const std::exception& e) {
      *table = TrendTable();
      error = QString::fromLocal8Bit(e.what());
    }
    QMetaObject::invokeMethod(
        this,
        [this, table = std::shared_ptr<const TrendTable>(std::move(table)), fault, path, error,
         reading] {
          if (reading != started_) return;  // a later reading took its place
          if (thread_.joinable()) thread_.join();
          emit Finished(table, fault, path, error);
        },
        Qt::QueuedConnection);
  });
}

void TableLoader::Cancel() {
  if (cancel_) cancel_->store(true);
}

}  // namespace nolvar
