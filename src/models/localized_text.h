#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

// One text or image address in the default language with its French, Spanish
// and Turkish variants; any of the four may be unset.
struct LocalizedText {
  std::optional<std::string> base{};  // the default-language value
  std::optional<std::string> fr{};
  std::optional<std::string> es{};
  std::optional<std::string> tr{};

  // The variant for "fr", "es" or "tr" (compared whole and case-sensitively);
  // nullptr for any other code, which has no variant of its own.
  const std::optional<std::string>* variant(std::string_view languageCode) const;

  // Each value set in `overrides` replaces this record's; unset ones keep it.
  void overlay(const LocalizedText& overrides);

  friend bool operator==(const LocalizedText&, const LocalizedText&) = default;
};

}  // namespace ombrix
