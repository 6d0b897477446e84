#pragma once

#include <string>
#include <vector>

#include "runtime/state/provider.h"

namespace ombrix {

// Poster image addresses for the sign-in family's wall and the profile
// picker; never empty. The trending posters of the backend's
// "/public/showcase-posters", kept for 24 hours in the preference store
// (asked again only when the kept copy is older, or from the future), topped
// up with the built-in posters to at most 30; the built-in posters alone
// while nothing else is known. Disposed with its last listener; failures
// fall back silently.
extern const state::Provider<std::vector<std::string>> showcasePostersProvider;

// Its parts: the kept posters while the copy is fresh (else none), and the
// backend's trending posters, kept when there are any (none on any failure
// or any answer that is not TMDB's trending list).
extern const state::FutureProvider<std::vector<std::string>> cachedShowcasePostersProvider;
extern const state::FutureProvider<std::vector<std::string>> remoteShowcasePostersProvider;

}  // namespace ombrix
