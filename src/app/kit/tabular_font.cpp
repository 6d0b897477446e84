/*
 * Passes the theme's tabular text family name through to QML.
 */
#include "app/kit/tabular_font.h"

#include "runtime/theme/bundled_fonts.h"

namespace ombrix {

QString TabularFont::family() const { return fonts::textTabular; }

}  // namespace ombrix
