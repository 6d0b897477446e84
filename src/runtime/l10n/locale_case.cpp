/*
 * Lowers text through ICU so that the named locale's rules apply; the result may be longer or
 * shorter than the input.
 */
#include "runtime/l10n/locale_case.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace ombrix {

QString lowerCaseForLocale(const QString& text, const std::string& localeName) {
  icu::UnicodeString value(reinterpret_cast<const UChar*>(text.utf16()),
                           static_cast<int32_t>(text.size()));
  value.toLower(icu::Locale(localeName.c_str()));
  return QString(reinterpret_cast<const QChar*>(value.getBuffer()), value.length());
}

}  // namespace ombrix
