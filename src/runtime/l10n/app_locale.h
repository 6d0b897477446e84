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
  // Reads "pt", "pt_BR", "pt-BR" or "pt_BR.UTF-8"; the language is lowered
  // and the country raised.
  static AppLocale parse(std::string_view text);

  friend bool operator==(const AppLocale&, const AppLocale&) = default;
};

}  // namespace ombrix
