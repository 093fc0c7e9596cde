// FileList: the list of the data folder's measurement files, as the
// conversion run takes them.
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <filesystem>
#include <vector>

#include "engine/platform/folder_listing.h"

namespace nolvar {

// A read-only list model over bare file names; rows are made on demand,
// so a folder of 100,000 files costs one vector, not 100,000 items.
class FileNameModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  // Replaces the names, in the order they are to be shown.
  void SetNames(std::vector<std::filesystem::path> names);
  const std::vector<std::filesystem::path>& names() const { return names_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<std::filesystem::path> names_;
};

// The file list control. Owns its model.
class FileList : public QListView {
  Q_OBJECT

 public:
  explicit FileList(QWidget* parent = nullptr);

  // Shows the files of `folder` that `pattern` matches, through the
  // engine's listing, one entry per file in the listing's order. When the
  // folder cannot be listed, returns false and keeps the entries shown.
  bool ShowFolder(const std::filesystem::path& folder, ListPattern pattern);

  // The bare names shown, in order.
  const std::vector<std::filesystem::path>& names() const { return model_->names(); }

 private:
  FileNameModel* model_;
};

}  // namespace nolvar
