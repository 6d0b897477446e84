#pragma once

#include <functional>

#include <QString>
#include <QVariantMap>

namespace ombrix {

class DateTime;
class FakeClock;

// A fake clock starting at `start` that lives until the tool exits. A shot's
// container may leave backend requests in flight (there is no backend here);
// they end during a later shot and still read the clock they were sent with.
FakeClock& shotClock(const DateTime& start);

// Renders a QML file with properties at a size as OUT/name.png, first
// opening the popup the root item has under `popup` (when given).
using ShootFile = std::function<bool(const QString& path, const QVariantMap& properties, int width,
                                     int height, const QString& name, const char* popup)>;

// Fills the shared image cache with the picker's generated avatars, so the
// grid draws without a network. Call before any view uses the cache.
void warmAvatarCache();

// The avatars, the picker, the PIN dialog (unlock, with an error, reset) and
// the edit dialog, wide and narrow.
bool shootProfileViews(const ShootFile& shoot);

}  // namespace ombrix
