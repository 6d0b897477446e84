#pragma once

#include <optional>

#include <QString>

namespace ombrix {

// The desktop's accessibility settings the views follow: stronger contrast
// and no decorative motion.
struct DesktopAccessibility {
  bool highContrast = false;
  bool reducedMotion = false;
  bool operator==(const DesktopAccessibility&) const = default;
};

// From the desktop's answers: GNOME's "high-contrast" and "enable-animations"
// keys as gsettings prints them ("true", "false"; none when unreadable) and
// the GTK_THEME variable (a theme named for high contrast counts as on).
DesktopAccessibility desktopAccessibilityFrom(const std::optional<QString>& highContrast,
                                              const std::optional<QString>& enableAnimations,
                                              const QString& gtkTheme);

// Reads the settings of the running desktop, once, at start. A desktop
// without gsettings answers the defaults; each read gives up after a second.
DesktopAccessibility readDesktopAccessibility();

}  // namespace ombrix
