#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "core/player/catchup_launch.h"
#include "core/player/launch_context.h"
#include "core/player/play_launcher.h"
#include "core/sources/source.h"
#include "core/sources/source_priority.h"
#include "data/local/app_database.h"
#include "data/local/tables/local_channels.h"
#include "models/channel.h"
#include "models/quality_variant.h"
#include "models/stremio_stream.h"

namespace ombrix {

// What the live quality picker is asked with.
struct LiveQualityPickerRequest {
  std::optional<std::string> savedQuality;
  std::optional<std::string> savedSourceId;
  std::map<std::string, int64_t> sourceOrder;  // source id -> 0, 1, 2 … by priority
  std::vector<QualityVariant> variants;
};

// The reads behind choosing the copy of a live channel. `database` and the
// clock must outlive the calls; every function member must be set.
struct LiveQualityServices {
  AppDatabase* database = nullptr;
  // The profile's sources; a failure counts as none.
  std::function<QCoro::Task<std::vector<Source>>()> sources;
  // The ids of the channels of hidden categories; a failure counts as none.
  std::function<QCoro::Task<std::shared_ptr<const std::set<std::string>>>()> hiddenChannelIds;
  std::function<QCoro::Task<SourcePriorityMap>()> sourcePriorities;
  // Shows the picker; none when it was dismissed.
  std::function<QCoro::Task<std::optional<QualityVariant>>(LiveQualityPickerRequest)> showPicker;
  // Whether a received share still grants a source; empty: the share
  // access service.
  std::function<bool(const std::string& sourceId)> canUseSource;
  Clock* clock = nullptr;  // null: the system clock
};

struct LiveQualityOptions {
  // Ask even when a saved quality decides (the quick actions' "Change quality").
  bool forceShowPicker = false;
  // Without a saved quality, play the opened copy (else the first) unasked.
  bool playDefaultQuality = false;
  // The channel's copies were not counted by its list: count them here,
  // over active, usable sources only.
  bool resolveUncountedQualityVariants = false;
  // Keeps only the copies that pass (a replay keeps those that hold the
  // programme).
  std::function<bool(const LocalChannel&)> variantFilter;
};

// The copy of a live channel to play: the saved quality of its group
// ("live_quality_<group key>"), else the opened copy when asked to default,
// else the user's pick in the live quality picker (saved for the group).
// Copies come from the category (`liveCategoryId`), or, for a merged
// category (ids joined by ",") or none, from every source in use. None when
// the picker was dismissed, no copy passes the filter or the view went away;
// the channel itself when it has no other copy. The chosen copy keeps the
// opened channel's name and carries its current and next programmes.
QCoro::Task<std::optional<Channel>> resolveLiveQualityChannel(
    LaunchContext context, LiveQualityServices services, std::optional<std::string> liveCategoryId,
    Channel channel, LiveQualityOptions options = {});

// How many copies of the channel the user could choose from (active,
// usable sources; hidden categories left out).
QCoro::Task<int64_t> readLiveQualityVariantCount(LiveQualityServices services,
                                                 std::optional<std::string> liveCategoryId,
                                                 Channel channel);

// The copy chooser a guide replay hands in (`EpgReplayServices`): the
// category scope bound, the replay's filter on the copies' ids.
std::function<QCoro::Task<std::optional<Channel>>(Channel, std::function<bool(const Channel&)>)>
liveReplayQualityResolver(LaunchContext context, LiveQualityServices services,
                          std::optional<std::string> liveCategoryId);

// Everything opening a live channel reads and writes besides the copy choice.
struct LiveTvNavigationServices {
  PlayLauncherServices launcher;
  LiveQualityServices quality;
  // Sets the live view's zapping list and category just before the player
  // gets it.
  std::function<void(std::vector<Channel>, std::optional<std::string>)> setLiveList;
  // ---- Add-on live channels ----
  // True when the add-on list is loaded and no enabled add-on (of this
  // installation, when given) serves the source.
  std::function<bool(const std::string& sourceId, std::optional<std::string> installationId)>
      addonSourceDisabled;
  std::function<QCoro::Task<std::vector<StremioStreamEntry>>(Channel)> addonStreams;
  // Lets the user choose among several streams; none when dismissed.
  std::function<QCoro::Task<std::optional<StremioStreamEntry>>(std::vector<StremioStreamEntry>)>
      pickAddonStream;
};

// Opens a live channel from a list: picks the copy (saved quality, picker or
// default), sets the live view's list and pushes "/player" with the copy in
// place of the opened channel in `channels`. Returns at once; every step
// ends silently when the calling view went away.
void navigateToLiveTv(LaunchContext context, LiveTvNavigationServices services, Channel channel,
                      std::optional<std::vector<Channel>> channels, std::string title,
                      std::optional<std::string> liveCategoryId = std::nullopt,
                      bool resolveUncountedQualityVariants = false);
// The same, completing when the opening ended (the player pushed or not).
QCoro::Task<void> openLiveChannel(LaunchContext context, LiveTvNavigationServices services,
                                  Channel channel, std::optional<std::vector<Channel>> channels,
                                  std::string title,
                                  std::optional<std::string> liveCategoryId = std::nullopt,
                                  bool resolveUncountedQualityVariants = false);

}  // namespace ombrix
