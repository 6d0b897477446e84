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

}  // namespace ombrix
