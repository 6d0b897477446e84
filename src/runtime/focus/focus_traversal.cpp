/*
 * Moves keyboard focus on arrow keys and keeps Tab inside wrapping scopes.
 * DirectionalFocusTraversal filters the window's events, where it notes the kind of input and
 * handles Tab, and the content item's and popups' events, where unused arrow keys arrive. An arrow
 * goes to moveFocus(), which searches the focused item's scope and then climbs outward; edgeOf()
 * decides at each scope whether the search leaves, stops or wraps. The chosen item is focused and
 * then scrolled into view. attach() and detach() must stay paired, as a change of window runs one
 * after the other.
 */
#include "runtime/focus/focus_traversal.h"

#include <algorithm>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTransform>

#include "runtime/focus/flickable_scroll.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

// The content item Qt Quick Controls gives a popup (a dialog, a menu).
constexpr const char* kPopupContentClass = "QQuickPopupItem";

}  // namespace

FocusTraversal* FocusTraversal::qmlAttachedProperties(QObject* object) {
  return new FocusTraversal(object);
}

void FocusTraversal::setEdge(Edge edge) {
  if (edge_ == edge) return;
  edge_ = edge;
  emit edgeChanged();
}

FocusTraversal::Edge FocusTraversal::edgeOf(const QQuickItem* scope) {
  if (!scope) return Leave;
  // `false` looks the attached object up without creating one, so asking about a scope leaves it
  // untouched. Without one, popup content keeps focus inside and other scopes let it leave.
  auto* attached = qobject_cast<FocusTraversal*>(
      qmlAttachedPropertiesObject<FocusTraversal>(const_cast<QQuickItem*>(scope), false));
  if (attached) return attached->edge();
  return scope->inherits(kPopupContentClass) ? Stop : Leave;
}

namespace focus {

bool isPopupContent(const QObject* object) {
  return object && object->inherits(kPopupContentClass);
}

std::vector<QQuickItem*> enclosingPopups(const QQuickItem* item) {
  std::vector<QQuickItem*> popups;
  for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
    if (isPopupContent(p)) popups.push_back(p);
  }
  // Put in front so that the list runs from the innermost popup outward, starting with the item
  // itself if it is one.
  if (isPopupContent(item)) popups.insert(popups.begin(), const_cast<QQuickItem*>(item));
  return popups;
}

bool canTakeFocus(const QQuickItem* item) {
  return item && item->window() && item->isVisible() && item->isEnabled() &&
         item->activeFocusOnTab() && item->width() > 0 && item->height() > 0;
}

// Where no focus scope encloses the item, this gives the topmost ancestor; null means the item is
// null or has no parent. Callers climb by passing the result back in.
QQuickItem* enclosingScope(const QQuickItem* item) {
  if (!item) return nullptr;
  QQuickItem* p = item->parentItem();
  while (p && !p->isFocusScope() && p->parentItem()) p = p->parentItem();
  return p;
}

bool contains(const QQuickItem* ancestor, const QQuickItem* item) {
  return ancestor && item && (ancestor == item || ancestor->isAncestorOf(item));
}

QRectF sceneRect(const QQuickItem* item) {
  // Position and size are in the parent's coordinates, so they are mapped from the parent; a scale
  // or rotation set on the item itself is not included.
  const QRectF own(item->x(), item->y(), item->width(), item->height());
  return item->parentItem() ? item->parentItem()->mapRectToScene(own) : own;
}

namespace {

void collectUnder(QQuickItem* parent, const QQuickItem* exclude, Focusables& out) {
  // Siblings share their parent's transform to the scene: computed once.
  bool haveTransform = false;
  QTransform toScene;
  const QList<QQuickItem*> children = parent->childItems();
  for (QQuickItem* child : children) {
    // Opacity is tested apart because isVisible() does not reflect it; the whole subtree is
    // skipped.
    if (!child->isVisible() || !child->isEnabled() || child->opacity() <= 0) continue;
    if (child->activeFocusOnTab()) {
      // A focusable item is a leaf for arrow moves: what it holds is
      // reached with Tab or the pointer.
      if (child != exclude && child->width() > 0 && child->height() > 0) {
        if (!haveTransform) {
          toScene = parent->itemTransform(nullptr, nullptr);
          haveTransform = true;
        }
        // `items` and `rects` grow together: an index found in the rectangles selects the item.
        out.items.push_back(child);
        out.rects.push_back(
            toScene.mapRect(QRectF(child->x(), child->y(), child->width(), child->height())));
      }
      continue;
    }
    collectUnder(child, exclude, out);
  }
}

}  // namespace

// Appends to `out`; a caller that reuses one must clear it first.
void collectFocusables(QQuickItem* root, const QQuickItem* exclude, Focusables& out) {
  if (!root || !root->isVisible() || !root->isEnabled()) return;
  collectUnder(root, exclude, out);
}

void focusItem(QQuickItem* target, Qt::FocusReason reason) {
  if (!target) return;
  target->forceActiveFocus(reason);
  flickable::reveal(target);
}

// True means the key is used up, not that focus moved: a Stop edge, or a Wrap edge without a
// target, returns true with focus unchanged.
bool moveFocusFrom(QQuickItem* from, TraversalDirection direction) {
  if (!from || !from->window()) return false;
  QQuickItem* root = from->window()->contentItem();
  const QRectF origin = sceneRect(from);
  // Kept between moves: large lists are not allocated (and faulted in) anew
  // for every key.
  static Focusables found;
  for (QQuickItem* scope = enclosingScope(from); scope; scope = enclosingScope(scope)) {
    found.items.clear();
    found.rects.clear();
    collectFocusables(scope, from, found);
    if (auto i = nearestInDirection(origin, found.rects, direction)) {
      // Nothing may read `found` after this call: it is shared between moves, and handlers of the
      // focus change could start another.
      focusItem(found.items[*i]);
      return true;
    }
    const FocusTraversal::Edge edge = FocusTraversal::edgeOf(scope);
    if (edge == FocusTraversal::Stop) return true;
    if (edge == FocusTraversal::Wrap) {
      if (auto i = wrapTarget(origin, found.rects, direction)) focusItem(found.items[*i]);
      return true;
    }
    if (scope == root || !scope->parentItem()) return false;
  }
  return false;
}

// Tells whether an arrow press should be held back because the focus child of the focused scope,
// or of the scope around the focused item, is not laid out yet. A scope without a focus child does
// not wait.
bool tvMoveWaitsForLayout(const QQuickItem* focused) {
  if (!focused) return false;
  const QQuickItem* scope = focused->isFocusScope() ? focused : enclosingScope(focused);
  const QQuickItem* child = scope ? scope->scopedFocusItem() : nullptr;
  return child && !hasLaidOutTvFocusTarget(child);
}

bool focusFirstIn(QQuickItem* root) {
  Focusables found;
  collectFocusables(root, nullptr, found);
  auto i = firstInReadingOrder(found.rects, QGuiApplication::layoutDirection());
  if (!i) return false;
  focusItem(found.items[*i]);
  return true;
}

bool moveFocus(QQuickWindow* window, TraversalDirection direction) {
  if (!window) return false;
  QQuickItem* focused = window->activeFocusItem();
  // Nothing focused, or only a scope without a focused item inside: the
  // first item in reading order there.
  if (!focused || focused == window->contentItem() ||
      (focused->isFocusScope() && !focused->activeFocusOnTab())) {
    if (focusFirstIn(focused ? focused : window->contentItem())) return true;
    // A scope other than the content item with nothing to focus inside becomes the starting point
    // itself, so the move can still leave it.
    if (!focused || focused == window->contentItem()) return false;
  }
  return moveFocusFrom(focused, direction);
}

}  // namespace focus

DirectionalFocusTraversal::DirectionalFocusTraversal(QQuickItem* parent) : QQuickItem(parent) {}

DirectionalFocusTraversal::~DirectionalFocusTraversal() { detach(); }

void DirectionalFocusTraversal::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemSceneChange) {
    detach();
    if (data.window) attach(data.window);
  }
  QQuickItem::itemChange(change, data);
}

void DirectionalFocusTraversal::attach(QQuickWindow* window) {
  window_ = window;
  content_ = window->contentItem();
  window->installEventFilter(this);
  content_->installEventFilter(this);
  focusConnection_ = connect(window, &QQuickWindow::activeFocusItemChanged, this, [this] {
    popups_.follow(window_ ? window_->activeFocusItem() : nullptr);
    // After a click, wheel turn or touch the view stays put; revealing then would scroll the
    // content under the pointer.
    if (lastInputWasKey_ && window_) flickable::reveal(window_->activeFocusItem());
  });
}

void DirectionalFocusTraversal::detach() {
  if (window_) window_->removeEventFilter(this);
  if (content_) content_->removeEventFilter(this);
  popups_.clear();
  disconnect(focusConnection_);
  window_ = nullptr;
  content_ = nullptr;
}

bool DirectionalFocusTraversal::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::KeyPress:
        // Set before the key reaches an item, so a focus change it causes is already seen as
        // key-driven.
        lastInputWasKey_ = true;
        return containTab(static_cast<QKeyEvent*>(event));
      case QEvent::MouseButtonPress:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
        lastInputWasKey_ = false;
        break;
      default:
        break;
    }
    return false;
  }
  // Keys no item used end at the content item, or at the popup they were
  // pressed in (which would keep them).
  if ((watched == content_ || focus::isPopupContent(watched)) &&
      event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const auto direction = arrowDirection(key->key());
    // Arrow keys can carry the keypad modifier, which must not make them count as modified.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (direction && modifiers == Qt::NoModifier && PlatformUtils::isTVCached() &&
        focus::tvMoveWaitsForLayout(window_->activeFocusItem())) {
      // Consumed without moving, ahead of moveFocus(), which would search by rectangles that may
      // not be final.
      key->accept();
      return true;
    }
    if (direction && modifiers == Qt::NoModifier && focus::moveFocus(window_, *direction)) {
      key->accept();
      return true;
    }
  }
  return false;
}

bool DirectionalFocusTraversal::containTab(QKeyEvent* event) {
  const int key = event->key();
  if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
  if (!focused) return false;
  QQuickItem* scope = focus::enclosingScope(focused);
  // Looks for the nearest Wrap scope, passing Stop and Leave ones; without one the key is left to
  // Qt.
  while (scope && FocusTraversal::edgeOf(scope) != FocusTraversal::Wrap) {
    if (!scope->parentItem()) return false;
    scope = focus::enclosingScope(scope);
  }
  if (!scope) return false;
  const bool forward = key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
  QQuickItem* next = focused->nextItemInFocusChain(forward);
  if (focus::contains(scope, next)) return false;  // Qt's own step stays inside
  // Qt's chain runs through the whole window: follow it round until it
  // comes back into the scope.
  for (int steps = 0; next && next != focused && steps < 100000; ++steps) {
    // The scope itself also counts as contained, but focusing it would not pick an item inside.
    // The walk ends on coming back to the focused item or at the step limit.
    if (focus::contains(scope, next) && next != scope) {
      focus::focusItem(next, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      event->accept();
      return true;
    }
    next = next->nextItemInFocusChain(forward);
  }
  event->accept();
  return true;  // nothing else inside: focus stays
}

}  // namespace ombrix
