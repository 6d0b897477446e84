/*
 * Builds a formatter anew on each call from the pattern and the catalogue's locale name, so
 * nothing is shared between calls.
 */
#include "runtime/l10n/date_pattern_format.h"

#include <string>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "runtime/l10n/message_catalogue.h"

namespace ombrix {

QString formatDatePattern(const MessageCatalogue& catalogue, const DateTime& date,
                          const char* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(pattern),
                                  icu::Locale(catalogue.localeName().c_str()), status);
  if (U_FAILURE(status)) return {};
  // A new formatter starts in ICU's default zone, so only a UTC value has to replace it;
  // adoptTimeZone takes ownership of the raw pointer.
  if (date.isUtc()) formatter.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
  icu::UnicodeString out;
  formatter.format(static_cast<UDate>(date.millisecondsSinceEpoch()), out);
  std::string utf8;
  out.toUTF8String(utf8);
  return QString::fromStdString(utf8);
}

}  // namespace ombrix
