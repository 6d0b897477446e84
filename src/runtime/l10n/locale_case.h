#pragma once

#include <string>

#include <QString>

namespace ombrix {

// `text` in lower case by the case rules of the locale named `localeName`
// ("en", "tr", "pt_BR"): Turkish lowers "I" to a dotless "ı", Greek picks the
// final sigma, and so on. Any thread.
QString lowerCaseForLocale(const QString& text, const std::string& localeName);

}  // namespace ombrix
