#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/local/repositories/local_catalogue_browse_repository.h"
#include "data/local/repositories/local_channel_repository.h"
#include "models/channel.h"

namespace ombrix {

// Which backend titles the profile can play and which it hid: the
// availability keys ("movie:603", `searchAvailabilityKey`) of TMDB titles.
// Shared by the search and the smart search filter. Fails when a read fails.

// The keys of the items' TMDB ids (films, then series) that rows of
// `sourceIds` hold, one batched read per type; a type in `skipTypes` (an
// add-on streams it) and an empty source list read nothing.
QCoro::Task<std::set<std::string>> availableTmdbKeys(
    std::shared_ptr<LocalCatalogueBrowseRepository> browse, std::vector<std::string> sourceIds,
    std::vector<Channel> items, std::set<std::string> skipTypes);

// The keys of the titles behind hidden channel ids (none without ids).
QCoro::Task<std::set<std::string>> hiddenTmdbKeys(std::shared_ptr<LocalChannelRepository> channels,
                                                  std::set<std::string> hiddenIds);

// The items without those whose TMDB key is among `keys`, in order.
std::vector<Channel> withoutTmdbKeys(std::vector<Channel> items, const std::set<std::string>& keys);

}  // namespace ombrix
