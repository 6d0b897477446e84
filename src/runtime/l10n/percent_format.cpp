#include "runtime/l10n/percent_format.h"

#include <cmath>
#include <memory>

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace ombrix {

namespace {

// The percent formatter of the last locale asked for on this thread: making
// one costs far more than formatting, and lists format a value per row.
const icu::NumberFormat* percentFormatFor(const std::string& localeName) {
  thread_local std::string cachedName;
  thread_local std::unique_ptr<icu::NumberFormat> cached;
  thread_local bool made = false;
  if (!made || cachedName != localeName) {
    UErrorCode status = U_ZERO_ERROR;
    cached.reset(icu::NumberFormat::createPercentInstance(icu::Locale(localeName.c_str()), status));
    if (U_FAILURE(status)) cached.reset();
    cachedName = localeName;
    made = true;
  }
  return cached.get();
}

}  // namespace

QString formatLocalePercent(double fraction, const std::string& localeName) {
  const icu::NumberFormat* format = percentFormatFor(localeName);
  if (!format) return QString::number(std::lround(fraction * 100)) + QLatin1Char('%');
  icu::UnicodeString text;
  format->format(fraction, text);
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace ombrix
