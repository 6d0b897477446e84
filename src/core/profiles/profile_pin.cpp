/*
 * Trims the text as Unicode rather than byte by byte, then accepts it when exactly four bytes, all
 * ASCII digits, are left.
 */
#include "core/profiles/profile_pin.h"

#include <QString>

namespace ombrix {

std::string trimmedPin(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
      .trimmed()
      .toStdString();
}

bool isValidProfilePin(std::string_view text) {
  const std::string pin = trimmedPin(text);
  if (pin.size() != 4) return false;
  for (const char c : pin) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace ombrix
