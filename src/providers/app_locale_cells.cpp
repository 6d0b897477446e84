/*
 * Holds the chosen language, saves changes to it and carries them to the application's text
 * catalogue. A change is saved first and only then becomes the state, which in turn drives the
 * catalogue through a subscription.
 */
#include "providers/app_locale_cells.h"

#include "base/errors/errors.h"
#include "core/preferences/token_storage.h"
#include "runtime/l10n/app_locale_resolution.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

const state::NotifierProvider<AppLocaleNotifier> appLocaleProvider{};

const state::Provider<DateTime> themeSessionDateProvider([](state::Ref&) {
  return DateTime::systemNow();
});

QCoro::Task<void> AppLocaleNotifier::setLocale(std::optional<AppLocale> locale) {
  if (locale == state()) co_return;
  std::optional<std::string> tag;
  // Without a locale the tag stays empty, so going back to the device's language is saved like any
  // other choice.
  if (locale) tag = appLocaleTag(*locale);
  const bool saved = co_await TokenStorage::saveAppLocale(tag);
  if (!saved) throw StateError("Could not save the app language");
  setState(std::move(locale));
}

state::ProviderSubscription followAppLocale(state::ProviderContainer& container) {
  return container.listen(
      appLocaleProvider,
      [](const std::optional<AppLocale>& chosen) {
        AppLocalizations::instance().setLocale(
            resolveAppLocale(chosen ? chosen : deviceAppLocale()));
      },
      true);
}

}  // namespace ombrix
