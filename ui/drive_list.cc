/*
 * Keeps a non-editable combo box of the system's drives. Each row holds its drive text as bytes in
 * the item data, and rows are matched through SameDrive rather than by byte equality. Refresh and
 * SelectDrive block signals, so the changes they make reach no currentIndexChanged listener.
 */
#include "ui/drive_list.h"

#include <QSignalBlocker>

#include "params/drive_text.h"
#include "ui/system_drives.h"

namespace nolvar {
namespace {

constexpr int kDriveRole = Qt::UserRole;  // the drive text as narrow bytes

}  // namespace

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  Refresh();
}

void DriveList::Refresh() {
  const QSignalBlocker blocker(this);
  const std::string selected = Drive();
  clear();
  for (const ListedDrive& listed : SystemDrives()) {
    addItem(listed.caption, QByteArray::fromStdString(listed.drive));
  }
  if (selected.empty()) {
    // Adding items to an empty combo box selects its first row, so the index is reset here to keep
    // no drive selected.
    setCurrentIndex(-1);
    return;
  }
  int row = FindDrive(selected);
  // A drive that is no longer listed, such as an unmounted volume, is added back so the selection
  // survives.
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
  const ListedDrive listed = ListedDriveOf(drive);
  addItem(listed.caption, QByteArray::fromStdString(listed.drive));
  return count() - 1;
}

}  // namespace nolvar
