#include "runtime/focus/next_frame.h"

#include <memory>

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace ombrix {

void afterNextFrame(const QQuickItem* item, QObject* context, std::function<void()> action) {
  QQuickWindow* window = item ? item->window() : nullptr;
  if (!window) {
    QTimer::singleShot(0, context, std::move(action));
    return;
  }
  // The frame signal may come from the render thread: queued to `context`,
  // and run once even when two frames were queued.
  auto connection = std::make_shared<QMetaObject::Connection>();
  auto done = std::make_shared<bool>(false);
  *connection = QObject::connect(
      window, &QQuickWindow::frameSwapped, context,
      [connection, done, action = std::move(action)] {
        QObject::disconnect(*connection);
        if (*done) return;
        *done = true;
        action();
      },
      Qt::QueuedConnection);
  window->update();
}

}  // namespace ombrix
