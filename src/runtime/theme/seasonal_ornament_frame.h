#pragma once

#include <optional>

#include <QColor>
#include <QSizeF>

#include "runtime/theme/theme_data.h"
#include "runtime/theme/visual_theme.h"

namespace ombrix {

// What places a seasonal ornament: the theme and the form it is drawn in.
struct SeasonalOrnamentForm {
  VisualThemeId themeId = VisualThemeId::origin;
  double size = 0;       // the nominal size in logical pixels; positive
  bool compact = false;  // the small-screen form (smaller newYear fireworks)
  // The TV side rail's form: a strip `width` wide (default `size`) in which
  // halloween, pride, summer and winter spread out once and the other
  // motifs repeat, joined by links.
  bool sidebar = false;
  std::optional<double> width;
};

// The themes that spread out in the sidebar form (halloween, pride, summer,
// winter).
bool isWideOrnamentTheme(VisualThemeId id);

// Everything the painter draws from: the form plus the ambient colours.
struct SeasonalPainterInputs {
  SeasonalOrnamentForm form;
  QColor primary;
  QColor onSurface;
  Brightness brightness = Brightness::dark;
};

// The design space is W × 100 units; the motifs draw in it.
inline constexpr double kOrnamentDesignHeight = 100;

// The box the ornament takes (zero for a theme that is not seasonal).
QSizeF ornamentBoxSize(const SeasonalOrnamentForm& form);
// Whether drawing is clipped to the box (otherwise the motif may reach
// a little beyond it).
bool ornamentClipsToBox(const SeasonalOrnamentForm& form);
// The design width W: in the sidebar form 125 for a wide theme and 160 for
// newYear; otherwise 280 for newYear; else 200.
double ornamentDesignWidth(const SeasonalOrnamentForm& form);
// The canvas scaling: design units to pixels on each axis for a canvas of
// `canvas` pixels (in the sidebar form `size` pixels span W units across).
QSizeF ornamentScale(const SeasonalOrnamentForm& form, QSizeF canvas);
// Whether `next` draws differently from `previous`. A size that is not a
// number always counts as changed.
// How often the motif is drawn side by side in the sidebar form: the
// smallest whole number not below the canvas width over `size` (1 for a wide
// theme and outside the sidebar form).
int ornamentRepeatCount(const SeasonalOrnamentForm& form, double canvasWidth);
bool ornamentShouldRepaint(const SeasonalPainterInputs& previous,
                           const SeasonalPainterInputs& next);

}  // namespace ombrix
