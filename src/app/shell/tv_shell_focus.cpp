/*
 * Moves focus between the menu entries and the content of the active tab, and decides what Back
 * does. Choosing a tab whose content may not exist yet leaves a pending request, which is used up
 * either when that tab registers its content entry or after the next frame. Leaving for the menu
 * remembers the focused item per tab, so that the way back can return to it. The model's signals
 * also drive focus repairs when menu rows disappear or the selection is corrected.
 */
#include "app/shell/tv_shell_focus.h"

#include <utility>

#include <QGuiApplication>
#include <QQuickWindow>

#include "app/shell/main_shell_model.h"
#include "runtime/focus/directional_navigation.h"
#include "runtime/focus/focus_traversal.h"
#include "runtime/focus/next_frame.h"
#include "runtime/focus/tv_home_focus_tracker.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

TvHomeFocus tvHomeFocusOf(std::optional<int> focusedIndex, bool focusedRowFirst) {
  if (!focusedIndex) return TvHomeFocus::homeSlider;
  // Index 0 of the first row counts as the slider, index 0 of a later row as a section start, and
  // index 3 of whichever row as a section item.
  if (*focusedIndex == 0)
    return focusedRowFirst ? TvHomeFocus::homeSlider : TvHomeFocus::sectionStart;
  return TvHomeFocus::sectionItem;
}

// Each step leads to the next one: from an item to its section start, then to the slider, then to
// the quit question.
TvHomeBackAction tvHomeBackActionOf(TvHomeFocus focus) {
  switch (focus) {
    case TvHomeFocus::sectionItem:
      return TvHomeBackAction::focusSectionStart;
    case TvHomeFocus::sectionStart:
      return TvHomeBackAction::focusHomeSlider;
    case TvHomeFocus::homeSlider:
      return TvHomeBackAction::confirmExit;
  }
  return TvHomeBackAction::confirmExit;
}

TvShellFocus::TvShellFocus(QObject* parent) : QObject(parent) {
  // The shell starts with an empty registry of rows.
  TvHomeFocusTracker::reset();
}

TvShellFocus::~TvShellFocus() = default;

void TvShellFocus::setModel(MainShellModel* model) {
  if (model_ == model) return;
  disconnect(tabConnection_);
  disconnect(liveConnection_);
  disconnect(correctingConnection_);
  disconnect(correctedConnection_);
  disconnect(removingConnection_);
  model_ = model;
  if (model_) {
    // Copied before connecting; otherwise the first tabsChanged could pass for a new Live visit
    // and drop the focus remembered for that tab.
    liveGeneration_ = model_->liveGeneration();
    tabConnection_ = connect(model_, &MainShellModel::tabChosen, this, &TvShellFocus::tabChosen);
    liveConnection_ =
        connect(model_, &MainShellModel::tabsChanged, this, &TvShellFocus::liveRestarted);
    correctingConnection_ = connect(model_, &MainShellModel::selectionCorrecting, this,
                                    &TvShellFocus::selectionCorrecting);
    correctedConnection_ = connect(model_, &MainShellModel::selectionCorrected, this,
                                   &TvShellFocus::selectionCorrected);
    // Qt sends this signal while the rows are still in the list, so the handler can look up their
    // items and move focus before their entries go.
    removingConnection_ = connect(
        model_->destinationList(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this](const QModelIndex&, int first, int last) { destinationsRemoving(first, last); });
  }
  emit modelChanged();
}

void TvShellFocus::setRail(QQuickItem* rail) {
  if (rail_ == rail) return;
  rail_ = rail;
  emit railChanged();
}

void TvShellFocus::setContent(QQuickItem* content) {
  if (content_ == content) return;
  content_ = content;
  emit contentChanged();
}

void TvShellFocus::setRouteCurrent(bool current) {
  if (routeCurrent_ == current) return;
  routeCurrent_ = current;
  emit routeCurrentChanged();
}

bool TvShellFocus::tv() const { return model_ ? model_->tv() : PlatformUtils::isTVCached(); }

AppMenuItem TvShellFocus::active() const { return model_ ? model_->active() : AppMenuItem::home; }

void TvShellFocus::setNavigationNode(const QString& item, QQuickItem* node) {
  const auto menuItem = appMenuItemFromName(item.toStdString());
  if (!menuItem) return;
  navigationNodes_[navigationIndex(*menuItem)] = node;
}

QQuickItem* TvShellFocus::node(AppMenuItem item) const {
  return navigationNodes_[navigationIndex(item)];
}

bool TvShellFocus::usable(const QQuickItem* item) { return focus::canTakeFocus(item); }

void TvShellFocus::focusNode(QQuickItem* item) { focus::focusItem(item, Qt::TabFocusReason); }

void TvShellFocus::clearPending() {
  pendingTab_.reset();
  pendingNode_ = nullptr;
  pendingNodeSet_ = false;
}

bool TvShellFocus::isMenuFocused() const {
  // An expanded rail counts as menu focus even when no entry holds the focus itself.
  if (model_ && model_->railExpanded()) return true;
  for (const auto& n : navigationNodes_) {
    if (n && n->hasActiveFocus()) return true;
  }
  return false;
}

TvHomeFocus TvShellFocus::tvHomeFocus() const {
  return tvHomeFocusOf(TvHomeFocusTracker::focusedIndex(), TvHomeFocusTracker::isFocusedRowFirst());
}

// Drops a pending request first, so content that registers later does not pull focus back out of
// the menu.
void TvShellFocus::moveLeftToMenu() {
  clearPending();
  const int tab = navigationIndex(active());
  QQuickWindow* window = content_ ? content_->window() : nullptr;
  // The window's root item can be the active focus item when no real control has focus, so it is
  // not remembered.
  if (QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
      focused && focused != window->contentItem()) {
    rememberedContentFocus_[tab] = focused;
  }
  if (QQuickItem* entry = node(active()); usable(entry)) focusNode(entry);
}

bool TvShellFocus::moveTowardsMenu() {
  QQuickWindow* window = content_ ? content_->window() : nullptr;
  QQuickItem* from = window ? window->activeFocusItem() : nullptr;
  if (from && focus::contains(content_, from)) {
    focus::Focusables found;
    focus::collectFocusables(content_, from, found);
    // The step goes against the reading direction: where the next item lies to the right, the menu
    // lies to the left, and the reverse in a mirrored layout.
    const auto direction =
        nextTraversalDirection(QGuiApplication::layoutDirection()) == TraversalDirection::right
            ? TraversalDirection::left
            : TraversalDirection::right;
    // Items inside the content come first; the menu is entered only when none lies in that
    // direction.
    if (auto i = nearestInDirection(focus::sceneRect(from), found.rects, direction)) {
      focusNode(found.items[*i]);
      return true;
    }
  }
  moveLeftToMenu();
  return true;
}

// Tries the most specific target first: the item remembered for the tab, then its registered
// entry, then the tracker's targets, and last a search by position.
void TvShellFocus::moveRightToContent() {
  const AppMenuItem tab = active();
  const int index = navigationIndex(tab);
  if (QQuickItem* remembered = rememberedContentFocus_[index]; usable(remembered)) {
    focusNode(remembered);
    return;
  }
  if (QQuickItem* entry = contentEntries_[index]; usable(entry)) {
    focusNode(entry);
    return;
  }
  // Live without a usable entry waits for one. The present focus is recorded, so the request
  // lapses if focus moves before registerContentEntry completes it.
  if (tab == AppMenuItem::live) {
    pendingTab_ = AppMenuItem::live;
    QQuickWindow* window = content_ ? content_->window() : nullptr;
    pendingNode_ = window ? window->activeFocusItem() : nullptr;
    pendingNodeSet_ = true;
    return;
  }
  if (tab == AppMenuItem::home && TvHomeFocusTracker::focusSlider()) return;
  if (TvHomeFocusTracker::focusPageStart()) return;
  // One step towards the content from where focus is.
  QQuickWindow* window = content_ ? content_->window() : nullptr;
  QQuickItem* from = window ? window->activeFocusItem() : nullptr;
  if (!content_ || !from) return;
  focus::Focusables found;
  focus::collectFocusables(content_, from, found);
  const auto direction = nextTraversalDirection(QGuiApplication::layoutDirection());
  if (auto i = nearestInDirection(focus::sceneRect(from), found.rects, direction)) {
    focusNode(found.items[*i]);
  } else {
    // Nothing lies in that direction, so the content's first focusable item is taken.
    focus::focusFirstIn(content_);
  }
}

void TvShellFocus::registerContentEntry(const QString& item, QQuickItem* entry) {
  const auto menuItem = appMenuItemFromName(item.toStdString());
  if (!menuItem || !opensTab(*menuItem)) return;
  const int index = navigationIndex(*menuItem);
  if (!entry) {
    contentEntries_[index] = nullptr;
    return;
  }
  contentEntries_[index] = entry;
  // The request is consumed before the entry is tested, so an entry that cannot take focus still
  // uses it up.
  if (consumePendingContentFocus(*menuItem) && usable(entry)) focusNode(entry);
}

// A request for another tab is left alone. One for this tab is cleared before the remaining
// checks, so a refused request is not tried again later.
bool TvShellFocus::consumePendingContentFocus(AppMenuItem item) {
  if (pendingTab_ != item) return false;
  QPointer<QQuickItem> recorded = pendingNode_;
  const bool hadNode = pendingNodeSet_;
  clearPending();
  if (!model_ || active() != item) return false;
  QQuickWindow* window = content_ ? content_->window() : nullptr;
  QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
  // Without a recorded node the present focus does not matter. With one, focus must still be on
  // it; a null one refuses too, as its item is gone or nothing had focus.
  if (hadNode && (!recorded || recorded != focused)) return false;
  // Another page or a dialog in front of the shell.
  if (!routeCurrent_ || !focus::enclosingPopups(focused).empty()) return false;
  return true;
}

void TvShellFocus::selectionCorrecting() {
  // A note already taken is kept: on a second signal before the correction ends, focus may have
  // been lost, and the result would overwrite it with false.
  if (!tv() || correctionFocusNoted_) return;
  QQuickWindow* window = content_ ? content_->window() : nullptr;
  QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
  if (!focused) return;
  QQuickItem* entry = model_ ? node(model_->selected()) : nullptr;
  correctionFocusNoted_ =
      focus::contains(content_, focused) || (entry && focus::contains(entry, focused));
}

void TvShellFocus::selectionCorrected() {
  // The note is cleared even when focus is not moved, so it cannot act on a later correction.
  const bool noted = std::exchange(correctionFocusNoted_, false);
  if (!noted || !tv() || !routeCurrent_) return;
  if (QQuickItem* entry = node(active()); usable(entry)) focusNode(entry);
}

void TvShellFocus::destinationsRemoving(int first, int last) {
  if (!tv() || !model_) return;
  QQuickWindow* window = content_ ? content_->window() : nullptr;
  QQuickItem* focused = window ? window->activeFocusItem() : nullptr;
  if (!focused) return;
  const std::vector<AppMenuItem>& items = model_->destinationList()->items();
  const auto holdsFocus = [&](int row) {
    QQuickItem* entry = node(items[static_cast<std::size_t>(row)]);
    return entry && focus::contains(entry, focused);
  };
  bool removingFocused = false;
  for (int row = first; row <= last; ++row) removingFocused = removingFocused || holdsFocus(row);
  if (!removingFocused) return;
  // Removing rows 1 to 2 of 5 picks row 3; removing rows 3 to 4 picks row 2. Removing them all
  // gives -1, and focus is left alone.
  const int neighbour = last + 1 < static_cast<int>(items.size()) ? last + 1 : first - 1;
  if (neighbour < 0) return;
  if (QQuickItem* entry = node(items[static_cast<std::size_t>(neighbour)]); usable(entry))
    focusNode(entry);
}

void TvShellFocus::tabChosen(const QString& name) {
  // A tab chosen in the meantime replaces the correction, which must not move focus afterwards.
  correctionFocusNoted_ = false;
  if (!tv()) return;
  const auto item = appMenuItemFromName(name.toStdString());
  if (!item) return;
  const bool menuFocused = isMenuFocused();
  clearPending();
  if (*item == AppMenuItem::movies || *item == AppMenuItem::series || *item == AppMenuItem::live) {
    pendingTab_ = *item;
    // Only Live chosen from the menu ties its request to the focused node; the other requests hold
    // wherever focus goes.
    if (*item == AppMenuItem::live && menuFocused) {
      QQuickWindow* window = content_ ? content_->window() : nullptr;
      pendingNode_ = window ? window->activeFocusItem() : nullptr;
      pendingNodeSet_ = true;
    }
    const AppMenuItem tab = *item;
    afterNextFrame(content_, this, [this, tab] {
      // Serves a tab whose entry is already registered and may not register again. Without an
      // entry the request stays pending for registerContentEntry.
      if (pendingTab_ != tab || !contentEntries_[navigationIndex(tab)]) return;
      if (consumePendingContentFocus(tab)) moveRightToContent();
    });
  }
  TvHomeFocusTracker::resetRows();
  TvHomeFocusTracker::markSliderFocused();
  // Home chosen from outside the menu, as handleBack does, needs a new focus target; chosen from
  // the menu, it leaves focus there.
  if (*item == AppMenuItem::home && !menuFocused) {
    afterNextFrame(content_, this, [this] {
      // Checked again because the selection or the front page may have changed during the frame.
      if (!model_ || model_->selected() != AppMenuItem::home || !routeCurrent_) return;
      if (TvHomeFocusTracker::focusPageStart()) return;
      if (QQuickItem* home = node(AppMenuItem::home); home && home->window()) focusNode(home);
    });
  }
}

void TvShellFocus::liveRestarted() {
  // tabsChanged also reports other changes, so only a new generation drops the item remembered
  // from the previous Live visit.
  if (!model_ || model_->liveGeneration() == liveGeneration_) return;
  liveGeneration_ = model_->liveGeneration();
  rememberedContentFocus_[navigationIndex(AppMenuItem::live)] = nullptr;
}

void TvShellFocus::handleBack() {
  if (!model_) return;
  const bool menuFocused = isMenuFocused();
  // On another tab, Back climbs to the section start, then to the page start, and goes Home only
  // when neither step applies or succeeds.
  if (!menuFocused && active() != AppMenuItem::home) {
    if (const auto index = TvHomeFocusTracker::focusedIndex()) {
      if (*index != 0 && TvHomeFocusTracker::focusSectionStart()) return;
      if (!TvHomeFocusTracker::isFocusedRowFirst() && TvHomeFocusTracker::focusPageStart()) return;
    }
    model_->select(QStringLiteral("home"));
    return;
  }
  if (!menuFocused) {
    switch (tvHomeBackActionOf(tvHomeFocus())) {
      case TvHomeBackAction::focusSectionStart:
        if (TvHomeFocusTracker::focusSectionStart() || TvHomeFocusTracker::focusPageStart()) return;
        // When no target takes the focus, the break leads to the quit question, so Back still has
        // an effect.
        break;
      case TvHomeBackAction::focusHomeSlider:
        if (TvHomeFocusTracker::focusPageStart()) return;
        break;
      case TvHomeBackAction::confirmExit:
        break;
    }
    model_->askToQuit();
    return;
  }
  // Back in the menu returns to the content and neither changes the tab nor asks to quit.
  moveRightToContent();
}

}  // namespace ombrix
