// The parameter file: 23 lines ending in CR LF (drive, folder,
// "start,end", then the 20 frequency boxes), no header, no version mark.
// The resume file has the same format.
#pragma once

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

// Reads `path` into the view, line by line, and stops silently at the first
// failure (no file, a drive or folder that cannot be set, a short file);
// values applied until then stay applied.
void ReadParamFile(const std::filesystem::path& path, ParamView& view);

}  // namespace nolvar
