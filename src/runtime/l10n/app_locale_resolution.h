#pragma once

#include <optional>
#include <span>
#include <string>

#include <QStringList>

#include "runtime/l10n/app_locale.h"
#include "runtime/l10n/message_catalogue.h"

namespace ombrix {

// The languages the application speaks, in resolution order: "ar", "bg",
// "de", "en", "es", "fr", "pl", "pt", "pt-BR", "tr".
std::span<const AppLocale> supportedAppLocales();
inline const AppLocale kFallbackAppLocale{"en", ""};

// "pt-BR", "en": language, and region joined with "-".
std::string appLocaleTag(const AppLocale& locale);

// The language and region in their current form (deprecated subtags such as
// "iw" or "BU" replaced by "he" and "MM").
AppLocale canonicalLocale(const AppLocale& locale);

// Whether a supported locale serves a device locale: same language; a
// Brazilian device only gets "pt-BR" and every other Portuguese device "pt";
// for other languages a supported region must equal the device's.
bool localeMatchesDevice(const AppLocale& supported, const AppLocale& device);

// The device's locale: the first of the user's interface languages, as the
// desktop reports them in order of preference (`LANGUAGE` first, then
// `LC_ALL`, `LC_MESSAGES`, `LANG`; QLocale::system().uiLanguages()). None
// when the list is empty or names no language ("C").
std::optional<AppLocale> deviceAppLocale();
std::optional<AppLocale> deviceAppLocaleOf(const QStringList& uiLanguages);

// The first supported locale matching the device; "en" when none does or
// when there is no device locale.
AppLocale resolveAppLocale(const std::optional<AppLocale>& deviceLocale);

// The supported locale whose tag is exactly `tag` ("pt-BR"), or none.
std::optional<AppLocale> supportedLocaleForTag(const std::string& tag);

// The messages for a locale, for work that runs without a view.
MessageCatalogue resolveAppLocalizations(const std::optional<AppLocale>& locale);

}  // namespace ombrix
