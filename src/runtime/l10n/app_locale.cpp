#include "runtime/l10n/app_locale.h"

#include <cctype>

namespace ombrix {

std::string AppLocale::name() const {
  return countryCode.empty() ? languageCode : languageCode + "_" + countryCode;
}

AppLocale AppLocale::parse(std::string_view text) {
  const auto end = text.find_first_of(".@");
  if (end != std::string_view::npos) text = text.substr(0, end);
  AppLocale locale;
  const auto sep = text.find_first_of("_-");
  for (char c : text.substr(0, sep))
    locale.languageCode += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (sep != std::string_view::npos) {
    for (char c : text.substr(sep + 1))
      locale.countryCode += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return locale;
}

}  // namespace ombrix
