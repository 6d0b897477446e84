#pragma once

#include <QString>
#include <QStringList>

namespace ombrix {

// The fonts that ship inside the application (resources under
// ":/ombrix/fonts"): the text family, the player's two families, the icon
// font and the text family's tabular-figures companion (derived at build
// time: its digits are all one width).
namespace fonts {
inline const QString text = QStringLiteral("PlusJakartaSans");
inline const QString textTabular = QStringLiteral("PlusJakartaSansTabular");
inline const QString playerDisplay = QStringLiteral("BricolageGrotesque");
inline const QString playerBody = QStringLiteral("Onest");
inline const QString icons = QStringLiteral("Lucide");
}  // namespace fonts

// Registers every bundled font with the application's font database and
// makes the text family the application's default font (for text that
// names no family); later calls do nothing. Returns the families registered
// (each once). Needs the GUI application; a file that fails to load is
// logged and skipped.
//
// Thread affinity: the UI thread.
QStringList loadBundledFonts();

// The family with tabular figures that stands in for `family` ("PlusJakartaSans"
// → "PlusJakartaSansTabular"); `family` itself when it has none.
QString tabularFamilyOf(const QString& family);

}  // namespace ombrix
