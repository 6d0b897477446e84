#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>

namespace ombrix {

// The key map of the list dialogs on TV: while `active`, auto-repeated
// presses of Select, Enter, numpad Enter and Space in `window` are dropped
// before any control sees them, so holding the remote's OK key activates
// the focused button once; the first press of Select activates the focused
// control as Enter does.
//
// Thread affinity: the UI thread.
class ListDialogKeyGuard : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY changed)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)

 public:
  explicit ListDialogKeyGuard(QObject* parent = nullptr) : QObject(parent) {}
  ~ListDialogKeyGuard() override;

  QQuickWindow* window() const { return window_; }
  void setWindow(QQuickWindow* window);
  bool active() const { return active_; }
  void setActive(bool active);

  // Whether the key event `event` is a repeat the guard drops.
  static bool dropsRepeat(const QEvent* event);

 signals:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void apply();

  QPointer<QQuickWindow> window_;
  QPointer<QQuickWindow> filtered_;
  bool active_ = false;
};

}  // namespace ombrix
