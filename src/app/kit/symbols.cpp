/*
 * Maps each navigation symbol to its Lucide glyph and tells which ones flip in right-to-left text.
 * The QML singleton casts its own enum to Symbol before calling in, so both enums must keep the
 * same order.
 */
#include "app/kit/symbols.h"

#include "runtime/theme/lucide_icons.h"

namespace ombrix {

QString symbolGlyph(Symbol symbol) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a new symbol without a glyph.
  switch (symbol) {
    case Symbol::home:
      return lucide::glyph(lucide::house);
    case Symbol::movies:
      return lucide::glyph(lucide::clapperboard);
    case Symbol::series:
      return lucide::glyph(lucide::galleryVerticalEnd);
    case Symbol::live:
      return lucide::glyph(lucide::tv);
    case Symbol::lists:
      return lucide::glyph(lucide::bookmark);
    case Symbol::search:
      return lucide::glyph(lucide::search);
    case Symbol::calendar:
      return lucide::glyph(lucide::calendarDays);
    case Symbol::settings:
      return lucide::glyph(lucide::settings);
    case Symbol::panelLeftClose:
      return lucide::glyph(lucide::panelLeftClose);
    case Symbol::panelLeftOpen:
      return lucide::glyph(lucide::panelLeftOpen);
    case Symbol::info:
      return lucide::glyph(lucide::info);
    case Symbol::play:
      return lucide::glyph(lucide::play);
    case Symbol::chevronLeft:
      return lucide::glyph(lucide::chevronLeft);
    case Symbol::chevronRight:
      return lucide::glyph(lucide::chevronRight);
  }
  // A value outside the enumerators gives an empty string.
  return {};
}

bool symbolMirrored(Symbol symbol) {
  // Only the chevrons flip; the panel symbols keep their drawing in both directions.
  return symbol == Symbol::chevronLeft || symbol == Symbol::chevronRight;
}

}  // namespace ombrix
