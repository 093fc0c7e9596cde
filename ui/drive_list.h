// DriveList: the drive chooser.
//
// On Windows the drives are listed as "c: [LABEL]". Elsewhere a drive is
// the mount point of a volume of a real file system ("/", "/media/usb0"),
// which is also the drive text the parameter file holds (see DriveOf).
#pragma once

#include <QComboBox>
#include <string>

namespace nolvar {

class DriveList : public QComboBox {
  Q_OBJECT

 public:
  explicit DriveList(QWidget* parent = nullptr);

  // Re-reads the drives of the system, keeping the selected drive. Emits
  // no change.
  void Refresh();

  // Selects the drive that `drive` names: a listed drive even when it
  // cannot be reached now (a card reader without a card, a volume that was
  // unmounted), or a drive that exists, which is added to the list. Emits
  // no change. Returns false, changing nothing, when the text names neither.
  bool SelectDrive(const std::string& drive);

  // The selected drive as the list names it, in the system's narrow
  // encoding; empty when none is selected.
  std::string Drive() const;

 protected:
  // Lists the drives as they are when the user opens the list.
  void showPopup() override;

 private:
  // The row of the drive that `drive` names, or -1.
  int FindDrive(const std::string& drive) const;
  int AddDrive(const std::string& drive);
};

}  // namespace nolvar
