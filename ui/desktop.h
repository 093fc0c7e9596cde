// What the main window does differently on each desktop.
#pragma once

namespace nolvar {

#ifdef _WIN32
// The file dialog is the system's own.
inline constexpr bool kNativeFileDialog = true;
// Folder names starting with a dot are shown like any other.
inline constexpr bool kHideDotFolders = false;
// Only a backslash separates a typed folder from a file name.
inline constexpr bool kSlashSeparatesNames = false;
// "x:" alone names the system's current folder on drive x.
inline constexpr bool kCurrentFolderPerDrive = true;
#else
// Qt's own dialog: the same on every desktop, and reachable by tests.
inline constexpr bool kNativeFileDialog = false;
// Folders whose names start with a dot are hidden by convention.
inline constexpr bool kHideDotFolders = true;
// A slash separates a folder from a file name, as a backslash does.
inline constexpr bool kSlashSeparatesNames = true;
// Drives keep no current folder of their own.
inline constexpr bool kCurrentFolderPerDrive = false;
#endif

}  // namespace nolvar
