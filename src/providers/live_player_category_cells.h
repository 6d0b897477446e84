#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/channel.h"
#include "providers/favorites_cells.h"
#include "providers/refresh_groups.h"
#include "runtime/state/state.h"

namespace ombrix {

// A list of channels as a cell holds it (compared by identity).
using ChannelListRef = std::shared_ptr<const std::vector<Channel>>;

// The live favourites as channels, in favourite order.
QCoro::Task<ChannelListRef> loadDirectLiveFavorites(state::Ref& ref);

inline const auto directLiveFavoritesProvider = state::FutureProvider<ChannelListRef>(
    [](state::Ref& ref) { return loadDirectLiveFavorites(ref); },
    state::ProviderOptions{}
        .named("directLiveFavoritesProvider")
        .refreshedWith(favoritesRefreshGroup));

// The whole zapping list of live categories for the player: the categories
// whose ids `key` joins with commas, hidden categories and channels left
// out, grouped unless the profile keeps channels of different sources apart,
// by the profile's source priorities; no guide attached. Empty when no
// category remains. Fails when the separate-channels setting or the hidden
// categories cannot be read.
QCoro::Task<ChannelListRef> loadLivePlayerCategoryChannels(state::Ref& ref, std::string key);

inline const auto livePlayerCategoryChannelsProvider =
    state::FutureProvider<ChannelListRef>::family<std::string>(
        [](state::Ref& ref, std::string key) {
          return loadLivePlayerCategoryChannels(ref, std::move(key));
        },
        state::autoDispose()
            .named("livePlayerCategoryChannelsProvider")
            .refreshedWith(liveChannelRowsRefreshGroup));

}  // namespace ombrix
