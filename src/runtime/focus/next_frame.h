#pragma once

#include <functional>

class QObject;
class QQuickItem;

namespace ombrix {

// Runs `action` once after the next frame of `item`'s window has been
// drawn (layout is then done), on the UI thread; without a window, on the
// next turn of the event loop. Nothing runs when `context` is destroyed
// first. Callers re-check their target before acting.
void afterNextFrame(const QQuickItem* item, QObject* context, std::function<void()> action);

}  // namespace ombrix
