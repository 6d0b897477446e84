/*
 * Turns each new cell list into in-place updates of long-lived cell objects. setCells matches
 * items to the list by key, fills the remaining cells from unmatched items, and each item signals
 * its own changes through show. Rows are appended but never removed or reordered, so a row keeps
 * its object, and row order can differ from list order.
 */
#include "app/live/live_epg_grid_row_cells.h"

#include <algorithm>

namespace ombrix {

void LiveEpgGridCell::show(const LiveEpgGridCellData& next) {
  const LiveEpgGridCellData& was = data_;
  // spare is announced by slotChanged too, so an item leaving that state must emit it even when
  // its slot number is the same.
  const bool slot = spare_ || was.slot != next.slot;
  const bool place = was.x != next.x || was.width != next.width ||
                     was.showTitle != next.showTitle || was.showTime != next.showTime ||
                     was.padding != next.padding;
  const bool content = was.key != next.key || was.title != next.title ||
                       was.timeText != next.timeText || was.artworkUrl != next.artworkUrl ||
                       was.tooltip != next.tooltip || was.accessibleLabel != next.accessibleLabel;
  const bool state = was.onAir != next.onAir || was.selected != next.selected;
  // The reference `was` points at data_ itself, so the comparisons must be finished before this
  // assignment. The signals follow it so that handlers read the new values.
  data_ = next;
  spare_ = false;
  if (content) emit contentChanged();
  if (place) emit placeChanged();
  if (state) emit stateChanged();
  if (slot) emit slotChanged();
}

void LiveEpgGridCell::setSpare() {
  if (spare_) return;
  spare_ = true;
  emit slotChanged();
}

void LiveEpgGridRowCells::setCells(const QVariant& cells) {
  cells_ = cells;
  const LiveEpgGridCellList list = cells.value<LiveEpgGridCellList>();
  // The items whose programme is still in the list keep it; the others
  // (spares first, then those whose programme left) take the new ones.
  std::vector<LiveEpgGridCell*> kept(list.size(), nullptr);
  std::vector<bool> taken(items_.size(), false);
  // With items A, B, C and a list B, C, D, the items of B and C are kept and A's item takes D,
  // with no row inserted.
  for (size_t i = 0; i < items_.size(); ++i) {
    LiveEpgGridCell* item = items_[i];
    if (item->spare()) continue;
    const auto found = std::find_if(list.begin(), list.end(), [&](const LiveEpgGridCellData& c) {
      return c.key == item->data().key;
    });
    const auto at = static_cast<size_t>(found - list.begin());
    // A second item with an already matched key goes to the free pool. The end test comes first
    // because kept has no element at that index.
    if (found == list.end() || kept[at]) continue;
    kept[at] = item;
    taken[i] = true;
  }
  std::vector<LiveEpgGridCell*> free;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!taken[i] && items_[i]->spare()) free.push_back(items_[i]);
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!taken[i] && !items_[i]->spare()) free.push_back(items_[i]);
  }
  size_t nextFree = 0;
  std::vector<LiveEpgGridCell*> added;
  for (size_t i = 0; i < list.size(); ++i) {
    LiveEpgGridCell* item = kept[i];
    if (!item && nextFree < free.size()) item = free[nextFree++];
    if (!item) {
      item = new LiveEpgGridCell(this);
      added.push_back(item);
    }
    item->show(list[i]);
  }
  for (; nextFree < free.size(); ++nextFree) free[nextFree]->setSpare();
  // New items were filled by show before their rows are announced, so delegates created during the
  // insertion find real values.
  if (!added.empty()) {
    const int first = static_cast<int>(items_.size());
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    items_.insert(items_.end(), added.begin(), added.end());
    endInsertRows();
  }
  emit cellsChanged();
}

int LiveEpgGridRowCells::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant LiveEpgGridRowCells::data(const QModelIndex& index, int role) const {
  if (role != CellRole || index.row() < 0 || index.row() >= static_cast<int>(items_.size())) {
    return {};
  }
  return QVariant::fromValue(static_cast<QObject*>(items_[static_cast<size_t>(index.row())]));
}

QHash<int, QByteArray> LiveEpgGridRowCells::roleNames() const { return {{CellRole, "programme"}}; }

}  // namespace ombrix
