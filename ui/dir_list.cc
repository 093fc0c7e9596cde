/*
 * Shows a folder tree that reads a folder's subfolders only when its row is first opened or made
 * current, with the chain from the drive's root down to the current folder built and expanded.
 * Each row stores an index into paths_, and PathOf turns that index back into the row's full path;
 * paths_ is emptied only when ShowFolder rebuilds the tree. ShowFolder builds under a signal
 * blocker, so it calls LoadChildren and MarkOpenChain itself. User moves reach those two methods
 * through OnCurrentItemChanged and the itemExpanded connection.
 */
#include "ui/dir_list.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>
#include <system_error>

#include "engine/platform/folder_listing.h"
#include "qt_base/qt_path.h"
#include "ui/desktop.h"

namespace nolvar {
namespace {

constexpr int kPathRole = Qt::UserRole;        // index into paths_
constexpr int kLoadedRole = Qt::UserRole + 1;  // subfolders have been read

// The subfolders of `folder` by name, folded to lower case for the order.
std::vector<std::filesystem::path> SubFolders(const std::filesystem::path& folder) {
  std::error_code ec;  // a folder that cannot be read shows no subfolders
  std::vector<std::filesystem::path> subs = ListSubfolders(folder, ec);
  if (kHideDotFolders) {
    std::erase_if(subs, [](const std::filesystem::path& name) {
      return name.native().starts_with('.');  // hidden by convention
    });
  }
  // The order ignores case, and a byte-wise comparison breaks ties, so names that differ only in
  // case still sort in a fixed order: "b", "a", "A" become "A", "a", "b".
  std::sort(subs.begin(), subs.end(), [](const auto& a, const auto& b) {
    int c = QStringFromPath(a).compare(QStringFromPath(b), Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.native() < b.native();
  });
  return subs;
}

}  // namespace

DirList::DirList(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setIndentation(12);  // deep folders stay in sight in the narrow tree
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  connect(this, &QTreeWidget::currentItemChanged, this, &DirList::OnCurrentItemChanged);
  connect(this, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* item) { LoadChildren(item); });
}

void DirList::ShowFolder(const std::filesystem::path& folder) {
  const QSignalBlocker blocker(this);
  folder_ = folder;
  clear();
  paths_.clear();

  // Down from the root: each level lists its subfolders, the next part of
  // the path among them even when the level cannot be read.
  std::filesystem::path at = folder.root_path();
  QTreeWidgetItem* item = AddFolderItem(nullptr, at);
  for (const std::filesystem::path& part : folder.relative_path()) {
    // Iterating a path that ends in a separator yields a last empty part, which names no folder.
    if (part.empty()) continue;
    LoadChildren(item, part);
    item->setExpanded(true);
    at /= part;
    // The child is found even when the folder above could not be read, since LoadChildren appended
    // `part` to a listing that lacked it.
    for (int i = 0; i < item->childCount(); ++i) {
      if (PathOf(item->child(i)) == at) {
        item = item->child(i);
        break;
      }
    }
  }
  LoadChildren(item);
  item->setExpanded(true);
  setCurrentItem(item);
  MarkOpenChain(item, true);
  scrollToItem(item);
}

void DirList::Refresh() { ShowFolder(folder_); }

QTreeWidgetItem* DirList::ItemOf(const std::filesystem::path& folder) const {
  for (QTreeWidgetItemIterator it(const_cast<DirList*>(this)); *it; ++it) {
    if (PathOf(*it) == folder) return *it;
  }
  return nullptr;
}

QTreeWidgetItem* DirList::AddFolderItem(QTreeWidgetItem* parent,
                                        const std::filesystem::path& folder) {
  auto* item = new QTreeWidgetItem();
  item->setText(0, parent ? QStringFromPath(folder.filename()) : QStringFromPath(folder));
  item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
  item->setData(0, kPathRole, static_cast<qulonglong>(paths_.size()));
  item->setData(0, kLoadedRole, false);
  // The arrow shows before the folder has been read, so an unread folder looks openable;
  // LoadChildren drops the arrow when no subfolders turn up.
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  paths_.push_back(folder);
  if (parent) {
    parent->addChild(item);
  } else {
    addTopLevelItem(item);
  }
  return item;
}

void DirList::LoadChildren(QTreeWidgetItem* item, const std::filesystem::path& keep) {
  // The flag is set before reading, so a folder that cannot be read is not tried again until
  // ShowFolder rebuilds the tree.
  if (item->data(0, kLoadedRole).toBool()) return;
  item->setData(0, kLoadedRole, true);
  const std::filesystem::path folder = PathOf(item);
  std::vector<std::filesystem::path> subs = SubFolders(folder);
  if (!keep.empty() && std::find(subs.begin(), subs.end(), keep) == subs.end()) {
    // The kept name is appended after the sort, so when the listing lacks it, it ends up last.
    subs.push_back(keep);
  }
  for (const std::filesystem::path& sub : subs) AddFolderItem(item, folder / sub);
  item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

const std::filesystem::path& DirList::PathOf(const QTreeWidgetItem* item) const {
  return paths_[item->data(0, kPathRole).toULongLong()];
}

void DirList::MarkOpenChain(QTreeWidgetItem* item, bool open) {
  const QIcon icon =
      style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
  for (; item != nullptr; item = item->parent()) item->setIcon(0, icon);
}

void DirList::OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
  if (current == nullptr) return;
  // The old chain is closed before the new one is opened, so folders shared by both chains end
  // with the open icon.
  if (previous != nullptr) MarkOpenChain(previous, false);
  MarkOpenChain(current, true);
  folder_ = PathOf(current);
  LoadChildren(current);
  // Expanding fires itemExpanded, whose LoadChildren call returns at once because the row is now
  // marked loaded.
  current->setExpanded(true);
  emit FolderPicked();
}

}  // namespace nolvar
