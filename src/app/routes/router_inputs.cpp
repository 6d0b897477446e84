/*
 * Takes a snapshot of what the global redirect decides on, from the start-up cache, the stored
 * token and the container's cells; the cells are read, not watched, so a later change needs a new
 * call.
 */
#include "app/routes/router_inputs.h"

#include "app/routes/router_cells.h"

#include "core/api/token_refresh.h"
#include "core/preferences/token_storage.h"
#include "core/startup/startup_cache.h"
#include "providers/auth_cells.h"
#include "providers/disclaimer_cells.h"

namespace ombrix {

RedirectInputs readRedirectInputs(state::ProviderContainer& container) {
  RedirectInputs in;
  in.startup = StartupCache::hints();
  in.tokenOwner = accountOwnerFromAccessToken(TokenStorage::cachedAccessToken());

  const auto disclaimer = container.read(disclaimerAcceptedProvider);
  in.disclaimerLoading = disclaimer.isLoading();
  // An unknown answer counts as not accepted; disclaimerLoading tells the two apart.
  in.disclaimerAccepted = disclaimer.valueOrNull().value_or(false);

  const AuthState auth = container.read(authProvider);
  in.authLoading = auth.status == AuthStatus::loading;
  in.signedIn = auth.status == AuthStatus::authenticated;
  if (auth.user) in.userId = auth.user->id;
  if (const auto profiles = container.read(signedInProfilesProvider)) {
    in.profilesLoading = profiles->isLoading();
    if (const auto& list = profiles->valueOrNull()) in.profilesEmpty = list->empty();
  }
  if (const auto hasSources = container.read(signedInHasSourcesProvider)) {
    // A pending or failed answer leaves the field at its default instead of passing for "no
    // sources".
    if (hasSources->hasValue() && !hasSources->hasError())
      in.hasSources = *hasSources->valueOrNull();
  }
  return in;
}

}  // namespace ombrix
