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
  auto sep = text.find_first_of("_-");
  for (char c : text.substr(0, sep))
    locale.languageCode += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The subtags after the language: a script of four letters ("Hant") is
  // passed over; the first other one is the country.
  while (sep != std::string_view::npos) {
    text = text.substr(sep + 1);
    sep = text.find_first_of("_-");
    const std::string_view subtag = text.substr(0, sep);
    if (subtag.size() == 4) continue;
    for (char c : subtag)
      locale.countryCode += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    break;
  }
  return locale;
}

}  // namespace ombrix
