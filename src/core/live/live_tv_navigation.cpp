/*
 * Opens a live channel: settles which copy of it plays, then hands that copy to the player.
 * `openLiveChannel` runs the blocking and restoring checks, then goes straight to `launch` or
 * through `resolveQualityThenLaunch`, which asks `resolveLiveQualityChannel` for one copy. That
 * resolver reads the rows of the channel's group and chooses by the saved preference, a default or
 * the picker. The screen may go away during a wait, so `context.mounted()` is tested again after
 * awaits before anything is shown or launched.
 */
#include "core/live/live_tv_navigation.h"

#include <algorithm>
#include <exception>

#include "base/async/async.h"
#include "core/epg/live_epg_hydrator.h"
#include "core/live/live_channel_selection_key.h"
#include "core/live/live_saved_quality_match.h"
#include "core/preferences/token_storage.h"
#include "core/sources/source_share_access.h"
#include "data/local/channel_from_local.h"
#include "data/local/repositories/local_epg_repository.h"
#include "data/local/repositories/local_live_channel_repository.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

constexpr std::chrono::milliseconds kUnavailableNotice{3000};

bool isAddonLiveSource(const std::string& sourceId) {
  return sourceId.starts_with(PlayLauncher::kAddonLivePrefix);
}

// A `canUseSource` given with the services replaces the shared access object entirely; the two are
// not combined.
bool canUse(const LiveQualityServices& services, const std::string& sourceId) {
  return services.canUseSource ? services.canUseSource(sourceId)
                               : SourceShareAccess::instance().canUse(sourceId);
}

// The sources a copy may come from, with their names.
struct SourcesInUse {
  std::vector<Source> sources;
  std::vector<std::string> ids;
  std::map<std::string, std::string> names;
};

// With `usableOnly`, inactive sources and those `canUse` refuses are left out. The services are
// held by reference, so the caller must keep them alive until the task ends; the callers here
// await it while their own copy exists.
QCoro::Task<SourcesInUse> liveQualitySources(const LiveQualityServices& services, bool usableOnly) {
  SourcesInUse out;
  try {
    auto reading = services.sources();
    out.sources = co_await std::move(reading);
  } catch (const std::exception&) {
    // A failed read counts as having no sources, so searches across sources get an empty id list
    // instead of the error reaching the launch.
    out.sources.clear();
  }
  if (usableOnly) {
    std::erase_if(out.sources,
                  [&](const Source& s) { return !s.isActive || !canUse(services, s.id); });
  }
  for (const Source& s : out.sources) {
    out.ids.push_back(s.id);
    out.names[s.id] = s.name;
  }
  co_return out;
}

// The result is never null: a null answer or a failed read becomes an empty set, which lets
// callers dereference it unchecked. A failure therefore hides nothing.
QCoro::Task<std::shared_ptr<const std::set<std::string>>> hiddenIds(
    const LiveQualityServices& services) {
  try {
    auto reading = services.hiddenChannelIds();
    auto ids = co_await std::move(reading);
    if (ids) co_return ids;
  } catch (const std::exception&) {
  }
  co_return std::make_shared<const std::set<std::string>>();
}

// A comma marks an id that joins several categories, such as "a,b". No single category has that
// id, so such a scope is read across the sources instead.
bool isMerged(const std::optional<std::string>& categoryId) {
  return categoryId && categoryId->find(',') != std::string::npos;
}

void dropHidden(std::vector<LocalChannel>& rows, const std::set<std::string>& hidden) {
  if (hidden.empty()) return;
  std::erase_if(rows, [&](const LocalChannel& r) { return hidden.contains(r.id); });
}

void keepPassing(std::vector<LocalChannel>& rows, const LiveQualityOptions& options) {
  // An unset filter keeps every row; calling an empty `std::function` would throw.
  if (!options.variantFilter) return;
  std::erase_if(rows, [&](const LocalChannel& r) { return !options.variantFilter(r); });
}

// The group's rows in the category, or across the sources in use for a
// merged category or none; hidden-category channels left out.
QCoro::Task<std::vector<LocalChannel>> scopedLiveQualityRows(
    const LiveQualityServices& services, const std::optional<std::string>& categoryId,
    const std::string& groupKey, const SourcesInUse& sources, const std::set<std::string>& hidden,
    bool usableOnly) {
  LocalLiveChannelRepository repository(*services.database);
  std::vector<LocalChannel> rows;
  if (!categoryId || isMerged(categoryId)) {
    auto reading = repository.liveQualityVariantsAcrossSources(groupKey, sources.ids);
    rows = co_await std::move(reading);
  } else {
    auto reading = repository.liveQualityVariants(*categoryId, groupKey);
    rows = co_await std::move(reading);
  }
  dropHidden(rows, hidden);
  if (usableOnly) {
    // The single-category query is not given the source ids, so source access has to be tested on
    // its rows as well.
    std::erase_if(rows, [&](const LocalChannel& r) { return !canUse(services, r.sourceId); });
  }
  co_return rows;
}

// Looks beyond the category at the group's copies in all of `sources`. It makes no access check of
// its own: its reach is that of the id list, which was already narrowed if the list was read with
// `usableOnly`.
QCoro::Task<std::vector<LocalChannel>> widerRows(const LiveQualityServices& services,
                                                 const std::string& groupKey,
                                                 const SourcesInUse& sources,
                                                 const std::set<std::string>& hidden,
                                                 const LiveQualityOptions& options) {
  LocalLiveChannelRepository repository(*services.database);
  auto reading = repository.liveQualityVariantsAcrossSources(groupKey, sources.ids);
  std::vector<LocalChannel> rows = co_await std::move(reading);
  dropHidden(rows, hidden);
  keepPassing(rows, options);
  co_return rows;
}

// Missing values become empty strings: a row without a URL can still be chosen, and a source
// without a name adds nothing to the picker's label.
QualityVariant variantOf(const LocalChannel& row, const std::map<std::string, std::string>& names) {
  QualityVariant v;
  v.channelId = row.id;
  v.quality = row.quality;
  v.streamUrl = row.streamUrl.value_or(std::string());
  v.name = row.cleanedName;
  v.sourceId = row.sourceId;
  auto name = names.find(row.sourceId);
  v.sourceName = name != names.end() ? name->second : std::string();
  return v;
}

std::vector<QualityVariant> variantsOf(const std::vector<LocalChannel>& rows,
                                       const std::map<std::string, std::string>& names) {
  std::vector<QualityVariant> out;
  out.reserve(rows.size());
  for (const LocalChannel& row : rows) out.push_back(variantOf(row, names));
  return out;
}

void showUnavailable(const LaunchContext& context) {
  if (!context.mounted() || !context.showMessage) return;
  context.showMessage(AppLocalizations::instance().playbackUnavailableCheckSource(),
                      kUnavailableNotice);
}

// Gives `channels.size()` when nothing matches, so callers must compare before using the index.
// The id and the source id must both agree, so an equal id from another source is not taken for
// this channel.
size_t indexIn(const std::vector<Channel>& channels, const Channel& channel) {
  for (size_t i = 0; i < channels.size(); ++i) {
    if (channels[i].id == channel.id && channels[i].sourceId == channel.sourceId) return i;
  }
  return channels.size();
}

// Addon channels have no stored copies to choose among: their streams are asked for at launch, one
// is picked, and the request carries that stream and its addon's details. No streams at all shows
// the notice, while a dismissed picker ends quietly.
QCoro::Task<void> pickAddonStreamThenLaunch(LaunchContext context,
                                            LiveTvNavigationServices services,
                                            std::optional<std::string> liveCategoryId,
                                            Channel channel,
                                            std::optional<std::vector<Channel>> channels,
                                            std::string title) {
  std::vector<StremioStreamEntry> entries;
  {
    auto reading = services.addonStreams(channel);
    entries = co_await std::move(reading);
  }
  if (!context.mounted()) co_return;
  if (entries.empty()) {
    showUnavailable(context);
    co_return;
  }
  std::optional<StremioStreamEntry> chosen;
  // A lone stream is taken without asking, but only if it has a URL; otherwise the picker, where
  // there is one, decides.
  if (entries.size() == 1 && !entries.front().stream.url.empty()) {
    chosen = entries.front();
  } else if (services.pickAddonStream) {
    auto picking = services.pickAddonStream(entries);
    chosen = co_await std::move(picking);
  }
  if (!chosen || chosen->stream.url.empty() || !context.mounted()) co_return;
  // `openLiveChannel` could only ask about the source as a whole; now that a stream is chosen, the
  // particular addon entry behind it can be checked.
  if (services.addonSourceDisabled &&
      services.addonSourceDisabled(channel.sourceId, chosen->addonEntryId)) {
    showUnavailable(context);
    co_return;
  }
  // Stays empty when the channel is not in the list. The request then carries no list, and the
  // shared live list is left as it was.
  std::optional<size_t> index;
  if (channels) {
    const size_t found = indexIn(*channels, channel);
    if (found < channels->size()) {
      index = found;
      if (services.setLiveList) services.setLiveList(*channels, liveCategoryId);
    }
  }
  PlaybackRequest request;
  request.set("streamUrl", chosen->stream.url);
  request.set("title", title);
  request.set("channelId", channel.id);
  request.set("isLive", true);
  request.set("forceNewPlayback", false);
  if (index) {
    request.set("liveChannels", *channels);
    request.set("liveInitialIndex", static_cast<int64_t>(*index));
    if (liveCategoryId) request.set("liveCategoryId", *liveCategoryId);
  }
  request.set("stremioStream", true);
  request.set("stremioAddonName", chosen->addonName);
  request.set("stremioLiveInstallationId", chosen->addonEntryId);
  if (!chosen->stream.behaviorHints.requestHeaders.empty()) {
    request.set("streamHeaders", chosen->stream.behaviorHints.requestHeaders);
  }
  if (!chosen->stream.subtitles.empty()) request.set("stremioSubtitles", chosen->stream.subtitles);
  auto launching = PlayLauncher::launchWithExtra(context, services.launcher, std::move(channel),
                                                 std::move(request));
  co_await std::move(launching);
}

// Three ways out: addon channels go to stream picking, a channel with a non-empty list is pushed
// to the player directly, and a channel without one goes through `PlayLauncher::launch`.
QCoro::Task<void> launch(LaunchContext context, LiveTvNavigationServices services,
                         std::optional<std::string> liveCategoryId, Channel channel,
                         std::optional<std::vector<Channel>> channels, std::string title) {
  if (isAddonLiveSource(channel.sourceId)) {
    auto launching = pickAddonStreamThenLaunch(context, std::move(services), liveCategoryId,
                                               std::move(channel), std::move(channels), title);
    co_await std::move(launching);
    co_return;
  }
  if (channels && !channels->empty()) {
    // The list path: the stored URL goes as it is; the player's first open
    // resolves a row stored without one.
    const size_t found = indexIn(*channels, channel);
    // A channel missing from the list starts at index 0, although the URL, title and ids in the
    // request are still its own.
    const int64_t index = found < channels->size() ? static_cast<int64_t>(found) : 0;
    // This must come before the list is moved into the request below, which leaves `channels`
    // without its entries.
    if (services.setLiveList) services.setLiveList(*channels, liveCategoryId);
    PlaybackRequest request;
    request.set("streamUrl", channel.streamUrl);
    request.set("title", title);
    request.set("channelId", channel.id);
    request.set("sourceId", channel.sourceId);
    request.set("liveGroupKey", channel.effectiveLiveGroupKey());
    request.set("isLive", true);
    request.set("liveChannels", std::move(*channels));
    request.set("liveInitialIndex", index);
    if (liveCategoryId) request.set("liveCategoryId", *liveCategoryId);
    // The player's task is detached, not awaited, so this coroutine ends without waiting for
    // playback to finish.
    if (context.pushPlayer) detach(context.pushPlayer(std::move(request)), "live");
    co_return;
  }
  PlaybackRequest extra;
  extra.set("isLive", true);
  extra.set("forceNewPlayback", false);
  auto launching = PlayLauncher::launch(context, services.launcher, std::move(channel),
                                        std::move(extra), std::move(title));
  co_await std::move(launching);
}

// Swaps the requested channel for the copy that should play, then repeats for that copy the checks
// `openLiveChannel` made for the original.
QCoro::Task<void> resolveQualityThenLaunch(LaunchContext context, LiveTvNavigationServices services,
                                           std::optional<std::string> liveCategoryId,
                                           Channel channel,
                                           std::optional<std::vector<Channel>> channels,
                                           std::string title, bool uncounted) {
  std::optional<Channel> chosen;
  {
    LiveQualityOptions options;
    // An uncounted channel is one whose number of copies is not known yet, so it also asks for a
    // default: opening it should not raise a picker just because no choice was saved.
    options.resolveUncountedQualityVariants = uncounted;
    options.playDefaultQuality = uncounted;
    auto resolving =
        resolveLiveQualityChannel(context, services.quality, liveCategoryId, channel, options);
    chosen = co_await std::move(resolving);
  }
  // An empty result, for example from a dismissed picker, ends the launch; the original channel is
  // not played in its place.
  if (!chosen || !context.mounted()) co_return;
  {
    // The chosen copy may come from another source than the one already checked, so the check is
    // made again for it.
    auto blocking = PlayLauncher::blockExpiredSource(services.launcher, *chosen);
    if (co_await std::move(blocking)) co_return;
  }
  if (channels) {
    // The chosen copy takes the original's place in the list before `launch` looks it up by id and
    // source. In a list A, B, C where B was resolved to another copy, the index stays 1; without
    // the swap the lookup would miss and start at 0.
    for (Channel& entry : *channels) {
      if (entry.id == channel.id && entry.sourceId == channel.sourceId) entry = *chosen;
    }
  }
  {
    // True means the restore has taken care of the channel, so nothing more is launched.
    auto restoring = PlayLauncher::restoreLiveChannel(
        services.launcher, *chosen,
        liveChannelSelectionKey(liveCategoryId, channels ? &*channels : nullptr));
    if (co_await std::move(restoring)) co_return;
  }
  if (!context.mounted()) co_return;
  auto launching = launch(context, std::move(services), liveCategoryId, std::move(*chosen),
                          std::move(channels), std::move(title));
  co_await std::move(launching);
}

// The user picks the quality of the channel, the choice then saved for its group.
QCoro::Task<std::optional<QualityVariant>> pickLiveQualityVariant(
    const LaunchContext& context, const LiveQualityServices& services, const SourcesInUse& sources,
    const std::optional<LiveQualityPreference>& saved, const std::vector<QualityVariant>& variants,
    const std::string& groupKey) {
  if (!context.mounted()) co_return std::nullopt;
  SourcePriorityMap priorities;
  {
    auto reading = services.sourcePriorities();
    priorities = co_await std::move(reading);
  }
  if (!context.mounted()) co_return std::nullopt;
  LiveQualityPickerRequest request;
  if (saved) {
    request.savedQuality = saved->quality;
    request.savedSourceId = saved->sourceId;
  }
  int64_t position = 0;
  // Numbers the sources 0, 1, 2 in priority order; the picker's rows are sorted by these
  // positions.
  for (const Source& s : orderSourcesByPriority(sources.sources, priorities)) {
    request.sourceOrder.emplace(s.id, position++);
  }
  request.variants = variants;
  std::optional<QualityVariant> picked;
  {
    auto picking = services.showPicker(std::move(request));
    picked = co_await std::move(picking);
  }
  // Dismissing the picker saves nothing, so an earlier preference stays in force.
  if (!picked) co_return std::nullopt;
  {
    // Saved under the group key, not the channel id, so the choice holds for every copy in the
    // group the next time one is opened.
    auto saving =
        TokenStorage::saveLiveQualityPreference(groupKey, picked->quality, picked->sourceId);
    co_await std::move(saving);
  }
  co_return picked;
}

// The row of the chosen version as the channel that plays, with its guide.
QCoro::Task<std::optional<Channel>> chosenLiveQualityChannel(
    const LaunchContext& context, const LiveQualityServices& services, const Channel& channel,
    const std::vector<LocalChannel>& rows, const QualityVariant& chosen, bool uncounted) {
  // The copy is looked up by channel id alone, so `rows` must be the list that `chosen` was made
  // from.
  auto row = std::find_if(rows.begin(), rows.end(),
                          [&](const LocalChannel& r) { return r.id == chosen.channelId; });
  if (row == rows.end()) co_return std::nullopt;
  ChannelOverrides overrides;
  // The name the user opened is kept, even if the chosen row is stored under a different one.
  overrides.name = channel.name;
  // The count found on the way is written to the channel, which until now had no reliable one.
  if (uncounted) overrides.qualityVariantCount = static_cast<int64_t>(rows.size());
  Channel copy = channelFromLocal(*row).copyWith(overrides);
  LocalEpgRepository guide(*services.database);
  std::vector<Channel> hydrated;
  {
    auto hydrating = hydrateLiveEpgChannels({std::move(copy)}, guide,
                                            services.clock ? *services.clock : Clock::system());
    hydrated = co_await std::move(hydrating);
  }
  if (!context.mounted() || hydrated.empty()) co_return std::nullopt;
  co_return std::move(hydrated.front());
}

}  // namespace

// Reads the group's rows, applies the filter, then tries the saved choice, the default and the
// picker in that order. Returns the given channel when there is nothing to choose from, and none
// when the user backs out, the screen is gone or no row passes the filter. The arguments are held
// by value, since the task runs on past the call.
QCoro::Task<std::optional<Channel>> resolveLiveQualityChannel(
    LaunchContext context, LiveQualityServices services, std::optional<std::string> liveCategoryId,
    Channel channel, LiveQualityOptions options) {
  const std::string groupKey = channel.effectiveLiveGroupKey();
  {
    // Done before the saved preference is read further down, so that the choice rests on reloaded
    // values.
    auto reloading = TokenStorage::reloadPlayerPreferencesCache();
    co_await std::move(reloading);
  }
  if (!context.mounted()) co_return std::nullopt;
  // This flag also decides whether sources and rows are narrowed to the usable ones.
  const bool uncounted = options.resolveUncountedQualityVariants;
  SourcesInUse sources;
  {
    auto reading = liveQualitySources(services, uncounted);
    sources = co_await std::move(reading);
  }
  std::shared_ptr<const std::set<std::string>> hidden;
  {
    auto reading = hiddenIds(services);
    hidden = co_await std::move(reading);
  }
  const bool merged = isMerged(liveCategoryId);
  std::vector<LocalChannel> rows;
  {
    auto reading =
        scopedLiveQualityRows(services, liveCategoryId, groupKey, sources, *hidden, uncounted);
    rows = co_await std::move(reading);
  }
  if (!context.mounted()) co_return std::nullopt;
  if (options.variantFilter) {
    keepPassing(rows, options);
    // Fewer than two passing copies in one category leave no choice, so the other sources are
    // searched too. With one copy here and three overall, the three replace it; an empty wider
    // result leaves the one in place. Merged or absent categories were already read across
    // sources.
    if (rows.size() < 2 && liveCategoryId && !merged) {
      auto reading = widerRows(services, groupKey, sources, *hidden, options);
      std::vector<LocalChannel> wider = co_await std::move(reading);
      if (!wider.empty()) rows = std::move(wider);
    }
    // Under a filter the original channel is no fallback, as it may be the very one the filter
    // rejects.
    if (rows.empty()) co_return std::nullopt;
    // A lone passing copy is returned as stored, without the guide, name and count added to a
    // chosen one.
    if (rows.size() == 1) co_return channelFromLocal(rows.front());
  }
  // An uncounted channel goes on even with one row, so that its copy can be resolved and its count
  // filled in.
  if (rows.size() <= 1 && !uncounted) co_return channel;
  std::vector<QualityVariant> variants = variantsOf(rows, sources.names);

  std::optional<LiveQualityPreference> saved;
  {
    auto reading = TokenStorage::getLiveQualityPreference(groupKey);
    saved = co_await std::move(reading);
  }
  std::optional<QualityVariant> chosen;
  if (!options.forceShowPicker && saved) {
    chosen = matchSavedQuality(variants, *saved);
    // For an uncounted channel, a match on quality alone is provisional: the saved source may hold
    // that quality outside this category.
    const bool otherSource = chosen && uncounted && chosen->sourceId != saved->sourceId;
    if ((!chosen || otherSource) && liveCategoryId && !merged && !sources.ids.empty()) {
      auto reading = widerRows(services, groupKey, sources, *hidden, options);
      std::vector<LocalChannel> wider = co_await std::move(reading);
      // Without a filter, a single wider copy is not considered; with one, it is enough.
      if (wider.size() > 1 || (options.variantFilter && !wider.empty())) {
        std::vector<QualityVariant> widerVariants = variantsOf(wider, sources.names);
        std::optional<QualityVariant> match = matchSavedQuality(widerVariants, *saved);
        // A provisional match gives way only to one from the saved source. If "HD" was saved from
        // source 2 and the category has "HD" from source 1, the wider search may bring in source
        // 2's copy; otherwise source 1's stays.
        if (match && (!chosen || match->sourceId == saved->sourceId)) {
          chosen = std::move(match);
          // Rows and variants change together with the choice, because the chosen id is later
          // looked up in `rows`.
          rows = std::move(wider);
          variants = std::move(widerVariants);
        }
      }
    }
  }
  if (!chosen && options.playDefaultQuality && !options.forceShowPicker && !variants.empty()) {
    // The default is the copy the user opened, when it is still among the variants, and otherwise
    // the first one read.
    auto own = std::find_if(variants.begin(), variants.end(), [&](const QualityVariant& v) {
      return v.channelId == channel.id && v.sourceId == channel.sourceId;
    });
    chosen = own != variants.end() ? *own : variants.front();
  }
  if (!chosen) {
    // With at most one row a picker would offer no choice, so the channel plays as it came.
    if (rows.size() <= 1) co_return channel;
    auto picking = pickLiveQualityVariant(context, services, sources, saved, variants, groupKey);
    chosen = co_await std::move(picking);
    if (!chosen) co_return std::nullopt;
  }
  if (!context.mounted()) co_return std::nullopt;
  auto choosing = chosenLiveQualityChannel(context, services, channel, rows, *chosen, uncounted);
  co_return co_await std::move(choosing);
}

// Counts the rows that an uncounted resolve without a filter would start from: the same usable
// sources, hidden channels and category scope. It does not widen beyond the category.
QCoro::Task<int64_t> readLiveQualityVariantCount(LiveQualityServices services,
                                                 std::optional<std::string> liveCategoryId,
                                                 Channel channel) {
  SourcesInUse sources;
  {
    auto reading = liveQualitySources(services, true);
    sources = co_await std::move(reading);
  }
  std::shared_ptr<const std::set<std::string>> hidden;
  {
    auto reading = hiddenIds(services);
    hidden = co_await std::move(reading);
  }
  auto reading = scopedLiveQualityRows(services, liveCategoryId, channel.effectiveLiveGroupKey(),
                                       sources, *hidden, true);
  const std::vector<LocalChannel> rows = co_await std::move(reading);
  co_return static_cast<int64_t>(rows.size());
}

// The returned function keeps its own copies of the context, services and category and passes
// copies on, so it can be called repeatedly and after this call has returned.
std::function<QCoro::Task<std::optional<Channel>>(Channel, std::function<bool(const Channel&)>)>
liveReplayQualityResolver(LaunchContext context, LiveQualityServices services,
                          std::optional<std::string> liveCategoryId) {
  return [context = std::move(context), services = std::move(services),
          liveCategoryId = std::move(liveCategoryId)](Channel channel,
                                                      std::function<bool(const Channel&)> filter) {
    LiveQualityOptions options;
    // An empty filter must stay unset: once wrapped it would look like a real one, and calling it
    // would throw.
    if (filter) {
      options.variantFilter = [filter = std::move(filter)](const LocalChannel& row) {
        return filter(channelFromLocal(row));
      };
    }
    return resolveLiveQualityChannel(context, services, liveCategoryId, std::move(channel),
                                     std::move(options));
  };
}

// Checks run before any quality work, and each may end the launch: the source block, the disabled
// addon source and the restore of a channel. Only then is it decided whether copies have to be
// compared.
QCoro::Task<void> openLiveChannel(LaunchContext context, LiveTvNavigationServices services,
                                  Channel channel, std::optional<std::vector<Channel>> channels,
                                  std::string title, std::optional<std::string> liveCategoryId,
                                  bool resolveUncountedQualityVariants) {
  {
    auto blocking = PlayLauncher::blockExpiredSource(services.launcher, channel);
    if (co_await std::move(blocking)) co_return;
  }
  if (!context.mounted()) co_return;
  if (isAddonLiveSource(channel.sourceId) && services.addonSourceDisabled &&
      services.addonSourceDisabled(channel.sourceId, std::nullopt)) {
    showUnavailable(context);
    co_return;
  }
  {
    auto restoring = PlayLauncher::restoreLiveChannel(
        services.launcher, channel,
        liveChannelSelectionKey(liveCategoryId, channels ? &*channels : nullptr));
    if (co_await std::move(restoring)) co_return;
  }
  if (!context.mounted()) co_return;
  // Counting needs a group to look in, so a channel without a group key, or one that uses its raw
  // name, is never treated as uncounted.
  const bool uncounted = resolveUncountedQualityVariants && !channel.useRawLiveName &&
                         channel.liveGroupKey && !channel.liveGroupKey->empty();
  // Goes straight to the player when there is nothing to compare. A known count of 1 launches
  // directly, a count of 3 is resolved, and a count of 1 with `uncounted` set is resolved too, as
  // that count is not relied on. Without both a category and a source id there is no scope to
  // resolve in.
  if (isAddonLiveSource(channel.sourceId) || (channel.qualityVariantCount < 2 && !uncounted) ||
      (!liveCategoryId && channel.sourceId.empty())) {
    auto launching = launch(context, std::move(services), liveCategoryId, std::move(channel),
                            std::move(channels), std::move(title));
    co_await std::move(launching);
    co_return;
  }
  auto resolving =
      resolveQualityThenLaunch(context, std::move(services), liveCategoryId, std::move(channel),
                               std::move(channels), std::move(title), uncounted);
  co_await std::move(resolving);
}

// For callers that cannot await: the arguments are moved into the detached task, which goes on
// after this returns and reports no result to them.
void navigateToLiveTv(LaunchContext context, LiveTvNavigationServices services, Channel channel,
                      std::optional<std::vector<Channel>> channels, std::string title,
                      std::optional<std::string> liveCategoryId,
                      bool resolveUncountedQualityVariants) {
  detach(openLiveChannel(std::move(context), std::move(services), std::move(channel),
                         std::move(channels), std::move(title), std::move(liveCategoryId),
                         resolveUncountedQualityVariants),
         "live");
}

}  // namespace ombrix
