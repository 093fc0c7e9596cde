#include "ui/system_drives.h"

#include <QStorageInfo>
#include <algorithm>

#include "params/narrow_text.h"
#include "qt_base/qt_path.h"

namespace nolvar {
namespace {

// Kernel and memory file systems that hold no user's data.
bool IsPseudoFileSystem(const QByteArray& type) {
  static const char* const kPseudo[] = {
      "autofs",
      "binfmt_misc",
      "bpf",
      "cgroup",
      "cgroup2",
      "configfs",
      "debugfs",
      "devpts",
      "devtmpfs",
      "efivarfs",
      "fuse.gvfsd-fuse",
      "fuse.portal",
      "fusectl",
      "hugetlbfs",
      "mqueue",
      "nsfs",
      "proc",
      "pstore",
      "ramfs",
      "rpc_pipefs",
      "securityfs",
      "squashfs",
      "sysfs",
      "tmpfs",
      "tracefs",
  };
  return std::any_of(std::begin(kPseudo), std::end(kPseudo),
                     [&](const char* pseudo) { return type == pseudo; });
}

}  // namespace

std::vector<ListedDrive> SystemDrives() {
  std::vector<QString> roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady()) continue;
    if (volume.rootPath() != QLatin1String("/") && IsPseudoFileSystem(volume.fileSystemType())) {
      continue;
    }
    roots.push_back(volume.rootPath());
  }
  if (std::find(roots.begin(), roots.end(), QLatin1String("/")) == roots.end()) {
    roots.push_back(QStringLiteral("/"));
  }
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  std::vector<ListedDrive> drives;
  // The drive text is the mount point's own bytes, whatever their encoding.
  for (const QString& root : roots) drives.push_back({root, PathToNarrow(PathFromQString(root))});
  return drives;
}

ListedDrive ListedDriveOf(const std::string& drive) {
  return {QStringFromPath(NarrowToPath(drive)), drive};
}

bool SameDrive(const std::string& a, const std::string& b) { return a == b; }

}  // namespace nolvar
