#pragma once

#include <string>
#include <string_view>

namespace ombrix {

// A language code with an optional country code, as the platform reports it.
struct AppLocale {
  std::string languageCode;
  std::string countryCode;

  // "pt", or "pt_BR" with a country.
  std::string name() const;
  // Reads "pt", "pt_BR", "pt-BR", "pt_BR.UTF-8" or "zh-Hant-TW" (a script
  // subtag is passed over); the language is lowered and the country raised.
  static AppLocale parse(std::string_view text);

  friend bool operator==(const AppLocale&, const AppLocale&) = default;
};

}  // namespace ombrix
