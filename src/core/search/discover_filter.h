#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "data/local/repositories/local_channel_repository.h"
#include "models/discover.h"

namespace ombrix {

// Keeps the discover suggestions that rows of `sourceIds` carry, in reply
// order: a suggestion stays when the catalogue holds its TMDB id and type in
// one of those sources, else when a row of those sources has its cleaned
// name (the French title when there is one, else the title, with the year).
// Every suggestion's lookups start at once; the cleaned-name lookup runs only
// for suggestions without a TMDB match. No source: nothing stays. Fails when
// a lookup fails.
QCoro::Task<std::vector<DiscoverItem>> filterDevicePlayable(
    std::shared_ptr<LocalChannelRepository> repository, std::vector<DiscoverItem> items,
    std::vector<std::string> sourceIds);

// The local copies of one suggestion in the profile's sources (see above).
QCoro::Task<std::vector<LocalChannel>> resolveDiscoverVariants(
    std::shared_ptr<LocalChannelRepository> repository, DiscoverItem item,
    std::shared_ptr<const std::vector<std::string>> sourceIds);

// The rows whose source is one of `sourceIds`, in their order.
std::vector<LocalChannel> scopeToProfileSources(std::vector<LocalChannel> rows,
                                                const std::vector<std::string>& sourceIds);

}  // namespace ombrix
