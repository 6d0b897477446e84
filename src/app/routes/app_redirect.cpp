/*
 * Decides which location the user may see, working only from the router state and a snapshot of
 * start-up hints and account state. The first page comes from the cached hints alone, whereas
 * later navigation runs through an ordered list of tests in which the first match wins and no
 * value means the location stands. The order matters: the profile and landing rules rely on the
 * disclaimer and sign-in tests having returned already.
 */
#include "app/routes/app_redirect.h"

#include "app/routes/routes.h"

namespace ombrix {

namespace {

constexpr std::string_view kDeepLinkScheme = "ombrix://";

// The signed-in user id wins over the token's owner, which counts only while there is no user id.
// With neither, the pending customisation is treated as belonging to someone else.
bool pendingCustomizationOfThisAccount(const RedirectInputs& in) {
  const auto& pending = in.startup.pendingCustomization;
  if (!pending) return false;
  const std::optional<std::string>& owner = in.userId ? in.userId : in.tokenOwner;
  return owner && *owner == pending->ownerId;
}

// The live answer beats the start-up hint, and with neither the account counts as having sources,
// so an unknown state does not push anyone into onboarding.
bool accountHasSources(const RedirectInputs& in) {
  if (in.hasSources) return *in.hasSources;
  return in.startup.hasSourcesHint.value_or(true);
}

}  // namespace

std::string computeInitialLocation(const StartupHints& startup,
                                   const std::optional<std::string>& tokenOwner) {
  if (!startup.hasTokens) return "/login";
  if (startup.pendingCustomization && tokenOwner &&
      startup.pendingCustomization->ownerId == *tokenOwner) {
    return "/onboarding";
  }
  if (startup.profileId) return "/home";
  // An absent hint does not equal false, so an unknown answer falls through to "/profiles".
  if (startup.hasSourcesHint == false) return "/onboarding";
  return "/profiles";
}

std::optional<std::string> deepLinkLocation(std::string_view text) {
  if (!text.starts_with(kDeepLinkScheme)) return std::nullopt;
  std::string_view rest = text.substr(kDeepLinkScheme.size());
  if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  std::string_view query;
  if (auto q = rest.find('?'); q != std::string_view::npos) {
    query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  const auto slash = rest.find('/');
  const std::string_view host = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string location = "/" + std::string(host) + std::string(path);
  if (!query.empty()) location += "?" + std::string(query);
  return location;
}

bool isProfileRecoveryPath(std::string_view path) {
  return path.starts_with("/settings") || path.starts_with("/onboarding") ||
         path.starts_with("/l/") || path == "/login" || path == "/tv-login" ||
         path == "/forgot-password" || path == "/disclaimer";
}

std::optional<std::string> ombrixRedirect(const RouterState& state, const RedirectInputs& in) {
  // Deep links become locations; only those of a known route.
  if (auto link = deepLinkLocation(state.location)) {
    if (!isKnownRouteLocation(*link)) return std::string(kInvalidLinkLocation);
    return link;
  }
  // The home default.
  if (state.path == "/") return std::string("/home");

  const std::string& matched = state.matchedLocation;
  // The disclaimer comes first; nothing is decided while its flag loads.
  if (in.disclaimerLoading) return std::nullopt;
  if (!in.disclaimerAccepted && matched != "/disclaimer") return std::string("/disclaimer");
  if (in.disclaimerAccepted && matched == "/disclaimer") return std::string("/login?mode=signup");

  // A customisation being resumed waits for the sign-in state.
  const bool pending = pendingCustomizationOfThisAccount(in);
  // Without this, the signed-out rule below would move the user to "/login" while the sign-in
  // state is still loading.
  if (in.authLoading && pending && matched == "/onboarding") return std::nullopt;

  // Signed out: only the pages open to signed-out users.
  if (!in.signedIn) {
    const bool openToSignedOut = matched == "/login" || matched == "/tv-login" ||
                                 matched == "/disclaimer" || matched == "/forgot-password" ||
                                 matched.starts_with("/l/");
    if (!openToSignedOut) return std::string("/login");
    return std::nullopt;
  }

  // At least one profile.
  if (!isProfileRecoveryPath(state.path) && !in.profilesLoading && in.profilesEmpty == true) {
    // The target must be recognised as reached, or the rule would keep redirecting to itself.
    const bool alreadyThere = matched == "/profiles" && state.queryValue("manual") == "1";
    if (!alreadyThere) return std::string("/profiles?manual=1");
  }

  const bool profileKnown = in.startup.profileId.has_value();
  // Signed in at a sign-in page.
  if (matched == "/login" || matched == "/tv-login") {
    if (pending) return std::string("/onboarding");
    if (accountHasSources(in)) return std::string(profileKnown ? "/home" : "/profiles");
    return std::string(profileKnown ? "/home" : "/onboarding");
  }
  // Signed in at profile selection.
  if (matched == "/profiles") {
    // An explicit visit to the selection page is left alone; otherwise a user with a known profile
    // would be sent straight back to "/home".
    if (state.queryValue("manual") == "1") return std::nullopt;
    if (accountHasSources(in)) {
      if (!profileKnown) return std::nullopt;
      return std::string("/home");
    }
    return std::string(profileKnown ? "/home" : "/onboarding");
  }
  return std::nullopt;
}

}  // namespace ombrix
