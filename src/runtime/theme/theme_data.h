#pragma once

#include <QColor>

#include "runtime/theme/text_theme.h"
#include "runtime/theme/theme_tokens.h"
#include "runtime/theme/tv_focus_border_color.h"
#include "runtime/theme/visual_theme.h"

namespace ombrix {

// The colour roles of the application, by the slot names views use.
struct ColorScheme {
  Argb primary, onPrimary, primaryContainer, onPrimaryContainer;
  Argb secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  Argb tertiary, onTertiary;
  Argb error, onError, errorContainer, onErrorContainer;
  Argb surface, onSurface, onSurfaceVariant;
  Argb surfaceDim, surfaceBright;
  Argb surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
      surfaceContainerHighest;
  Argb outline, outlineVariant, shadow;

  // Every colour linear in t.
  ColorScheme lerp(const ColorScheme& other, double t) const;
};

// Everything a view reads from the active theme.
struct ThemeData {
  VisualThemeId id = VisualThemeId::origin;
  Brightness brightness = Brightness::dark;
  bool playback = false;  // the player's variant
  ColorScheme scheme{};
  ThemeExtras extras{};
  ShapeTokens shape{};
  MotionTokens motion{};
  TextStyles text;
  double bodyHeight = 1.48;
  Argb focusColor = 0;          // white (dark) or black (light) at 32 %
  Argb scaffoldBackground = 0;  // pages and canvas
  // Text fields: the border of an idle field, the focused border width and
  // the content padding (horizontal, vertical).
  Argb fieldBorderColor = 0;
  double fieldFocusedBorderWidth = 2;
  double fieldPaddingHorizontal = 12;
  double fieldPaddingVertical = 10;
  // The focus-ring colour extension (none in the base themes).
  TvFocusBorderColor tvFocusBorder;

  // Between this theme (t = 0) and `other` (t = 1), as a theme change
  // animates: colours, sizes and the extensions by their own interpolation,
  // identity and brightness switching at t = 0.5.
  ThemeData lerp(const ThemeData& other, double t) const;
};

// Builds and caches the theme data of each visual theme; built data lives for
// the process, so the returned references stay valid. UI thread only.
struct ThemeBuilder {
  // The application's themes; both first prepare the player's fonts.
  static const ThemeData& dark(VisualThemeId id);
  static const ThemeData& light(VisualThemeId id);
  // The player's variant: seasonal ids become `origin`, whose palettes are
  // the player's own.
  static const ThemeData& playback(Brightness brightness, VisualThemeId id);
  static ThemeData build(Brightness brightness, VisualThemeId id, bool preservePlayback = false);
  // The body line height of a theme's text styles.
  static double bodyHeightFor(VisualThemeId id, bool preservePlayback = false);
  // How many theme data the caches have built in this process.
  static int buildCount();
};

}  // namespace ombrix
