// The parameter file: 23 lines ending in CR LF (drive, folder,
// "start,end", then the 20 frequency boxes), no header, no version mark.
// The resume file has the same format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "params/param_view.h"

namespace nolvar {

// The bytes of a parameter file holding the view's values.
std::string ParamFileText(ParamView& view);

// Writes the view's values to `path`. The file is written under a
// temporary name beside `path` and moved over it only when complete (see
// AtomicFile), so a failure leaves an older file as it was. Shows nothing;
// returns true when the file was written, else false with the system's
// reason in `reason`.
bool WriteParamFile(const std::filesystem::path& path, ParamView& view, std::error_code& reason);

// The same, for callers that need no reason.
bool WriteParamFile(const std::filesystem::path& path, ParamView& view);

// Where and why the reading of a parameter file stopped.
struct ParamFileEnd {
  enum class Why : std::uint8_t {
    kComplete,       // every line was applied
    kNotAFile,       // no regular file at the path (nothing there, a folder, a FIFO...)
    kNotOpened,      // the file could not be opened (`error` says why)
    kShort,          // the file ended before line `line`
    kLineTooLong,    // line `line` is longer than kMaxParamLine
    kReadError,      // a read error interrupted line `line` (`error` says why)
    kDriveRefused,   // the view did not take the drive of line 1
    kFolderRefused,  // the view did not take the folder of line 2
  };
  Why why = Why::kComplete;
  int line = 0;  // from 1, where Why names one; 1 and 2 for kDriveRefused and kFolderRefused
  std::error_code error;
};

// No value of a parameter file is anywhere near this long; a longer line
// ends the reading instead of filling memory.
inline constexpr std::size_t kMaxParamLine = 1 << 20;

// Reads `path` into the view, line by line, and stops at the first failure
// (no file, a drive or folder that cannot be set, a short file, a line too
// long, a read error); values applied until then stay applied. Shows
// nothing: returns where and why it stopped, for callers that say so.
ParamFileEnd ReadParamFile(const std::filesystem::path& path, ParamView& view);

}  // namespace nolvar
