#pragma once

// The live channels of Stremio add-ons: which add-on a live source names,
// whether that add-on is still switched on, and the streams it offers for
// one of its channels. The add-on client's stream request is a stand-in
// (`stremioStreamFetchProvider` answers no streams); the rules built on it
// are complete and hold for whatever that request answers.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/category_with_channels.h"
#include "models/channel.h"
#include "models/stremio_stream.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/state/container.h"
#include "runtime/state/provider.h"

namespace ombrix {

// One add-on's answer to its stream resource for a type ("tv", "live",
// "direct", "movie", "series") and an id; may fail.
using StremioStreamFetch = std::function<QCoro::Task<std::vector<StremioStreamEntry>>(
    StremioAddonEntry addon, std::string type, std::string id)>;

// Stand-in for the add-on client's stream request: no add-on answers.
inline const auto stremioStreamFetchProvider = state::Provider<StremioStreamFetch>(
    [](state::Ref&) -> StremioStreamFetch {
      return [](StremioAddonEntry, std::string,
                std::string) -> QCoro::Task<std::vector<StremioStreamEntry>> { co_return {}; };
    },
    state::ProviderOptions{}.named("stremioStreamFetchProvider"));

// The live categories made of add-on catalogues, which the live catalogue
// lists after its own: none, until the add-on catalogues are read.
inline const auto stremioLiveCatalogueProvider =
    state::FutureProvider<std::vector<CategoryWithChannels>>(
        [](state::Ref&) -> QCoro::Task<std::vector<CategoryWithChannels>> { co_return {}; },
        state::autoDispose().named("stremioLiveCatalogueProvider"));

// The add-on id of a "stremio-live:<add-on id>" source; none for any other.
std::optional<std::string> stremioLiveAddonId(const std::string& sourceId);

// True only when the add-on list is loaded (`addons` set) and no enabled
// add-on matches the add-on live source (and the installation id when given).
bool isStremioLiveSourceDisabled(const std::string& sourceId,
                                 const std::optional<std::vector<StremioAddonEntry>>& addons,
                                 const std::optional<std::string>& installationId = std::nullopt);

// The streams of an add-on live channel: from the enabled add-on whose
// manifest id the channel's source names (and whose installation is
// `installationId` when given), asking for the types "tv", "live" and
// "direct" in turn; the first answer with a playable stream, else the first
// non-empty one, else none. A type whose request fails counts as empty.
QCoro::Task<std::vector<StremioStreamEntry>> resolveStremioLiveStreams(
    state::ProviderContainer& container, Channel channel,
    std::optional<std::string> installationId = std::nullopt);

}  // namespace ombrix
