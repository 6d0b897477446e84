#pragma once

#include "core/theme/ombrix_theme_tokens.h"
#include "core/theme/ombrix_visual_theme.h"

namespace ombrix {

// Everything a visual theme fixes: two palettes and its shape and motion.
struct OmbrixVisualThemeSpec {
  OmbrixPalette dark;
  OmbrixPalette light;
  OmbrixShapeTokens shape;
  OmbrixMotionTokens motion;
};

struct OmbrixVisualThemes {
  // Total: every id has a spec.
  static const OmbrixVisualThemeSpec& specFor(OmbrixVisualThemeId id);
};

// The player's own palettes, used by its variant of `origin`.
extern const OmbrixPalette kPlayerPaletteDark;
extern const OmbrixPalette kPlayerPaletteLight;

}  // namespace ombrix
