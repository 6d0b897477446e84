#pragma once

#include "runtime/theme/theme_data.h"

namespace ombrix {

// The component kit's colour set, derived from the active theme: the kit's
// controls (buttons, switches, sliders, tabs, toasts…) draw with these.
struct KitColors {
  Argb background;             // extras background
  Argb border;                 // extras strongOutline
  Argb card;                   // extras card
  Argb destructive;            // scheme error
  Argb destructiveForeground;  // scheme onError
  Argb error;                  // scheme error
  Argb foreground;             // extras text
  Argb muted;                  // extras raised
  Argb mutedForeground;        // extras mutedText
  Argb primary;                // scheme primary
  Argb primaryForeground;      // scheme onPrimary
  Argb secondary;              // extras raised
  Argb secondaryForeground;    // extras text
  Brightness brightness;
  bool lightSystemBars;  // light status-bar content (over a dark theme)
  Argb barrier;          // behind modal surfaces
  Argb errorForeground;
  double hoverLighten = 0.075;
  double hoverDarken = 0.05;
  double disabledOpacity = 0.5;
  // The switch thumb: off, on; their disabled forms take `disabledOpacity`.
  Argb switchThumbOff;
  Argb switchThumbOn;

  static KitColors fromTheme(const ThemeData& theme);
  // The thumb colour of a switch in that state.
  Argb switchThumb(bool on, bool enabled) const;

  friend bool operator==(const KitColors&, const KitColors&) = default;
};

}  // namespace ombrix
