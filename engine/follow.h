// TableFollower: keeps a table up to date with a folder that an instrument
// is still recording into.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/conversion.h"

namespace nolvar {

// Takes over after a complete run of a request and, round after round,
// adds the rows of the measurement files that arrive, so that after every
// round the table holds exactly what a run over the folder's listing up to
// the first file not yet taken would write, byte for byte.
//
// A new file is taken once it is complete: when its size and modification
// time are those it had at the previous round (an instrument may still be
// writing it). The files after it in the listing wait with it. A round in
// which the files taken so far are no longer the start of the listing (a
// late copy that sorts before them, or a file gone), or in which a file read
// at the previous round has changed since (it was still being written), or
// in which the table is not the one this follower wrote, is a full run of
// the listing instead. Every round that changes the table replaces it
// through an AtomicFile (a copy of the older table and the new rows), so
// the table under its name is always complete, the older one or the new.
class TableFollower {
 public:
  // Why a round was a full run.
  enum class Rebuild {
    kNone,
    kLateFile,      // the files taken so far are no longer the start of the listing
    kChangedFile,   // a file read at the previous round has changed since
    kChangedTable,  // the table is missing or not as this follower left it
  };

  struct Round {
    Rebuild rebuild = Rebuild::kNone;
    std::int32_t added = 0;  // rows added in the round (of a full run: all)
    std::int32_t rows = 0;   // rows in the table after the round
    bool ended = false;      // a .csv entry past the end time: no round follows
    // Why the round could not list the folder or write the table; the older
    // table then stays as it was and the next round tries again.
    std::error_code failure;
  };

  // Follows the run of `request` (its FileNames, the listing the run took)
  // that `report` describes and that wrote its table.
  // REQUIRES: the run was complete and did not stop at an entry past the
  // end time (report.state.stopped is false).
  TableFollower(ConvertRequest request, const RunReport& report, const ReadParallelism& parallel);

  // Lists the folder and takes what has arrived; see the class comment.
  // REQUIRES: no earlier round ended the following.
  Round Next();

  // The table's path.
  const std::filesystem::path& table_path() const { return table_path_; }

 private:
  // What a file looks like, to tell whether it changed.
  using Look = std::pair<std::uintmax_t, std::filesystem::file_time_type>;
  static Look LookAt(const std::filesystem::path& path);

  Rebuild WhyRebuild(const std::vector<std::filesystem::path>& names) const;
  // The entries of `names` from `begin` that this round takes.
  std::vector<std::filesystem::path> Take(const std::vector<std::filesystem::path>& names,
                                          std::size_t begin, bool full);
  // Writes the table: the older one (unless `full`) and the rows of `take`.
  std::error_code Write(const std::vector<std::filesystem::path>& take, bool full, RunState& state);

  const ConvertRequest request_;
  const std::filesystem::path table_path_;
  const ReadParallelism parallel_;
  double start_ = 0, end_ = 0;
  FreqTable freq_{};

  std::vector<std::filesystem::path> taken_;                     // the start of the listing, taken
  RunState state_;                                               // where the taken entries left off
  std::uintmax_t table_size_ = 0;                                // the table as last written
  std::vector<std::pair<std::filesystem::path, Look>> recheck_;  // read at the last round
  std::map<std::filesystem::path, Look> waiting_;                // new files seen, not yet taken
};

}  // namespace nolvar
