#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/local/tables/local_channels.h"
#include "models/channel.h"
#include "models/stremio_catalog.h"

namespace ombrix {

// How the answers of the search sources become items, and how their lists
// are merged without showing a title twice. Pure: each routine returns a new
// list and leaves its inputs as they are.
//
// Identities: a TMDB id counts only when above 0 and is compared without the
// type (a film and a series of one number are one title); the name key is
// the type, the name (exact) and the year.

// The add-on catalogue types a type filter searches: "movie", "series", the
// live types for "live", else all five ("movie", "series", "tv", "live",
// "direct").
std::vector<std::string> stremioSearchTypes(const std::optional<std::string>& typeFilter);

// One element of a backend search answer's "items" as a backend-made item.
// "tmdb_id", "year" and "rating" must be numbers and "title", "title_fr",
// "poster_url", "poster_url_fr" texts when present (null counts as absent):
// throws TypeError otherwise. The identity keys are read as text whatever
// their kind.
Channel searchItemToChannel(const nlohmann::json& item);

// One item of an add-on catalogue found by search. Live catalogue types give
// a live item of the add-on's live source with the item's own id; others
// "tmdb:<id>", else "imdb:tt…", else "stremio:<add-on>:<item id>".
Channel stremioSearchChannel(const StremioMetaPreview& item, const std::string& addonId,
                             const std::string& catalogueType);

// The local film and series rows of a search page collapsed into titles
// (by `catalogueGroupKey`, groups in order of first appearance): per title
// the copy of best `searchQualityRank`, then lowest source order, and the
// number of rows.
std::vector<std::pair<LocalChannel, int64_t>> groupVodSearchRows(
    const std::vector<LocalChannel>& rows);

// "movie:603": the availability key of a TMDB title.
std::string searchAvailabilityKey(const std::string& type, int64_t tmdbId);

// The backend results that may be shown, in order: those of a type an
// add-on streams, and those whose availability key is available (given, or
// held by a local result).
std::vector<Channel> filterServerSearchResultsByAvailability(
    const std::set<std::string>& availableKeys, const std::set<std::string>& streamTypes,
    const std::vector<Channel>& local, const std::vector<Channel>& server);

// `base` followed by the additions that it does not already show (by TMDB
// id, by live id for raw-named live channels, else by type, name and year),
// each addition kept once.
std::vector<Channel> mergeSearchResults(const std::vector<Channel>& additions,
                                        const std::vector<Channel>& base);

// `shown` as it is, followed by the entries of `incoming` it does not hold
// yet: the paging form of the merge, so that shown entries keep their place.
// `incoming` is expected free of duplicates among itself.
std::vector<Channel> appendSearchResults(const std::vector<Channel>& incoming,
                                         const std::vector<Channel>& shown);

}  // namespace ombrix
