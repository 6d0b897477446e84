/*
 * Derives the kit's flat colour set from the theme's scheme, extras and brightness, and picks the
 * switch thumb's colour from it.
 */
#include "runtime/theme/component_kit_theme.h"

namespace ombrix {

KitColors KitColors::fromTheme(const ThemeData& theme) {
  const ColorScheme& s = theme.scheme;
  const ThemeExtras& x = theme.extras;
  const bool dark = theme.brightness == Brightness::dark;
  // The braces zero the fields without a default and keep the hover and disabled factors from the
  // struct; a new field not assigned below would silently be 0.
  KitColors k{};
  k.background = x.background;
  k.border = x.strongOutline;
  k.card = x.card;
  k.destructive = s.error;
  k.destructiveForeground = s.onError;
  k.error = s.error;
  k.foreground = x.text;
  k.muted = x.raised;
  k.mutedForeground = x.mutedText;
  k.primary = s.primary;
  k.primaryForeground = s.onPrimary;
  k.secondary = x.raised;
  k.secondaryForeground = x.text;
  k.brightness = theme.brightness;
  k.lightSystemBars = dark;
  k.barrier = dark ? 0x7A000000u : 0x33000000u;  // 122/255 and 0.2 of black
  // Fixed for both brightnesses, unlike destructiveForeground, which follows the scheme although
  // both backgrounds are the scheme's error colour.
  k.errorForeground = 0xFFFAFAFAu;
  k.switchThumbOff = s.onSurfaceVariant;
  k.switchThumbOn = s.onPrimary;
  return k;
}

Argb KitColors::switchThumb(bool on, bool enabled) const {
  const Argb c = on ? switchThumbOn : switchThumbOff;
  // Only the disabled state goes through withOpacity, with a factor of 0.5 by default.
  return enabled ? c : withOpacity(c, disabledOpacity);
}

}  // namespace ombrix
