#pragma once

// The add-on catalogues: rails of the enabled add-ons by content type read
// through a 24-hour cache, whole catalogue pages, the genres of the rails,
// and title metadata read through a 30-day cache.

#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "models/category_with_channels.h"  // ChannelRef
#include "models/channel.h"
#include "models/stremio_addon_entry.h"
#include "models/stremio_catalog_rail.h"
#include "models/stremio_requests.h"
#include "runtime/state/provider.h"

namespace ombrix {

// The rails of every catalogue of a type declared by the enabled add-ons
// whose resources list "catalog" and whose types list the type
// (collections-only add-ons left out), in add-on order, then manifest order,
// whatever order the answers arrive in; rails without items and rails whose
// fetch failed are left out. Each first page is read from the catalogue
// cache (keyed by the installation id) when stored at most 24 h ago, else
// asked and stored, an empty answer included. Lives as long as the
// container; fails only when the add-on list fails.
extern const state::Family<state::FutureProvider<std::vector<StremioCatalogRail>>, std::string>
    stremioCatalogsProvider;

// The same rails restricted to the catalogues shown on the home screen
// (`showInHome`).
extern const state::Family<state::FutureProvider<std::vector<StremioCatalogRail>>, std::string>
    stremioHomeCatalogsProvider;

// The rails of one type: `homeOnly` keeps the catalogues shown on home.
QCoro::Task<std::vector<StremioCatalogRail>> loadStremioCatalogs(state::Ref& ref, std::string type,
                                                                 bool homeOnly);

// Whether a catalogue of an add-on makes a rail of `type`.
bool isStremioRailCatalogue(const StremioAddonEntry& addon, const StremioCatalogRef& catalog,
                            const std::string& type, bool homeOnly);

// One page of one add-on catalogue as cards (the first enabled add-on with
// the request's manifest id and, when named, installation). Empty when that
// add-on is gone or collections-only, and for a skip of 1 or more of a
// catalogue that does not declare "skip" (nothing is asked then). A page
// once read is served again until the cell is refreshed or the add-on list
// changes. A failing request fails the page.
extern const state::Family<state::FutureProvider<std::vector<ChannelRef>>,
                           StremioCatalogPageRequest>
    stremioCatalogPageProvider;

// The sorted canonical genres of the rails of a type.
extern const state::Family<state::FutureProvider<std::vector<std::string>>, std::string>
    stremioGenresProvider;

// A title's metadata as the first add-on that answers gave it (the add-ons
// with a "meta" resource whose id prefixes accept the id, asked one after
// the other in add-on order), read from the metadata cache when stored at
// most 30 days ago; an empty object when no add-on answered (nothing is
// stored then). Fails when the add-on list fails or a cached text is not an
// object.
extern const state::Family<state::FutureProvider<nlohmann::json>, StremioMetaRequest>
    stremioMetaProvider;

}  // namespace ombrix
