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

// The smart search titles the profile may see, in reply order: those whose
// key (type and TMDB id) a row of `sourceIds` holds and no channel of
// `hiddenIds` carries, so a title of which any copy sits in a hidden
// category is dropped even when another copy is visible. No source: none.
// Fails when a read fails.
QCoro::Task<std::vector<Channel>> smartSearchVisibleItems(
    std::shared_ptr<LocalCatalogueBrowseRepository> browse,
    std::shared_ptr<LocalChannelRepository> channels, std::vector<std::string> sourceIds,
    std::set<std::string> hiddenIds, std::vector<Channel> items);

}  // namespace ombrix
