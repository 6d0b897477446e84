#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/channel.h"
#include "providers/favorite_views_cells.h"
#include "providers/refresh_groups.h"
#include "runtime/state/state.h"

namespace ombrix {

// The whole zapping list of live categories for the player: the categories
// whose ids `key` joins with commas, hidden categories and channels left
// out, grouped unless the profile keeps channels of different sources apart,
// by the profile's source priorities; no guide attached. Empty when no
// category remains. Fails when the separate-channels setting or the hidden
// categories cannot be read.
QCoro::Task<ChannelListRef> loadLivePlayerCategoryChannels(state::Ref& ref, std::string key);

extern const state::Family<state::FutureProvider<ChannelListRef>, std::string>
    livePlayerCategoryChannelsProvider;

}  // namespace ombrix
