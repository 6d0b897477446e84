#pragma once

#include <string>

#include <QString>

namespace ombrix {

// `fraction` (0.42 for 42 %) in the percent pattern of the locale named
// `localeName` ("en", "pt_BR"): a whole number and the locale's per-cent
// sign in its place ("42%" in English, "42 %" in French).
QString formatLocalePercent(double fraction, const std::string& localeName);

}  // namespace ombrix
