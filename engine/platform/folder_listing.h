// The listing of a data folder, shared by every front end so that they
// all convert the same files in the same order.
#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

namespace nolvar {

enum class ListPattern {
  kCsv,        // "*.csv"
  kXmlAndCsv,  // "*.xml;*.csv"
};

// The bare names of the regular files of `folder` (links to regular files
// count; folders, FIFOs, sockets and broken links never) whose names end in
// ".csv" (or ".xml" with kXmlAndCsv) in any letter case, sorted by name with
// ASCII letters folded to lower case, ties broken by exact byte order.
// Sets `ec` and returns an empty list when the folder cannot be listed.
std::vector<std::filesystem::path> ListDataFolder(const std::filesystem::path& folder,
                                                  ListPattern pattern, std::error_code& ec);

// The bare names of the subfolders of `folder` (links to folders count),
// without "." and "..", in the system's order. Sets `ec` and returns an
// empty list when the folder cannot be listed.
std::vector<std::filesystem::path> ListSubfolders(const std::filesystem::path& folder,
                                                  std::error_code& ec);

}  // namespace nolvar
