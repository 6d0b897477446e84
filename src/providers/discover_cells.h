#pragma once

// The discover wizard's suggestions: one page of the backend's discover
// resource per query, kept to the titles the current profile can play.

#include <vector>

#include "models/discover.h"
#include "runtime/http/http_request.h"
#include "runtime/state/family.h"
#include "runtime/state/provider.h"

namespace ombrix {

// Suggestions asked per page.
inline constexpr int64_t kDiscoverPageSize = 20;

// One entry per query (equal cache keys share one), in reply order:
// titles a row of an active source of the profile carries, or, for a
// profile without any active source, titles of a type an enabled add-on
// streams (asked with "include_unowned"). Recomputed when the profile's id
// or kids age, the source signature or the add-on list changes.
//
// A successful page is kept for the container's life, so going back to
// answers already asked answers at once. A failure of any kind (network,
// backend, a reply of the wrong shape, a local read) logs "[discover:<cache
// key>] fetch failed: <error>" and answers an empty list; that entry is not
// kept once nothing watches it, so asking again fetches again.
extern const state::Family<state::FutureProvider<std::vector<DiscoverItem>>, DiscoverQuery>
    discoverProvider;

// The request parameters of a query, in the order they are sent.
http::QueryParams discoverQueryParams(const DiscoverQuery& query, std::optional<int64_t> kidsAge,
                                      bool includeUnowned);

}  // namespace ombrix
