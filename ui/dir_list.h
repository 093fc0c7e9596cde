// DirList: the folder tree that chooses the data folder.
//
// The tree shows the current folder, every folder above it up to the
// drive's root with the folders beside each of them, and the folders
// inside the current folder. Other folders open with their arrow and are
// read only then. A click on a folder (or moving to it with the keyboard)
// makes it the current folder.
#pragma once

#include <QTreeWidget>
#include <filesystem>
#include <vector>

namespace nolvar {

class DirList : public QTreeWidget {
  Q_OBJECT

 public:
  explicit DirList(QWidget* parent = nullptr);

  // Makes `folder` the current folder and shows it. Emits nothing.
  // REQUIRES: `folder` is absolute and normal (see NormalFolder).
  void ShowFolder(const std::filesystem::path& folder);

  // Reads the shown folders again, keeping the current folder. Emits nothing.
  void Refresh();

  // The current folder: absolute, without a trailing separator except for
  // a root.
  const std::filesystem::path& folder() const { return folder_; }

  // The row of `folder` in the tree, or nullptr when it is not shown.
  QTreeWidgetItem* ItemOf(const std::filesystem::path& folder) const;

 signals:
  // The user made another folder current.
  void FolderPicked();

 private:
  QTreeWidgetItem* AddFolderItem(QTreeWidgetItem* parent, const std::filesystem::path& folder);
  // Adds the subfolders of `item`'s folder once; `keep` is listed even when
  // the folder cannot be read.
  void LoadChildren(QTreeWidgetItem* item, const std::filesystem::path& keep = {});
  const std::filesystem::path& PathOf(const QTreeWidgetItem* item) const;
  void MarkOpenChain(QTreeWidgetItem* item, bool open);
  void OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);

  std::filesystem::path folder_;
  std::vector<std::filesystem::path> paths_;  // indexed by each row's kPathRole
};

}  // namespace nolvar
