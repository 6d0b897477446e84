#pragma once

// The live channels of Stremio add-ons: the live source id that names an
// add-on, the live catalogue types, whether a channel's add-on is switched
// off, the streams and playable address of a channel, and whether the main
// navigation shows live TV.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/category_with_channels.h"
#include "models/channel.h"
#include "models/stremio_live_ids.h"  // the live source ids, for this header's readers
#include "models/stremio_stream.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/state/container.h"
#include "runtime/state/provider.h"

namespace ombrix {

// The live categories of the enabled add-ons' live rails ("tv", then "live",
// then "direct"; `stremioLiveCategoriesFromRails`). Its watchers are told
// only when the profile or the categories' content changes: rails re-read
// from the cache into the same categories leave them be. Fails when the
// rails fail with no earlier result.
extern const state::FutureProvider<std::vector<CategoryWithChannels>> stremioLiveCatalogueProvider;

// An add-on live channel by its identity: ("stremio-live:" + add-on id,
// the channel id).
using StremioLiveIdentity = std::pair<std::string, std::string>;
using StremioLiveChannelsByIdentity = std::map<StremioLiveIdentity, Channel>;
// Held by identity (never null).
using StremioLiveChannelsRef = std::shared_ptr<const StremioLiveChannelsByIdentity>;

// The live channels of the add-on live categories by identity; of an
// identity met twice, the first channel.
extern const state::FutureProvider<StremioLiveChannelsRef> stremioLiveChannelsByIdentityProvider;

// True only when the add-on list is loaded (`addons` set) and no enabled
// add-on matches the add-on live source (and the installation id when given).
bool isStremioLiveSourceDisabled(const std::string& sourceId,
                                 const std::optional<std::vector<StremioAddonEntry>>& addons,
                                 const std::optional<std::string>& installationId = std::nullopt);

// The streams of an add-on live channel: from the enabled add-on whose
// manifest id the channel's source names (and whose installation is
// `installationId` when given), asking for the types "tv", "live" and
// "direct" in turn; the first answer with a playable stream, else the first
// non-empty one, else none. A type whose request fails counts as empty;
// types the manifest's "stream" resource and types do not cover are not
// asked.
QCoro::Task<std::vector<StremioStreamEntry>> resolveStremioLiveStreams(
    state::ProviderContainer& container, Channel channel,
    std::optional<std::string> installationId = std::nullopt);

// The address of the first of the channel's live streams that has one.
QCoro::Task<std::optional<std::string>> resolveStremioLiveUrl(state::ProviderContainer& container,
                                                              Channel channel);

// Some enabled add-on, not collections-only, declares a live catalogue type.
bool hasLiveProvidingAddon(const std::vector<StremioAddonEntry>& addons);

// Live belongs in the menu when the profile has IPTV sources, else when an
// add-on provides live channels.
bool shouldShowLiveNavigation(const std::vector<StremioAddonEntry>& addons, bool hasSources);

}  // namespace ombrix
