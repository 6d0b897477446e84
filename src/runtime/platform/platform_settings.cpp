/*
 * Holds the process-wide settings; each setter emits `changed` only when the stored value differs.
 */
#include "runtime/platform/platform_settings.h"

#include <QLocale>

namespace ombrix {

PlatformSettings& PlatformSettings::instance() {
  static PlatformSettings settings;
  return settings;
}

void PlatformSettings::setAccessibleNavigation(bool on) {
  if (on == accessibleNavigation_) return;
  accessibleNavigation_ = on;
  emit changed();
}

void PlatformSettings::setReducedMotion(bool on) {
  if (on == reducedMotion_) return;
  reducedMotion_ = on;
  emit changed();
}

bool PlatformSettings::use24HourFormat() const {
  // A pattern such as "HH:mm" contains a capital H and gives true; "h:mm AP" does not.
  if (!use24HourFormat_) {
    use24HourFormat_ =
        QLocale::system().timeFormat(QLocale::ShortFormat).contains(QLatin1Char('H'));
  }
  return *use24HourFormat_;
}

void PlatformSettings::setUse24HourFormat(bool on) {
  // An optional still unset equals neither true nor false, so a first set before any read emits.
  if (use24HourFormat_ == on) return;
  use24HourFormat_ = on;
  emit changed();
}

}  // namespace ombrix
