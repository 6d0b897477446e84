/*
 * Plays the current programme of a live channel from its archive and brings the player back to the
 * live stream. Credentials and an address mode are loaded per channel; a catch-up template
 * replaces both. Positions are milliseconds from the start of the programme, and a seek becomes an
 * archive segment plus an offset inside it. Entering and returning each raise a shared generation
 * counter, which the coroutines compare after their awaits, so a newer request makes an older one
 * stop. Recovery, the seek bar and the end-of-programme timer all go through these same two paths.
 */
#include "core/player/player_timeshift.h"

#include <algorithm>
#include <cmath>

#include <QPointer>

#include "base/async/async.h"
#include "core/player/player_controls.h"
#include "core/player/player_input.h"
#include "core/player/player_live_overlay_guide.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_live_zapping.h"
#include "core/player/player_opening.h"
#include "core/player/player_progress.h"
#include "core/player/player_view_rules.h"
#include "core/player/replay_playback.h"
#include "core/player/unified_player.h"
#include "core/sources/source.h"
#include "core/sources/xtream/xtream_playlist_connection.h"
#include "core/sources/xtream/xtream_timeshift_urls.h"
#include "models/rules/catchup_template.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/telemetry/telemetry_scrub.h"

namespace ombrix {

namespace {

using namespace std::chrono_literals;

constexpr Millis kUnavailableNotice{3000};

// A source of another kind qualifies too when its URL can be read as an Xtream playlist
// connection.
bool sourceHasXtreamAccount(const Source& source) {
  return source.sourceType == SourceKind::xtream ||
         XtreamPlaylistConnection::fromUrl(source.url, false).has_value();
}

// An empty template counts as none. The pointer leads into the given channel and is valid only as
// long as that channel is.
const std::string* usableTemplate(const Channel& channel) {
  return channel.catchupUrlTemplate && !channel.catchupUrlTemplate->empty()
             ? &*channel.catchupUrlTemplate
             : nullptr;
}

}  // namespace

PlayerTimeshift::PlayerTimeshift(PlayerSession& state) : QObject(&state), s_(state) {
  // Each change of the session is passed on, because the positions, title and capability here are
  // computed from session state.
  connect(&state, &PlayerSession::changed, this, &PlayerTimeshift::changed);
}

PlayerTimeshift::~PlayerTimeshift() = default;

bool PlayerTimeshift::mounted() const { return !s_.isDisposed(); }

void PlayerTimeshift::refresh() { s_.refresh(); }

int64_t PlayerTimeshift::nowMs() const { return s_.clock().now().millisecondsSinceEpoch(); }

// The empty list must be ruled out first, since size() - 1 would wrap around for it. An index past
// the end gives the last channel. The pointer leads into the live list, so a coroutine that needs
// the channel after an await takes a copy.
const Channel* PlayerTimeshift::currentChannel() const {
  if (!s_.screen().hasLiveList() || s_.liveChannels().empty()) return nullptr;
  return &s_.liveChannels()[std::min(s_.liveChannelIndex(), s_.liveChannels().size() - 1)];
}

void PlayerTimeshift::cancelTimers() {
  watchdog_.reset();
  refreshTimer_.reset();
}

// ---- Capability, credentials and addresses ----

std::optional<EpgProgram> PlayerTimeshift::currentLiveProgram() const {
  const Channel* channel = currentChannel();
  if (!channel) return std::nullopt;
  const std::optional<Channel>& guide = s_.facets().liveOverlayGuide->overlayEpgChannel();
  return liveProgramAt(*channel, guide ? &*guide : nullptr, s_.clock().now());
}

bool PlayerTimeshift::isTimeshiftCapable() const {
  const Channel* channel = currentChannel();
  if (!s_.screen().isLive || !channel) return false;
  // Once shifted, the programme counts as known even if the guide has nothing on air now;
  // otherwise the archive could not be sought in after its programme ended.
  const bool hasProgramme = inTimeshift_ || currentLiveProgram().has_value();
  const bool xtreamReady = credentials_ && catchupUrlMode_ && channel->xtreamId;
  std::optional<std::string_view> catchupTemplate;
  if (channel->catchupUrlTemplate) catchupTemplate = *channel->catchupUrlTemplate;
  return canUseLiveTimeshift(hasProgramme, xtreamReady, catchupTemplate, channel->tvArchive);
}

// A channel with a template does not use the Xtream addresses, whatever the mode says. "default"
// and "xtream_path" mean the same path, and an unset mode matches neither.
bool PlayerTimeshift::usesXtreamDatePath() const {
  const Channel* channel = currentChannel();
  if (!channel || usableTemplate(*channel)) return false;
  return catchupUrlMode_ == "xtream_path" || catchupUrlMode_ == "default";
}

// Builds the archive address from the template if there is one, else from the account and its
// address mode. None comes back when the channel, the account data or a known mode is missing, and
// enter then leaves playback untouched.
std::optional<std::string> PlayerTimeshift::buildTimeshiftUrl(int64_t lengthSeconds,
                                                              int64_t startSeconds) const {
  const Channel* channel = currentChannel();
  if (!channel) return std::nullopt;
  const DateTime start = DateTime::fromSecondsSinceEpoch(startSeconds).toLocal();
  if (const std::string* catchupTemplate = usableTemplate(*channel)) {
    return formatM3uCatchupUrl(*catchupTemplate, start, std::chrono::seconds(lengthSeconds),
                               channel->catchupCorrectionSeconds, std::nullopt, s_.clock().now());
  }
  if (!credentials_ || !catchupUrlMode_ || !channel->xtreamId) return std::nullopt;
  // The length is rounded up to whole minutes and kept between 1 and 1440, one day: 61 s gives (61
  // + 59) / 60 = 2 minutes, and 0 s gives 1.
  const int minutes = static_cast<int>(
      std::clamp<int64_t>((std::max<int64_t>(lengthSeconds, 0) + 59) / 60, 1, 1440));
  const std::string id = std::to_string(*channel->xtreamId);
  const XtreamArchiveAccount account{credentials_->host, credentials_->username,
                                     credentials_->password};
  const std::string& mode = *catchupUrlMode_;
  if (mode == "default" || mode == "xtream_path") {
    return xtreamTimeshiftDateUrl(account, id, minutes, startSeconds);
  }
  if (mode == "xtream_epoch") return xtreamTimeshiftUrl(account, id, minutes, startSeconds);
  if (mode == "streaming_php") return xtreamStreamingTimeshiftUrl(account, id, minutes, start);
  s_.debug("[LiveTv] unknown catchupUrlMode: " + mode);
  return std::nullopt;
}

// Takes the id by value, because the coroutine still needs it after the caller's string may be
// gone. Found credentials are kept per source; a failure or an empty answer is not, so the next
// call asks again.
QCoro::Task<std::optional<XtreamCredentials>> PlayerTimeshift::xtreamCredsFor(
    std::string sourceId) {
  if (sourceId.empty()) co_return std::nullopt;
  if (auto it = credentialsBySource_.find(sourceId); it != credentialsBySource_.end()) {
    co_return XtreamCredentials(it->second);
  }
  if (!s_.services().xtreamCredentials) co_return std::nullopt;
  // This object is a child of the session, so a session that still exists stands for this object
  // too. It is tested after the await before members are used.
  QPointer<PlayerSession> guard(&s_);
  std::optional<XtreamCredentials> credentials;
  try {
    auto reading = s_.services().xtreamCredentials(sourceId);
    credentials = co_await std::move(reading);
  } catch (const std::exception& e) {
    // Xtream addresses carry the account's login, so the error text goes through the redaction
    // before it is logged.
    if (guard) {
      guard->debug("[LiveTv] getXtreamCredentials failed for " + sourceId + ": " +
                   redactLoggedUrls(e.what()));
    }
    co_return std::nullopt;
  }
  if (guard && credentials) credentialsBySource_[sourceId] = *credentials;
  co_return credentials;
}

// Prepares the channel for shifting. The old values are cleared first, so credentials of one
// channel are not used for the next while the lookups run. Each await can outlast the channel,
// hence the checks between the steps; an early return leaves a channel without a template unable
// to shift.
QCoro::Task<void> PlayerTimeshift::loadLiveTimeshiftCredentials() {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  // The credentials are read again for the channel playing now; until then it cannot shift.
  if (!mounted() || !currentChannel()) co_return;
  credentials_.reset();
  catchupUrlMode_.reset();
  refresh();
  {
    auto hydrating = s->facets().liveZapping->hydrateLivePlaybackOptions();
    co_await std::move(hydrating);
  }
  if (!guard || !mounted() || !currentChannel()) co_return;
  // A copy, because the live list may change during the awaits below. The content generation is
  // taken right after it, so both describe the same moment.
  const Channel channel = *currentChannel();
  const uint64_t content = s->contentGeneration();
  auto stillCurrent = [guard, content] {
    return guard && !guard->isDisposed() && guard->contentGeneration() == content;
  };
  // The template alone makes the channel capable.
  if (usableTemplate(channel)) {
    refresh();
    co_return;
  }
  // Otherwise the channel needs an archive and a source with an Xtream account.
  if (!channel.tvArchive || !channel.xtreamId || !s->services().live.findSource) co_return;
  std::optional<Source> source;
  try {
    auto finding = s->services().live.findSource(channel.sourceId);
    source = co_await std::move(finding);
  } catch (...) {
    // A failed lookup is treated like a source that was not found.
    source.reset();
  }
  if (!stillCurrent() || !source || !sourceHasXtreamAccount(*source)) co_return;
  // A source without a catch-up address mode builds no archive address.
  if (!source->catchupUrlMode) co_return;
  const std::string mode = *source->catchupUrlMode;
  // The credentials of the source, kept per source.
  std::optional<XtreamCredentials> credentials;
  {
    auto reading = xtreamCredsFor(source->id);
    credentials = co_await std::move(reading);
  }
  if (!credentials) co_return;
  // Kept only while the same content plays.
  if (!stillCurrent()) co_return;
  PlayerTimeshift& self = *this;
  // Credentials and mode are set together with no await between them, since isTimeshiftCapable and
  // buildTimeshiftUrl need both.
  self.credentials_ = std::move(credentials);
  self.catchupUrlMode_ = mode;
  self.refresh();
}

// ---- Positions ----

int64_t PlayerTimeshift::currentProgramDurationMs() const {
  if (inTimeshift_) return programEndMs_ - programStartMs_;
  const auto program = currentLiveProgram();
  if (!program) return 0;
  return program->endTime.millisecondsSinceEpoch() - program->startTime.millisecondsSinceEpoch();
}

// In the archive, the position is the engine's time inside the segment plus the segment's offset
// in the programme. On live, it is the time since the programme began.
int64_t PlayerTimeshift::effectiveTimeshiftPositionMs() const {
  if (inTimeshift_) {
    const int64_t engine = std::chrono::duration_cast<std::chrono::milliseconds>(
                               s_.facets().progress->lastLivePosition().value_or(Duration::zero()))
                               .count();
    // Until the engine has reached the seek target it may report a smaller time, so the target
    // wins and the bar does not jump back. With the engine at 5,000, a target of 42,000 and a
    // segment offset of 600,000, the position is 642,000 ms.
    const int64_t shown = std::max(engine, pendingSkipMs_.value_or(0)) + segmentOffsetMs_;
    return std::clamp<int64_t>(shown, 0, std::max<int64_t>(programEndMs_ - programStartMs_, 0));
  }
  const auto program = currentLiveProgram();
  if (!program) return 0;
  // A programme whose start lies ahead of the clock gives 0 instead of a negative time.
  return std::max<int64_t>(nowMs() - program->startTime.millisecondsSinceEpoch(), 0);
}

std::optional<int64_t> PlayerTimeshift::touchProgramStartMs() const {
  if (!s_.screen().isLive || !s_.screen().hasLiveList()) return std::nullopt;
  if (inTimeshift_) return programStartMs_;
  const auto program = currentLiveProgram();
  if (!program) return std::nullopt;
  return program->startTime.millisecondsSinceEpoch();
}

// How far the live moment lies into the programme. For one of 3,600,000 ms that began 20 minutes
// ago this is 1,200,000; once it is over, the full length. Without a programme it is 0.
int64_t PlayerTimeshift::touchLiveEdgeMs() const {
  const auto start = touchProgramStartMs();
  const int64_t length = currentProgramDurationMs();
  if (!start || length <= 0) return 0;
  return std::clamp<int64_t>(nowMs() - *start, 0, length);
}

std::string PlayerTimeshift::shownProgramTitle() const {
  if (inTimeshift_) return programTitle_.value_or("");
  const auto program = currentLiveProgram();
  return program ? program->title : std::string();
}

QString PlayerTimeshift::timeText() const {
  return formatPlayerDuration(std::chrono::milliseconds(effectiveTimeshiftPositionMs())) + " / " +
         formatPlayerDuration(std::chrono::milliseconds(currentProgramDurationMs()));
}

double PlayerTimeshift::arrowSeekProgress() const {
  return ombrix::arrowSeekProgress(std::chrono::milliseconds(effectiveTimeshiftPositionMs()),
                                   std::chrono::milliseconds(currentProgramDurationMs()));
}

// ---- Entering and leaving ----

QCoro::Task<void> PlayerTimeshift::enterTimeshift(int64_t offsetMs, Request request) {
  auto entering = enter(offsetMs, std::move(request));
  co_await std::move(entering);
}

// Needs a current channel, which enter has established through isTimeshiftCapable. Alignment and
// correction must match the kind of address buildTimeshiftUrl will make, so both choose by the
// same template test.
LiveArchiveSegment PlayerTimeshift::archiveSegmentFor(int64_t start, int64_t end,
                                                      int64_t offsetMs) const {
  // Whether the archive counts in whole minutes, and the channel's time correction.
  const Channel channel = *currentChannel();
  bool aligned = false;
  int64_t correction = 0;
  if (const std::string* catchupTemplate = usableTemplate(channel)) {
    aligned = catchupTemplateIsMinuteAligned(*catchupTemplate);
    correction = channel.catchupCorrectionSeconds;
  } else {
    aligned = usesXtreamDatePath() || catchupUrlMode_ == "streaming_php";
  }
  return liveArchiveSegment(correction, aligned, end, start, offsetMs);
}

// Runs before the archive opens, so the screen already shows the target while the stream loads.
// The seek target is set even when it is 0, since its presence also tells enter and
// reenterForRecovery that playback has not yet passed it.
void PlayerTimeshift::showArchiveProgramme(const std::string& title, int64_t start, int64_t end,
                                           const LiveArchiveSegment& segment) {
  inTimeshift_ = true;
  programTitle_ = title;
  programStartMs_ = start;
  programEndMs_ = end;
  pendingSkipMs_ = segment.seekMs;
  segmentOffsetMs_ = segment.segmentOffsetMs;
  s_.facets().progress->setTimeshiftPosition(std::chrono::milliseconds(segment.seekMs));
  refresh();
}

// Also serves seeks within the archive. The offset is limited to what has aired: 20 minutes into
// an hour, 1,500,000 becomes 1,200,000, and a negative offset becomes 0. The address is built
// before anything stops, then the engine stops, the screen switches and the archive opens.
QCoro::Task<void> PlayerTimeshift::enter(int64_t offsetMs, Request request) {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  // A request without an isCurrent callback counts as current.
  auto current = [&] { return !request.isCurrent || request.isCurrent(); };
  // Only a capable channel, for a request still current.
  if (!mounted() || !isTimeshiftCapable() || !current()) co_return;
  // The programme: the one already shifted into, or the one on air.
  std::string title;
  int64_t start = 0;
  int64_t end = 0;
  if (inTimeshift_) {
    title = programTitle_.value_or("");
    start = programStartMs_;
    end = programEndMs_;
  } else {
    const auto program = currentLiveProgram();
    if (!program) co_return;
    title = program->title;
    start = program->startTime.millisecondsSinceEpoch();
    end = program->endTime.millisecondsSinceEpoch();
  }
  // Never past the live moment.
  const int64_t usable =
      std::clamp<int64_t>(offsetMs, 0, std::clamp<int64_t>(nowMs() - start, 0, end - start));
  // The archive segment that holds the offset, and its address.
  const LiveArchiveSegment segment = archiveSegmentFor(start, end, usable);
  const std::optional<std::string> address =
      buildTimeshiftUrl(segment.durationSeconds, segment.startEpochSeconds);
  // No address: playback stays as it was.
  if (!address) {
    // This exit comes before the generation is raised, so an entry or return already under way
    // carries on.
    s->message(AppLocalizations::instance().timeshiftUnavailable(), kUnavailableNotice);
    co_return;
  }
  // A later entry or return, or other content, makes this one stale.
  const uint64_t g = ++generation_;
  const uint64_t content = s->contentGeneration();
  s->debug("[LiveTv] entering timeshift at " + std::to_string(offsetMs) + "ms");
  // The guard is tested first, because generation_ is read through this object, which may be gone
  // after an await.
  auto stale = [&] {
    return !guard || guard->isDisposed() || guard->isClosing() || generation_ != g ||
           guard->contentGeneration() != content;
  };
  bool failed = false;
  std::string failure;
  try {
    // The live engine stops first, unless this is a recovery.
    if (!request.recovery) {
      auto stopping = stopEngineAndPause();
      co_await std::move(stopping);
    }
    // The user may have moved on while the engine stopped.
    if (stale() || !current()) co_return;
    showArchiveProgramme(title, start, end, segment);
    // Back to live when the programme ends.
    armTimeshiftEndWatchdog();
    // The archive gets its own User-Agent and nothing of the channel's.
    PlayerOpenOptions options;
    options.isLive = false;
    options.keepPaused = request.keepPaused;
    options.headersAsGiven = true;
    // With nothing to skip, the start option stays unset and the stream plays from its beginning.
    if (segment.seekMs > 0) options.start = std::chrono::milliseconds(segment.seekMs);
    auto opening = s->facets().opening->openPlayer(
        *address, StreamHeaders{{"User-Agent", kArchiveUserAgent}}, std::move(options));
    co_await std::move(opening);
  } catch (const std::exception& e) {
    // A catch handler may not contain co_await, so the failure is only noted here and the retry
    // follows after the block.
    failed = true;
    failure = e.what();
  } catch (...) {
    failed = true;
    failure = "unknown error";
  }
  if (!failed) co_return;
  // A failed open on the Xtream date path tries the epoch path once; otherwise it is logged
  // and a recovery tries again later.
  if (stale()) co_return;
  PlayerTimeshift& self = *this;
  // A target still pending means playback did not get past it. The switch to "xtream_epoch" makes
  // usesXtreamDatePath false, so the nested call cannot come back here. It runs as a recovery,
  // which skips stopping the engine and schedules a further recovery if it fails as well.
  if (self.pendingSkipMs_ && self.usesXtreamDatePath()) {
    self.catchupUrlMode_ = "xtream_epoch";
    Request retry = request;
    retry.recovery = true;
    auto retrying = self.enter(usable, std::move(retry));
    co_await std::move(retrying);
    co_return;
  }
  guard->debug("[LiveTv] enterTimeshift open failed: " + redactLoggedUrls(failure));
  if (request.recovery)
    guard->facets().liveRecovery->scheduleLivePlaybackRecovery("restart-failed");
  // The original exception has ended with its handler, so a new one carries the redacted text.
  if (request.propagateFailure) throw std::runtime_error(redactLoggedUrls(failure));
}

// Waits for the engine to stop and then for a fixed pause before the caller opens the next stream.
// Without an engine, only the pause remains.
QCoro::Task<void> PlayerTimeshift::stopEngineAndPause() {
  QPointer<PlayerSession> guard(&s_);
  if (std::shared_ptr<UnifiedPlayer> player = s_.player()) {
    auto stopping = player->stop();
    co_await std::move(stopping);
  }
  if (!guard) co_return;
  auto pausing = guard->clock().delay(kStopPause);
  co_await std::move(pausing);
}

// Replaces an earlier timer with one that fires when the programme's end plus a grace period is
// reached. With ten minutes left, the delay is 600,000 ms plus the grace. If that moment has
// passed, no timer is set.
void PlayerTimeshift::armTimeshiftEndWatchdog() {
  watchdog_.reset();
  const int64_t delay = programEndMs_ - nowMs() + kWatchdogGrace.count();
  if (delay <= 0) return;
  QPointer<PlayerSession> guard(&s_);
  watchdog_ = s_.clock().schedule(Millis(delay), [this, guard] {
    if (!guard) return;
    watchdog_.reset();
    if (!s_.alive() || !inTimeshift_) return;
    detach(returnToLive(), "LiveTv");
  });
}

// Stops the archive, resolves the live address, and only then clears the archive state, so the
// positions still refer to the programme during the wait. Outside the archive it does nothing.
QCoro::Task<void> PlayerTimeshift::returnToLive(Request request) {
  QPointer<PlayerSession> guard(&s_);
  PlayerSession* s = &s_;
  auto current = [&] { return !request.isCurrent || request.isCurrent(); };
  // Only from the archive, for a request still current.
  if (!inTimeshift_ || !mounted() || !current()) co_return;
  // A later entry or return makes this one stale.
  const uint64_t g = ++generation_;
  s->debug("[LiveTv] returning to live");
  auto stale = [&] { return !guard || guard->isDisposed() || generation_ != g || !current(); };
  try {
    // The archive stream stops first.
    {
      auto stopping = stopEngineAndPause();
      co_await std::move(stopping);
    }
    if (stale()) co_return;
    // The live address of the channel.
    std::optional<std::string> address;
    {
      auto resolving = s->facets().liveZapping->resolveLiveStreamUrl();
      address = co_await std::move(resolving);
    }
    if (!address || address->empty() || stale()) co_return;
    // The screen leaves the archive.
    PlayerTimeshift& self = *this;
    // The end timer belongs to the archive programme and must not fire once the channel is live
    // again.
    self.watchdog_.reset();
    self.inTimeshift_ = false;
    self.segmentOffsetMs_ = 0;
    self.programStartMs_ = 0;
    self.programEndMs_ = 0;
    guard->setResolvedLiveUrl(*address);
    guard->refresh();
    // The live stream opens.
    PlayerOpenOptions options;
    options.isLive = true;
    options.keepPaused = request.keepPaused;
    auto opening = guard->facets().opening->openPlayer(*address, guard->streamHeaders(), options);
    co_await std::move(opening);
  } catch (const std::exception& e) {
    // A failed open is logged; the caller hears of it when it asked to.
    if (guard) guard->debug(std::string("[LiveTv] returnToLive open failed: ") + e.what());
    if (request.propagateFailure) throw;
  }
}

// Also the way into the archive from live: 1,200,000 ms into a programme, a step of 10,000 enters
// at 1,190,000. A step past the beginning is negative here and becomes 0 in enter.
QCoro::Task<void> PlayerTimeshift::liveRewind(Millis step, bool showArrowHud) {
  if (!isTimeshiftCapable()) co_return;
  auto entering = enter(effectiveTimeshiftPositionMs() - step.count(), {});
  // The entry has already started, since a QCoro task runs as soon as it is called, so the
  // progress shows without waiting for the stream to open.
  if (showArrowHud) s_.facets().input->showArrowSeekProgress();
  co_await std::move(entering);
}

// Works only inside the archive, as nothing lies ahead of live. A target within the margin before
// the live edge, or past it, returns to the live stream.
QCoro::Task<void> PlayerTimeshift::liveForward(Millis step, bool showArrowHud) {
  const int64_t length = programEndMs_ - programStartMs_;
  if (!inTimeshift_ || length <= 0) co_return;
  const int64_t p = effectiveTimeshiftPositionMs() + step.count();
  const int64_t edge = std::clamp<int64_t>(nowMs() - programStartMs_, 0, length);
  QCoro::Task<void> moving = p < edge - kLiveEdgeMargin.count() ? enter(p, {}) : returnToLive({});
  if (showArrowHud) s_.facets().input->showArrowSeekProgress();
  co_await std::move(moving);
}

// Opens the archive again where playback was. After an engine error before the target was passed
// on the date path, the address mode changes to the epoch path, and the position is rebuilt from
// the target and segment offset, leaving out the engine's time.
QCoro::Task<void> PlayerTimeshift::reenterForRecovery(std::string reason) {
  int64_t position = effectiveTimeshiftPositionMs();
  if (pendingSkipMs_ && usesXtreamDatePath() && reason == "player-error") {
    catchupUrlMode_ = "xtream_epoch";
    position = *pendingSkipMs_ + segmentOffsetMs_;
  }
  Request request;
  request.recovery = true;
  auto entering = enter(position, std::move(request));
  co_await std::move(entering);
}

// Clears the state at once, without stopping the engine or opening a stream. The title may stay,
// because it is read only while inTimeshift_ is set.
void PlayerTimeshift::leaveForChannelChange() {
  watchdog_.reset();
  inTimeshift_ = false;
  pendingSkipMs_.reset();
  segmentOffsetMs_ = 0;
  programStartMs_ = 0;
  programEndMs_ = 0;
}

// Drops the seek target once the engine is clearly past it. From then on the engine's time alone
// gives the position, and an error no longer counts as a failed start of the date path.
void PlayerTimeshift::onLivePosition(Duration position) {
  if (!pendingSkipMs_) return;
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(position).count();
  if (ms > *pendingSkipMs_ + kSkipPassedBy.count()) pendingSkipMs_.reset();
}

// ---- The guide seek bar ----

bool PlayerTimeshift::seekBarShown() const {
  // The length must be at least 1 ms, since the position is shown as a share of it.
  return s_.screen().isLive && s_.screen().hasLiveList() && isTimeshiftCapable() &&
         currentProgramDurationMs() >= 1;
}

// During a drag the dragged place wins, so playback does not pull the handle away.
double PlayerTimeshift::seekBarFraction() const {
  if (dragFraction_) return *dragFraction_;
  const int64_t length = currentProgramDurationMs();
  if (length < 1) return 0;
  return std::clamp(
      static_cast<double>(effectiveTimeshiftPositionMs()) / static_cast<double>(length), 0.0, 1.0);
}

QString PlayerTimeshift::seekBarLabel() const {
  const int64_t length = currentProgramDurationMs();
  // Computed from the fraction rather than the position, so the label shows the target time during
  // a drag.
  const auto position =
      std::chrono::milliseconds(std::llround(seekBarFraction() * static_cast<double>(length)));
  return AppLocalizations::instance().seekBar(
      formatPlayerDuration(position), formatPlayerDuration(std::chrono::milliseconds(length)));
}

// Counts the attached bars, so one timer serves them all and stops with the last one. The count
// does not fall below 0 if a bar detaches twice. The timer is needed because the live position
// follows the clock and sends no signal of its own.
void PlayerTimeshift::seekBarAttached(bool attached) {
  seekBars_ = std::max(0, seekBars_ + (attached ? 1 : -1));
  if (seekBars_ == 0) {
    refreshTimer_.reset();
    return;
  }
  if (refreshTimer_) return;
  QPointer<PlayerSession> guard(&s_);
  refreshTimer_ = s_.clock().schedule(
      kSeekBarRefresh,
      [this, guard] {
        if (guard && mounted()) emit changed();
      },
      true);
}

// Only moves the handle; the seek waits for dragEnded, so one drag opens at most one stream. The
// hide timer is started at each move.
void PlayerTimeshift::dragTo(double fraction) {
  dragFraction_ = std::clamp(fraction, 0.0, 1.0);
  s_.facets().controls->startHideTimer();
  emit changed();
}

// Does nothing without a drag. A drag to 0.25 of a programme of 3,600,000 ms seeks to 900,000.
void PlayerTimeshift::dragEnded() {
  if (!dragFraction_) return;
  const int64_t target =
      std::llround(*dragFraction_ * static_cast<double>(currentProgramDurationMs()));
  // Cleared before the seek, so the bar follows the real position again.
  dragFraction_.reset();
  emit changed();
  detach(seekTo(target), "LiveTv");
}

// A target exactly at the live edge counts as live. If the channel is live already, returnToLive
// ends at once and playback goes on.
QCoro::Task<void> PlayerTimeshift::seekTo(int64_t targetMs) {
  if (targetMs < touchLiveEdgeMs()) {
    auto entering = enter(targetMs, {});
    co_await std::move(entering);
  } else {
    auto returning = returnToLive({});
    co_await std::move(returning);
  }
}

void PlayerTimeshift::backToLive() { detach(returnToLive(), "LiveTv"); }

}  // namespace ombrix
