#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "models/category_with_channels.h"
#include "models/channel.h"
#include "runtime/state/state.h"

namespace ombrix {

// How long the coming-soon read waits before it asks, so the home feed's
// first screen is built first.
inline constexpr Millis kComingSoonDelay{3000};

// The titles of a coming-soon answer ("channels", each built with
// `Channel::fromJson`; an item that cannot be read is skipped).
std::vector<Channel> parseComingSoonChannels(const nlohmann::json& body);

// The titles announced but not yet available, for a profile that is not a
// kids profile (empty for a kids profile): `kComingSoonDelay` after the
// build, GET "/profiles/<id>/coming-soon?limit=20" through the response
// cache, without the titles whose type and TMDB id a local catalogue row
// of an active source holds. Fails with the backend's error.
extern const state::FutureProvider<std::vector<ChannelRef>> comingSoonProvider;

}  // namespace ombrix
