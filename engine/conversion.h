// RunConversion: turns the chosen measurement files of a folder into one
// table, reporting through a ProgressSink.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/meas_types.h"
#include "engine/progress_sink.h"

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

struct RunOptions {
  // Threads that read measurement files; 0 means one per hardware thread,
  // 1 reads on the calling thread; never more than one per file read, nor
  // than 64. The result never depends on it.
  unsigned jobs = 0;
};

enum class RunOutcome {
  kDone,     // the table was written and the closing message shown
  kRefused,  // the request was refused before anything was touched
  kFailed,   // the table could not be created or written; nothing replaced
};

// Runs the whole conversion on the calling thread and returns when the
// closing message has been closed. The table goes to
// DataFolder/ConvFile/<OutName>.csv and replaces an older table only when
// it is complete. An exception (no memory) leaves it with the temporary
// table removed and the older table as it was.
RunOutcome RunConversion(const ConvertRequest& request, ProgressSink& sink,
                         const RunOptions& options = {});

// Where a run puts its table: data_folder/ConvFile/<out_name>.csv.
std::filesystem::path TablePath(const std::filesystem::path& data_folder,
                                const std::filesystem::path& out_name);

// Builds the frequency table from the box texts: a blank box ("" or " ")
// gives -1. Returns the index of the first box that is not a 32-bit number,
// or -1 when every box is blank or a number.
int BuildFreqTable(const FreqBoxes& texts, FreqTable& freq);

}  // namespace nolvar
