/*
 * Settles the stream slot in a chain of coroutines on one session: checkConcurrencyAndPlayNow()
 * hands a live list to the live path and treats a title itself, and the paths that play end in the
 * opening facet's initPlayer(). Decisions travel through the session (URL override, active channel
 * id, source name, resolved live URL), so those setters have to run before initPlayer(). The
 * session can go away at a co_await, so code that uses it afterwards tests a QPointer first:
 * `guard` means it exists, `mounted()` also that it is alive. The two settle methods return true
 * for "carry on" and false for "finished here".
 */
#include "core/player/player_slot_check.h"

#include <QPointer>
#include <QTimer>

#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "core/player/external_use_dialog_model.h"
#include "core/player/native_player_presentation.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_live_zapping.h"
#include "core/player/player_opening.h"
#include "core/player/player_source_fallback.h"
#include "core/player/player_timeshift.h"
#include "core/player/stream_blocked_dialog_model.h"
#include "core/player/stream_concurrency_service.h"
#include "core/player/vod_alternatives.h"

namespace ombrix {

namespace {

// Folds an empty string into nullopt, so callers test for absence in one way: "" and nullopt both
// give nullopt, "abc" passes unchanged.
std::optional<std::string> nonEmptyText(const std::optional<std::string>& text) {
  if (text && !text->empty()) return text;
  return std::nullopt;
}

// A missing key, a value that is not a string and a map that is not an object all read as ""
// instead of throwing. With {"source_id": 42} the result is "", so callers need only an empty()
// check.
std::string mapText(const nlohmann::json& map, const char* key) {
  auto it = map.find(key);
  return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Completes once the events queued now have been handled.
QCoro::Task<void> afterQueuedEvents() {
  // Shared between this frame and the timer's lambda, so the completion stays valid whichever of
  // the two goes first.
  auto turn = std::make_shared<SharedCompletion>();
  QTimer::singleShot(0, [turn] { turn->complete(); });
  auto waiting = turn->wait();
  co_await std::move(waiting);
}

}  // namespace

QCoro::Task<void> PlayerSlotCheck::dismiss() {
  PersistentPlayerPresentation* presentation = s_.services().presentation;
  if (!presentation) co_return;
  // A screen whose start-up still runs is not yet the presentation's entry:
  // it is removed once the presentation holds it.
  if (presentation->player() != &s_) {
    QPointer<PlayerSession> guard(&s_);
    auto turning = afterQueuedEvents();
    co_await std::move(turning);
    // The screen may have been destroyed while the queued events ran. The dismiss() call below
    // names no player, so it must not be made for a screen that no longer exists.
    if (!guard) co_return;
  }
  auto dismissing = presentation->dismiss();
  co_await std::move(dismissing);
}

// `sourceId` is read and written: a non-empty source_id from the identity replaces the caller's
// value, and the caller then probes and registers with the new one. The reference points into the
// awaiting caller's frame, so it stays valid across the waits. Live screens, content without a
// channel id and a session without the identity service get an empty list and keep their source.
QCoro::Task<std::vector<nlohmann::json>> PlayerSlotCheck::vodAlternatives(
    std::optional<std::string>& sourceId) {
  std::vector<nlohmann::json> alternatives;
  if (s_.screen().isLive || !s_.content().channelId || !s_.services().nativePlayerIdentity) {
    co_return alternatives;
  }
  // The identity may answer after the screen is gone (the application
  // quitting): then nothing of it is read.
  QPointer<PlayerSession> guard(&s_);
  try {
    nlohmann::json identity;
    {
      auto identifying = s_.services().nativePlayerIdentity(*s_.content().channelId);
      identity = co_await std::move(identifying);
    }
    if (!guard || !guard->alive()) co_return alternatives;
    if (const std::string source = mapText(identity, "source_id"); !source.empty()) {
      sourceId = source;
    }
    std::optional<int64_t> tmdbId;
    // Only a JSON integer is accepted: 603 is taken, while "603" or 603.0 leaves the id empty and
    // the alternatives are built without it.
    if (auto it = identity.find("tmdb_id"); it != identity.end() && it->is_number_integer()) {
      tmdbId = it->get<int64_t>();
    }
    auto building = buildVodAlternatives(s_.content(), mapText(identity, "content_type"), sourceId,
                                         tmdbId, s_.services().vodAlternatives);
    alternatives = co_await std::move(building);
  } catch (...) {
    // A failed lookup costs only the alternatives; the slot is still asked for. A source id
    // already replaced above stays replaced.
    alternatives.clear();
  }
  co_return alternatives;
}

QCoro::Task<std::optional<nlohmann::json>> PlayerSlotCheck::registerFreeExternalCopy(
    const std::vector<nlohmann::json>& alternatives, const std::optional<std::string>& profileId,
    const std::string& deviceName) {
  QPointer<PlayerSession> guard(&s_);
  // Held by value for the whole coroutine, so the service outlives the session if that goes during
  // a wait. streamSlots must be set here; the callers in this file come from code that already
  // holds the service.
  std::shared_ptr<StreamConcurrencyService> slotService = s_.services().streamSlots;
  StreamConcurrencyService::CredentialsFor lookup = s_.services().xtreamCredentials;
  // Without a credentials service the search still gets a callable lookup, one that answers "none"
  // for each source.
  if (!lookup) {
    lookup = [](std::string) -> QCoro::Task<std::optional<XtreamCredentials>> {
      co_return std::nullopt;
    };
  }
  std::optional<nlohmann::json> copy;
  {
    auto finding = slotService->findFreeExternalAlternative(alternatives, lookup);
    copy = co_await std::move(finding);
  }
  if (!copy || !guard) co_return std::nullopt;
  // These options carry no alternatives, so the request names just the copy that was found.
  StreamStartOptions options;
  options.deviceName = deviceName;
  options.forceExternal = true;
  StreamStartResult result;
  {
    auto starting = slotService->startStream(mapText(*copy, "channel_id"), profileId,
                                             mapText(*copy, "source_id"), options);
    result = co_await std::move(starting);
  }
  // A copy found free can still be refused when it is registered. Callers see nullopt in both
  // cases and go on to ask the user.
  if (!result.allowed) co_return std::nullopt;
  co_return copy;
}

// True means the copy's slot is registered and the caller must not ask the user or request another
// slot. False means no copy was registered or the screen is gone, which the caller tells apart
// with its own mounted() check.
QCoro::Task<bool> PlayerSlotCheck::playFreeExternalCopy(
    const std::vector<nlohmann::json>& alternatives, const std::optional<std::string>& profileId,
    const std::string& deviceName) {
  QPointer<PlayerSession> guard(&s_);
  std::optional<nlohmann::json> copy;
  {
    auto registering = registerFreeExternalCopy(alternatives, profileId, deviceName);
    copy = co_await std::move(registering);
  }
  if (!copy || !guard || !guard->alive()) co_return false;
  if (const std::string url = mapText(*copy, "stream_url"); !url.empty()) {
    s_.setStreamUrlOverride(url);
  }
  if (s_.services().sourceName) {
    auto naming = s_.services().sourceName(mapText(*copy, "source_id"));
    std::optional<std::string> name = co_await std::move(naming);
    // Still true although nothing opens: the copy was registered, so the caller has to stop here
    // as well.
    if (!guard) co_return true;
    s_.setActiveSourceName(std::move(name));
  }
  auto opening = s_.facets().opening->initPlayer();
  co_await std::move(opening);
  co_return true;
}

// The result's own URL wins when it has one. Otherwise an episode is looked up by its numbers in
// the other channel's seasons: for season 2, episode 5, the first entry with those numbers and a
// non-empty URL is used.
QCoro::Task<void> PlayerSlotCheck::applySwitchedResult(const StreamStartResult& result) {
  QPointer<PlayerSession> guard(&s_);
  std::optional<std::string> url;
  {
    auto resolving =
        s_.facets().sourceFallback->resolveAlternativeStreamUrl(result.channelId, result.streamUrl);
    // The resolver hands back the URL it was given when it finds no match, and that can be an
    // empty string, so it is folded to nullopt before the test below.
    url = nonEmptyText(co_await std::move(resolving));
    if (!guard) co_return;
  }
  if (url) {
    s_.setStreamUrlOverride(url);
  } else {
    s_.debug("[Player] Auto-source-switch: no playable alternative stream resolved");
  }
  if (const auto channel = nonEmptyText(result.channelId)) s_.setActiveChannelId(channel);
  if (const auto source = nonEmptyText(result.sourceId); source && s_.services().sourceName) {
    auto naming = s_.services().sourceName(*source);
    std::optional<std::string> name = co_await std::move(naming);
    if (guard) s_.setActiveSourceName(std::move(name));
  }
}

QCoro::Task<void> PlayerSlotCheck::showStreamBlockedDialogModel(const StreamStartResult& result) {
  auto showing = s_.facets().streamBlockedDialog->show(StreamBlockedDialogModel::messageFor(
      result.noSourceFree, result.activeProfileName, result.activeDeviceName));
  co_await std::move(showing);
}

// A service that is not set is no failure: the profile stays nullopt or the device name stays "",
// and the slot is asked for with that. Only a screen that went away during a read gives nullopt.
QCoro::Task<std::optional<PlayerSlotCheck::Caller>> PlayerSlotCheck::readCaller() {
  QPointer<PlayerSession> guard(&s_);
  auto mounted = [&] { return guard && guard->alive(); };
  PlayerSession* s = &s_;
  Caller caller;
  if (s->services().currentProfileId) {
    auto reading = s->services().currentProfileId();
    caller.profileId = co_await std::move(reading);
    if (!mounted()) co_return std::nullopt;
  }
  if (s->services().deviceName) {
    auto reading = s->services().deviceName();
    caller.deviceName = co_await std::move(reading);
    if (!mounted()) co_return std::nullopt;
  }
  co_return caller;
}

QCoro::Task<void> PlayerSlotCheck::checkConcurrencyAndPlayNow() {
  QPointer<PlayerSession> guard(&s_);
  auto mounted = [&] { return guard && guard->alive(); };
  PlayerSession* s = &s_;
  // A live list checks the slot of its channel, then loads the archive credentials.
  if (s->screen().hasLiveList()) {
    auto checking = checkLiveConcurrencyAndPlay();
    co_await std::move(checking);
    if (PlayerTimeshift* timeshift = s->facets().timeshift; mounted() && timeshift) {
      // Detached, so the start-up check ends without waiting for the credentials.
      detach(timeshift->loadLiveTimeshiftCredentials(), "LiveTv");
    }
    co_return;
  }
  // Local files and add-on streams take no slot.
  std::shared_ptr<StreamConcurrencyService> slotService = s->services().streamSlots;
  // Any one of the three is enough to skip the whole block: no profile is read, no probe runs and
  // control drops straight to initPlayer() below.
  const bool noSlot = !slotService || NativePlayerLauncher::isLocalFile(s->activeStreamUrl()) ||
                      s->content().stremioStream;
  if (!noSlot) {
    // The profile and device asking; without them nothing plays.
    std::optional<Caller> caller;
    {
      auto reading = readCaller();
      caller = co_await std::move(reading);
    }
    if (!caller) co_return;
    const std::optional<std::string> profileId = caller->profileId;
    const std::string deviceName = caller->deviceName;
    // Starts as the screen's source and may be replaced by vodAlternatives(). If it is still empty
    // afterwards, the external-use probe is skipped, but the slot is requested all the same.
    std::optional<std::string> sourceId = nonEmptyText(s->screen().sourceId);
    // The other copies of the title as alternatives of the slot.
    std::vector<nlohmann::json> alternatives;
    {
      auto building = vodAlternatives(sourceId);
      alternatives = co_await std::move(building);
      if (!mounted()) co_return;
    }
    // The external-use probe.
    if (sourceId) {
      // The probe runs before the slot request and before `alternatives` is moved into the
      // options, because it needs the same list to look for a free copy.
      auto probing =
          settleVodExternalUse(*slotService, *sourceId, alternatives, profileId, deviceName);
      if (!co_await std::move(probing)) co_return;
    }
    // Ask for the slot.
    StreamStartOptions options;
    options.alternatives = std::move(alternatives);
    options.deviceName = deviceName;
    StreamStartResult result;
    {
      auto starting =
          slotService->startStream(s->content().channelId, profileId, sourceId, options);
      result = co_await std::move(starting);
    }
    if (!mounted()) co_return;
    // Refused: the user is told why and the player leaves.
    if (!result.allowed) {
      {
        auto restoring = s->facets().lifecycle->restoreOrientation();
        co_await std::move(restoring);
        if (!mounted()) co_return;
      }
      {
        auto showing = showStreamBlockedDialogModel(result);
        co_await std::move(showing);
        // Tests only that the session exists, not alive(), so a screen that is no longer alive but
        // still there is dismissed too.
        if (!guard) co_return;
      }
      auto dismissing = dismiss();
      co_await std::move(dismissing);
      co_return;
    }
    // Moved to another copy: the player follows it.
    if (result.switched) {
      // The slot now belongs to the other copy, so the session has to point at it before
      // initPlayer() runs; otherwise the old copy would open while the slot is held for the new
      // one.
      auto applying = applySwitchedResult(result);
      co_await std::move(applying);
      if (!mounted()) co_return;
    }
  }
  // The slot is settled; the player opens.
  auto opening = s->facets().opening->initPlayer();
  co_await std::move(opening);
}

QCoro::Task<bool> PlayerSlotCheck::settleVodExternalUse(
    StreamConcurrencyService& slotService, const std::string& sourceId,
    const std::vector<nlohmann::json>& alternatives, const std::optional<std::string>& profileId,
    const std::string& deviceName) {
  QPointer<PlayerSession> guard(&s_);
  auto mounted = [&] { return guard && guard->alive(); };
  PlayerSession* s = &s_;
  // Becomes true only when detection is on, the source has credentials and the service reports
  // outside use. Any missing step or a failed probe leaves it false, and the start goes on as if
  // nothing had been found.
  bool ask = false;
  try {
    bool detection = false;
    if (s->services().externalUseDetection) {
      auto reading = s->services().externalUseDetection();
      detection = co_await std::move(reading);
    }
    std::optional<XtreamCredentials> credentials;
    if (detection && guard && s->services().xtreamCredentials) {
      auto reading = s->services().xtreamCredentials(sourceId);
      credentials = co_await std::move(reading);
    }
    if (detection && credentials && guard) {
      auto checking = slotService.checkExternalUse(sourceId, *credentials);
      ask = co_await std::move(checking);
    }
  } catch (const std::exception& e) {
    if (guard) s->debug(std::string("[Player] external-use probe failed: ") + e.what());
    ask = false;
  }
  if (!mounted()) co_return false;
  if (ask) {
    bool played = false;
    // An exception while trying the free copy counts as "not played", so the user is asked next
    // instead of the start being abandoned.
    try {
      auto trying = playFreeExternalCopy(alternatives, profileId, deviceName);
      played = co_await std::move(trying);
    } catch (const std::exception& e) {
      if (guard) s->debug(std::string("[Player] external-use probe failed: ") + e.what());
    }
    if (played || !mounted()) co_return false;
    bool proceed = false;
    {
      auto asking = s->facets().externalUseDialog->ask();
      proceed = co_await std::move(asking);
    }
    if (!guard) co_return false;
    if (!proceed) {
      auto dismissing = dismiss();
      co_await std::move(dismissing);
      co_return false;
    }
    // The user chose to go on, so the cached external-use answers are dropped before the caller
    // requests the slot. That request does not set forceExternal, unlike the one on the live path.
    slotService.clearExternalUseCache();
  }
  co_return true;
}

// Works from a refusal already received, whereas the title path probes before it asks. `options`
// and `result` belong to the caller's frame and are changed in place: after a return of true,
// `result` may hold a second answer, so the caller has to test `allowed` again.
QCoro::Task<bool> PlayerSlotCheck::settleLiveExternalUse(
    const Channel& channel, StreamConcurrencyService& slotService, StreamStartOptions& options,
    const std::optional<std::string>& profileId, const std::string& deviceName,
    StreamStartResult& result) {
  QPointer<PlayerSession> guard(&s_);
  auto mounted = [&] { return guard && guard->alive(); };
  PlayerSession* s = &s_;
  // In use outside the application: a free copy on another source plays
  // without asking.
  if (!result.allowed && result.externalUse && mounted()) {
    std::optional<nlohmann::json> copy;
    {
      // The alternatives are only read here, so they are still in `options` for the second request
      // below.
      auto registering = registerFreeExternalCopy(options.alternatives, profileId, deviceName);
      copy = co_await std::move(registering);
      if (!mounted()) co_return false;
    }
    if (copy) {
      {
        auto applying =
            s->facets().liveZapping->applyLiveSourceSwitch(mapText(*copy, "channel_id"));
        co_await std::move(applying);
        if (!mounted()) co_return false;
      }
      s->setStreamUrlOverride(nonEmptyText(mapText(*copy, "stream_url")));
      s->setActiveChannelId(nonEmptyText(mapText(*copy, "channel_id")));
      auto opening = openLiveStream();
      co_await std::move(opening);
      // False because the stream was already opened here. `result` still holds the first refusal,
      // so returning true would make the caller show the refusal dialog over the copy.
      co_return false;
    }
  }
  // Still in use: the user decides.
  if (!result.allowed && result.externalUse && mounted()) {
    bool proceed = false;
    {
      auto asking = s->facets().externalUseDialog->ask();
      proceed = co_await std::move(asking);
    }
    if (!guard) co_return false;
    if (!proceed) {
      auto dismissing = dismiss();
      co_await std::move(dismissing);
      co_return false;
    }
    // Set on the caller's own options, so the second request carries the same alternatives and
    // credentials and can still be switched or refused. The screen is not checked after the wait
    // because the caller does so as soon as this returns.
    options.forceExternal = true;
    auto starting = slotService.startStream(channel.id, profileId, channel.sourceId, options);
    result = co_await std::move(starting);
  }
  co_return true;
}

QCoro::Task<void> PlayerSlotCheck::openLiveStream() {
  QPointer<PlayerSession> guard(&s_);
  std::optional<std::string> url;
  {
    auto resolving = s_.facets().liveZapping->resolveLiveStreamUrl();
    url = nonEmptyText(co_await std::move(resolving));
  }
  if (!guard || !guard->alive()) co_return;
  if (!url) {
    auto dismissing = dismiss();
    co_await std::move(dismissing);
    co_return;
  }
  // Has to be set before initPlayer(). It is the same field a later source fallback overwrites
  // when it moves live playback to another copy.
  s_.setResolvedLiveUrl(url);
  auto opening = s_.facets().opening->initPlayer();
  co_await std::move(opening);
}

QCoro::Task<void> PlayerSlotCheck::checkLiveConcurrencyAndPlay() {
  QPointer<PlayerSession> guard(&s_);
  auto mounted = [&] { return guard && guard->alive(); };
  PlayerSession* s = &s_;
  // The stored per-stream options join the list.
  {
    // Has to finish before the channel is copied below, or the copy would lack the stored options.
    auto hydrating = s->facets().liveZapping->hydrateLivePlaybackOptions();
    co_await std::move(hydrating);
    if (!mounted()) co_return;
  }
  // A copy, not a reference: the waits below give the list time to change, while the slot requests
  // must keep naming the channel this check began with. The index has to lie within the list.
  const Channel channel = s->liveChannels()[s->liveChannelIndex()];
  std::shared_ptr<StreamConcurrencyService> slotService = s->services().streamSlots;
  // Add-on live channels resolve through their add-on when it opens.
  if (channel.sourceId.starts_with("stremio-live:")) {
    auto opening = s->facets().opening->initPlayer();
    co_await std::move(opening);
    co_return;
  }
  // Without a slot service the channel opens at once.
  if (!slotService) {
    auto opening = openLiveStream();
    co_await std::move(opening);
    co_return;
  }
  // The profile and device asking, and the other copies as alternatives.
  std::optional<Caller> caller;
  {
    auto reading = readCaller();
    caller = co_await std::move(reading);
  }
  if (!caller) co_return;
  const std::optional<std::string> profileId = caller->profileId;
  const std::string deviceName = caller->deviceName;
  StreamStartOptions options;
  options.deviceName = deviceName;
  {
    auto building = s->facets().liveZapping->buildLiveAlternatives(channel);
    options.alternatives = co_await std::move(building);
    if (!mounted()) co_return;
  }
  if (s->services().xtreamCredentials) {
    // Credentials are optional for the request. If reading them throws, the field is cleared and
    // the slot is asked for without them.
    try {
      auto reading = s->facets().timeshift->xtreamCredsFor(channel.sourceId);
      options.xtreamCredentials = co_await std::move(reading);
    } catch (...) {
      options.xtreamCredentials.reset();
    }
    if (!mounted()) co_return;
  }
  StreamStartResult result;
  {
    auto starting = slotService->startStream(channel.id, profileId, channel.sourceId, options);
    result = co_await std::move(starting);
  }
  // Only a refusal for outside use is negotiable. Other refusals skip this and reach the dialog at
  // the end.
  if (!result.allowed && result.externalUse && mounted()) {
    auto settling =
        settleLiveExternalUse(channel, *slotService, options, profileId, deviceName, result);
    if (!co_await std::move(settling)) co_return;
  }
  if (!mounted()) co_return;
  // Allowed: the player opens, on the copy the backend chose when it moved elsewhere.
  if (result.allowed) {
    // Following the backend's copy takes both the switch flag and a URL. The list is moved first,
    // then the override and id are set, and openLiveStream() resolves its URL from that state.
    if (result.switched && nonEmptyText(result.streamUrl)) {
      auto applying = s->facets().liveZapping->applyLiveSourceSwitch(result.channelId);
      co_await std::move(applying);
      if (!mounted()) co_return;
      s->setStreamUrlOverride(result.streamUrl);
      s->setActiveChannelId(nonEmptyText(result.channelId));
    } else {
      // Clears any copy chosen earlier, so openLiveStream() resolves the list's own entry instead
      // of a stale override.
      s->setStreamUrlOverride(std::nullopt);
      s->setActiveChannelId(std::nullopt);
    }
    auto opening = openLiveStream();
    co_await std::move(opening);
    co_return;
  }
  // Refused: the user is told why and the player leaves.
  {
    // Also reached after the user agreed to go on, when the second request was refused too; the
    // message then comes from that newer result.
    auto showing = showStreamBlockedDialogModel(result);
    co_await std::move(showing);
    if (!guard) co_return;
  }
  auto dismissing = dismiss();
  co_await std::move(dismissing);
}

}  // namespace ombrix
