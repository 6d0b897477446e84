/*
 * Moves playback to a lower quality version of the channel when buffering persists, and back up
 * later. The scheduling methods start one-shot timers whose callbacks check the buffering state
 * again and run a step through the session's playback change. A step ranks the versions, picks a
 * neighbour, reads it again with its URL and hands it to the common switch, which moves the stream
 * slot, opens the URL and seeks if needed. The origin, the tried versions and the two step times
 * are shared between steps and live until resetQualityLadder.
 */
#include "core/player/player_quality_ladder.h"

#include <algorithm>

#include <QPointer>

#include "base/async/async.h"
#include "core/player/native_player_presentation.h"
#include "core/player/player_buffer_supervisor.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_opening.h"
#include "core/player/player_progress.h"
#include "core/player/player_seek.h"
#include "core/player/player_source_fallback.h"
#include "core/player/player_versions.h"
#include "core/player/stream_concurrency_service.h"
#include "core/preferences/token_storage.h"
#include "models/rules/language_tag.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

PlayerQualityLadder::PlayerQualityLadder(PlayerSession& state) : s_(state) {}

PlayerQualityLadder::~PlayerQualityLadder() = default;

QCoro::Task<void> PlayerQualityLadder::loadPreference() {
  // The stored preference is read for live screens only. A failed read counts as switched off.
  if (!s_.screen().isLive) co_return;
  QPointer<PlayerSession> guard(&s_);
  bool enabled = false;
  try {
    auto reading = TokenStorage::getAutoQualitySwitch();
    enabled = co_await std::move(reading);
  } catch (...) {
    enabled = false;
  }
  // The ladder goes away with its session, so the member is written only if the session outlived
  // the read.
  if (guard) autoQualitySwitch_ = enabled;
}

bool PlayerQualityLadder::recent(const std::optional<DateTime>& at,
                                 std::chrono::seconds within) const {
  // A time that was never set is not recent, so the first step is not held back by a cooldown.
  return at && s_.clock().now().difference(*at) < std::chrono::duration_cast<Duration>(within);
}

// ---- Triggers ----

void PlayerQualityLadder::scheduleQualityDowngrade() {
  // Each call restarts the wait, so at most one downgrade is pending. Within the cooldown after
  // the last downgrade none is scheduled.
  cancelQualityDowngradeTimer();
  if (!autoQualitySwitch_ || !s_.alive() || recent(lastDowngradeAt_, kDowngradeCooldown)) return;
  downgradeTimer_ = s_.clock().schedule(kDowngradeAfter, [this] {
    downgradeTimer_.reset();
    // Buffering that ended during the wait needs no step down.
    if (!s_.isBuffering() || !s_.alive()) return;
    detach(tryAutoQualityDowngrade(), "Player");
  });
}

void PlayerQualityLadder::scheduleQualityUpgrade() {
  cancelQualityUpgradeTimer();
  // Without an origin no downgrade has happened since the last reset, so there is nothing to climb
  // back to.
  if (!autoQualitySwitch_ || !origin_ || !s_.alive() || recent(lastUpgradeAt_, kUpgradeCooldown)) {
    return;
  }
  upgradeTimer_ = s_.clock().schedule(kUpgradeAfter, [this] {
    upgradeTimer_.reset();
    // A stream that is buffering when the timer fires is not asked to carry a higher quality.
    if (s_.isBuffering() || !s_.alive()) return;
    detach(tryAutoQualityUpgrade(), "Player");
  });
}

// Runs one step inside withPlaybackChange and returns its answer. The action itself returns
// nothing, so the answer travels through shared state that both sides keep alive. The action finds
// the ladder again through the guarded session, because the session may be gone by the time it
// runs. The result is true only if the action ran and the step reported true.
QCoro::Task<bool> PlayerQualityLadder::guarded(bool downgrade) {
  QPointer<PlayerSession> guard(&s_);
  auto answer = std::make_shared<bool>(false);
  std::function<QCoro::Task<void>()> action = [guard, answer, downgrade]() -> QCoro::Task<void> {
    if (!guard) co_return;
    PlayerQualityLadder& ladder = *guard->facets().qualityLadder;
    auto trying =
        downgrade ? ladder.tryAutoQualityDowngradeNow() : ladder.tryAutoQualityUpgradeNow();
    *answer = co_await std::move(trying);
  };
  auto running = s_.withPlaybackChange(std::move(action));
  const bool ran = co_await std::move(running);
  co_return ran&&* answer;
}

QCoro::Task<bool> PlayerQualityLadder::tryAutoQualityDowngrade() {
  // The setting is checked here as well as when scheduling, so direct calls respect it too.
  if (!autoQualitySwitch_) co_return false;
  auto running = guarded(true);
  co_return co_await std::move(running);
}

QCoro::Task<bool> PlayerQualityLadder::tryAutoQualityUpgrade() {
  if (!autoQualitySwitch_) co_return false;
  auto running = guarded(false);
  co_return co_await std::move(running);
}

// ---- Reading ----

QCoro::Task<std::optional<std::vector<QualityVariantPair>>> PlayerQualityLadder::rankedVariants() {
  // No value means there is nothing to choose from: no current channel or fewer than two versions.
  // The pairs keep the order in which the versions were read.
  const std::string current = s_.facets().versions->currentChannelId();
  if (current.empty()) co_return std::nullopt;
  std::vector<QualityVariant> variants;
  {
    auto reading = s_.facets().versions->readVariants(current);
    variants = co_await std::move(reading);
  }
  if (variants.size() < 2) co_return std::nullopt;
  std::vector<QualityVariantPair> out;
  for (const QualityVariant& v : variants) {
    // An empty quality text is passed on as no value, with the version's name beside it.
    out.push_back(
        {v.channelId, resolveQuality(v.quality.empty() ? std::nullopt : std::optional(v.quality),
                                     v.name, "", {})});
  }
  co_return out;
}

// ---- Steps ----

QCoro::Task<std::optional<std::pair<QualityVariant, std::optional<std::string>>>>
PlayerQualityLadder::freshVariant(std::string channelId, std::string candidateId) {
  // Reads the list again because it may have changed since it was ranked. There are three
  // outcomes: no value when the version is gone or the session ended, a version without a URL when
  // it cannot be resolved, and a version with its URL. The downgrade treats the first two
  // differently.
  QPointer<PlayerSession> guard(&s_);
  std::vector<QualityVariant> fresh;
  {
    auto reading = s_.facets().versions->readVariants(std::move(channelId));
    fresh = co_await std::move(reading);
  }
  if (!guard) co_return std::nullopt;
  auto it = std::find_if(fresh.begin(), fresh.end(),
                         [&](const QualityVariant& v) { return v.channelId == candidateId; });
  if (it == fresh.end()) co_return std::nullopt;
  std::pair<QualityVariant, std::optional<std::string>> found{*it, std::nullopt};
  auto resolving = guard->facets().versions->resolveUrl(found.first);
  found.second = co_await std::move(resolving);
  co_return found;
}

QCoro::Task<bool> PlayerQualityLadder::tryAutoQualityDowngradeNow() {
  QPointer<PlayerSession> guard(&s_);
  // Each round tries one version. One without a URL joins `tried_` and is filtered out in the next
  // round, so the loop ends when no candidate is left. For example, if 1080p plays and 720p has no
  // URL, the next round can pick 480p.
  for (;;) {
    // The versions of the playing channel, best first.
    if (!guard || !guard->alive()) co_return false;
    const std::string current = s_.facets().versions->currentChannelId();
    std::optional<std::vector<QualityVariantPair>> ranked;
    {
      auto reading = rankedVariants();
      ranked = co_await std::move(reading);
    }
    if (!guard || !guard->alive() || !ranked || current.empty()) co_return false;
    PlayerQualityLadder& self = *this;
    // The next lower version not tried yet.
    std::erase_if(*ranked,
                  [&](const QualityVariantPair& e) { return self.tried_.contains(e.channelId); });
    const std::optional<QualityVariantPair> candidate = nextLowerVariant(current, *ranked);
    // Read fresh with its URL; gone from the list, there is no step down.
    if (!candidate) co_return false;
    std::optional<std::pair<QualityVariant, std::optional<std::string>>> found;
    {
      auto finding = self.freshVariant(current, candidate->channelId);
      found = co_await std::move(finding);
    }
    if (!guard || !found) co_return false;
    const QualityVariant variant = found->first;
    const std::optional<std::string> url = found->second;
    // Unresolvable: the next lower one is tried.
    if (!url) {
      // Stays excluded from later downgrades too, until the ladder is reset.
      tried_.insert(variant.channelId);
      continue;
    }
    if (!guard->alive()) co_return false;
    PlayerQualityLadder& ladder = *this;
    // The ladder remembers where it started and what it tried; pending recoveries and the
    // downgrade timer stop.
    if (!ladder.origin_) ladder.origin_ = current;
    // The version being left is not a target for later downgrades. An upgrade does not consult
    // `tried_`, so it can still return to it.
    ladder.tried_.insert(current);
    // Stamped before the switch, so the cooldown runs from the decision and also applies when the
    // switch is abandoned.
    ladder.lastDowngradeAt_ = guard->clock().now();
    PlayerLiveRecovery* recovery = guard->facets().liveRecovery;
    // A recovery still pending was scheduled for the stream that is now being left.
    if (guard->screen().isLive && recovery) recovery->cancelLiveRecoveryTimers();
    ladder.cancelQualityDowngradeTimer();
    {
      auto switching = ladder.performAutomaticVariantSwitch(variant, *url);
      co_await std::move(switching);
    }
    // The user hears of the lower quality.
    if (guard && !guard->isDisposed()) notice(true, variant);
    // Says that a step was taken, not that the new stream opened, because the switch returns no
    // result.
    co_return true;
  }
}

// Takes at most one step up, with no loop: a version that is gone or has no URL ends the attempt.
// `origin_` goes into the choice as the upper limit.
QCoro::Task<bool> PlayerQualityLadder::tryAutoQualityUpgradeNow() {
  QPointer<PlayerSession> guard(&s_);
  // The versions of the playing channel, best first.
  if (!s_.alive()) co_return false;
  const std::string current = s_.facets().versions->currentChannelId();
  std::optional<std::vector<QualityVariantPair>> ranked;
  {
    auto reading = rankedVariants();
    ranked = co_await std::move(reading);
  }
  if (!guard || !guard->alive() || !ranked || current.empty()) co_return false;
  PlayerQualityLadder& self = *this;
  // The next higher version, no higher than where the ladder started.
  const std::optional<QualityVariantPair> candidate =
      nextHigherVariant(current, *ranked, self.origin_);
  // Read fresh with its URL; without one there is no step up.
  if (!candidate) co_return false;
  std::optional<std::pair<QualityVariant, std::optional<std::string>>> found;
  {
    auto finding = self.freshVariant(current, candidate->channelId);
    found = co_await std::move(finding);
  }
  if (!guard || !guard->alive() || !found || !found->second) co_return false;
  const QualityVariant variant = found->first;
  const std::string url = *found->second;
  // The step up is timed and the upgrade timer stops.
  PlayerQualityLadder& ladder = *this;
  // Only reached with a URL in hand, so a failed lookup does not start the upgrade cooldown.
  ladder.lastUpgradeAt_ = guard->clock().now();
  ladder.cancelQualityUpgradeTimer();
  {
    auto switching = ladder.performAutomaticVariantSwitch(variant, url);
    co_await std::move(switching);
  }
  // The user hears of the higher quality.
  if (guard && !guard->isDisposed()) notice(false, variant);
  co_return true;
}

void PlayerQualityLadder::notice(bool downgrade, const QualityVariant& variant) {
  // A version without a recognised quality label is announced by its name.
  const QString label =
      QString::fromStdString(PlayerVersions::resolveQualityLabel(variant).value_or(variant.name));
  const AppLocalizations& l = AppLocalizations::instance();
  s_.message(downgrade ? l.autoQualityDowngradedTo(label) : l.autoQualityUpgradedTo(label),
             kNoticeDuration);
}

// Common to both directions. It runs inside the playback change started by guarded(), and its
// waits can outlast the content, hence the repeated checks of the session and generation.
QCoro::Task<void> PlayerQualityLadder::performAutomaticVariantSwitch(QualityVariant variant,
                                                                     std::string url) {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  // The content this switch is for, and where a title resumes.
  const uint64_t generation = s->contentGeneration();
  const bool live = s->screen().isLive;
  // Read before the new stream opens, while the position still belongs to the old one. Live has no
  // position to return to.
  const std::optional<Duration> resume =
      live ? std::nullopt
           : std::optional<Duration>(s->facets().sourceFallback->switchResumePosition());
  const std::string current = s_.facets().versions->currentChannelId();
  // The stream slot follows the version; a failure there does not stop the switch.
  if (s->services().streamSlots && !NativePlayerLauncher::isLocalFile(url)) {
    // The list is read once more so that the slot moves with current data. Local files hold no
    // stream slot to move.
    try {
      std::vector<QualityVariant> variants;
      {
        auto reading = s_.facets().versions->readVariants(current);
        variants = co_await std::move(reading);
      }
      if (guard) {
        auto moving = guard->facets().versions->moveStreamSlot(std::move(variants), variant);
        co_await std::move(moving);
      }
    } catch (const std::exception& e) {
      if (guard) {
        guard->debug(std::string("[Player] auto-quality stream re-register failed: ") + e.what());
      }
    }
  }
  // The version opens, unless the content changed meanwhile.
  if (!guard || !guard->alive() || guard->contentGeneration() != generation) co_return;
  // The adopted version and the media info subscription are both in place before the engine is
  // asked to open the new URL.
  guard->facets().versions->adoptVariant(variant, url);
  guard->facets().events->subscribeMediaInfo();
  {
    StreamHeaders headers;
    // Only the default user agent is given. `headersAsGiven` stays false, so headers stored for
    // the source can still be merged in and override it.
    headers.set("User-Agent", kDefaultPlayerUserAgent);
    PlayerOpenOptions options;
    options.isLive = live;
    auto opening = guard->facets().opening->openPlayer(url, std::move(headers), std::move(options));
    co_await std::move(opening);
  }
  // A title seeks back to where it was, once the stream had time to open.
  if (!resume || *resume <= Duration::zero() || !guard) co_return;
  {
    auto waiting = guard->clock().delay(kSeekAfterOpen);
    co_await std::move(waiting);
  }
  // Other content may have been opened during the delay, and seeking then would move the wrong
  // title.
  if (!guard || guard->isDisposed() || guard->contentGeneration() != generation) co_return;
  auto seeking = guard->facets().seek->seekToPosition(*resume);
  co_await std::move(seeking);
}

// Forgets the whole climb: every version may be tried again and neither cooldown applies. With the
// origin gone, upgrades stay off until the next downgrade. The user's setting is left as it is.
void PlayerQualityLadder::resetQualityLadder() {
  cancelQualityDowngradeTimer();
  cancelQualityUpgradeTimer();
  origin_.reset();
  tried_.clear();
  lastDowngradeAt_.reset();
  lastUpgradeAt_.reset();
}

}  // namespace ombrix
