// What file a path names once its links are followed, and whether two paths
// name the same file.
#pragma once

#include <filesystem>
#include <system_error>

namespace nolvar {

// The path of the file that `path` ends in once every symbolic link on the
// way is followed, into `target`; the file itself need not exist (a link
// may point nowhere yet). Fails on a loop of links or a link that cannot
// be read.
std::error_code FollowLinks(const std::filesystem::path& path, std::filesystem::path& target);

// Whether `a` and `b` name one file, whatever links, "." and ".." lead
// there: once links are followed, the same file where it exists (the same
// device and inode; Windows: the same volume and file index), else the same
// name (Windows: in any letter case) in the same folder.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace nolvar
