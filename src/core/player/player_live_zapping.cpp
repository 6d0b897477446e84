/*
 * Moves a live session from one channel to another. A request passes an optional debounce, then a
 * gate that lets one switch run at a time and remembers the latest request made meanwhile. The
 * add-on path resolves its stream first, while the other path trades the held stream slot for a
 * new one; both set the URL override and then share the steps that open the stream and let it
 * settle. Every wait can outlive the session, so the code checks a guard before going on. The
 * remaining code merges playlist playback options into the channel list.
 */
#include "core/player/player_live_zapping.h"

#include <algorithm>

#include <QPointer>

#include "base/async/async.h"
#include "core/player/addon_subtitle_tracks_model.h"
#include "core/player/channel_playback_options.h"
#include "core/player/play_launcher.h"
#include "core/player/player_channel_overlays.h"
#include "core/player/player_controls.h"
#include "core/player/player_input.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_opening.h"
#include "core/player/player_quality_ladder.h"
#include "core/player/player_slot_check.h"
#include "core/player/player_source_fallback.h"
#include "core/player/player_timeshift.h"
#include "core/player/player_tracks.h"
#include "core/player/stream_blocked_dialog_model.h"
#include "core/player/stream_concurrency_service.h"
#include "data/local/channel_from_local.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// A missing key and a value that is not a string both give an empty text, so a malformed copy
// raises no exception here.
std::string switchMapText(const nlohmann::json& map, const char* key) {
  auto it = map.find(key);
  return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Lets an empty text count as absent, so callers test a single condition.
std::optional<std::string> switchNonEmpty(const std::optional<std::string>& text) {
  if (text && !text->empty()) return text;
  return std::nullopt;
}

}  // namespace

// Each call replaces the pending timer, which cancels it: requests for 3, 4 and 5 in quick
// succession switch to 5 alone.
void PlayerLiveZapping::switchToChannel(size_t index) {
  liveSwitchDebounce_ = s_.clock().schedule(kSwitchDebounce, [this, index] {
    const size_t target = index;  // the handle (and this closure) goes now
    liveSwitchDebounce_.reset();
    detach(performLiveChannelSwitch(target), "LiveTv");
  });
}

void PlayerLiveZapping::switchToChannelNow(size_t index) {
  // A debounced request still pending would otherwise fire later and move away from this channel.
  liveSwitchDebounce_.reset();
  detach(performLiveChannelSwitch(index), "LiveTv");
}

// With 2 playing and a switch to 5 running, requests for 6 and then 7 leave 7 in the queue, and it
// starts once 5 is done. A queued request for the channel that is current by then is dropped.
QCoro::Task<void> PlayerLiveZapping::performLiveChannelSwitch(size_t index) {
  PlayerSession* s = &s_;
  // Touch gestures stop; an index past the list switches nothing.
  s->facets().input->cancelTouchGestures();
  if (index >= s->liveChannels().size()) co_return;
  // During a switch only the latest wish waits; the channel playing now is no switch.
  if (liveSwitchInFlight_) {
    // This comes before the comparison with the current index because the index can move in the
    // middle of a switch; the queued wish is compared once the switch is over.
    queuedLiveChannelIndex_ = index;
    co_return;
  }
  if (index == s->liveChannelIndex()) co_return;
  liveSwitchInFlight_ = true;
  queuedLiveChannelIndex_.reset();
  QPointer<PlayerSession> guard(s);
  // runSwitch turns exceptions into a notice, so the flag below is cleared after a failed switch
  // too. Left set, it would queue later requests without running them.
  auto running = runSwitch(index);
  co_await std::move(running);
  // The switch is over; a channel asked for meanwhile goes next.
  if (!guard) co_return;
  PlayerLiveZapping& self = *this;
  self.liveSwitchInFlight_ = false;
  const std::optional<size_t> queued = std::exchange(self.queuedLiveChannelIndex_, std::nullopt);
  if (guard->alive() && queued && *queued != guard->liveChannelIndex()) {
    detach(self.performLiveChannelSwitch(*queued), "LiveTv");
  }
}

QCoro::Task<void> PlayerLiveZapping::runSwitch(size_t index) {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  // A copy held by this coroutine: both paths take the channel by reference across their waits,
  // while the list itself may be replaced.
  const Channel target = s->liveChannels()[index];
  std::string failure;
  try {
    if (PlayLauncher::isAddonLive(target)) {
      auto switching = switchAddon(index, target);
      co_await std::move(switching);
    } else {
      auto switching = switchIptv(index, target);
      co_await std::move(switching);
    }
    co_return;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  // A failed switch is logged and the user is told the channel cannot play.
  if (!guard) co_return;
  guard->debug("[LiveTv] channel switch failed: " + failure + "\n");
  if (!guard->isClosing() && !guard->isDisposed()) {
    guard->message(AppLocalizations::instance().playbackUnavailableCheckSource(),
                   kUnavailableNotice);
  }
}

// Until the new stream is known and allowed, nothing of the session changes, so a failure up to
// that point leaves the current channel as it is.
QCoro::Task<bool> PlayerLiveZapping::switchAddon(size_t index, const Channel& target) {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  const LivePlayerServices& live = s->services().live;
  // Read before the first wait, so that a profile change during a later wait shows as a different
  // number. Without that service only the session itself is checked.
  const uint64_t epoch =
      s->services().profileSelectionEpoch ? s->services().profileSelectionEpoch() : 0;
  auto owning = [guard, epoch] {
    return guard && guard->alive() &&
           (!guard->services().profileSelectionEpoch ||
            guard->services().profileSelectionEpoch() == static_cast<int64_t>(epoch));
  };
  // The add-on's stream, unless the profile changed or another channel is waiting.
  std::optional<AddonLiveStream> stream;
  if (live.resolveAddonLiveStream) {
    auto resolving = live.resolveAddonLiveStream(target);
    stream = co_await std::move(resolving);
  }
  // A queued channel ends this switch early, and performLiveChannelSwitch then starts the queued
  // one.
  if (!owning() || queuedLiveChannelIndex_) co_return false;
  // No stream: the user is told the channel cannot play.
  if (!stream || stream->url.empty()) {
    s->message(AppLocalizations::instance().playbackUnavailableCheckSource(), kUnavailableNotice);
    co_return false;
  }
  // A disabled add-on installation plays nothing.
  auto disabled = [&] {
    return stream->installationId && live.addonInstallationDisabled &&
           live.addonInstallationDisabled(*stream->installationId);
  };
  if (disabled()) co_return false;
  // Add-on channels never hold a stream slot.
  if (std::shared_ptr<StreamConcurrencyService> slotService = s->services().streamSlots) {
    auto stopping = slotService->stopStream();
    co_await std::move(stopping);
  }
  if (!owning() || disabled()) co_return false;
  s->facets().sourceFallback->resetSourceFallbackState();
  // resolveLiveStreamUrl returns this override first, so the stream found above is opened without
  // being resolved again.
  s->setStreamUrlOverride(stream->url);
  s->setActiveChannelId(target.id);
  s->setAddonLiveHeaders(stream->headers.empty()
                             ? std::nullopt
                             : std::optional<std::map<std::string, std::string>>(stream->headers));
  s->setStremioLiveInstallationId(stream->installationId);
  s->facets().tracks->addonSubtitles()->setSubtitles(
      PlayerTracks::mergeAddonSubtitles(stream->subtitles));
  // The list index moves in here, after the URL, headers and subtitles are set, so the refresh it
  // causes finds them already matching the new channel.
  auto completing = completeLiveChannelSwitch(index);
  co_await std::move(completing);
  co_return true;
}

QCoro::Task<bool> PlayerLiveZapping::switchIptv(size_t index, const Channel& target) {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  // The two checks differ: mounted accepts any session not yet disposed, while open asks for one
  // that is alive. Steps that change the list or open the stream need the stricter one.
  auto mounted = [guard] { return guard && !guard->isDisposed(); };
  auto open = [guard] { return guard && guard->alive(); };
  std::shared_ptr<StreamConcurrencyService> slotService = s->services().streamSlots;
  // Without a slot service this result stands, and the switch goes straight to the list change.
  StreamStartResult result = StreamStartResult::granted();
  if (slotService) {
    // The slot held so far is released.
    s->facets().sourceFallback->resetSourceFallbackState();
    {
      // The old slot goes before the new one is requested, which is why a refusal below has to
      // register the previous channel again.
      auto stopping = slotService->stopStream();
      co_await std::move(stopping);
      if (!open()) co_return false;
    }
    // The profile and device the slot is registered for, and the other copies as alternatives.
    std::optional<std::string> profileId;
    if (s->services().currentProfileId) {
      auto reading = s->services().currentProfileId();
      profileId = co_await std::move(reading);
      if (!open()) co_return false;
    }
    std::string deviceName;
    if (s->services().deviceName) {
      auto reading = s->services().deviceName();
      deviceName = co_await std::move(reading);
      if (!open()) co_return false;
    }
    std::vector<nlohmann::json> alternatives;
    {
      // Used twice: offered with the slot request, and searched for a free copy if the slot is
      // refused because of outside use.
      auto building = buildLiveAlternatives(target);
      alternatives = co_await std::move(building);
      if (!open()) co_return false;
    }
    StreamStartOptions options;
    options.alternatives = alternatives;
    options.deviceName = deviceName;
    if (s->services().xtreamCredentials) {
      // Credentials are optional here: a failed read leaves them out and the switch goes on, while
      // failures of the other reads end it in runSwitch.
      try {
        auto reading = s->facets().timeshift->xtreamCredsFor(target.sourceId);
        options.xtreamCredentials = co_await std::move(reading);
      } catch (...) {
        options.xtreamCredentials.reset();
      }
      if (!open()) co_return false;
    }
    {
      auto starting = slotService->startStream(target.id, profileId, target.sourceId, options);
      result = co_await std::move(starting);
    }
    // In use outside the application; a free copy elsewhere plays.
    if (!result.allowed && result.externalUse && mounted()) {
      std::optional<nlohmann::json> copy;
      {
        auto registering =
            s->facets().slotCheck->registerFreeExternalCopy(alternatives, profileId, deviceName);
        copy = co_await std::move(registering);
      }
      if (copy && mounted()) {
        // The result is rewritten as a granted switch, so the code below handles this copy just
        // like one the slot service chose. A copy without "stream_url" has no URL to override
        // with, and the channel is then opened by its usual address.
        result = StreamStartResult::granted();
        result.switched = true;
        result.streamUrl = switchNonEmpty(switchMapText(*copy, "stream_url"));
        result.channelId = switchMapText(*copy, "channel_id");
        result.sourceId = switchMapText(*copy, "source_id");
      }
    }
    // Refused; the previous channel keeps playing and its slot.
    if (!result.allowed) {
      if (!mounted()) co_return false;
      s->message(StreamBlockedDialogModel::messageFor(result.noSourceFree, result.activeProfileName,
                                                      result.activeDeviceName),
                 kBlockedNotice);
      // The index has not moved yet, so it still names the previous channel.
      if (s->liveChannelIndex() < s->liveChannels().size()) {
        reRegisterPrevious(s->liveChannels()[s->liveChannelIndex()], profileId, deviceName);
      }
      co_return false;
    }
  }
  // The list moves to the channel, on the copy the backend chose when it moved elsewhere.
  if (!open()) co_return false;
  // Clears what an earlier add-on channel set, so its headers, installation id and subtitles do
  // not carry over to this one.
  s->setAddonLiveHeaders(std::nullopt);
  s->setStremioLiveInstallationId(std::nullopt);
  s->facets().tracks->addonSubtitles()->setSubtitles({});
  // The index must move before applyLiveSourceSwitch, which replaces the entry at the current
  // index; otherwise the previous channel's entry would be overwritten.
  setLiveChannelIndex(index);
  if (result.switched && switchNonEmpty(result.streamUrl)) {
    {
      auto applying = applyLiveSourceSwitch(result.channelId);
      co_await std::move(applying);
      if (!open()) co_return false;
    }
    s->setStreamUrlOverride(result.streamUrl);
    s->setActiveChannelId(switchNonEmpty(result.channelId));
  } else {
    // An override left from the previous channel would win in resolveLiveStreamUrl and bring back
    // that channel's stream.
    s->setStreamUrlOverride(std::nullopt);
    s->setActiveChannelId(std::nullopt);
  }
  auto completing = completeLiveChannelSwitch(index);
  co_await std::move(completing);
  co_return true;
}

// Runs detached, so the refused switch ends without waiting for the registration. Add-on channels
// are skipped because they hold no slot.
void PlayerLiveZapping::reRegisterPrevious(const Channel& previous,
                                           std::optional<std::string> profileId,
                                           std::string deviceName) {
  std::shared_ptr<StreamConcurrencyService> slotService = s_.services().streamSlots;
  if (!slotService || PlayLauncher::isAddonLive(previous)) return;
  StreamStartOptions options;
  options.deviceName = std::move(deviceName);
  options.forceExternal = true;
  // The lambda captures nothing and takes its values as parameters: a coroutine keeps its
  // parameters in its own frame, whereas captures would vanish with the lambda object while the
  // call is suspended.
  auto run = [](std::shared_ptr<StreamConcurrencyService> slotService, std::string channelId,
                std::optional<std::string> profileId, std::string sourceId,
                StreamStartOptions options) -> QCoro::Task<void> {
    auto starting = slotService->startStream(channelId, profileId, sourceId, options);
    co_await std::move(starting);
  };
  detach(run(slotService, previous.id, std::move(profileId), previous.sourceId, std::move(options)),
         "LiveTv");
}

// The archive and the quality ladder of the old channel are left before the new stream opens. If
// no URL is found, initLiveStream returns quietly and the remaining steps still run.
QCoro::Task<void> PlayerLiveZapping::completeLiveChannelSwitch(size_t index) {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  if (!s->alive()) co_return;
  setLiveChannelIndex(index);
  s->facets().timeshift->leaveForChannelChange();
  s->facets().qualityLadder->resetQualityLadder();
  {
    auto opening = initLiveStream();
    co_await std::move(opening);
  }
  if (!guard || !guard->alive()) co_return;
  detach(guard->facets().timeshift->loadLiveTimeshiftCredentials(), "LiveTv");
  if (!guard->facets().channelOverlays->channelListShown()) {
    guard->facets().controls->showControlsAndResetTimer();
  }
  // The switch stays in flight while the new stream settles: a request
  // arriving now is queued and runs right after.
  auto settling = guard->clock().delay(kSwitchSettle);
  co_await std::move(settling);
}

// An unchanged index does nothing, so the second call made for channels that are not add-ons
// neither advances the content generation again nor repeats the update. The index is set before
// the refresh, which therefore sees the new channel.
void PlayerLiveZapping::setLiveChannelIndex(size_t index) {
  if (index == s_.liveChannelIndex()) return;
  s_.setLiveChannelIndex(index);
  s_.advanceContentGeneration();
  ++videoSurfaceEpoch_;
  s_.refresh();
  if (s_.services().live.updateLiveIndex) s_.services().live.updateLiveIndex(index);
}

// The order is the override, then the resolver service, then the channel's own URL; an empty
// override counts as none.
QCoro::Task<std::optional<std::string>> PlayerLiveZapping::resolveLiveStreamUrl() {
  if (const auto override = switchNonEmpty(s_.streamUrlOverride())) co_return override;
  if (s_.isDisposed() || s_.liveChannelIndex() >= s_.liveChannels().size()) co_return std::nullopt;
  const Channel channel = s_.liveChannels()[s_.liveChannelIndex()];
  if (!s_.services().live.resolveUrl) co_return PlayLauncher::ownUrl(channel);
  auto resolving = s_.services().live.resolveUrl(channel);
  co_return co_await std::move(resolving);
}

QCoro::Task<void> PlayerLiveZapping::initLiveStream() {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  if (s->isDisposed()) co_return;
  std::optional<std::string> url;
  {
    auto resolving = resolveLiveStreamUrl();
    url = co_await std::move(resolving);
  }
  if (!guard || guard->isDisposed() || !url || url->empty()) co_return;
  s->setResolvedLiveUrl(url);
  // Recovery counts must not pass to the next channel: with five recent recoveries carried over,
  // its first failure would be the sixth and reach the loop limit of 6.
  s->facets().liveRecovery->resetLiveRecoveryState();
  // Another stream: the remembered track choices apply to it again.
  s->facets().tracks->resetPreferenceFlags();
  PlayerOpenOptions options;
  options.isLive = true;
  auto opening = s->facets().opening->openPlayer(*url, s->streamHeaders(), std::move(options));
  co_await std::move(opening);
}

namespace {

// Whether `now` is still the list `before` was read from (the same entries
// in the same order), so that a merge may replace it.
bool sameLiveList(const std::vector<Channel>& before, const std::vector<Channel>& now) {
  if (before.size() != now.size()) return false;
  for (size_t i = 0; i < before.size(); ++i) {
    // Only id and source are compared. An entry whose other fields changed meanwhile still
    // matches, and the merge starts from the current entries, so those changes survive.
    if (before[i].id != now[i].id || before[i].sourceId != now[i].sourceId) return false;
  }
  return true;
}

std::map<std::string, std::string> mergedHeaders(std::map<std::string, std::string> headers,
                                                 const StreamHeaders& overrides) {
  // An override replaces a header of exactly the same name; names differing in case remain
  // separate entries.
  for (const auto& [name, value] : overrides) headers[name] = value;
  return headers;
}

// Headers are layered from weakest to strongest: the entry's own, the playlist options, then those
// written in the stream URL. If the three give A, B and C for one name, C is used. Without options
// the URL headers still apply, and with neither the entry is returned unchanged.
Channel withPlaybackOptions(const Channel& entry, const M3uPlaybackOptionsMap* options) {
  const std::optional<M3uPlaybackOptions> found =
      options ? channelPlaybackOptions(entry, *options) : std::nullopt;
  const StreamHeaders pipe = parseM3uStreamUrl(entry.streamUrl).headers;
  if (!found && pipe.empty()) return entry;
  Channel merged = entry;
  if (found) {
    merged.catchupUrlTemplate = found->catchup;
    merged.catchupCorrectionSeconds = found->correction;
    merged.streamHeaders = mergedHeaders(merged.streamHeaders, found->headers);
  }
  merged.streamHeaders = mergedHeaders(merged.streamHeaders, pipe);
  return merged;
}

}  // namespace

// The new list is built aside and set in one step at the end, so an exception while reading any
// source leaves all channels untouched.
QCoro::Task<void> PlayerLiveZapping::hydrateLivePlaybackOptions() {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  if (s->liveChannels().empty()) co_return;
  try {
    // The sources of the list's channels, add-on channels aside.
    const std::vector<Channel> before = s->liveChannels();
    std::vector<std::string> sourceIds;
    for (const Channel& entry : before) {
      if (PlayLauncher::isAddonLive(entry)) continue;
      // Keeps each source once, in order of first appearance: 200 channels from two sources lead
      // to two reads.
      if (std::find(sourceIds.begin(), sourceIds.end(), entry.sourceId) == sourceIds.end()) {
        sourceIds.push_back(entry.sourceId);
      }
    }
    // One read per source and screen.
    std::map<std::string, std::shared_ptr<M3uPlaybackOptionsMap>> bySource;
    for (const std::string& sourceId : sourceIds) {
      auto reading = s->facets().opening->m3uOptionsForSource(sourceId);
      bySource[sourceId] = co_await std::move(reading);
      if (!guard) co_return;
    }
    // Merged only into the list the options were read for.
    if (guard->isDisposed() || !sameLiveList(before, guard->liveChannels())) co_return;
    std::vector<Channel> merged;
    merged.reserve(guard->liveChannels().size());
    for (const Channel& entry : guard->liveChannels()) {
      if (PlayLauncher::isAddonLive(entry)) {
        merged.push_back(entry);
        continue;
      }
      auto it = bySource.find(entry.sourceId);
      merged.push_back(
          withPlaybackOptions(entry, it != bySource.end() ? it->second.get() : nullptr));
    }
    guard->setLiveChannels(std::move(merged));
  } catch (...) {
    // The list stays as it was.
  }
}

// Takes the channel by value, so it stays valid across the wait. A failed lookup gives an empty
// list, the same as having no alternatives, and the switch goes on.
QCoro::Task<std::vector<nlohmann::json>> PlayerLiveZapping::buildLiveAlternatives(Channel channel) {
  const LivePlayerServices& live = s_.services().live;
  if (!live.alternatives) co_return std::vector<nlohmann::json>{};
  try {
    auto building = live.alternatives(std::move(channel));
    co_return co_await std::move(building);
  } catch (...) {
    co_return std::vector<nlohmann::json>{};
  }
}

// Puts the chosen copy in the list at the current index, so that later reads of the entry describe
// the copy being played. A missing id, service or row leaves the entry alone.
QCoro::Task<void> PlayerLiveZapping::applyLiveSourceSwitch(std::optional<std::string> channelId) {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  if (!channelId || channelId->empty() || !s->services().findChannel) co_return;
  try {
    std::optional<LocalChannel> row;
    {
      auto finding = s->services().findChannel(*channelId);
      row = co_await std::move(finding);
    }
    if (!guard || !row || guard->liveChannelIndex() >= guard->liveChannels().size()) co_return;
    // Read again after the lookup, since the index and the list may have changed while it ran.
    const size_t index = guard->liveChannelIndex();
    const Channel& entry = guard->liveChannels()[index];
    // The name and guide stay those of the entry already listed; the other fields come from the
    // row that was found.
    ChannelOverrides keep;
    keep.name = entry.name;
    keep.epg = entry.epg;
    guard->replaceLiveChannel(index, channelFromLocal(*row).copyWith(keep));
  } catch (...) {
    // The list keeps the entry it had.
  }
}

}  // namespace ombrix
