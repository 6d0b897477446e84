#pragma once

// Add-on catalogue items as the rest of the program shows them: titles of
// rails, genre pages and catalogue pages as `Channel` items, the cached form
// of a rail, and the live categories made of live rails.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/category_with_channels.h"
#include "models/channel.h"
#include "models/stremio_catalog.h"
#include "models/stremio_catalog_rail.h"

namespace ombrix {

// The id of an add-on title: "tmdb:<id>" for a TMDB id of 1 or more, else
// "imdb:<tt…>" when the item id holds an IMDb id, else
// "stremio:<addonId>:<item id>" (`addonId` being the manifest id).
std::string stremioCatalogItemId(const StremioMetaPreview& item, const std::string& addonId);

// An add-on catalogue title as a card of its own (no local row): the id
// above, the name, poster, rating and plain-number year of the item, the
// requested type and the TMDB id as read.
Channel stremioPreviewToChannel(const StremioMetaPreview& item, const std::string& addonId,
                                const std::string& type);

// "imdbRating" as a real number; none when absent or not a number.
std::optional<double> stremioItemRating(const std::optional<std::string>& imdbRating);
// "releaseInfo" as a whole number ("2019"); none for anything else
// ("2019-2021", "").
std::optional<int64_t> stremioItemYear(const std::optional<std::string>& releaseInfo);

// The cached text of a rail's first page: {"metas": [...]}, each item with
// the twelve keys "id", "type", "name", "poster", "background", "logo",
// "posterShape", "description", "releaseInfo", "imdbRating", "genres" and
// "_tmdbId" (absent values null). StremioCatalogResponse::fromJson reads it
// back to the same items.
std::string stremioCatalogCacheText(const std::vector<StremioMetaPreview>& items);

// A live rail's item as a channel of the add-on's live source
// ("stremio-live:" + manifest id) with the item's own id.
Channel stremioLiveChannel(const StremioMetaPreview& item, const StremioCatalogRail& rail);

// One live category per rail that gives channels (items with an empty id
// are left out), ids "stremio-live:<addon>:<type>:<catalogue>", display
// orders from 1,000,000 on in rail order.
std::vector<CategoryWithChannels> stremioLiveCategoriesFromRails(
    const std::vector<StremioCatalogRail>& rails);

// What the live screens care about of those categories, as one running
// hash: every category's id, name, type, display order and count, and every
// field of the route snapshot of each of its channels, in order. Equal
// contents give equal values; the value is for comparing within one run,
// never for storage.
uint64_t stremioLiveCatalogueSignature(const std::vector<CategoryWithChannels>& categories);

// The page an add-on offers to configure itself: its transport URL with a
// final "/manifest.json" (with or without a slash after it), else a final
// slash, taken off the path and "/configure" appended; scheme, host, port,
// query and fragment kept. Empty when the URL does not parse.
std::string stremioConfigureUrl(const std::string& transportUrl);

}  // namespace ombrix
