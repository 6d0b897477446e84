#pragma once

class QQuickItem;

namespace ombrix {

// Runs the event loop until no image under `root` is still loading (at most
// 5 s): pictures that decode off the UI thread can miss a fixed settle time.
void waitForImages(QQuickItem* root);

}  // namespace ombrix
