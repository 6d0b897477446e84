#pragma once

#include <functional>

#include <QString>
#include <QVariantMap>

namespace ombrix {

// Renders a page of the update module with properties at a size as OUT/name.png.
using ShootPage = std::function<bool(const char* file, const QVariantMap& properties, int width,
                                     int height, const QString& name)>;

// "/settings/about" with an available update, idle and downloading, wide and narrow.
bool shootUpdatePages(const ShootPage& shoot);

}  // namespace ombrix
