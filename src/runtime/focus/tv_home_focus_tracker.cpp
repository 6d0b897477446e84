/*
 * Remembers in one process-wide state which cards, rows, slider and scroll views a page has, and
 * moves keyboard focus with it. Items register as they appear or gain focus, and the queries and
 * focus moves read the same state. A move goes straight to its target when that is ready;
 * otherwise it scrolls first and looks the card up again a frame later. The bridge class at the
 * end only converts QML types and forwards to the static methods.
 */
#include "runtime/focus/tv_home_focus_tracker.h"

#include <algorithm>

#include <QQuickWindow>

#include "runtime/focus/flickable_scroll.h"
#include "runtime/focus/focus_traversal.h"
#include "runtime/focus/next_frame.h"

namespace ombrix {

namespace {

// A QPointer turns null when its item is destroyed, but the map key or row id beside it stays. A
// found key therefore doesn't prove a live card, and the focused row and index can outlive the
// focused node.
struct TrackerState {
  std::map<std::string, QPointer<QQuickItem>> firstFocusNodes;
  QPointer<QQuickItem> sliderFocusNode;
  std::map<std::string, QPointer<QQuickItem>> rowScrollControllers;
  std::optional<std::string> focusedRowId;
  std::optional<int> focusedIndex;
  QPointer<QQuickItem> focusedNode;
  std::optional<std::string> firstRowId;
  // Absent means no order was announced; an empty vector means an announced page without rows. The
  // two differ in shouldAutofocusRow: absent lets every row through, empty lets none through.
  std::optional<std::vector<std::string>> pageRowOrder;
  QPointer<QQuickItem> pageScrollController;
  // Told whenever a slider registers (a cover's focus hand-back waits for it).
  std::map<int, std::function<void()>> sliderListeners;
  int nextSliderListener = 1;
};

TrackerState& state() {
  static TrackerState s;
  return s;
}

// Null stands both for a row that never registered and for one whose first card has been
// destroyed.
QQuickItem* firstNode(const std::string& rowId) {
  auto it = state().firstFocusNodes.find(rowId);
  return it == state().firstFocusNodes.end() ? nullptr : it->second.data();
}

void takeFocus(QQuickItem* node) { focus::focusItem(node, Qt::TabFocusReason); }

}  // namespace

// Visibility and enabledness in Qt Quick include the ancestors, so a card inside a hidden or
// disabled parent isn't ready either. Null is accepted and answers false.
bool focusNodeReady(const QQuickItem* node) {
  return node && node->window() && node->isVisible() && node->isEnabled();
}

void TvHomeFocusTracker::registerFirstCard(QQuickItem* node, const std::string& rowId) {
  TrackerState& s = state();
  s.firstFocusNodes[rowId] = node;
  // Without an announced order the first row to register becomes the page's first and later ones
  // don't replace it. If "a" and then "b" register, it is "a"; a later setPageRowOrder({"b", "a"})
  // makes it "b".
  if (!s.pageRowOrder && !s.firstRowId) s.firstRowId = rowId;
}

// Makes this card the remembered focus. Index 0 also records it as the row's first card, while
// index 5, for example, leaves the first card as it was.
void TvHomeFocusTracker::registerCard(QQuickItem* node, const std::string& rowId, int index) {
  if (index == 0) registerFirstCard(node, rowId);
  TrackerState& s = state();
  s.focusedRowId = rowId;
  s.focusedIndex = index;
  s.focusedNode = node;
}

// Records the first card without touching the remembered focus, and only for a row in the
// announced order. With no order, or with a row that isn't in it, the call does nothing.
void TvHomeFocusTracker::restoreFirstCard(QQuickItem* node, const std::string& rowId) {
  const auto& order = state().pageRowOrder;
  if (order && std::find(order->begin(), order->end(), rowId) != order->end())
    registerFirstCard(node, rowId);
}

void TvHomeFocusTracker::registerSlider(QQuickItem* node) {
  state().sliderFocusNode = node;
  // Entered under the reserved row id, the slider counts as a row of its own, so focusPageStart
  // and focusSectionStart can reach it like a first card.
  registerFirstCard(node, kSliderRowId);
  // A copy: a listener may stop listening while it runs.
  const auto listeners = state().sliderListeners;
  // Runs after both slider records are set, so a listener can already call focusSlider. Because of
  // the copy, a listener removed during this round may still run once, and one added waits for the
  // next registration.
  for (const auto& [id, listener] : listeners) listener();
}

int TvHomeFocusTracker::listenToSlider(std::function<void()> listener) {
  TrackerState& s = state();
  // The counter only rises, so stopping with an old id can't remove a later listener.
  const int id = s.nextSliderListener++;
  s.sliderListeners.emplace(id, std::move(listener));
  return id;
}

void TvHomeFocusTracker::stopListeningToSlider(int id) { state().sliderListeners.erase(id); }

// The row and index are set even if no slider is registered; the focused node is then null.
void TvHomeFocusTracker::markSliderFocused() {
  TrackerState& s = state();
  s.focusedRowId = kSliderRowId;
  s.focusedIndex = 0;
  s.focusedNode = s.sliderFocusNode;
}

void TvHomeFocusTracker::registerRowScrollController(const std::string& rowId,
                                                     QQuickItem* flickable) {
  state().rowScrollControllers[rowId] = flickable;
}

void TvHomeFocusTracker::setPageRowOrder(const std::vector<std::string>& rowIds) {
  TrackerState& s = state();
  s.pageRowOrder = rowIds;
  // An empty list leaves no first row, and registerFirstCard won't fill it in while an order is
  // set.
  s.firstRowId = rowIds.empty() ? std::nullopt : std::optional<std::string>(rowIds.front());
}

void TvHomeFocusTracker::unregister(QQuickItem* node) {
  TrackerState& s = state();
  std::erase_if(s.firstFocusNodes, [node](const auto& entry) { return entry.second == node; });
  if (s.sliderFocusNode == node) s.sliderFocusNode = nullptr;
  if (s.focusedNode == node) s.focusedNode = nullptr;
  // The focused row is forgotten only if the focus was on index 0 and the row has no first card
  // left. With focus at ("a", 3), losing the first card of "a" keeps the row, so focusSectionStart
  // can still scroll back. If another item has already replaced the first card, the key remains
  // and so does the memory.
  if (s.focusedRowId && !s.firstFocusNodes.contains(*s.focusedRowId) && s.focusedIndex == 0) {
    s.focusedRowId.reset();
    s.focusedIndex.reset();
  }
}

// The slider node and its listeners survive, so focusSlider keeps working. The slider's entry
// among the first cards is gone until it registers again.
void TvHomeFocusTracker::resetRows() {
  TrackerState& s = state();
  s.firstFocusNodes.clear();
  s.rowScrollControllers.clear();
  s.focusedRowId.reset();
  s.focusedIndex.reset();
  s.focusedNode = nullptr;
  s.firstRowId.reset();
  s.pageRowOrder.reset();
  s.pageScrollController = nullptr;
}

void TvHomeFocusTracker::reset() {
  resetRows();
  state().sliderFocusNode = nullptr;
}

bool TvHomeFocusTracker::shouldAutofocusRow(const std::string& rowId) {
  const TrackerState& s = state();
  return !s.pageRowOrder || s.firstRowId == rowId;
}

bool TvHomeFocusTracker::isFocusedRowFirst() {
  const TrackerState& s = state();
  // The first test is needed because two empty optionals compare equal, which would answer true
  // when nothing is focused.
  return s.focusedRowId && s.focusedRowId == s.firstRowId;
}

bool TvHomeFocusTracker::focusSlider(QQuickItem* withinScope) {
  QQuickItem* slider = state().sliderFocusNode;
  if (!focusNodeReady(slider)) return false;
  // An item isn't its own ancestor, so passing the slider itself as the scope answers false.
  if (withinScope && !withinScope->isAncestorOf(slider)) return false;
  takeFocus(slider);
  return true;
}

// Focuses the first row's first card at once if it is ready. Otherwise it scrolls the page to its
// top and tries again a frame later; true then means the scroll was done, even if no card turns
// up.
bool TvHomeFocusTracker::focusPageStart() {
  TrackerState& s = state();
  QQuickItem* first = s.firstRowId ? firstNode(*s.firstRowId) : nullptr;
  if (focusNodeReady(first)) {
    takeFocus(first);
    return true;
  }
  QQuickItem* page = s.pageScrollController;
  if (!page || !page->window()) return false;
  flickable::jumpTo(page, Qt::Vertical, flickable::minExtent(page, Qt::Vertical));
  // The callback reads the state afresh instead of capturing a card, since rows may register,
  // unregister or be reset before the next frame.
  afterNextFrame(page, page, [] {
    const TrackerState& now = state();
    QQuickItem* card = now.firstRowId ? firstNode(*now.firstRowId) : nullptr;
    if (focusNodeReady(card)) takeFocus(card);
  });
  return true;
}

bool TvHomeFocusTracker::focusSectionStart() {
  TrackerState& s = state();
  if (!s.focusedRowId) return false;
  // A copy, because the remembered row can change before the deferred callback below runs.
  const std::string row = *s.focusedRowId;
  QQuickItem* first = firstNode(row);
  if (focusNodeReady(first)) {
    auto it = s.rowScrollControllers.find(row);
    QQuickItem* scroll = it == s.rowScrollControllers.end() ? nullptr : it->second.data();
    // At the row's start there is nothing to animate and focus moves at once. With a minimum of 0
    // and an offset of 480, the row first scrolls for kSectionScrollMs and the card takes focus
    // when that ends.
    if (scroll && scroll->window() &&
        flickable::offset(scroll, Qt::Horizontal) > flickable::minExtent(scroll, Qt::Horizontal)) {
      // The card may be destroyed during the animation; the weak pointer then reads null and the
      // callback does nothing.
      QPointer<QQuickItem> target = first;
      flickable::animateTo(scroll, Qt::Horizontal, flickable::minExtent(scroll, Qt::Horizontal),
                           std::chrono::milliseconds(kSectionScrollMs), QEasingCurve::OutCubic,
                           [target] {
                             if (focusNodeReady(target)) takeFocus(target);
                           });
    } else {
      takeFocus(first);
    }
    return true;
  }
  // Reached when the row's first card isn't ready, for example because it was destroyed. The
  // remembered card, if still in a window, then leads to the scroll view to rewind.
  QQuickItem* remembered = s.focusedNode;
  QQuickItem* scroll =
      remembered && remembered->window() ? flickable::enclosing(remembered) : nullptr;
  if (!scroll || !flickable::hasExtents(scroll, Qt::Horizontal)) return false;
  flickable::jumpTo(scroll, Qt::Horizontal, flickable::minExtent(scroll, Qt::Horizontal));
  QPointer<QQuickItem> card = remembered;
  // The first card may have registered by this frame and is looked up by row id. If it still isn't
  // ready, focus moves left from the remembered card instead.
  afterNextFrame(scroll, scroll, [row, card] {
    QQuickItem* firstCard = firstNode(row);
    if (focusNodeReady(firstCard)) {
      takeFocus(firstCard);
    } else if (card && card->window()) {
      focus::moveFocusFrom(card, TraversalDirection::left);
    }
  });
  return true;
}

void TvHomeFocusTracker::setPageScrollController(QQuickItem* flickable) {
  state().pageScrollController = flickable;
}

QQuickItem* TvHomeFocusTracker::pageScrollController() { return state().pageScrollController; }

void TvHomeFocusTracker::clearPageScrollController(QQuickItem* flickable) {
  if (state().pageScrollController == flickable) state().pageScrollController = nullptr;
}

// The node getters return raw pointers that are null once the item is gone, so a caller that keeps
// one for later needs its own QPointer.
std::optional<std::string> TvHomeFocusTracker::focusedRowId() { return state().focusedRowId; }
std::optional<int> TvHomeFocusTracker::focusedIndex() { return state().focusedIndex; }
QQuickItem* TvHomeFocusTracker::focusedNode() { return state().focusedNode; }
std::optional<std::string> TvHomeFocusTracker::firstRowId() { return state().firstRowId; }
QQuickItem* TvHomeFocusTracker::firstCard(const std::string& rowId) { return firstNode(rowId); }
QQuickItem* TvHomeFocusTracker::sliderNode() { return state().sliderFocusNode; }

// Row ids become UTF-8 strings here, and the tracker compares them exactly, including case.
void TvHomeFocusTrackerBridge::registerCard(QQuickItem* node, const QString& rowId, int index) {
  TvHomeFocusTracker::registerCard(node, rowId.toStdString(), index);
}
void TvHomeFocusTrackerBridge::registerFirstCard(QQuickItem* node, const QString& rowId) {
  TvHomeFocusTracker::registerFirstCard(node, rowId.toStdString());
}
void TvHomeFocusTrackerBridge::restoreFirstCard(QQuickItem* node, const QString& rowId) {
  TvHomeFocusTracker::restoreFirstCard(node, rowId.toStdString());
}
void TvHomeFocusTrackerBridge::registerSlider(QQuickItem* node) {
  TvHomeFocusTracker::registerSlider(node);
}
void TvHomeFocusTrackerBridge::markSliderFocused() { TvHomeFocusTracker::markSliderFocused(); }
void TvHomeFocusTrackerBridge::registerRowScrollController(const QString& rowId,
                                                           QQuickItem* flickable) {
  TvHomeFocusTracker::registerRowScrollController(rowId.toStdString(), flickable);
}
void TvHomeFocusTrackerBridge::setPageRowOrder(const QStringList& rowIds) {
  std::vector<std::string> ids;
  ids.reserve(static_cast<size_t>(rowIds.size()));
  // The order is kept, since the first id decides the page's first row.
  for (const QString& id : rowIds) ids.push_back(id.toStdString());
  TvHomeFocusTracker::setPageRowOrder(ids);
}
void TvHomeFocusTrackerBridge::unregister(QQuickItem* node) {
  TvHomeFocusTracker::unregister(node);
}
void TvHomeFocusTrackerBridge::resetRows() { TvHomeFocusTracker::resetRows(); }
void TvHomeFocusTrackerBridge::reset() { TvHomeFocusTracker::reset(); }
bool TvHomeFocusTrackerBridge::shouldAutofocusRow(const QString& rowId) const {
  return TvHomeFocusTracker::shouldAutofocusRow(rowId.toStdString());
}
bool TvHomeFocusTrackerBridge::isFocusedRowFirst() const {
  return TvHomeFocusTracker::isFocusedRowFirst();
}
bool TvHomeFocusTrackerBridge::focusSlider(QQuickItem* withinScope) {
  return TvHomeFocusTracker::focusSlider(withinScope);
}
bool TvHomeFocusTrackerBridge::focusPageStart() { return TvHomeFocusTracker::focusPageStart(); }
bool TvHomeFocusTrackerBridge::focusSectionStart() {
  return TvHomeFocusTracker::focusSectionStart();
}
void TvHomeFocusTrackerBridge::setPageScrollController(QQuickItem* flickable) {
  TvHomeFocusTracker::setPageScrollController(flickable);
}
void TvHomeFocusTrackerBridge::clearPageScrollController(QQuickItem* flickable) {
  TvHomeFocusTracker::clearPageScrollController(flickable);
}

}  // namespace ombrix
