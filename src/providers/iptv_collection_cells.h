#pragma once

// IPTV collections of the current profile: the scope every page depends on,
// the matched pages of a collection, its five-title preview, whether it is
// known to be empty, and the collections the home feed shows.
//
// Thread affinity: the UI thread; matching runs on the database's workers.

#include <optional>
#include <string>
#include <vector>

#include "models/iptv_collection.h"
#include "runtime/state/state.h"

namespace ombrix {

// Page sizes are clamped to this range; a preview asks for 5 titles.
inline constexpr int64_t kIptvCollectionMaxPageSize = 120;
inline constexpr int64_t kIptvCollectionPreviewSize = 5;
// Own-add-on catalogues that match nothing are read further on, one page
// of this many items at a time, up to this skip.
inline constexpr int64_t kIptvCollectionSkipStep = 100;
inline constexpr int64_t kIptvCollectionLastSkip = 500;

// The manifest id of the service's own catalogue add-on, the only one whose
// catalogues are read past their first page.
inline constexpr const char* kOwnCatalogueAddonId = "org.ombrix.catalogue";

// The profile, its selection epoch and kids age, its active sources, their
// hidden categories and the active configuration, with the signature that
// tells pages of different scopes apart. Rebuilt when any of them changes.
extern const state::FutureProvider<IptvCollectionScope> iptvCollectionScopeProvider;

// One page of a collection: the titles its add-on catalogues name (by TMDB
// id) that the scope's sources carry, one row per title, films and series
// interleaved by rank. Empty (total 0) without an active source (no add-on
// is asked then), for an unknown collection id or when the profile's
// add-ons provide none of its catalogues. A catalogue that fails is left
// out; the page fails with the first failure only when nothing matched. A
// page whose build was replaced while it waited fails with StateError
// "Collection request disposed". Reloads when a sync publishes a catalogue,
// when TMDB data changes and with the scope.
extern const state::Family<state::FutureProvider<IptvCollectionPage>, IptvCollectionPageRequest>
    iptvCollectionPageProvider;

// Page 0 of 5 titles of both types.
IptvCollectionPageRequest iptvCollectionPreviewRequest(const std::string& collectionId);

// The preview page under the current scope (also while it reloads or after
// a failed reload); none while the scope is not settled or for a page of an
// older scope.
extern const state::Family<state::Provider<std::optional<IptvCollectionPage>>, std::string>
    iptvCollectionPreviewProvider;

// True only once the preview of the current scope has arrived with total 0.
extern const state::Family<state::Provider<bool>, std::string> emptyIptvCollectionProvider;

// The definitions of the active configuration, in order; none while it
// loads or after it failed.
extern const state::Provider<std::vector<IptvCollectionDefinition>>
    configuredIptvCollectionsProvider;

// The configured collections the home feed shows: those whose group (and,
// for moods, whose section's "catalogue:" home id) is not hidden, then
// those not known to be empty. Hidden collections never start a page.
extern const state::Provider<std::vector<IptvCollectionDefinition>>
    visibleHomeIptvCollectionsProvider;

}  // namespace ombrix
