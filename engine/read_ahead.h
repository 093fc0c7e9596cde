// ReadAhead: reads a fixed list of measurement files on a pool of threads
// and hands the readings back in list order.
#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "engine/meas_reader.h"
#include "engine/mutex.h"

namespace nolvar {

// Owns its threads; `folder` and `freq` are copied, and the names are
// borrowed from the caller, who keeps them until the ReadAhead is gone
// (a full path per listed file would cost far more memory than the names
// themselves in folders of 100,000 files). `jobs` readers share
// the list: jobs - 1 threads and the caller of Take(), which, rather than
// wait for the reading it needs, reads the next file no thread has taken
// yet; one job reads everything on the calling thread. `jobs` is cut to
// the number of names and to a ceiling of 64, and when the system cannot
// start a thread the threads already started share the list. Only the
// listed files are opened, each once, and at most a small window of
// readings waits ahead of the consumer, so memory does not grow with the
// list.
class ReadAhead {
 public:
  ReadAhead(const std::filesystem::path& folder, std::vector<const std::filesystem::path*> names,
            const FreqTable& freq, unsigned jobs);
  ~ReadAhead();  // stops the threads; files not yet taken may stay unread

  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The reading of the next file in list order. Throws, on the caller's
  // thread, what a thread's reading threw (no memory).
  // REQUIRES: fewer calls so far than names.
  MeasReading Take() EXCLUDES(mu_);

 private:
  // A thread: reads the files it claims until the list ends or stop_; hands
  // what its reading throws to the consumer.
  void Work() EXCLUDES(mu_);
  void ReadClaimed() EXCLUDES(mu_);
  // Reads the file of names_[index], its full path built in `path`.
  MeasReading ReadIndex(MeasFileReader& reader, std::filesystem::path::string_type& path,
                        std::size_t index) const;
  // True when the next unclaimed reading has a free slot in the window.
  bool HasRoom() const REQUIRES(mu_) { return next_ < taken_ + window_.size(); }

  const std::filesystem::path::string_type prefix_;  // the folder, ending in a separator
  const std::vector<const std::filesystem::path*> names_;
  const FreqTable freq_;
  MeasFileReader own_reader_;  // the consumer's
  std::filesystem::path::string_type own_path_;

  std::size_t read_alone_ = 0;  // without threads: readings handed to the consumer

  Mutex mu_;
  CondVar work_cv_;                                                 // the window moved, or stop
  CondVar ready_cv_;                                                // a reading arrived
  std::vector<std::optional<MeasReading>> window_ GUARDED_BY(mu_);  // index i lives at i % size
  std::size_t next_ GUARDED_BY(mu_) = 0;   // next index no reader has taken
  std::size_t taken_ GUARDED_BY(mu_) = 0;  // readings handed to the consumer
  bool stop_ GUARDED_BY(mu_) = false;
  int idle_workers_ GUARDED_BY(mu_) = 0;           // threads waiting for room in the window
  bool consumer_waiting_ GUARDED_BY(mu_) = false;  // the consumer sleeps on ready_cv_
  std::exception_ptr failure_ GUARDED_BY(mu_);     // what a thread's reading threw
  std::vector<std::thread> threads_;               // started and joined by the owner
};

}  // namespace nolvar
