/*
 * Turns a visual theme's spec into the finished ThemeData that views read, keeps the results and
 * blends two of them. The accessors dark(), light() and playback() go through _cached(), which
 * calls build() on the first request for a brightness and id and hands out the stored object
 * afterwards. build() picks one palette and derives the extras, the colour scheme, the text styles
 * and the field metrics from it. The caches and the build counter are static and last as long as
 * the process.
 */
#include "runtime/theme/theme_data.h"

#include <map>
#include <memory>

#include "runtime/theme/visual_themes.h"

namespace ombrix {

namespace {

using Cache = std::map<std::pair<Brightness, VisualThemeId>, std::unique_ptr<ThemeData>>;

int builds = 0;

// The key leaves out `playback`, so the player needs a cache of its own: in a shared one, dark
// origin and the player's dark origin would fall into the same slot. For a new key operator[]
// inserts an empty pointer, which is what triggers the build.
const ThemeData& _cached(Cache& cache, Brightness brightness, VisualThemeId id, bool playback) {
  auto& slot = cache[{brightness, id}];
  if (!slot) {
    ++builds;
    slot = std::make_unique<ThemeData>(ThemeBuilder::build(brightness, id, playback));
  }
  return *slot;
}

QColor _qcolor(Argb c) { return QColor::fromRgba(c); }

}  // namespace

double ThemeBuilder::bodyHeightFor(VisualThemeId id, bool preservePlayback) {
  using Id = VisualThemeId;
  // Origin is the one id the flag affects: 1.55 in the player, the default 1.48 elsewhere. Abyss
  // is 1.58 in both.
  if (preservePlayback && id == Id::origin) return 1.55;
  if (isSeasonal(id)) return 1.55;
  switch (id) {
    case Id::abyss:
    case Id::canopy:
      return 1.58;
    case Id::clay:
    case Id::patina:
    case Id::aurum:
      return 1.56;
    case Id::iris:
      return 1.52;
    default:
      return 1.48;
  }
}

ThemeData ThemeBuilder::build(Brightness brightness, VisualThemeId id, bool preservePlayback) {
  const VisualThemeSpec& spec = VisualThemes::specFor(id);
  const bool dark = brightness == Brightness::dark;
  Palette p = dark ? spec.dark : spec.light;
  // Other ids keep their own palette in the player and differ there only in the muted role, the
  // text styles and the field metrics.
  if (preservePlayback && id == VisualThemeId::origin)
    p = dark ? kPlayerPaletteDark : kPlayerPaletteLight;

  ThemeData t;
  t.id = id;
  t.brightness = brightness;
  t.playback = preservePlayback;
  t.extras = ThemeExtras::fromPalette(p, brightness);
  t.shape = spec.shape;
  t.motion = spec.motion;
  // The same pair as `danger` in ThemeExtras::fromPalette(); changing one alone makes the two
  // roles drift apart.
  const Argb error = dark ? 0xFFCD4A2Cu : 0xFFA63220u;
  // Positional, in the declaration order of ColorScheme. The slots share one type, so a swapped
  // entry still compiles.
  t.scheme = {
      p.accent,
      p.onAccent,
      p.accentDeep,
      p.onAccent,
      p.raised,
      p.bodyText,
      p.card,
      p.bodyText,
      p.raisedHigh,
      p.text,
      error,
      p.text,
      error,
      p.text,
      p.surface,
      p.bodyText,  // The player leaves the muted role to the body text.
      preservePlayback ? p.bodyText : p.mutedText,
      p.background,
      p.raisedHigh,
      p.background,
      p.surface,
      p.card,
      p.raised,
      p.raisedHigh,
      p.strongOutline,
      p.raisedHigh,
      0xFF000000u,
  };
  t.bodyHeight = bodyHeightFor(id, preservePlayback);
  t.text = TextTheme::build(preservePlayback, _qcolor(p.bodyText), t.bodyHeight);
  t.focusColor = dark ? 0x52FFFFFFu : 0x52000000u;
  t.scaffoldBackground = p.surface;
  // Reads t.extras, so it has to follow fromPalette(). A channel going from 96 to 196 ends at 96 +
  // 0.18 × 100 = 114.
  t.fieldBorderColor =
      preservePlayback ? t.extras.hairline : lerpArgb(t.extras.strongOutline, p.mutedText, 0.18);
  t.fieldFocusedBorderWidth = preservePlayback ? 1.5 : 2;
  t.fieldPaddingHorizontal = preservePlayback ? 16 : 12;
  t.fieldPaddingVertical = preservePlayback ? 14 : 10;
  return t;
}

int ThemeBuilder::buildCount() { return builds; }

ColorScheme ColorScheme::lerp(const ColorScheme& o, double t) const {
  auto l = [t](Argb a, Argb b) { return lerpArgb(a, b, t); };
  return {
      l(primary, o.primary),
      l(onPrimary, o.onPrimary),
      l(primaryContainer, o.primaryContainer),
      l(onPrimaryContainer, o.onPrimaryContainer),
      l(secondary, o.secondary),
      l(onSecondary, o.onSecondary),
      l(secondaryContainer, o.secondaryContainer),
      l(onSecondaryContainer, o.onSecondaryContainer),
      l(tertiary, o.tertiary),
      l(onTertiary, o.onTertiary),
      l(error, o.error),
      l(onError, o.onError),
      l(errorContainer, o.errorContainer),
      l(onErrorContainer, o.onErrorContainer),
      l(surface, o.surface),
      l(onSurface, o.onSurface),
      l(onSurfaceVariant, o.onSurfaceVariant),
      l(surfaceDim, o.surfaceDim),
      l(surfaceBright, o.surfaceBright),
      l(surfaceContainerLowest, o.surfaceContainerLowest),
      l(surfaceContainerLow, o.surfaceContainerLow),
      l(surfaceContainer, o.surfaceContainer),
      l(surfaceContainerHigh, o.surfaceContainerHigh),
      l(surfaceContainerHighest, o.surfaceContainerHighest),
      l(outline, o.outline),
      l(outlineVariant, o.outlineVariant),
      l(shadow, o.shadow),
  };
}

ThemeData ThemeData::lerp(const ThemeData& o, double t) const {
  // Starts from a whole copy, so that id, brightness and `playback`, which have no blend, come
  // from the same side. A field added without a line below would jump at the midpoint.
  ThemeData d = t < 0.5 ? *this : o;
  d.scheme = scheme.lerp(o.scheme, t);
  d.extras = extras.lerp(o.extras, t);
  d.shape = shape.lerp(o.shape, t);
  d.motion = motion.lerp(o.motion, t);
  d.text = text.lerp(o.text, t);
  d.bodyHeight = lerpDouble(bodyHeight, o.bodyHeight, t);
  d.focusColor = lerpArgb(focusColor, o.focusColor, t);
  d.scaffoldBackground = lerpArgb(scaffoldBackground, o.scaffoldBackground, t);
  d.fieldBorderColor = lerpArgb(fieldBorderColor, o.fieldBorderColor, t);
  d.fieldFocusedBorderWidth = lerpDouble(fieldFocusedBorderWidth, o.fieldFocusedBorderWidth, t);
  d.fieldPaddingHorizontal = lerpDouble(fieldPaddingHorizontal, o.fieldPaddingHorizontal, t);
  d.fieldPaddingVertical = lerpDouble(fieldPaddingVertical, o.fieldPaddingVertical, t);
  d.tvFocusBorder = tvFocusBorder.lerp(o.tvFocusBorder, t);
  return d;
}

const ThemeData& ThemeBuilder::dark(VisualThemeId id) {
  TextTheme::preparePlaybackFonts();
  static Cache cache;
  return _cached(cache, Brightness::dark, id, false);
}

const ThemeData& ThemeBuilder::light(VisualThemeId id) {
  TextTheme::preparePlaybackFonts();
  static Cache cache;
  return _cached(cache, Brightness::light, id, false);
}

const ThemeData& ThemeBuilder::playback(Brightness brightness, VisualThemeId id) {
  static Cache cache;
  // Has to come before the lookup, so that the seasonal ids share origin's slot and build() sees
  // the id that selects the player's palettes.
  if (isSeasonal(id)) id = VisualThemeId::origin;
  return _cached(cache, brightness, id, true);
}

}  // namespace ombrix
