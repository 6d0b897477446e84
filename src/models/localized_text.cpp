/*
 * Picks and merges per-language texts, keeping an unset text apart from an empty one.
 */
#include "models/localized_text.h"

namespace ombrix {

const std::optional<std::string>* LocalizedText::variant(std::string_view languageCode) const {
  if (languageCode == "fr") return &fr;
  if (languageCode == "es") return &es;
  if (languageCode == "tr") return &tr;
  return nullptr;
}

// A set but empty override still replaces the text.
void LocalizedText::overlay(const LocalizedText& overrides) {
  if (overrides.base) base = overrides.base;
  if (overrides.fr) fr = overrides.fr;
  if (overrides.es) es = overrides.es;
  if (overrides.tr) tr = overrides.tr;
}

}  // namespace ombrix
