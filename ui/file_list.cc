/*
 * Shows a list view over a flat model of bare file names. ShowFolder replaces those names in one
 * model reset after the engine lists the folder.
 */
#include "ui/file_list.h"

#include <system_error>
#include <utility>

#include "qt_base/qt_path.h"

namespace nolvar {

void FileNameModel::SetNames(std::vector<std::filesystem::path> names) {
  beginResetModel();
  names_ = std::move(names);
  endResetModel();
}

int FileNameModel::rowCount(const QModelIndex& parent) const {
  // The names form a flat list, so any valid parent has no rows.
  return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant FileNameModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  return QStringFromPath(names_[static_cast<std::size_t>(index.row())]);
}

FileList::FileList(QWidget* parent) : QListView(parent), model_(new FileNameModel(this)) {
  setModel(model_);
  setUniformItemSizes(true);  // keeps large folders from measuring every row
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

bool FileList::ShowFolder(const std::filesystem::path& folder, ListPattern pattern) {
  std::error_code ec;
  std::vector<std::filesystem::path> names = ListDataFolder(folder, pattern, ec);
  // A failed listing leaves the model untouched, so the previous names stay shown and stay what
  // names() returns.
  if (ec) return false;
  model_->SetNames(std::move(names));
  return true;
}

}  // namespace nolvar
