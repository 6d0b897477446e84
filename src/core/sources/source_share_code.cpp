/*
 * Turns typed text into the canonical form of a pairing code and checks that form; normalizing
 * does not validate, so both steps are needed.
 */
#include "core/sources/source_share_code.h"

#include <QString>

namespace ombrix {

std::string normalizePairingCode(std::string_view text) {
  const QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QString code;
  code.reserve(typed.size());
  for (const QChar c : typed) {
    if (!c.isSpace()) code.append(c);
  }
  code = code.toUpper();
  // The hyphen counts: "omb ab2c" becomes "OMB-OMBAB2C", whose 11 characters isPairingCode then
  // refuses.
  if (!code.startsWith(QLatin1String("OMB-"))) code.prepend(QLatin1String("OMB-"));
  return code.toStdString();
}

bool isPairingCode(std::string_view code) {
  if (code.size() != 8 || code.substr(0, 4) != "OMB-") return false;
  for (const char c : code.substr(4)) {
    const bool letter = c >= 'A' && c <= 'Z' && c != 'I' && c != 'O';
    const bool digit = c >= '2' && c <= '9';
    if (!letter && !digit) return false;
  }
  return true;
}

}  // namespace ombrix
