/*
 * Keeps the single side panel of a player screen and the list of entries its options panel offers.
 * Showing a panel stores its spec together with a completion and suspends the caller until that
 * completion fires, whether through closing, replacement by another panel or destruction of the
 * owner. Back and option choices go through the same close, then run their callback.
 */
#include "core/player/player_panels.h"

#include <algorithm>

#include <QPointer>

namespace ombrix {

// ---- Options entries ----

void PlayerOptionsModel::addEntry(PlayerOptionEntry entry) {
  // Each entry has its own heap allocation, so the raw pointers in `shown_` stay valid when this
  // vector grows or is sorted. Entries of equal `order` keep the order they were added in.
  entries_.push_back(std::make_unique<PlayerOptionEntry>(std::move(entry)));
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const auto& a, const auto& b) { return a->order < b->order; });
}

void PlayerOptionsModel::rebuild() {
  beginResetModel();
  shown_.clear();
  for (const auto& entry : entries_) {
    if (!entry->applies || entry->applies()) shown_.push_back(entry.get());
  }
  endResetModel();
}

int PlayerOptionsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant PlayerOptionsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const PlayerOptionEntry& entry = *shown_[static_cast<size_t>(index.row())];
  switch (role) {
    case IdRole:
      return entry.id;
    case LabelRole:
      return entry.label ? entry.label() : QString();
    case DetailRole:
      return entry.detail ? entry.detail() : QString();
    case ChevronRole:
      return entry.chevron;
    case CheckedRole:
      return entry.checked ? entry.checked() : false;
    default:
      return {};
  }
}

QHash<int, QByteArray> PlayerOptionsModel::roleNames() const {
  return {{IdRole, "entryId"},
          {LabelRole, "label"},
          {DetailRole, "detail"},
          {ChevronRole, "chevron"},
          {CheckedRole, "checked"}};
}

// ---- The panel ----

PlayerPanels::PlayerPanels(PlayerSession& state)
    : QObject(&state), s_(state), options_(new PlayerOptionsModel(this)) {
  connect(&state, &PlayerSession::changed, this, &PlayerPanels::changed);
}

PlayerPanels::~PlayerPanels() {
  // Releases a caller still waiting in showPlayerPanel.
  if (current_) current_->closed->complete();
}

QCoro::Task<void> PlayerPanels::showPlayerPanel(Spec spec) {
  if (current_) current_->closed->complete();
  current_ = std::make_unique<Shown>();
  current_->spec = std::move(spec);
  std::shared_ptr<SharedCompletion> closed = current_->closed;
  s_.refresh();
  auto waiting = closed->wait();
  co_await std::move(waiting);
}

void PlayerPanels::close() {
  if (!current_) return;
  // Moved out first, so open() is already false during the refresh, and a waiter that opens the
  // next panel on completion does not have it wiped here.
  std::unique_ptr<Shown> shown = std::move(current_);
  s_.refresh();
  shown->closed->complete();
}

void PlayerPanels::back() {
  if (!current_ || !current_->spec.onBack) return;
  // Copied because close() destroys the spec that holds the callback.
  std::function<void()> onBack = current_->spec.onBack;
  close();
  onBack();
}

void PlayerPanels::activateOption(int row) {
  if (row < 0 || row >= options_->rowCount()) return;
  // `row` indexes the shown entries, not all the added ones. An entry without an action just
  // closes the panel.
  std::function<void()> activate = options_->shown()[static_cast<size_t>(row)]->activate;
  close();
  if (activate) activate();
}

}  // namespace ombrix
