// OccupancyScan: reads the measurement files of a data folder's time window
// into an OccupancyResult.
//
// The files are those a conversion of the same folder and window would
// read, selected as SpectrumScan selects them (a file whose stamp is no
// calendar date is counted and named, not read), and their lines are those
// of SpectrumScan: MeasFileReader::VisitRange over [low, high], so that a
// line that would end a conversion's reading ends the file's contribution
// here too. The files are read on the reading pool (ReaderPool), as many at
// once as the request's parallelism says; the result never depends on it.
#pragma once

#include <atomic>

#include "engine/reader_pool.h"
#include "engine/spectrum/occupancy.h"
#include "engine/spectrum/spectrum_scan.h"

namespace nolvar {

class OccupancyScan {
 public:
  // `storage_waited`, when given, stands in for the readers' own measure
  // of waiting for the storage (as in ReadAhead).
  explicit OccupancyScan(OccupancyRequest request, WaitVerdict storage_waited = nullptr);

  OccupancyScan(const OccupancyScan&) = delete;
  OccupancyScan& operator=(const OccupancyScan&) = delete;

  // Lists (unless the request holds the listing), selects, lays out the
  // result, and reads every selected file, on the calling thread and on
  // threads of its own. `progress` may be null; its first call comes once
  // the layout stands. An exception (no memory) reaches the caller after
  // the scan's threads have stopped.
  // REQUIRES: called once.
  OccupancyResult Run(SpectrumProgress* progress);

  // Makes Run() stop soon with kCancelled. Safe from any thread, at any time.
  void Cancel() { cancel_.store(true, std::memory_order_relaxed); }

 private:
  const OccupancyRequest request_;
  const WaitVerdict storage_waited_;
  std::atomic<bool> cancel_{false};
};

}  // namespace nolvar
