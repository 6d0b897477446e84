#pragma once

#include <functional>
#include <memory>

#include "app/routes/app_router.h"
#include "providers/profile_cells.h"
#include "runtime/state/state.h"

namespace ombrix {

// How the router reads the redirect's inputs (tests replace it).
using RedirectInputsReader = std::function<RedirectInputs(state::ProviderContainer&)>;
extern const state::Provider<RedirectInputsReader> redirectInputsReaderProvider;

// The profile list and the current profile as the router sees them: none
// while nobody is signed in (then neither is asked for).
extern const state::Provider<std::optional<state::AsyncValue<ProfileList>>>
    signedInProfilesProvider;
extern const state::Provider<std::optional<state::AsyncValue<Profile>>>
    signedInCurrentProfileProvider;
// The has-sources answer as the router sees it: none while nobody is signed in.
extern const state::Provider<std::optional<state::AsyncValue<bool>>> signedInHasSourcesProvider;

// The one router of the application, for as long as the cell lives: the
// route table, the first location, the global redirect, and the refresh
// when the state it depends on changes. Navigate with
// `container.read(routerProvider)->router().go(location)`.
extern const state::Provider<std::shared_ptr<AppRouter>> routerProvider;

}  // namespace ombrix
