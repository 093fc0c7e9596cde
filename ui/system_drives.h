// The drives the system has, as the drive list shows them, and how drive
// texts compare (system_drives_posix.cc, system_drives_win.cc).
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace nolvar {

struct ListedDrive {
  QString caption;    // what the list shows: "c: [LABEL]" or a mount point
  std::string drive;  // the drive text of the parameter file, in narrow bytes
};

// The drives of the system now, in the list's order. On Windows the drive
// letters; elsewhere the mount points of the volumes of real file systems,
// "/" always among them.
std::vector<ListedDrive> SystemDrives();

// How the list shows `drive`.
// REQUIRES: `drive` names a drive that exists (see DriveRoot).
ListedDrive ListedDriveOf(const std::string& drive);

// True when the drive texts `a` and `b` name the same drive.
bool SameDrive(const std::string& a, const std::string& b);

}  // namespace nolvar
