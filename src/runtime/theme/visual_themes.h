#pragma once

#include "runtime/theme/theme_tokens.h"
#include "runtime/theme/visual_theme.h"

namespace ombrix {

// Everything a visual theme fixes: two palettes and its shape and motion.
struct VisualThemeSpec {
  Palette dark;
  Palette light;
  ShapeTokens shape;
  MotionTokens motion;
};

struct VisualThemes {
  // Total: every id has a spec.
  static const VisualThemeSpec& specFor(VisualThemeId id);
};

// The player's own palettes, used by its variant of `origin`.
extern const Palette kPlayerPaletteDark;
extern const Palette kPlayerPaletteLight;

}  // namespace ombrix
