#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"
#include "runtime/state/state.h"
#include "runtime/theme/visual_theme.h"

namespace ombrix {

// The package name that marks a development build, which offers every
// visual theme.
inline constexpr std::string_view kDevelopmentAppId = "com.ombrix.ombrix.debug";

// The clock the seasonal rules read (the container's clock unless replaced).
extern const state::Provider<std::function<DateTime()>> seasonalThemeClockProvider;

// Today as the seasonal rules see it (time of day included). Recomputes
// itself at each local midnight; the root application invalidates it on
// every return to the foreground.
extern const state::Provider<DateTime> seasonalThemeDateProvider;

// The seasonal themes picked or applied for each profile in this run (the
// absent profile id is a key of its own). Only grows; a new map on every
// change.
using SeasonalThemeSession = std::map<std::optional<std::string>, std::set<VisualThemeId>>;

class SeasonalThemeSessionNotifier : public state::Notifier<SeasonalThemeSession> {
 public:
  SeasonalThemeSession build(state::Ref&) override { return {}; }
  // Keeps a seasonal `id` selectable for `profileId` until the process ends;
  // a permanent id, or one already kept, leaves the state untouched.
  void retain(const std::optional<std::string>& profileId, VisualThemeId id);
};

extern const state::NotifierProvider<SeasonalThemeSessionNotifier> seasonalThemeSessionProvider;

// The application's package name: the build setting OMBRIX_APP_ID.
extern const state::FutureProvider<std::string> appPackageNameProvider;

// Whether this is a development build (package "com.ombrix.ombrix.debug");
// fails when the package name cannot be read.
extern const state::FutureProvider<bool> devAppIdentityProvider;

// True in a development build; false while that is unknown or unreadable.
extern const state::Provider<bool> devSeasonalThemesProvider;

// The visual themes the selector offers, in enumeration order: every
// permanent theme, every seasonal theme in season on the session date, and
// the seasonal themes of the active profile's session set (all of them in a
// development build).
extern const state::Provider<std::vector<VisualThemeId>> availableVisualThemesProvider;

// The active profile's id as every appearance cell sees it (the current
// profile's; absent while none is loaded). Watching rebuilds only when the id
// changes.
std::optional<std::string> watchActiveProfileId(state::Ref& ref);
std::optional<std::string> readActiveProfileId(state::Ref& ref);

}  // namespace ombrix
