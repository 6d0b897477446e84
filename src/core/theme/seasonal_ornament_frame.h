#pragma once

#include <QColor>
#include <QSizeF>

#include "core/theme/theme_data.h"
#include "core/theme/visual_theme.h"

namespace ombrix {

// What places a seasonal ornament: the theme and the form it is drawn in.
struct SeasonalOrnamentForm {
  VisualThemeId themeId = VisualThemeId::origin;
  double size = 0;       // the nominal size in logical pixels; positive
  bool compact = false;  // the small-screen form (smaller newYear fireworks)
};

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
// The design width W the canvas width maps to: 280 for newYear, else 200.
double ornamentDesignWidth(const SeasonalOrnamentForm& form);
// The canvas scaling: design units to pixels on each axis for a canvas of
// `canvas` pixels.
QSizeF ornamentScale(const SeasonalOrnamentForm& form, QSizeF canvas);
// Whether `next` draws differently from `previous`. A size that is not a
// number always counts as changed.
bool ornamentShouldRepaint(const SeasonalPainterInputs& previous,
                           const SeasonalPainterInputs& next);

}  // namespace ombrix
