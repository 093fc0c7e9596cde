#include "ui/drive_list.h"

#include <QDir>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <algorithm>
#include <cctype>
#include <vector>

#include "params/drive_text.h"
#include "params/narrow_text.h"
#include "qt_base/narrow_qstring.h"
#include "qt_base/qt_path.h"

namespace nolvar {
namespace {

constexpr int kDriveRole = Qt::UserRole;  // the drive text as narrow bytes

#ifdef _WIN32
// "c:" and the volume label in brackets when there is one.
QString DriveCaption(QChar letter) {
  const QString root = QString(letter) + QStringLiteral(":/");
  const QStorageInfo volume(root);
  const QString label = volume.isReady() ? volume.name() : QString();
  QString caption = QString(letter.toLower()) + QLatin1Char(':');
  if (!label.isEmpty()) caption += QStringLiteral(" [") + label + QLatin1Char(']');
  return caption;
}

std::vector<QString> SystemDrives() {
  std::vector<QString> drives;
  for (const QFileInfo& root : QDir::drives()) {
    const QString path = root.absoluteFilePath();
    if (path.size() >= 2 && path[1] == QLatin1Char(':')) drives.push_back(DriveCaption(path[0]));
  }
  return drives;
}

bool SameDrive(const std::string& a, const std::string& b) {
  auto letter = [](const std::string& s) {
    return s.size() >= 2 && s[1] == ':'
               ? static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])))
               : '\0';
  };
  return letter(a) != '\0' && letter(a) == letter(b);
}

QString CaptionOf(const std::string& drive) { return DriveCaption(QLatin1Char(drive[0])); }
#else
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

std::vector<QString> SystemDrives() {
  std::vector<QString> drives;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady()) continue;
    if (volume.rootPath() != QLatin1String("/") && IsPseudoFileSystem(volume.fileSystemType())) {
      continue;
    }
    drives.push_back(volume.rootPath());
  }
  if (std::find(drives.begin(), drives.end(), QLatin1String("/")) == drives.end()) {
    drives.push_back(QStringLiteral("/"));
  }
  std::sort(drives.begin(), drives.end());
  drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
  return drives;
}

bool SameDrive(const std::string& a, const std::string& b) { return a == b; }

QString CaptionOf(const std::string& drive) { return QStringFromPath(NarrowToPath(drive)); }
#endif

}  // namespace

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  Refresh();
}

void DriveList::Refresh() {
  const QSignalBlocker blocker(this);
  const std::string selected = Drive();
  clear();
  for (const QString& caption : SystemDrives()) {
    addItem(caption, QByteArray::fromStdString(NarrowFromQString(caption)));
  }
#ifndef _WIN32
  // The mount point's own bytes, whatever their encoding.
  for (int i = 0; i < count(); ++i) {
    setItemData(i, QByteArray::fromStdString(PathToNarrow(PathFromQString(itemText(i)))),
                kDriveRole);
  }
#endif
  if (selected.empty()) {
    setCurrentIndex(-1);
    return;
  }
  int row = FindDrive(selected);
  setCurrentIndex(row >= 0 ? row : AddDrive(selected));
}

bool DriveList::SelectDrive(const std::string& drive) {
  const QSignalBlocker blocker(this);
  int row = FindDrive(drive);
  if (row < 0) {
    if (DriveRoot(drive).empty()) return false;
    row = AddDrive(drive);
  }
  setCurrentIndex(row);
  return true;
}

std::string DriveList::Drive() const {
  if (currentIndex() < 0) return {};
  return currentData(kDriveRole).toByteArray().toStdString();
}

void DriveList::showPopup() {
  Refresh();
  QComboBox::showPopup();
}

int DriveList::FindDrive(const std::string& drive) const {
  for (int i = 0; i < count(); ++i) {
    if (SameDrive(itemData(i, kDriveRole).toByteArray().toStdString(), drive)) return i;
  }
  return -1;
}

int DriveList::AddDrive(const std::string& drive) {
  const QString caption = CaptionOf(drive);
#ifdef _WIN32
  addItem(caption, QByteArray::fromStdString(NarrowFromQString(caption)));
#else
  addItem(caption, QByteArray::fromStdString(drive));
#endif
  return count() - 1;
}

}  // namespace nolvar
