#include "runtime/l10n/percent_format.h"

#include <memory>

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace ombrix {

QString formatLocalePercent(double fraction, const std::string& localeName) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(
      icu::NumberFormat::createPercentInstance(icu::Locale(localeName.c_str()), status));
  if (U_FAILURE(status) || !format) {
    return QString::number(static_cast<int>(fraction * 100 + 0.5)) + QLatin1Char('%');
  }
  icu::UnicodeString text;
  format->format(fraction, text);
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace ombrix
