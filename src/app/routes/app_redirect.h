#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/startup/startup_hints.h"
#include "runtime/router/route.h"

namespace ombrix {

// Everything the global redirect reads, taken at the moment of the decision.
struct RedirectInputs {
  StartupHints startup;
  // The account id in the cached access token (stands in for the user id
  // while the sign-in state has no user yet).
  std::optional<std::string> tokenOwner;

  bool disclaimerLoading = false;
  bool disclaimerAccepted = false;  // false while the flag has no value

  bool authLoading = false;
  bool signedIn = false;
  std::optional<std::string> userId;

  bool profilesLoading = false;
  std::optional<bool> profilesEmpty;  // none: the list has no value yet

  std::optional<bool> hasSources;  // the has-sources cell's value, if any
};

// The first location: "/login" without stored tokens; "/onboarding" for a
// pending customisation of the token's account; "/home" when a profile is
// known; "/onboarding" when the has-sources hint is explicitly false; else
// "/profiles".
std::string computeInitialLocation(const StartupHints& startup,
                                   const std::optional<std::string>& tokenOwner);

// "ombrix://<host><path>?<query>" as a location ("/<host><path>?<query>",
// one trailing "/" of the path removed); none when `text` is no such link.
std::optional<std::string> deepLinkLocation(std::string_view text);

// Paths an empty profile list never redirects away from: "/settings…",
// "/onboarding…", "/l/…", "/login", "/tv-login", "/forgot-password",
// "/disclaimer".
bool isProfileRecoveryPath(std::string_view path);

// The global redirect (runs before every navigation and on refresh): deep
// links, "/" to "/home", the disclaimer, sign-in, at least one profile, and
// where a signed-in user lands from the sign-in pages and from profile
// selection. A deep link that names no route goes to the invalid-link page.
std::optional<std::string> ombrixRedirect(const RouterState& state, const RedirectInputs& in);

}  // namespace ombrix
