/*
 * Turns a theme's specification into the complete ThemeData that the interface reads: colours,
 * shape, motion, text and field metrics. Callers normally come through `dark`, `light` or
 * `playback`, which build each combination on first request and then return the stored object. The
 * references stay valid because entries are never replaced or removed.
 */
#include "core/theme/theme_data.h"

#include <map>
#include <memory>

#include "core/theme/visual_themes.h"

namespace ombrix {

namespace {

using Cache = std::map<std::pair<Brightness, VisualThemeId>, std::unique_ptr<ThemeData>>;

const ThemeData& _cached(Cache& cache, Brightness brightness, VisualThemeId id,
                               bool playback) {
  // Looking up a new key inserts an empty pointer, which marks the entry as not built yet. The
  // ThemeData sits on the heap, so later insertions don't move it.
  auto& slot = cache[{brightness, id}];
  if (!slot) slot = std::make_unique<ThemeData>(ThemeBuilder::build(brightness, id, playback));
  return *slot;
}

QColor _qcolor(Argb c) { return QColor::fromRgba(c); }

}  // namespace

double ThemeBuilder::bodyHeightFor(VisualThemeId id, bool preservePlayback) {
  using Id = VisualThemeId;
  // The same id differs by variant here: `origin` gets 1.55 in playback whatever the cases below
  // would give.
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

ThemeData ThemeBuilder::build(Brightness brightness, VisualThemeId id,
                                   bool preservePlayback) {
  const VisualThemeSpec& spec = VisualThemes::specFor(id);
  const bool dark = brightness == Brightness::dark;
  // A copy, so that the player's palette can replace it below without touching the shared
  // specification.
  Palette p = dark ? spec.dark : spec.light;
  if (preservePlayback && id == VisualThemeId::origin)
    p = dark ? kPlayerPaletteDark : kPlayerPaletteLight;

  ThemeData t;
  t.id = id;
  t.brightness = brightness;
  t.playback = preservePlayback;
  t.extras = ThemeExtras::fromPalette(p, brightness);
  t.shape = spec.shape;
  t.motion = spec.motion;
  const Argb error = dark ? 0xFFCD4A2Cu : 0xFFA63220u;
  // Filled by position: the order must match the fields of the scheme, and a swapped pair of
  // colours would still compile.
  t.scheme = {
      p.accent,      p.onAccent,   p.accentDeep, p.onAccent,
      p.raised,      p.bodyText,   p.card,       p.bodyText,
      p.raisedHigh,  p.text,
      error,         p.text,       error,        p.text,
      p.surface,     p.bodyText,   // The player leaves the muted role to the body text.
      preservePlayback ? p.bodyText : p.mutedText,
      p.background,  p.raisedHigh,
      p.background,  p.surface,    p.card,       p.raised,  p.raisedHigh,
      p.strongOutline, p.raisedHigh, 0xFF000000u,
  };
  // The height must be known before the text styles are built, since titles and body text use it.
  t.bodyHeight = bodyHeightFor(id, preservePlayback);
  t.text = TextTheme::build(preservePlayback, _qcolor(p.bodyText), t.bodyHeight);
  t.focusColor = dark ? 0x52FFFFFFu : 0x52000000u;
  t.scaffoldBackground = p.surface;
  t.fieldBorderColor = preservePlayback ? t.extras.hairline
                                        : lerpArgb(t.extras.strongOutline, p.mutedText, 0.18);
  t.fieldFocusedBorderWidth = preservePlayback ? 1.5 : 2;
  t.fieldPaddingHorizontal = preservePlayback ? 16 : 12;
  t.fieldPaddingVertical = preservePlayback ? 14 : 10;
  return t;
}

const ThemeData& ThemeBuilder::dark(VisualThemeId id) {
  static Cache cache;
  return _cached(cache, Brightness::dark, id, false);
}

const ThemeData& ThemeBuilder::light(VisualThemeId id) {
  static Cache cache;
  return _cached(cache, Brightness::light, id, false);
}

const ThemeData& ThemeBuilder::playback(Brightness brightness, VisualThemeId id) {
  static Cache cache;
  // Done before the lookup, so seasonal themes share the entry of `origin` and `build` picks the
  // player's palettes for them.
  if (isSeasonal(id)) id = VisualThemeId::origin;
  return _cached(cache, brightness, id, true);
}

}  // namespace ombrix
