// What a file to be replaced is, and whether it may be replaced. Private
// to the platform layer (AtomicFile).
#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace nolvar {

// The file that a replace would change.
struct OlderFile {
  bool exists = false;
  // POSIX: its permission bits, owner and group, which the new file takes.
  std::uint32_t mode = 0, owner = 0, group = 0;
};

// Follows the links of `final_path` to the file a replace changes, into
// `target`, which need not exist (writing through a link that points
// nowhere creates its target), and says why that file may not be replaced:
// a folder, anything but a regular file (kNotRegularFile), a read-only file
// (no write permission bit, or the Windows read-only attribute), one this
// process may not write, or (Windows) one another program holds open. An
// empty reason when it may be; `older` then tells what is there.
std::error_code CheckReplaceable(const std::filesystem::path& final_path,
                                 std::filesystem::path& target, OlderFile& older);

// The reason to give when moving a file over `target` failed for `reason`:
// on Windows, a move refused as access denied because another program holds
// the target open is told as that program's sharing violation.
std::error_code ReasonOfFailedReplace(const std::filesystem::path& target, std::error_code reason);

}  // namespace nolvar
