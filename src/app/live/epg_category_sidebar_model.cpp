/*
 * Keeps the guide's category sidebar as a list model and steers keyboard focus and scrolling
 * through it. Two numberings run side by side: itemIds_ holds the focusable entries by position,
 * starting with the display-mode entry, while rows_ holds what the list draws, including a heading
 * that cannot be focused. Entries register their items by id, and focusItem scrolls to a position
 * and focuses its item. Focus restoring waits for the next frame and reads the state afresh then.
 * syncNodes and rebuildRows must run together whenever the categories change, or the positions in
 * the rows no longer match itemIds_.
 */
#include "app/live/epg_category_sidebar_model.h"

#include <algorithm>

#include <QGuiApplication>
#include <QQuickWindow>

#include "app/live/live_tab_rules.h"
#include "runtime/focus/directional_navigation.h"
#include "runtime/focus/focus_traversal.h"
#include "runtime/focus/key_names.h"
#include "runtime/focus/next_frame.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

EpgCategorySidebarModel::EpgCategorySidebarModel(Services services, QObject* parent)
    : QAbstractListModel(parent), services_(std::move(services)) {
  syncNodes();
  rebuildRows();
}

EpgCategorySidebarModel::~EpgCategorySidebarModel() {
  // Withdraws the entry, so that its holder does not keep a scope whose model has gone.
  if (services_.onRegisterEntry) services_.onRegisterEntry(nullptr);
}

void EpgCategorySidebarModel::setScope(QQuickItem* scope) {
  if (scope_ == scope) return;
  scope_ = scope;
  emit scopeChanged();
  if (!scope_) return;
  // With a registration callback the owner decides when focus enters, so the scope is only handed
  // over; otherwise an active sidebar takes focus itself.
  if (services_.onRegisterEntry) {
    registerEntry();
  } else if (active_) {
    restoreFocus();
  }
}

void EpgCategorySidebarModel::registerEntry() {
  afterNextFrame(scope_, this, [this] {
    // Checked again because the scope may have been cleared during the frame in between.
    if (services_.onRegisterEntry && scope_) services_.onRegisterEntry(scope_);
  });
}

void EpgCategorySidebarModel::setCategories(const std::vector<CategoryWithChannels>& categories) {
  const bool wereEmpty = categories_.empty();
  // The focus state is read before anything changes: syncNodes drops the items of vanished ids,
  // and the model reset makes views rebuild their rows.
  const std::optional<std::string> focusedId = lastFocusedId_;
  const std::optional<int> before = focusedId ? positionOf(*focusedId) : std::nullopt;
  QQuickItem* focusedNode = focusedId ? nodeFor(*focusedId) : nullptr;
  const bool hadFocus = focusedNode && focusedNode->hasActiveFocus();
  categories_ = categories;
  syncNodes();
  beginResetModel();
  rebuildRows();
  endResetModel();
  emit countChanged();
  // If the focused category moves from position 4 to 3, or disappears, focus is parked on the
  // scope until the new rows exist, then put back by id. An entry that kept its position is left
  // alone here.
  if (hadFocus && positionOf(*focusedId) != before) {
    if (scope_) focus::focusItem(scope_, Qt::OtherFocusReason);
    restoreFocus(focusedId);
    return;
  }
  // Categories arriving while Home holds the focus and the guide's
  // selection moved meanwhile: focus goes to the selection.
  if (active_ && wereEmpty && !categories_.empty()) {
    QQuickItem* home = nodeFor(kLiveTabHomeId);
    if (home && home->hasActiveFocus() && selectedId_ != kLiveTabHomeId) restoreFocus();
  }
}

void EpgCategorySidebarModel::setSelectedId(const std::string& id) {
  if (id == selectedId_) return;
  selectedId_ = id;
  // The entry from which the user last went into the content no longer matters once the selection
  // changes; restoring then goes to the new selection.
  returnId_.reset();
  // Both roles are announced for the whole list, because the row losing the selection also loses
  // the selectedCount_ override that the new one gains.
  for (size_t i = 0; i < rows_.size(); ++i) {
    const QModelIndex at = index(static_cast<int>(i));
    emit dataChanged(at, at, {SelectedRole, CountRole});
  }
  emit selectedIdChanged();
}

void EpgCategorySidebarModel::setSelectedCount(std::optional<int64_t> count) {
  if (count == selectedCount_) return;
  selectedCount_ = count;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].id != selectedId_) continue;
    const QModelIndex at = index(static_cast<int>(i));
    emit dataChanged(at, at, {CountRole});
  }
}

void EpgCategorySidebarModel::setActive(bool active) {
  const bool was = active_;
  active_ = active;
  // Acts on the change from inactive to active, so repeated calls with true do not pull focus
  // back.
  if (active_ && !was && !services_.onRegisterEntry) restoreFocus();
}

void EpgCategorySidebarModel::setFocusRequest(int request) {
  if (request == focusRequest_) return;
  // A request that arrives while inactive is recorded but moves nothing, and the same number sent
  // again later has no effect.
  focusRequest_ = request;
  if (active_) restoreFocus();
}

void EpgCategorySidebarModel::setDisplayMode(LiveDisplayMode mode) {
  if (mode == displayMode_) return;
  displayMode_ = mode;
  emit displayModeChanged();
}

QString EpgCategorySidebarModel::displayModeLabel() const {
  const AppLocalizations& l = AppLocalizations::instance();
  switch (displayMode_) {
    case LiveDisplayMode::epg:
      return l.liveDisplayModeEpg();
    case LiveDisplayMode::list:
      return l.liveDisplayModeList();
    case LiveDisplayMode::grid:
      return l.liveDisplayModeGrid();
  }
  return {};
}

std::optional<int> EpgCategorySidebarModel::positionOf(const std::string& id) const {
  const auto it = positions_.find(id);
  if (it == positions_.end()) return std::nullopt;
  return it->second;
}

void EpgCategorySidebarModel::syncNodes() {
  // The first three positions are fixed; categories follow from 3. The order must agree with the
  // positions handed out in rebuildRows.
  itemIds_ = {kEpgDisplayModeEntryId, kLiveTabHomeId, kLiveTabFavoritesId};
  for (const CategoryWithChannels& c : categories_) itemIds_.push_back(c.id);
  positions_.clear();
  for (size_t i = 0; i < itemIds_.size(); ++i) {
    // emplace keeps the first position if an id occurs twice.
    positions_.emplace(itemIds_[i], static_cast<int>(i));
  }
  std::erase_if(nodes_, [this](const auto& entry) { return !positions_.contains(entry.first); });
}

void EpgCategorySidebarModel::rebuildRows() {
  const AppLocalizations& l = AppLocalizations::instance();
  rows_.clear();
  rows_.push_back(Row{kLiveTabHomeId, l.home(), Kind::home, std::nullopt, 1});
  rows_.push_back(Row{kLiveTabFavoritesId, l.favorites(), Kind::favorites, std::nullopt, 2});
  // The heading gets position -1, which the range checks in focusItem and activate turn away. It
  // takes up a row but no position, so Home is row 0 at position 1, while the first category is
  // row 3 at position 3.
  if (!categories_.empty())
    rows_.push_back(Row{"", l.categories(), Kind::heading, std::nullopt, -1});
  int position = 3;
  for (const CategoryWithChannels& c : categories_) {
    rows_.push_back(
        Row{c.id, QString::fromStdString(c.name), Kind::category, c.channelCount, position++});
  }
}

QQuickItem* EpgCategorySidebarModel::nodeFor(const std::string& id) const {
  const auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : it->second.data();
}

void EpgCategorySidebarModel::registerNode(const QString& id, QQuickItem* node) {
  const std::string key = id.toStdString();
  // An item whose id has left the list meanwhile is not taken in.
  if (!positions_.contains(key)) return;
  nodes_[key] = node;
}

void EpgCategorySidebarModel::unregisterNode(const QString& id, QQuickItem* node) {
  const auto it = nodes_.find(id.toStdString());
  // A rebuilt row can register under the same id before the old one unregisters; comparing the
  // item keeps the newer entry.
  if (it != nodes_.end() && it->second == node) nodes_.erase(it);
}

double EpgCategorySidebarModel::entryTop(int position) {
  // Position 1 lies at the top of the list, as position 0 is not one of its rows. Position 4 lies
  // below three entries and the heading.
  return (position - 1) * kEntryHeight + (position >= 3 ? kHeadingHeight : 0);
}

// Gives the smallest scroll that shows the whole entry. If an entry were 50 high with its top at
// 500 in a viewport of 300, low would be 250: offset 0 becomes 250, 400 stays, and 600 becomes
// 500.
double EpgCategorySidebarModel::scrollTargetFor(int position, double offset, double viewport,
                                                double maxExtent) {
  const double top = entryTop(position);
  // Limiting the height to the viewport keeps low from passing top; an entry taller than the
  // viewport is aligned at its top.
  const double height = std::clamp(kEntryHeight, 0.0, std::max(0.0, viewport));
  const double low = top + height - viewport;
  double target = std::min(std::max(offset, low), top);
  return std::clamp(target, 0.0, std::max(0.0, maxExtent));
}

void EpgCategorySidebarModel::viewportChanged(double offset, double viewport, double maxExtent) {
  offset_ = offset;
  viewport_ = viewport;
  maxExtent_ = maxExtent;
  viewportKnown_ = true;
}

void EpgCategorySidebarModel::focusItem(int position) {
  if (position < 0 || position >= static_cast<int>(itemIds_.size())) return;
  // Position 0 has no row to scroll to, and until the view has reported its viewport there is
  // nothing to calculate with.
  if (position > 0 && viewportKnown_) {
    const double target = scrollTargetFor(position, offset_, viewport_, maxExtent_);
    if (target != offset_) {
      // Stored at once, so that another key press before the view reports back starts from where
      // the list is heading.
      offset_ = target;
      emit scrollRequested(target);
    }
  }
  // Looked up after the scroll request, since a row created while that signal is handled may have
  // registered by now. Without an item, the call ends with the scroll.
  QQuickItem* node = nodeFor(itemIds_[static_cast<size_t>(position)]);
  if (node) focus::focusItem(node, Qt::TabFocusReason);
}

void EpgCategorySidebarModel::activate(int position) {
  if (position == 0) {
    if (services_.onCycleDisplayMode) services_.onCycleDisplayMode();
    return;
  }
  if (position < 0 || position >= static_cast<int>(itemIds_.size())) return;
  if (services_.onSelect) services_.onSelect(itemIds_[static_cast<size_t>(position)], false);
}

bool EpgCategorySidebarModel::keyPressed(int position, int qtKey, bool isRepeat) {
  const LogicalKey key = logicalKey(qtKey);
  const std::string name(logicalKeyName(key));
  const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
  const int entries = static_cast<int>(itemIds_.size());
  if (key == LogicalKey::arrowUp) {
    // At the first and last entry the key does nothing but still counts as taken, so it does not
    // travel on to other handlers.
    if (position - 1 >= 0) focusItem(position - 1);
    return true;
  }
  if (key == LogicalKey::arrowDown) {
    if (position + 1 < entries) focusItem(position + 1);
    return true;
  }
  if (!name.empty() && name == nextNavigationKey(direction)) {
    // Remembered so that restorePosition can return to this entry, which need not be the selected
    // one.
    if (position >= 0 && position < entries) returnId_ = itemIds_[static_cast<size_t>(position)];
    if (services_.onEnterContent) services_.onEnterContent();
    return true;
  }
  if (!name.empty() && name == previousNavigationKey(direction)) {
    // Without a menu callback the key is left for others to handle.
    if (!services_.onMoveLeftToMenu) return false;
    services_.onMoveLeftToMenu();
    return true;
  }
  // A held key activates once; its repeats fall through and are reported as not taken.
  if (isSelectKey(key) && !isRepeat) {
    activate(position);
    return true;
  }
  return false;
}

void EpgCategorySidebarModel::tapped(int position) {
  // Focus moves first, so whatever the activation callback does with focus comes last and stands.
  focusItem(position);
  activate(position);
}

void EpgCategorySidebarModel::entryFocused(int position) {
  if (position >= 0 && position < static_cast<int>(itemIds_.size()))
    lastFocusedId_ = itemIds_[static_cast<size_t>(position)];
}

int EpgCategorySidebarModel::restorePosition(const std::optional<std::string>& preferredId) const {
  // Tries one remembered id, then the selection, then Home. A preferred id that has left the list
  // does not fall back to returnId_ but goes straight to the selection.
  const std::optional<std::string>& wanted = preferredId ? preferredId : returnId_;
  if (wanted) {
    if (auto at = positionOf(*wanted)) return *at;
  }
  if (auto at = positionOf(selectedId_)) return *at;
  return positionOf(kLiveTabHomeId).value_or(1);
}

bool EpgCategorySidebarModel::scopeHoldsFocus() const {
  QQuickWindow* window = scope_ ? scope_->window() : nullptr;
  QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
  if (!focused) return false;
  if (focused == scope_) return true;
  // Focus given to the scope as a whole may come to rest on the list or
  // one of its rows rather than an entry: that is the scope's own focus.
  return focus::contains(scope_, focused) && !focused->activeFocusOnTab();
}

// Without a callback the route counts as current.
bool EpgCategorySidebarModel::routeCurrent() const {
  return !services_.routeCurrent || services_.routeCurrent();
}

void EpgCategorySidebarModel::restoreFocus(std::optional<std::string> preferredId,
                                           bool onlyWhenScopeFocused) {
  // The conditions and the position are worked out when the frame arrives, so a sidebar
  // deactivated or a list replaced in between is taken into account.
  const auto run = [this, preferredId = std::move(preferredId), onlyWhenScopeFocused] {
    if (!active_) return;
    if (onlyWhenScopeFocused && !scopeHoldsFocus()) return;
    if (!routeCurrent()) return;
    focusItem(restorePosition(preferredId));
  };
  afterNextFrame(scope_, this, run);
}

void EpgCategorySidebarModel::scopeFocusChanged() {
  // False once an entry has the focus, so the focus change caused by restoring does not start
  // another round.
  if (!scopeHoldsFocus()) return;
  std::optional<std::string> preferred = lastFocusedId_;
  // On a first visit through a registered entry, focus starts at Home rather than at the
  // selection.
  if (!preferred && services_.onRegisterEntry) preferred = kLiveTabHomeId;
  restoreFocus(preferred, true);
}

int EpgCategorySidebarModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant EpgCategorySidebarModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const Row& row = rows_[static_cast<size_t>(index.row())];
  switch (role) {
    case EntryIdRole:
      return QString::fromStdString(row.id);
    case LabelRole:
      return row.label;
    case KindRole:
      return static_cast<int>(row.kind);
    case CountRole: {
      if (row.kind != Kind::category) return QString();
      std::optional<int64_t> count = row.count;
      // The separately set count takes precedence over the category's own while that row is
      // selected. A count of zero shows as "0", an unset one as empty text.
      if (row.id == selectedId_ && selectedCount_) count = selectedCount_;
      return count ? QString::number(*count) : QString();
    }
    case SelectedRole:
      return row.kind != Kind::heading && row.id == selectedId_;
    case PositionRole:
      return row.position;
    case ItemHeightRole:
      return row.kind == Kind::heading ? kHeadingHeight : kEntryHeight;
    default:
      return {};
  }
}

QHash<int, QByteArray> EpgCategorySidebarModel::roleNames() const {
  return {{EntryIdRole, "entryId"},      {LabelRole, "label"},       {KindRole, "kind"},
          {CountRole, "count"},          {SelectedRole, "selected"}, {PositionRole, "position"},
          {ItemHeightRole, "itemHeight"}};
}

}  // namespace ombrix
