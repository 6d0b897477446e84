#pragma once

#include <QString>

namespace ombrix {

// The code a TV shows and a signed-in device confirms: six upper-case
// letters or digits.
bool isDeviceCode(const QString& text);

// What the code field keeps of an edit, in this order: only the letters and
// digits A-Z, a-z, 0-9; at most six of them; upper-cased ("ab-c 12d3" →
// "ABC12D").
QString formatDeviceCodeInput(const QString& text);

// The code of a "/link-device?code=…" link: trimmed and upper-cased when it
// is then a device code; empty otherwise.
QString deviceCodeFromRoute(const QString& code);

// The cells of the six-cell code field (three, a divider, three) in a row
// `available` wide: (available − 20) / 6 truncated, at most 44, never below
// 0; as high as an 18-point text at the text scale plus 16, at least 48.
double deviceCodeCellWidth(double available);
double deviceCodeCellHeight(double textScale);

}  // namespace ombrix
