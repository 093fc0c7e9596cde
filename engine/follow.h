// TableFollower: keeps a table up to date with a folder that an instrument
// is still recording into.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "engine/conversion.h"
#include "engine/platform/file_looks.h"

namespace nolvar {

// Takes over after a complete run of a request and, round after round,
// adds the rows of the measurement files that arrive, so that after every
// round the table holds exactly what a run over the folder's listing up to
// the first file not yet taken would write, byte for byte.
//
// Only the recordings of the listing count: the entries a run reads or
// stops at (see NameStep). Other entries (a report written into the data
// folder) change no row, wherever they sort.
//
// A recording is taken once it is complete: when its size and modification
// time are those it had at the previous round (an instrument may still be
// writing it). The recordings after it wait with it. A recording taken
// earlier that changes afterwards (a writer that paused, a file rewritten)
// is no longer taken: the round is a full run up to it, and it is taken
// again once it stands still. A round in which the recordings taken so far
// are no longer the start of the listing's recordings (a late copy that
// sorts before them, or a file gone), or in which the table is not the one
// this follower wrote (its size, modification time or contents), is a full
// run too; a missing ConvFile folder is made again. Every round that
// changes the table replaces it, and the run's companions, through
// AtomicFiles prepared before any is moved into place, so the table under
// its name is always complete, the older one or the new.
//
// Every taken recording is looked at again every round, unless looking at
// all of them takes more than a tenth of the interval (a network share):
// then the kRecentChecks most recent are looked at every round and all of
// them every few rounds, so that looking costs at most about a tenth of
// the time.
class TableFollower {
 public:
  // Why a round was a full run.
  enum class Rebuild {
    kNone,
    kLateFile,      // the recordings taken so far are no longer the start of the listing's
    kChangedFile,   // a recording taken earlier has changed since
    kChangedTable,  // the table is missing or not as this follower left it
  };

  struct Round {
    Rebuild rebuild = Rebuild::kNone;
    std::int32_t added = 0;  // rows added by a round that is not a full run
    std::int32_t rows = 0;   // rows in the table after the round
    bool ended = false;      // a .csv entry past the end time: no round follows
    // Why the round failed; the older table and companions then stay as
    // they were and the next round tries again. `failure_what` is the
    // message ("出力ファイルに書き込めません！"), `failure_path` the file or
    // folder it names.
    std::error_code failure;
    std::string failure_what;
    std::filesystem::path failure_path;
  };

  // How many of the latest recordings taken are looked at every round when
  // looking at all of them would be slow.
  static constexpr std::size_t kRecentChecks = 1000;

  // Looks at the recordings of `request` (whose FileNames are the listing
  // its first run takes) before that run reads them, so that a file that
  // changes while the run reads it shows the change at the first round.
  // `companions` are rewritten with the table (the entries they are told of
  // are those of the listing up to the first file not yet taken);
  // `interval_seconds` is the time between rounds.
  TableFollower(ConvertRequest request, const ReadParallelism& parallel,
                std::vector<RunCompanion> companions, double interval_seconds);

  // Takes over from the complete run of the request that `report`
  // describes, which wrote the table and the companions.
  // REQUIRES: called once, before Next(); the run did not stop at an entry
  // past the end time (report.state.stopped is false).
  void Start(const RunReport& report);

  // Lists the folder and takes what has arrived; see the class comment.
  // REQUIRES: Start() called; no earlier round ended the following.
  Round Next();

  const std::filesystem::path& table_path() const { return table_path_; }

 private:
  // A recording taken into the table.
  struct Taken {
    std::filesystem::path name;
    FileLook look;  // as it looked before it was read
    EntryReport fate;
  };

  // The table as this follower last wrote it.
  struct TableMark {
    FileLook look;
    std::uint64_t hash = 0;
  };

  enum class WriteResult {
    kWritten,
    kFailed,       // a file could not be written (the round says why); nothing changed
    kNotOurTable,  // the older table is not the one this follower wrote; nothing changed
  };

  // Writes the table for the entries `names[0, end)` of the listing, whose
  // recordings `take` (their indices in `names`, with their `looks`) are
  // all taken: a full run when `full`, else the older table and the rows
  // of the recordings not taken before. Then the companions.
  WriteResult Write(const std::vector<std::filesystem::path>& names, std::size_t end,
                    const std::vector<std::size_t>& take, const std::vector<FileLook>& looks,
                    bool full, Round& round);
  // Remembers the table as it now is on the disk.
  void MarkTable();

  const ConvertRequest request_;
  const std::filesystem::path table_path_;
  const ReadParallelism parallel_;
  const std::vector<RunCompanion> companions_;
  const double interval_seconds_;
  double start_ = 0, end_ = 0;
  FreqTable freq_{};

  std::vector<Taken> taken_;  // the start of the listing's recordings, taken
  RunState state_;            // where the taken recordings left off
  TableMark table_;
  std::map<std::filesystem::path, FileLook> waiting_;  // recordings seen, not yet taken
  std::uint64_t round_ = 0;
  std::uint64_t check_all_every_ = 1;  // rounds between looks at every recording taken
};

}  // namespace nolvar
