#pragma once

#include <functional>

#include <QQuickItem>
#include <QString>
#include <QVariantMap>

namespace ombrix {

// Renders a QML file as OUT/name.png, running `prepare` on its root item
// once it is shown (and letting the scene settle again).
using ShootPrepared =
    std::function<bool(const QString& path, const QVariantMap& properties, int width, int height,
                       const QString& name, const std::function<void(QQuickItem*)>& prepare)>;

// The recordings screen with every job status on both tabs, its schedule,
// conflict, rule-edit and settings dialogs, wide and narrow, and the screen
// in TV mode.
bool shootRecordingViews(const ShootPrepared& shoot);

}  // namespace ombrix
