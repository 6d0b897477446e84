#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "data/local/repositories/local_channel_repository.h"
#include "data/local/tables/local_channels.h"
#include "models/channel.h"

namespace ombrix {

// The popular lists of the home feed: the backend's titles ranked by
// popularity, shown as the backend's own items (id "tmdb:<id>" when it has
// one), reduced to what the profile's sources can play.

// How many titles a popular list asks for, and how many the local fallback
// shows.
inline constexpr int64_t kPopularLimit = 20;

// One item of a popular answer ("tmdb_id", "type", "title", "name", the
// TMDB artwork and texts) as a backend-made item.
Channel popularItemToChannel(const nlohmann::json& item);

// The names under which a local copy of `item` may be catalogued: its title
// (French, else default, else its name) and, with a year, "title (year)";
// none without a title.
std::vector<std::string> popularCandidateNames(const Channel& item);

// Item index → the ids of the local rows in `sourceIds` that can play it,
// for the items with a TMDB id: the rows with that TMDB id and type, else
// those whose cleaned name is one of `popularCandidateNames` (all names of
// a type looked up at once). Fails when a read fails.
QCoro::Task<std::map<size_t, std::vector<std::string>>> resolvePopularVariants(
    std::shared_ptr<LocalChannelRepository> channels, std::vector<std::string> sourceIds,
    std::vector<Channel> items);

// The items whose local copies (the row ids of `variants`, by item index)
// exist and lie outside every hidden category, in backend order. An item
// with no entry, or with one hidden copy, is left out.
std::vector<Channel> keepResolvableAndVisible(
    const std::vector<Channel>& items, const std::map<size_t, std::vector<std::string>>& variants,
    const std::set<std::string>& hiddenIds);

// How many titles of each type the onboarding preview asks for.
inline constexpr int64_t kPopularPreviewLimit = 4;

// The onboarding preview's order: film 1, series 1, film 2, series 2 … for
// the first four of each; a list that runs out leaves the other's titles
// in their order.
std::vector<Channel> interleavePopularPreview(const std::vector<Channel>& films,
                                              const std::vector<Channel>& series);

// The local fallback: the best-rated titles of the profile's catalogue
// (highest rating first, no rating counting as 0), at most 20, skipping a
// title whose representative row is missing, marked hidden or in a hidden
// category; each as a backend-made item.
std::vector<Channel> localPopularFallback(std::vector<BrowseChannelRow> rows,
                                          const std::vector<LocalChannel>& representatives,
                                          const std::set<std::string>& hiddenIds);

}  // namespace ombrix
