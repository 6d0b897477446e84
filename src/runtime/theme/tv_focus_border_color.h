#pragma once

#include <optional>

#include "runtime/theme/theme_tokens.h"

namespace ombrix {

struct ThemeData;

// The theme extension that colours every focus ring of the remote-control
// toolkit. The base themes carry none, so rings use the primary colour; a
// subtree's theme (the player's, the smart search's) may set its own.
struct TvFocusBorderColor {
  std::optional<Argb> color;

  // The extension's colour in `theme`, else its primary colour.
  static Argb of(const ThemeData& theme);
  // Towards `other`'s colour (towards its own when `other` has none; from
  // none, `other`'s colour fades in with t).
  TvFocusBorderColor lerp(const TvFocusBorderColor& other, double t) const;

  bool operator==(const TvFocusBorderColor&) const = default;
};

}  // namespace ombrix
