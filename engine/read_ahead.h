// ReadAhead: reads the measurement files of a run ahead of the table writer.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "engine/format/meas_reader.h"
#include "engine/platform/mutex.h"
#include "engine/platform/storage_wait.h"
#include "engine/reader_pool.h"

namespace nolvar {

// Reads a fixed list of measurement files on a pool of threads and hands
// the readings back in list order.
//
// Owns its pool of threads; `folder` and `freq` are copied, and the names are
// borrowed from the caller, who keeps them until the ReadAhead is gone
// (a full path per listed file would cost far more memory than the names
// themselves in folders of 100,000 files). The readers share the list: the
// threads and the caller of Take(), which, rather than wait for the reading
// it needs, reads the next file no thread has taken yet. Readers are cut to
// the number of names and to a ceiling of 64, and when the system cannot
// start a thread the threads already started share the list. Only the
// listed files are opened, each once, and at most a fixed window of
// readings waits ahead of the consumer, so memory does not grow with the
// list.
class ReadAhead {
 public:
  // `storage_waited`, when given, stands in for the threads' own measure
  // (StorageWaitMeter) in deciding whether to add readers.
  ReadAhead(const std::filesystem::path& folder, std::vector<const std::filesystem::path*> names,
            const FreqTable& freq, const ReadParallelism& parallel,
            WaitVerdict storage_waited = nullptr);
  ~ReadAhead();  // stops the threads; files not yet taken may stay unread

  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The reading of the next file in list order. Throws, on the caller's
  // thread, what a thread's reading threw (no memory).
  // REQUIRES: fewer calls so far than names.
  MeasReading Take() NOLVAR_EXCLUDES(mu_);

  // The most files this run has had read at once so far: its threads and
  // the consumer.
  std::size_t readers() const NOLVAR_EXCLUDES(mu_);

 private:
  // A thread: reads the files it claims until the list ends or stop_; hands
  // what its reading throws to the consumer.
  void Work() NOLVAR_EXCLUDES(mu_);
  void ReadClaimed() NOLVAR_EXCLUDES(mu_);
  // Starts one more reading thread when the run may have one and files are
  // left to read.
  void AddReader() NOLVAR_REQUIRES(mu_);
  // Reads the file of names_[index], its full path built in `path`.
  MeasReading ReadIndex(MeasFileReader& reader, std::filesystem::path::string_type& path,
                        std::size_t index) const;
  // True when the next unclaimed reading has a free slot in the window.
  bool HasRoom() const NOLVAR_REQUIRES(mu_) { return next_ < taken_ + window_.size(); }

  const std::filesystem::path::string_type prefix_;  // the folder, ending in a separator
  const std::vector<const std::filesystem::path*> names_;
  const FreqTable freq_;
  MeasFileReader own_reader_;   // the consumer's
  StorageWaitMeter own_meter_;  // the consumer's
  std::size_t own_reads_ = 0;   // files the consumer read from the window's list
  std::filesystem::path::string_type own_path_;

  bool alone_ = true;   // the consumer reads every file itself
  bool grows_ = false;  // threads are added while the readers wait
  const WaitVerdict storage_waited_;
  std::size_t read_alone_ = 0;  // alone: readings handed to the consumer

  mutable Mutex mu_;
  CondVar work_cv_;   // the window moved, or stop
  CondVar ready_cv_;  // a reading arrived
  std::vector<std::optional<MeasReading>> window_
      NOLVAR_GUARDED_BY(mu_);                     // index i lives at i % size
  std::size_t next_ NOLVAR_GUARDED_BY(mu_) = 0;   // next index no reader has taken
  std::size_t taken_ NOLVAR_GUARDED_BY(mu_) = 0;  // readings handed to the consumer
  bool stop_ NOLVAR_GUARDED_BY(mu_) = false;
  int idle_workers_ NOLVAR_GUARDED_BY(mu_) = 0;           // threads waiting for room in the window
  bool consumer_waiting_ NOLVAR_GUARDED_BY(mu_) = false;  // the consumer sleeps on ready_cv_
  std::exception_ptr failure_ NOLVAR_GUARDED_BY(mu_);     // what a thread's reading threw

  ReaderPool pool_;  // last: its threads use every member above
};

}  // namespace nolvar
