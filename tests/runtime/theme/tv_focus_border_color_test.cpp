// The focus-ring colour extension of the theme.
#include <gtest/gtest.h>

#include "runtime/theme/theme_data.h"
#include "runtime/theme/tv_focus_border_color.h"

namespace ombrix {
namespace {

TEST(TvFocusBorderColor, FallsBackToThePrimaryColourAndInterpolates) {
  ThemeData theme = ThemeBuilder::build(Brightness::dark, VisualThemeId::origin);
  EXPECT_FALSE(theme.tvFocusBorder.color);
  EXPECT_EQ(TvFocusBorderColor::of(theme), theme.scheme.primary);
  theme.tvFocusBorder.color = 0xFFFFFFFF;
  EXPECT_EQ(TvFocusBorderColor::of(theme), 0xFFFFFFFFu);

  const TvFocusBorderColor white{0xFFFFFFFF}, black{0xFF000000}, none{};
  EXPECT_EQ(white.lerp(black, 0.5).color, lerpArgb(0xFFFFFFFF, 0xFF000000, 0.5));
  // Towards its own colour when the other has none.
  EXPECT_EQ(white.lerp(none, 0.7).color, 0xFFFFFFFFu);
  // From none the other's colour fades in.
  EXPECT_EQ(none.lerp(black, 0.5).color, withOpacity(0xFF000000, 0.5));
  EXPECT_FALSE(none.lerp(none, 0.5).color);
}

}  // namespace
}  // namespace ombrix
