/*
 * Checks, cleans and sizes the six-character device code. Typed text is filtered leniently,
 * whereas a code from a link is taken whole or not at all.
 */
#include "app/devices/device_code.h"

#include <algorithm>
#include <cmath>

namespace ombrix {

namespace {

// Limited to ASCII because isDeviceCode() refuses letters such as "é" and non-Latin digits.
bool isAsciiAlnum(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

}  // namespace

bool isDeviceCode(const QString& text) {
  if (text.size() != 6) return false;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))) return false;
  }
  return true;
}

QString formatDeviceCodeInput(const QString& text) {
  QString out;
  out.reserve(6);
  for (QChar c : text) {
    if (!isAsciiAlnum(c)) continue;
    out.append(c);
    // Counts kept characters, so separators do not use up the six places.
    if (out.size() == 6) break;
  }
  return out.toUpper();
}

QString deviceCodeFromRoute(const QString& code) {
  const QString candidate = code.trimmed().toUpper();
  // Inner separators are not removed here: "abc-123" has seven characters and gives an empty
  // string.
  return isDeviceCode(candidate) ? candidate : QString();
}

// 260 gives cells of 40, 320 gives 50 cut to 44, and 10 gives a negative width raised to 0.
double deviceCodeCellWidth(double available) {
  return std::clamp(std::floor((available - 20) / 6), 0.0, 44.0);
}

double deviceCodeCellHeight(double textScale) { return std::max(18 * textScale + 16, 48.0); }

}  // namespace ombrix
