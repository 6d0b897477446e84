/*
 * Decides what a back press does: it triggers the newest active overlay step, else the newest step
 * of the current page, else pops the router. Steps enter themselves in one shared list, and a
 * running counter records which was activated last. The handler follows its item from window to
 * window and filters key presses at the window's content item and at popup content.
 */
#include "runtime/focus/back_handling.h"

#include <algorithm>

#include <QKeyEvent>
#include <QQuickWindow>

#include "runtime/focus/focus_traversal.h"
#include "runtime/focus/key_names.h"
#include "runtime/router/router_model.h"

namespace ombrix {

namespace {

// A static inside the function exists from the first call, whatever order other statics are built
// in. The pointers do not own their steps; each step removes itself on destruction.
std::vector<BackStep*>& registry() {
  static std::vector<BackStep*> steps;
  return steps;
}

// Numbers start at 1, which leaves 0 for a step that was switched off.
uint64_t nextActivation() {
  static uint64_t counter = 0;
  return ++counter;
}

}  // namespace

BackStep::BackStep(QObject* parent) : QObject(parent), activatedAt_(nextActivation()) {
  registry().push_back(this);
}

BackStep::~BackStep() { std::erase(registry(), this); }

const std::vector<BackStep*>& BackStep::all() { return registry(); }

void BackStep::setActive(bool active) {
  // Setting the same state again keeps the old number, so a repeated call does not move a step
  // ahead. Switching off and on does: with A at 3 and B at 4, A returns as 5 and goes first.
  if (active_ == active) return;
  active_ = active;
  activatedAt_ = active ? nextActivation() : 0;
  emit activeChanged();
}

void BackStep::setLevel(Level level) {
  if (level_ == level) return;
  level_ = level;
  emit levelChanged();
}

// Finds the nearest visual item among the parents, or null when the step hangs under none.
QQuickItem* BackStep::hostItem() const {
  for (QObject* p = parent(); p; p = p->parent()) {
    if (auto* item = qobject_cast<QQuickItem*>(p)) return item;
  }
  return nullptr;
}

TVBackHandler::TVBackHandler(QQuickItem* parent) : QQuickItem(parent) {}

TVBackHandler::~TVBackHandler() { detach(); }

void TVBackHandler::setRouter(RouterModel* router) {
  if (router_ == router) return;
  router_ = router;
  emit routerChanged();
}

void TVBackHandler::setCurrentPage(QQuickItem* page) {
  if (currentPage_ == page) return;
  currentPage_ = page;
  emit currentPageChanged();
}

bool TVBackHandler::isBackKey(const QKeyEvent& event) {
  // Lock keys and the keypad flag do not count as modifiers.
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  // The desktop's back: Alt+Left, as in a browser.
  if (event.key() == Qt::Key_Left && modifiers == Qt::AltModifier) return true;
  // The prefix is needed because the member of the same name hides the free function. Such keys
  // count only without modifiers.
  if (!ombrix::isBackKey(logicalKey(event.key(), false))) return false;
  return modifiers == Qt::NoModifier;
}

BackStep* TVBackHandler::newestStep(BackStep::Level level) const {
  BackStep* newest = nullptr;
  for (BackStep* step : BackStep::all()) {
    if (!step->active() || step->level() != level) continue;
    QQuickItem* host = step->hostItem();
    // A step is skipped only when it is known to be in another window; one without a host or a
    // window stays eligible.
    if (window_ && host && host->window() && host->window() != window_) continue;
    // With a current page set, a page step must sit on it or inside it. With none set, page steps
    // are not limited this way.
    if (level == BackStep::Page && currentPage_ &&
        !(host && (host == currentPage_ || currentPage_->isAncestorOf(host)))) {
      continue;
    }
    if (!newest || step->activatedAt() > newest->activatedAt()) newest = step;
  }
  return newest;
}

TVBackHandler::Outcome TVBackHandler::back() {
  if (BackStep* step = newestStep(BackStep::Overlay)) {
    step->trigger();
    return Outcome::overlayStep;
  }
  if (BackStep* step = newestStep(BackStep::Page)) {
    step->trigger();
    return Outcome::pageStep;
  }
  if (router_ && router_->canPop()) {
    router_->pop();
    return Outcome::popped;
  }
  return Outcome::nothing;
}

void TVBackHandler::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemSceneChange) {
    // The old window's filter and connection are removed first, also when the item leaves a scene
    // and there is no new window.
    detach();
    if (data.window) attach(data.window);
  }
  QQuickItem::itemChange(change, data);
}

void TVBackHandler::attach(QQuickWindow* window) {
  window_ = window;
  content_ = window->contentItem();
  content_->installEventFilter(this);
  focusConnection_ = connect(window, &QQuickWindow::activeFocusItemChanged, this, [this] {
    popups_.follow(window_ ? window_->activeFocusItem() : nullptr);
  });
  popups_.follow(window->activeFocusItem());
}

void TVBackHandler::detach() {
  if (content_) content_->removeEventFilter(this);
  popups_.clear();
  disconnect(focusConnection_);
  window_ = nullptr;
  content_ = nullptr;
}

bool TVBackHandler::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (!isBackKey(*key)) return false;
  // Keys no item used end at the content item; inside a popup, at the
  // popup (which would keep them).
  if (watched == content_) {
    back();
  } else if (focus::isPopupContent(watched)) {
    // Inside a popup only overlay steps run, so back does not change the page or the route behind
    // it.
    if (BackStep* step = newestStep(BackStep::Overlay)) step->trigger();
  } else {
    return false;
  }
  // The key is consumed even when no step ran and nothing could be popped.
  key->accept();
  return true;
}

}  // namespace ombrix
