#include "app/routes/router_inputs.h"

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
  in.disclaimerAccepted = disclaimer.valueOrNull().value_or(false);

  const AuthState auth = container.read(authProvider);
  in.authLoading = auth.status == AuthStatus::loading;
  in.signedIn = auth.status == AuthStatus::authenticated;
  if (auth.user) in.userId = auth.user->id;
  // The profile list and the has-sources answer come with the profile and
  // source cells; until then nothing is known of them.
  return in;
}

}  // namespace ombrix
