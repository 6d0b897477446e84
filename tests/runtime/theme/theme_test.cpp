/*
 * Checks the path from a visual theme's id to the values a view reads. VisualThemes supplies
 * palettes, shapes and motion; ThemeExtras and ThemeBuilder turn them into full theme data,
 * TextTheme adds the type scale, and the shared Theme object exposes the applied result as
 * properties. Many expectations are fixed numbers, so a deliberate change of design has to be made
 * here as well. Theme is shared by the process, and the test that switches it ends on origin dark.
 */
#include "runtime/theme/theme.h"

#include <gtest/gtest.h>

#include <QVariant>
#include <cmath>

#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/visual_theme_localization.h"
#include "runtime/theme/visual_themes.h"

namespace ombrix {
namespace {

using Id = VisualThemeId;
using namespace std::chrono_literals;

TEST(VisualThemes, EveryIdHasASpecWithItsOwnPalettes) {
  // Casting the index relies on the ids being numbered from 0 without gaps.
  for (int i = 0; i < kOmbrixVisualThemeCount; ++i) {
    const auto& spec = VisualThemes::specFor(static_cast<Id>(i));
    EXPECT_EQ(spec.shape.focusBorderWidth, 3.0);
    // The top byte is the alpha: 0x4D is 77 of 255, about 30 %.
    EXPECT_EQ(spec.dark.accentGlow >> 24, 0x4Du);
  }
  const auto& origin = VisualThemes::specFor(Id::origin);
  EXPECT_EQ(origin.dark.background, 0xFF090A0Cu);
  EXPECT_EQ(origin.light.background, 0xFFECECF0u);
  EXPECT_EQ(origin.shape, (ShapeTokens{8, 12, 16, 3.0}));
  EXPECT_EQ(VisualThemes::specFor(Id::graphite).shape, (ShapeTokens{8, 10, 12, 3.0}));
  EXPECT_EQ(VisualThemes::specFor(Id::abyss).motion,
            (MotionTokens{140ms, 220ms, 320ms, {0.22, 1.0, 0.36, 1.0}}));
  EXPECT_EQ(VisualThemes::specFor(Id::patina).dark.accentGlow, 0x4DFF5EDBu);
  EXPECT_EQ(VisualThemes::specFor(Id::spring).light.accent, 0xFF913C5Cu);
  EXPECT_EQ(kPlayerPaletteDark.surface, 0xFF221F1Cu);
}

TEST(ThemeExtras, ComeFromThePaletteWithStatusColoursByBrightness) {
  const auto& dark = VisualThemes::specFor(Id::origin).dark;
  const auto x = ThemeExtras::fromPalette(dark, Brightness::dark);
  EXPECT_EQ(x.background, 0xFF090A0Cu);
  EXPECT_EQ(x.text, 0xFFFAFAFCu);
  EXPECT_EQ(x.accentGlow, 0x4DF5F5F7u);
  EXPECT_EQ(x.cardAlt, 0xFF1C1D22u);
  EXPECT_EQ(x.success, 0xFF6EBA85u);
  // A dark palette is paired with light brightness on purpose. The status colours must follow the
  // brightness, while text and card still come from the palette.
  const auto y = ThemeExtras::fromPalette(dark, Brightness::light);
  EXPECT_EQ(y.success, 0xFF378A56u);
  EXPECT_EQ(y.warning, 0xFFA76E2Cu);
  EXPECT_EQ(y.danger, 0xFFA63220u);
  EXPECT_EQ(y.text, x.text);
  EXPECT_EQ(y.card, x.card);
  // The fallbacks are origin's extras but for the two alternates.
  auto fallback = ThemeExtras::fallbackDark;
  EXPECT_EQ(fallback.cardAlt, 0xFF202127u);
  // With the two alternates copied over, comparing the whole object proves that no other field
  // differs.
  fallback.cardAlt = x.cardAlt;
  fallback.raisedHighAlt = x.raisedHighAlt;
  EXPECT_EQ(fallback, x);
  EXPECT_EQ(ThemeExtras::fallbackLight.raisedHighAlt, 0xFFF0F0F4u);
}

TEST(Tokens, InterpolateAsAnimationsNeed) {
  const auto& origin = VisualThemes::specFor(Id::origin).motion;
  const auto& abyss = VisualThemes::specFor(Id::abyss).motion;
  // Halfway between origin's 120, 200 and 300 ms and abyss's 140, 220 and 320 ms.
  const auto half = origin.lerp(abyss, 0.5);
  EXPECT_EQ(half.durationShort, 130ms);
  EXPECT_EQ(half.durationMedium, 210ms);
  EXPECT_EQ(half.durationLong, 310ms);
  EXPECT_EQ(half.curve, abyss.curve);
  // The curve is not blended but switches from one to the other at 0.5, so 0.49 still gives the
  // first.
  EXPECT_EQ(origin.lerp(abyss, 0.49).curve, origin.curve);
  // NaN must end on the target curve; a comparison with NaN is false, so turning the test for the
  // halfway point around would change this result.
  EXPECT_EQ(origin.lerp(abyss, std::nan("")).curve, abyss.curve);
  const MotionTokens one{1us, 1us, 1us, origin.curve};
  const MotionTokens two{2us, 2us, 2us, origin.curve};
  // 1.5 µs has to round to 2, where a plain integer conversion would cut it to 1.
  EXPECT_EQ(one.lerp(two, 0.5).durationShort, 2us);
  EXPECT_EQ(ShapeTokens({8, 12, 16, 3}).lerp({10, 14, 16, 1}, 0.5), (ShapeTokens{9, 13, 16, 2}));
  // Each colour channel reaches 127.5 and rounds up to 0x80, while the alpha stays at 0xFF.
  EXPECT_EQ(lerpArgb(0xFF000000, 0xFFFFFFFF, 0.5), 0xFF808080u);
  // With the flag set, a 200 ms animation takes no time at all.
  EXPECT_EQ(MotionTokens::resolve(true, 200ms), 0us);
  EXPECT_EQ(MotionTokens::resolve(false, 200ms), 200ms);
}

TEST(ThemeBuilder, BuildsTheColourSchemeFromThePalette) {
  const auto& light = ThemeBuilder::light(Id::origin);
  EXPECT_EQ(light.scheme.primary, 0xFF202127u);
  EXPECT_EQ(light.scheme.onPrimary, 0xFFFFFFFFu);
  EXPECT_EQ(light.scaffoldBackground, 0xFFF5F5F7u);
  EXPECT_EQ(light.extras.card, 0xFFFFFFFFu);
  EXPECT_EQ(light.focusColor, 0x52000000u);
  for (int i = 0; i < kOmbrixVisualThemeCount; ++i) {
    const auto id = static_cast<Id>(i);
    EXPECT_EQ(ThemeBuilder::dark(id).scheme.error, 0xFFCD4A2Cu);
    EXPECT_EQ(ThemeBuilder::dark(id).extras.danger, 0xFFCD4A2Cu);
    EXPECT_EQ(ThemeBuilder::light(id).scheme.error, 0xFFA63220u);
  }
  // Comparing addresses shows that the theme is built once and shared, so a caller can hold on to
  // the reference.
  EXPECT_EQ(&ThemeBuilder::dark(Id::iris), &ThemeBuilder::dark(Id::iris));
  EXPECT_NE(&ThemeBuilder::dark(Id::iris), &ThemeBuilder::light(Id::iris));
  // The idle field border lies 18 % of the way from the outline to the muted text.
  EXPECT_EQ(ThemeBuilder::dark(Id::origin).fieldBorderColor,
            lerpArgb(0xFF626570, 0xFFB5B7BF, 0.18));
}

TEST(ThemeBuilder, PlayerVariantUsesThePlayerPalettesAndFonts) {
  const auto& seasonal = ThemeBuilder::playback(Brightness::dark, Id::halloween);
  // In dark playback halloween and origin share one object, built on the player's own palette.
  EXPECT_EQ(&seasonal, &ThemeBuilder::playback(Brightness::dark, Id::origin));
  EXPECT_EQ(seasonal.scheme.surface, 0xFF221F1Cu);
  EXPECT_EQ(seasonal.text.bodyMedium.family, "Onest");
  EXPECT_EQ(seasonal.text.bodyMedium.lineHeight, 1.55);
  EXPECT_EQ(seasonal.text.displayLarge.family, "BricolageGrotesque");
  EXPECT_EQ(seasonal.text.displayLarge.lineHeight, 0.95);
  const auto& graphite = ThemeBuilder::playback(Brightness::light, Id::graphite);
  // graphite, in contrast, keeps the surface of its own palette during playback.
  EXPECT_EQ(graphite.scheme.surface, VisualThemes::specFor(Id::graphite).light.surface);
  EXPECT_EQ(graphite.fieldPaddingHorizontal, 16);
  EXPECT_EQ(graphite.fieldPaddingVertical, 14);
  EXPECT_EQ(graphite.fieldFocusedBorderWidth, 1.5);
}

TEST(TextTheme, StylesFollowTheTypeScale) {
  // The last argument is the line height of running text: bodies and titles take it over, as
  // titleSmall shows, while the display and small label styles keep their own.
  const auto t = TextTheme::build(false, Qt::white, 1.48);
  EXPECT_EQ(t.displayLarge.pixelSize, 64);
  EXPECT_EQ(t.displayLarge.weight, 700);
  EXPECT_EQ(t.displayLarge.letterSpacing, -2.2);
  EXPECT_EQ(t.displayLarge.lineHeight, 1.05);
  EXPECT_EQ(t.displaySmall.lineHeight, 1.15);  // the display base's height
  EXPECT_EQ(t.headlineLarge.pixelSize, 22);
  EXPECT_EQ(t.headlineLarge.family, "PlusJakartaSans");
  EXPECT_EQ(t.titleSmall.pixelSize, 15);
  EXPECT_EQ(t.titleSmall.lineHeight, 1.48);
  EXPECT_EQ(t.bodySmall.weight, 400);
  EXPECT_EQ(t.labelLarge.letterSpacing, 0.08);
  EXPECT_EQ(t.labelSmall.lineHeight, 1.2);
  EXPECT_EQ(t.bodyMedium.color, QColor(Qt::white));
  // The running text's line height also differs by theme, so it has to be passed on from the theme
  // and not fixed in the type scale.
  EXPECT_EQ(ThemeBuilder::dark(Id::abyss).text.bodyMedium.lineHeight, 1.58);
  EXPECT_EQ(ThemeBuilder::dark(Id::iris).text.bodyMedium.lineHeight, 1.52);
  EXPECT_EQ(ThemeBuilder::dark(Id::winter).text.bodyMedium.lineHeight, 1.55);
  const auto p = TextTheme::build(true, Qt::white, 1.55);
  EXPECT_EQ(p.displayMedium.weight, 600);
  EXPECT_EQ(p.headlineLarge.letterSpacing, -0.33);
  const auto glyph = TextTheme::displayGlyph(Qt::white, 40);
  EXPECT_EQ(glyph.letterSpacing, -2.0);
  EXPECT_EQ(glyph.lineHeight, 1.0);
  auto tab = TextTheme::tabular(t.bodySmall);
  EXPECT_TRUE(tab.tabularFigures);
  // Clearing the flag must give back the original style, which shows that tabular() changes
  // nothing else.
  tab.tabularFigures = false;
  EXPECT_EQ(tab, t.bodySmall);
}

TEST(Theme, QmlObjectFollowsTheAppliedTheme) {
  auto& theme = Theme::instance();
  int changes = 0;
  QObject::connect(&theme, &ThemeProperties::changed, [&] { ++changes; });
  theme.apply(Id::origin, Brightness::light);
  // One apply() must send one signal, however many properties it changes.
  EXPECT_EQ(changes, 1);
  // Properties are read by name, as QML does, so a renamed property fails here even if the C++
  // still compiles.
  EXPECT_EQ(theme.property("primary").value<QColor>(), QColor::fromRgba(0xFF202127));
  EXPECT_EQ(theme.property("card").value<QColor>(), QColor::fromRgba(0xFFFFFFFF));
  EXPECT_EQ(theme.property("radiusLarge").toDouble(), 16.0);
  EXPECT_EQ(theme.property("durationMedium").toInt(), 200);
  EXPECT_EQ(theme.property("visualTheme").toString(), "origin");
  EXPECT_EQ(theme.property("bodyMedium").value<TextStyle>().pixelSize, 16);
  theme.apply(Id::graphite, Brightness::dark);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(theme.property("primary").value<QColor>(), QColor::fromRgba(0xFF83B8FF));
  EXPECT_EQ(theme.property("radiusMedium").toDouble(), 10.0);
  // Puts the shared theme back to origin dark for the tests that run later.
  theme.apply(Id::origin, Brightness::dark);
}

TEST(VisualThemeTitle, NamesEachThemeFromTheCatalogue) {
  const auto l10n = lookupAppLocalizations({"en", ""});
  // The title shown to users is separate from the id: graphite appears under another name.
  EXPECT_EQ(visualThemeTitle(*l10n, Id::graphite), "Midnight Slate");
  // The title has a typographic apostrophe, so the literal is decoded as UTF-8.
  EXPECT_EQ(visualThemeTitle(*l10n, Id::valentine), QString::fromUtf8("Valentine’s Day"));
  EXPECT_EQ(visualThemeDescription(*l10n, Id::lin), "OLED minimal.");
}

}  // namespace
}  // namespace ombrix
