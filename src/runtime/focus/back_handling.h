#pragma once

#include <cstdint>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include "runtime/focus/focus_utilities.h"

class QKeyEvent;
class QQuickWindow;

// The router property needs the full type in the generated meta-object code.
Q_MOC_INCLUDE("runtime/router/router_model.h")

namespace ombrix {

class RouterModel;

// A step the back keys take before the router pops a page. A dialog (or any
// overlay) declares one that closes it while it is open; a page declares one
// that is its pop guard (the page refuses the pop and is told) or, on the
// first page, its own exit step (a quit or exit confirmation):
//
//   // in a dialog
//   BackStep { active: dialog.opened; onTriggered: dialog.reject() }
//   // in a page
//   BackStep { level: BackStep.Page; active: form.dirty; onTriggered: confirmDiscard.open() }
//
// On Escape or the remote's back key the most recently activated overlay
// step runs; without one, the most recently activated page step of the page
// in front; without one, the router pops. Each key press (repeats included)
// takes exactly one step.
//
// Thread affinity: the UI thread.
class BackStep : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(Level level READ level WRITE setLevel NOTIFY levelChanged)

 public:
  enum Level { Overlay, Page };
  Q_ENUM(Level)

  explicit BackStep(QObject* parent = nullptr);
  ~BackStep() override;

  bool active() const { return active_; }
  void setActive(bool active);
  Level level() const { return level_; }
  void setLevel(Level level);
  // Order of activation (larger: later); 0 while inactive.
  uint64_t activatedAt() const { return activatedAt_; }
  // The nearest item this step belongs to (through its parents), or null.
  QQuickItem* hostItem() const;
  // Runs the step.
  void trigger() { emit triggered(); }

  // Every step that exists, in creation order.
  static const std::vector<BackStep*>& all();

 signals:
  void triggered();
  void activeChanged();
  void levelChanged();

 private:
  bool active_ = true;
  Level level_ = Overlay;
  uint64_t activatedAt_ = 0;
};

// The application's back keys: "Escape" and the remote's back key, without
// modifiers, and the desktop's Alt+Left, key repeats included, that no item
// used. Lives once in the page
// wrapper, with the router and the page in front:
//
//   TVBackHandler { router: app.router; currentPage: stack.currentItem }
//
// Each key runs `back()` and is consumed, whether or not anything could go
// back (on the first page without an exit step nothing happens). A key
// pressed inside an open popup runs only the newest overlay step: it never
// pops the page under a dialog. Steps count only in this handler's window;
// page steps only inside `currentPage` (every page step when it is unset).
class TVBackHandler : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::RouterModel* router READ router WRITE setRouter NOTIFY routerChanged)
  Q_PROPERTY(
      QQuickItem* currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)

 public:
  explicit TVBackHandler(QQuickItem* parent = nullptr);
  ~TVBackHandler() override;

  RouterModel* router() const { return router_; }
  void setRouter(RouterModel* router);
  QQuickItem* currentPage() const { return currentPage_; }
  void setCurrentPage(QQuickItem* page);

  // The back action: the newest overlay step, else the newest step of the
  // page in front, else a router pop when one is possible. What ran.
  enum class Outcome { overlayStep, pageStep, popped, nothing };
  Outcome back();
  Q_INVOKABLE void goBack() { back(); }

  static bool isBackKey(const QKeyEvent& event);

 signals:
  void routerChanged();
  void currentPageChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  BackStep* newestStep(BackStep::Level level) const;
  void attach(QQuickWindow* window);
  void detach();

  QPointer<RouterModel> router_;
  QPointer<QQuickItem> currentPage_;
  QPointer<QQuickWindow> window_;
  QPointer<QQuickItem> content_;
  PopupKeyWatch popups_{this};
  QMetaObject::Connection focusConnection_;
};

}  // namespace ombrix
