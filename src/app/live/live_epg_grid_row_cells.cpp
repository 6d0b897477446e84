#include "app/live/live_epg_grid_row_cells.h"

#include <algorithm>

#include <QSet>

namespace ombrix {

namespace {

QString keyOf(const QVariant& cell) { return cell.toMap().value(QStringLiteral("key")).toString(); }

}  // namespace

void LiveEpgGridRowCells::setCells(const QVariantList& cells) {
  const QString channel = cells.isEmpty()
                              ? QString()
                              : cells.first().toMap().value(QStringLiteral("channel")).toString();
  if (!channel.isEmpty() && channel == shownChannel_) {
    follow(cells);
  } else {
    refill(cells);
    shownChannel_ = channel;
  }
  emit cellsChanged();
}

void LiveEpgGridRowCells::refill(const QVariantList& cells) {
  const int before = static_cast<int>(cells_.size());
  const int after = static_cast<int>(cells.size());
  const int kept = std::min(before, after);
  for (int i = 0; i < kept; ++i) cells_[i] = cells[i];
  // Cells this row does not need wait, hidden, for the next row that does.
  for (int i = after; i < shown_; ++i) {
    QVariantMap spare = cells_[i].toMap();
    spare.insert(QStringLiteral("spare"), true);
    cells_[i] = spare;
  }
  const int changed = std::max(kept, std::min(shown_, before));
  if (changed > 0) emit dataChanged(index(0), index(changed - 1), {CellRole});
  if (after > before) {
    beginInsertRows({}, before, after - 1);
    for (int i = before; i < after; ++i) cells_.push_back(cells[i]);
    endInsertRows();
  }
  shown_ = after;
}

void LiveEpgGridRowCells::follow(const QVariantList& cells) {
  QSet<QString> wanted;
  for (const QVariant& cell : cells) wanted.insert(keyOf(cell));
  for (int i = shown_ - 1; i >= 0; --i) {
    if (wanted.contains(keyOf(cells_[i]))) continue;
    beginRemoveRows({}, i, i);
    cells_.removeAt(i);
    endRemoveRows();
    --shown_;
  }
  // Both lists run in slot order, so the cells kept come in the new list's
  // order: each new cell is the kept one at its place or goes in there.
  for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
    if (i < shown_ && keyOf(cells_[i]) == keyOf(cells[i])) {
      if (cells_[i] != cells[i]) {
        cells_[i] = cells[i];
        emit dataChanged(index(i), index(i), {CellRole});
      }
      continue;
    }
    beginInsertRows({}, i, i);
    cells_.insert(i, cells[i]);
    endInsertRows();
    ++shown_;
  }
}

int LiveEpgGridRowCells::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

QVariant LiveEpgGridRowCells::data(const QModelIndex& index, int role) const {
  if (role != CellRole || index.row() < 0 || index.row() >= static_cast<int>(cells_.size())) {
    return {};
  }
  return cells_[index.row()];
}

QHash<int, QByteArray> LiveEpgGridRowCells::roleNames() const { return {{CellRole, "programme"}}; }

}  // namespace ombrix
