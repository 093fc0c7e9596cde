// The system's part of the folder listing (folder_listing_posix.cc,
// folder_listing_win.cc): reading a folder's entries and their types.
// Private to the platform layer.
#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/platform/folder_listing.h"

namespace nolvar {

// Whether a listing of `pattern` takes a file of this name, by its
// extension in any letter case.
bool ListingWants(const std::filesystem::path::string_type& name, ListPattern pattern);

// Appends the bare names of the regular files of `folder` that a listing of
// `pattern` takes to `names`, in the system's order; links are followed.
// Sets `ec` when the folder cannot be read.
void CollectNames(const std::filesystem::path& folder, ListPattern pattern,
                  std::vector<std::filesystem::path>& names, std::error_code& ec);

// Appends the bare names of the subfolders of `folder` (links followed,
// without "." and "..") to `names`. Sets `ec` when it cannot be read.
void CollectSubfolders(const std::filesystem::path& folder,
                       std::vector<std::filesystem::path>& names, std::error_code& ec);

}  // namespace nolvar
