/*
 * Serves a flat list of rows to a view and marks those whose value equals the stored selection.
 * The selection is kept as a value, not a row number, so it outlives `setRows` and may match
 * nothing until fitting rows arrive.
 */
#include "core/player/player_choice_rows.h"

namespace ombrix {

void PlayerChoiceRowsModel::setRows(std::vector<Row> rows) {
  const bool countChanges = rows.size() != rows_.size();
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
  if (countChanges) emit countChanged();
  // The kept value may now sit at another row or at none, so `selectedRow` has to be read again.
  emit selectionChanged();
}

void PlayerChoiceRowsModel::setSelectedValue(const QString& value) {
  // The flag tells "nothing chosen" from a chosen empty string, so a first call with an empty
  // value still takes effect.
  if (hasSelection_ && selected_ == value) return;
  selected_ = value;
  hasSelection_ = true;
  // `data` works out the mark on each read, so announcing this one role for the whole range
  // updates both the old and the new row. An empty list has no last index to name.
  if (!rows_.empty()) emit dataChanged(index(0), index(count() - 1), {SelectedRole});
  emit selectionChanged();
}

void PlayerChoiceRowsModel::clearSelection() {
  if (!hasSelection_) return;
  hasSelection_ = false;
  selected_.clear();
  if (!rows_.empty()) emit dataChanged(index(0), index(count() - 1), {SelectedRole});
  emit selectionChanged();
}

int PlayerChoiceRowsModel::selectedRow() const {
  if (!hasSelection_) return -1;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].value == selected_) return static_cast<int>(i);
  }
  return -1;
}

int PlayerChoiceRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant PlayerChoiceRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const Row& row = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case LabelRole:
      return row.label;
    case ValueRole:
      return row.value;
    case IconRole:
      return static_cast<int>(row.icon);
    case SelectedRole:
      return hasSelection_ && row.value == selected_;
    default:
      return {};
  }
}

QHash<int, QByteArray> PlayerChoiceRowsModel::roleNames() const {
  return {
      {LabelRole, "label"}, {ValueRole, "value"}, {IconRole, "icon"}, {SelectedRole, "selected"}};
}

}  // namespace ombrix
