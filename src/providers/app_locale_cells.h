#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"
#include "runtime/l10n/app_locale.h"
#include "runtime/state/container.h"
#include "runtime/state/state.h"

namespace ombrix {

// The chosen application language; none follows the device. Start-up
// replaces the cell with one that starts at the saved language.
class AppLocaleNotifier : public state::Notifier<std::optional<AppLocale>> {
 public:
  explicit AppLocaleNotifier(std::optional<AppLocale> initial = std::nullopt)
      : initial_(std::move(initial)) {}
  std::optional<AppLocale> build(state::Ref&) override { return initial_; }

  // Saves and applies a language (none: follow the device). The current value
  // is not written again. Throws StateError("Could not save the app
  // language") when the preference store refuses; the language stays.
  QCoro::Task<void> setLocale(std::optional<AppLocale> locale);

  std::optional<AppLocale> current() const { return state(); }

 private:
  std::optional<AppLocale> initial_;
};

extern const state::NotifierProvider<AppLocaleNotifier> appLocaleProvider;

// Keeps the application's catalogue (`AppLocalizations::instance()`) on the
// chosen language, resolved against the supported list (none: the device's
// locale), from now on and on every change, for the life of the returned
// subscription. Bound views re-read their texts on the change.
[[nodiscard]] state::ProviderSubscription followAppLocale(state::ProviderContainer& container);

// The date the seasonal themes use for this session: the start-up time.
extern const state::Provider<DateTime> themeSessionDateProvider;

}  // namespace ombrix
