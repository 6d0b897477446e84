/*
 * Lets ICU turn a skeleton, which names the wanted fields but not their order, into the locale's
 * own pattern, again on each call.
 */
#include "runtime/l10n/date_skeleton_format.h"

#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "runtime/l10n/message_catalogue.h"

namespace ombrix {

QString formatDateSkeleton(const MessageCatalogue& catalogue, const DateTime& date,
                           const char* skeleton) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createInstanceForSkeleton(
      icu::UnicodeString::fromUTF8(skeleton), icu::Locale(catalogue.localeName().c_str()), status));
  // The factory reports failure by status and by pointer, so both are tested before the first
  // dereference; either one gives a null QString.
  if (U_FAILURE(status) || !formatter) return {};
  if (date.isUtc()) formatter->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
  icu::UnicodeString out;
  formatter->format(static_cast<UDate>(date.millisecondsSinceEpoch()), out);
  std::string utf8;
  out.toUTF8String(utf8);
  return QString::fromStdString(utf8);
}

}  // namespace ombrix
