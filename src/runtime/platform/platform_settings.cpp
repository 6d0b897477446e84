#include "runtime/platform/platform_settings.h"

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

}  // namespace ombrix
