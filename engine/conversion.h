// RunConversion: turns the chosen measurement files of a folder into one
// table, reporting through a ProgressSink.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/format/file_names.h"
#include "engine/format/meas_reader.h"
#include "engine/format/meas_types.h"
#include "engine/format/table_writer.h"
#include "engine/progress_sink.h"
#include "engine/read_parallelism.h"

namespace nolvar {

// The values of one run, as the front end shows them.
struct ConvertRequest {
  std::string StartText;                         // start time text (YYYYMMDDhhmmss)
  std::string EndText;                           // end time text
  FreqBoxes FreqTexts;                           // the frequency boxes, in box order
  std::filesystem::path OutName;                 // base name of the table, without ".csv"
  std::filesystem::path DataFolder;              // the folder of the measurement files
  std::vector<std::filesystem::path> FileNames;  // bare names, in listed order
};

// What became of one listed entry in a run.
enum class EntryFate : std::uint8_t {
  kRow,             // read, and its row written
  kNoValue,         // read, but it gave no value (EntryReport::why says why)
  kOutsideWindow,   // its time stamp lies outside the time window
  kNotMeasurement,  // not a measurement file by its name (not *.csv)
  kNotRegular,      // not a regular file
  kNotOpened,       // could not be opened
  kNotReached,      // not looked at: the run had stopped before it
};

struct EntryReport {
  EntryFate fate = EntryFate::kNotReached;
  // Why the reading ended (MeasReading::end): for kNoValue, and for a kRow
  // whose reading ended early, leaving the slots after it blank.
  ReadEnd why = ReadEnd::kValue;
  std::uint32_t line = 0;  // the line of `why`, where ReadEnd names one
  std::error_code error;   // the system's reason of kNotOpened and of ReadEnd::kReadError
};

// Where a conversion stands after part of a listing: what the rows of the
// entries after it continue.
struct RunState {
  Date1 date1;                   // the write time a file without one inherits
  std::int32_t datacounter = 0;  // rows written so far
  bool stopped = false;          // a .csv entry past the end time ended the run
};

// What a complete run did: each entry's fate, in list order, and where it
// left off.
struct RunReport {
  std::vector<EntryReport> entries;
  RunState state;
};

// A file that a run writes besides its table (a report, a parameter file).
// It is created with the table, before any entry is read, so that a file
// that cannot be written stops the run before it starts; it is written once
// the table is complete, and the run then moves every one of its files into
// place, or none when any of them fails.
struct RunCompanion {
  std::filesystem::path path;
  std::string failure;  // the message when it cannot be written: "報告ファイルを書き込めません！"
  // Its bytes, given the entries of the run and what became of them.
  std::function<std::string(const std::vector<std::filesystem::path>& names,
                            const RunReport& report)>
      contents;
};

struct RunOptions {
  // How many measurement files are read at once (see ReadParallelism);
  // never more than one reader per file read, nor than 64. The result never
  // depends on it.
  ReadParallelism parallel;
  // Filled by a run that writes its table, when given.
  RunReport* report = nullptr;
  // Written and moved into place with the table.
  std::vector<RunCompanion> companions;
};

enum class RunOutcome {
  kDone,     // the table was written and the closing message shown
  kRefused,  // the request was refused before anything was touched
  kFailed,   // the table could not be created or written; nothing replaced
};

// Runs the whole conversion on the calling thread and returns when the
// closing message has been closed. The table goes to
// DataFolder/ConvFile/<OutName>.csv and replaces an older table only when
// it is complete, and only together with the run's companions. An
// exception (no memory) leaves it with the temporary files removed and the
// older files as they were.
RunOutcome RunConversion(const ConvertRequest& request, ProgressSink& sink,
                         const RunOptions& options = {});

// The part of a run between its checks and its end: takes the entries
// `names` of `folder` in order as a run does (the extension, then the time
// window [start, end]; the first .csv entry past `end` stops it), appends a
// row to `table` for each file that gives a value, and carries `state` on.
// `fates`, when given, receives what became of each entry. `on_entry(k)`
// runs before the k-th entry (from 1) is looked at. Returns false when
// writing the table failed (table.error() says why); no entry after that
// one is looked at.
// REQUIRES: table.ok(); fates, when given, holds names.size() reports.
bool ConvertEntries(const std::filesystem::path& folder,
                    const std::vector<std::filesystem::path>& names, double start, double end,
                    const FreqTable& freq, const ReadParallelism& parallel, TableFile& table,
                    RunState& state, std::vector<EntryReport>* fates,
                    const std::function<void(std::size_t k)>& on_entry);

// Builds the frequency table from the box texts: a blank box ("" or " ")
// gives -1. Returns the index of the first box that is not a 32-bit number,
// or -1 when every box is blank or a number.
int BuildFreqTable(const FreqBoxes& texts, FreqTable& freq);

}  // namespace nolvar
