// Small helpers for paths that travel as std::filesystem::path (wide on
// Windows, bytes elsewhere) and are never narrowed on the way.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace nolvar {

// `folder` as native text ready for a name to be appended: ending in a
// separator, never doubled after a root such as "C:\" or "/".
std::filesystem::path::string_type FolderPrefix(const std::filesystem::path& folder);

// folder + separator + name, without doubling the separator after a root
// such as "C:\" or "/". `name` is appended as text, never resolved.
std::filesystem::path JoinName(const std::filesystem::path& folder,
                               const std::filesystem::path& name);

// The bytes of a file name for the extension and time-stamp tests: the
// name's own bytes, or on Windows one byte per UTF-16 unit with every
// non-ASCII unit shown as 0x80, stored in `scratch` (whose storage is
// reused). The view lasts as long as `name` and `scratch` stay unchanged.
std::string_view NameBytes(const std::filesystem::path& name, std::string& scratch);

// The folder of `path`, as a path the system opens: "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// Whether `a` and `b` read as one path once made absolute and normal; for
// paths whose files and folders cannot be looked at.
bool SamePathText(const std::filesystem::path& a, const std::filesystem::path& b);

// The path as UTF-8 text for messages.
std::string PathToUtf8(const std::filesystem::path& path);

// The path as valid UTF-8 text in which every name can be told apart, for
// files declared UTF-8: a byte that is not part of a UTF-8 character is
// written \xHH (two upper-case hex digits; on Windows an unpaired UTF-16
// surrogate is written \uHHHH), and a backslash that is part of the name
// on POSIX systems is written \\, so that no name reads as another's escape.
std::string PathToVisibleUtf8(const std::filesystem::path& path);

}  // namespace nolvar
