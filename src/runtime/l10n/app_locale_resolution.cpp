/*
 * Chooses which supported language the application uses for a device. The system's language list
 * is reduced to one locale, which is compared with the supported table in order, and the first
 * match wins, with English as the fallback. Both sides are put in canonical form before comparing,
 * so old and current codes meet.
 */
#include "runtime/l10n/app_locale_resolution.h"

#include <array>
#include <map>

#include <QLocale>

namespace ombrix {

namespace {

// Order matters: an entry without a country matches every region of its language, Portuguese
// aside. A regional entry such as "en-GB" would have to stand before "en" to be reached.
const std::array<AppLocale, 10> kSupported{{{"ar", ""},
                                            {"bg", ""},
                                            {"de", ""},
                                            {"en", ""},
                                            {"es", ""},
                                            {"fr", ""},
                                            {"pl", ""},
                                            {"pt", ""},
                                            {"pt", "BR"},
                                            {"tr", ""}}};

// Deprecated subtags of the IANA registry that platforms still report.
const std::map<std::string, std::string, std::less<>> kLanguageAliases{
    {"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}, {"tl", "fil"}};
const std::map<std::string, std::string, std::less<>> kRegionAliases{
    {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"}};

}  // namespace

std::span<const AppLocale> supportedAppLocales() { return kSupported; }

std::string appLocaleTag(const AppLocale& locale) {
  return locale.countryCode.empty() ? locale.languageCode
                                    : locale.languageCode + "-" + locale.countryCode;
}

AppLocale canonicalLocale(const AppLocale& locale) {
  AppLocale out = locale;
  // Each code is replaced at most once and independently, so "de-DD" becomes "de-DE"; codes not in
  // the tables stay as they are.
  if (auto it = kLanguageAliases.find(out.languageCode); it != kLanguageAliases.end())
    out.languageCode = it->second;
  if (auto it = kRegionAliases.find(out.countryCode); it != kRegionAliases.end())
    out.countryCode = it->second;
  return out;
}

bool localeMatchesDevice(const AppLocale& supportedLocale, const AppLocale& deviceLocale) {
  const AppLocale supported = canonicalLocale(supportedLocale);
  const AppLocale device = canonicalLocale(deviceLocale);
  if (supported.languageCode != device.languageCode) return false;
  // Portuguese entries exclude each other, so their order is free: pt-BR fails on "pt" and takes
  // "pt-BR", while pt-PT and plain pt take "pt".
  if (supported.languageCode == "pt") {
    if (device.countryCode == "BR") return supported.countryCode == "BR";
    return supported.countryCode.empty();
  }
  if (!supported.countryCode.empty()) return supported.countryCode == device.countryCode;
  return true;
}

std::optional<AppLocale> deviceAppLocaleOf(const QStringList& uiLanguages) {
  if (uiLanguages.isEmpty()) return std::nullopt;
  // Only the first language counts: Dutch followed by German gives Dutch, which resolves to
  // English. Parsing lowers the case and cuts the encoding, so "C.UTF-8" arrives as "c".
  AppLocale locale = AppLocale::parse(uiLanguages.front().toStdString());
  if (locale.languageCode.empty() || locale.languageCode == "c" || locale.languageCode == "posix")
    return std::nullopt;
  return locale;
}

std::optional<AppLocale> deviceAppLocale() {
  return deviceAppLocaleOf(QLocale::system().uiLanguages());
}

AppLocale resolveAppLocale(const std::optional<AppLocale>& deviceLocale) {
  if (!deviceLocale) return kFallbackAppLocale;
  for (const auto& supported : kSupported)
    if (localeMatchesDevice(supported, *deviceLocale)) return supported;
  return kFallbackAppLocale;
}

// An exact comparison without parsing or aliases: "pt-BR" is found, "pt_BR" and "pt-br" are not.
std::optional<AppLocale> supportedLocaleForTag(const std::string& tag) {
  for (const auto& supported : kSupported)
    if (appLocaleTag(supported) == tag) return supported;
  return std::nullopt;
}

// An absent or unsupported locale still yields a lookup, for English.
MessageCatalogue resolveAppLocalizations(const std::optional<AppLocale>& locale) {
  return MessageCatalogue::lookup(resolveAppLocale(locale));
}

}  // namespace ombrix
