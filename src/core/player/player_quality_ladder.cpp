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
#include "core/player/player_screen_state.h"
#include "core/player/player_seek.h"
#include "core/player/player_statistics.h"
#include "core/player/stream_concurrency_service.h"
#include "core/preferences/token_storage.h"
#include "models/rules/language_tag.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

PlayerQualityLadder::PlayerQualityLadder(PlayerScreenState& state) : s_(state) {}

PlayerQualityLadder::~PlayerQualityLadder() = default;

QCoro::Task<void> PlayerQualityLadder::loadPreference() {
  if (!s_.screen_.isLive) co_return;
  QPointer<PlayerScreenState> guard(&s_);
  bool enabled = false;
  try {
    auto reading = TokenStorage::getAutoQualitySwitch();
    enabled = co_await std::move(reading);
  } catch (...) {
    enabled = false;
  }
  if (guard) guard->qualityLadder_->autoQualitySwitch_ = enabled;
}

std::string PlayerQualityLadder::currentChannelId() const {
  if (s_.activeChannelId_ && !s_.activeChannelId_->empty()) return *s_.activeChannelId_;
  return s_.content_.channelId.value_or(std::string());
}

bool PlayerQualityLadder::recent(const std::optional<DateTime>& at,
                                 std::chrono::seconds within) const {
  return at && s_.clock().now().difference(*at) < std::chrono::duration_cast<Duration>(within);
}

// ---- Triggers ----

void PlayerQualityLadder::scheduleQualityDowngrade() {
  cancelQualityDowngradeTimer();
  if (!autoQualitySwitch_ || !s_.alive() || recent(lastDowngradeAt_, kDowngradeCooldown)) return;
  downgradeTimer_ = s_.clock().schedule(kDowngradeAfter, [this] {
    downgradeTimer_.reset();
    if (!s_.isBuffering_ || !s_.alive()) return;
    detach(tryAutoQualityDowngrade(), "Player");
  });
}

void PlayerQualityLadder::scheduleQualityUpgrade() {
  cancelQualityUpgradeTimer();
  if (!autoQualitySwitch_ || !origin_ || !s_.alive() || recent(lastUpgradeAt_, kUpgradeCooldown)) {
    return;
  }
  upgradeTimer_ = s_.clock().schedule(kUpgradeAfter, [this] {
    upgradeTimer_.reset();
    if (s_.isBuffering_ || !s_.alive()) return;
    detach(tryAutoQualityUpgrade(), "Player");
  });
}

QCoro::Task<bool> PlayerQualityLadder::guarded(bool downgrade) {
  QPointer<PlayerScreenState> guard(&s_);
  auto answer = std::make_shared<bool>(false);
  std::function<QCoro::Task<void>()> action = [guard, answer, downgrade]() -> QCoro::Task<void> {
    if (!guard) co_return;
    PlayerQualityLadder& ladder = *guard->qualityLadder_;
    auto trying =
        downgrade ? ladder.tryAutoQualityDowngradeNow() : ladder.tryAutoQualityUpgradeNow();
    *answer = co_await std::move(trying);
  };
  auto running = s_.opening_->withPlaybackChange(std::move(action));
  const bool ran = co_await std::move(running);
  co_return ran&&* answer;
}

QCoro::Task<bool> PlayerQualityLadder::tryAutoQualityDowngrade() {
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

QCoro::Task<std::vector<QualityVariant>> PlayerQualityLadder::readVariants(std::string channelId) {
  std::vector<QualityVariant> out;
  if (channelId.empty() || !s_.services_.quality.variants) co_return out;
  try {
    auto reading = s_.services_.quality.variants(std::move(channelId));
    out = co_await std::move(reading);
  } catch (...) {
    out.clear();
  }
  co_return out;
}

QCoro::Task<std::optional<std::vector<QualityVariantPair>>> PlayerQualityLadder::rankedVariants() {
  const std::string current = currentChannelId();
  if (current.empty()) co_return std::nullopt;
  std::vector<QualityVariant> variants;
  {
    auto reading = readVariants(current);
    variants = co_await std::move(reading);
  }
  if (variants.size() < 2) co_return std::nullopt;
  std::vector<QualityVariantPair> out;
  for (const QualityVariant& v : variants) {
    out.push_back(
        {v.channelId, resolveQuality(v.quality.empty() ? std::nullopt : std::optional(v.quality),
                                     v.name, "", {})});
  }
  co_return out;
}

QCoro::Task<std::optional<std::string>> PlayerQualityLadder::resolveUrl(
    const QualityVariant& variant) {
  if (!variant.streamUrl.empty() && variant.isAddon()) co_return variant.streamUrl;
  if (!s_.services_.live.resolveByChannelId) {
    co_return variant.streamUrl.empty() ? std::nullopt : std::optional(variant.streamUrl);
  }
  std::optional<std::string> url;
  try {
    auto resolving = s_.services_.live.resolveByChannelId(variant.channelId);
    url = co_await std::move(resolving);
  } catch (...) {
    url.reset();
  }
  if (url && url->empty()) url.reset();
  co_return url;
}

QCoro::Task<std::vector<nlohmann::json>> PlayerQualityLadder::alternativesFor(
    std::vector<QualityVariant> variants, std::string targetChannelId) {
  QPointer<PlayerScreenState> guard(&s_);
  std::vector<nlohmann::json> out;
  for (const QualityVariant& copy : variants) {
    if (copy.channelId == targetChannelId) continue;
    std::string url = copy.streamUrl;
    if (url.empty() && guard && guard->services_.live.resolveByChannelId) {
      auto resolving = guard->services_.live.resolveByChannelId(copy.channelId);
      url = (co_await std::move(resolving)).value_or(std::string());
    }
    if (url.empty()) continue;
    out.push_back(nlohmann::json{
        {"source_id", copy.sourceId}, {"channel_id", copy.channelId}, {"stream_url", url}});
  }
  co_return out;
}

std::optional<std::string> PlayerQualityLadder::resolveQualityLabel(const QualityVariant& variant) {
  const std::string label =
      resolveQuality(variant.quality.empty() ? std::nullopt : std::optional(variant.quality),
                     variant.name, "", {});
  if (label.empty()) return std::nullopt;
  return enrichedQualityLabel(label, variant.languageTag);
}

// ---- Steps ----

QCoro::Task<std::optional<std::pair<QualityVariant, std::optional<std::string>>>>
PlayerQualityLadder::freshVariant(std::string channelId, std::string candidateId) {
  QPointer<PlayerScreenState> guard(&s_);
  std::vector<QualityVariant> fresh;
  {
    auto reading = readVariants(std::move(channelId));
    fresh = co_await std::move(reading);
  }
  if (!guard) co_return std::nullopt;
  auto it = std::find_if(fresh.begin(), fresh.end(),
                         [&](const QualityVariant& v) { return v.channelId == candidateId; });
  if (it == fresh.end()) co_return std::nullopt;
  std::pair<QualityVariant, std::optional<std::string>> found{*it, std::nullopt};
  auto resolving = guard->qualityLadder_->resolveUrl(found.first);
  found.second = co_await std::move(resolving);
  co_return found;
}

QCoro::Task<bool> PlayerQualityLadder::tryAutoQualityDowngradeNow() {
  QPointer<PlayerScreenState> guard(&s_);
  for (;;) {
    // The versions of the playing channel, best first.
    if (!guard || !guard->alive()) co_return false;
    const std::string current = currentChannelId();
    std::optional<std::vector<QualityVariantPair>> ranked;
    {
      auto reading = rankedVariants();
      ranked = co_await std::move(reading);
    }
    if (!guard || !guard->alive() || !ranked || current.empty()) co_return false;
    PlayerQualityLadder& self = *guard->qualityLadder_;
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
      guard->qualityLadder_->tried_.insert(variant.channelId);
      continue;
    }
    if (!guard->alive()) co_return false;
    PlayerQualityLadder& ladder = *guard->qualityLadder_;
    // The ladder remembers where it started and what it tried; pending recoveries and the
    // downgrade timer stop.
    if (!ladder.origin_) ladder.origin_ = current;
    ladder.tried_.insert(current);
    ladder.lastDowngradeAt_ = guard->clock().now();
    if (guard->screen_.isLive) guard->_cancelLiveRecoveryTimers();
    ladder.cancelQualityDowngradeTimer();
    {
      auto switching = ladder.performAutomaticVariantSwitch(variant, *url);
      co_await std::move(switching);
    }
    // The user hears of the lower quality.
    if (guard && !guard->disposed_) guard->qualityLadder_->notice(true, variant);
    co_return true;
  }
}

QCoro::Task<bool> PlayerQualityLadder::tryAutoQualityUpgradeNow() {
  QPointer<PlayerScreenState> guard(&s_);
  // The versions of the playing channel, best first.
  if (!s_.alive()) co_return false;
  const std::string current = currentChannelId();
  std::optional<std::vector<QualityVariantPair>> ranked;
  {
    auto reading = rankedVariants();
    ranked = co_await std::move(reading);
  }
  if (!guard || !guard->alive() || !ranked || current.empty()) co_return false;
  PlayerQualityLadder& self = *guard->qualityLadder_;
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
  PlayerQualityLadder& ladder = *guard->qualityLadder_;
  ladder.lastUpgradeAt_ = guard->clock().now();
  ladder.cancelQualityUpgradeTimer();
  {
    auto switching = ladder.performAutomaticVariantSwitch(variant, url);
    co_await std::move(switching);
  }
  // The user hears of the higher quality.
  if (guard && !guard->disposed_) guard->qualityLadder_->notice(false, variant);
  co_return true;
}

void PlayerQualityLadder::notice(bool downgrade, const QualityVariant& variant) {
  const QString label = QString::fromStdString(resolveQualityLabel(variant).value_or(variant.name));
  const AppLocalizations& l = AppLocalizations::instance();
  s_.message(downgrade ? l.autoQualityDowngradedTo(label) : l.autoQualityUpgradedTo(label),
             kNoticeDuration);
}

QCoro::Task<void> PlayerQualityLadder::performAutomaticVariantSwitch(QualityVariant variant,
                                                                     std::string url) {
  PlayerScreenState* s = &s_;
  QPointer<PlayerScreenState> guard(s);
  // The content this switch is for, and where a title resumes.
  const uint64_t generation = s->contentGeneration_;
  const bool live = s->screen_.isLive;
  const std::optional<Duration> resume =
      live ? std::nullopt : std::optional<Duration>(s->liveRecovery_->switchResumePosition());
  const std::string current = currentChannelId();
  // The stream slot follows the version; a failure there does not stop the switch.
  if (s->services_.streamSlots && !NativePlayerLauncher::isLocalFile(url)) {
    try {
      std::vector<QualityVariant> variants;
      {
        auto reading = readVariants(current);
        variants = co_await std::move(reading);
      }
      if (guard) {
        auto moving = guard->qualityLadder_->moveStreamSlot(std::move(variants), variant);
        co_await std::move(moving);
      }
    } catch (const std::exception& e) {
      if (guard) {
        guard->debug(std::string("[Player] auto-quality stream re-register failed: ") + e.what());
      }
    }
  }
  // The version opens, unless the content changed meanwhile.
  if (!guard || !guard->alive() || guard->contentGeneration_ != generation) co_return;
  guard->qualityLadder_->adoptVariant(variant, url);
  guard->events_->subscribeMediaInfo();
  {
    StreamHeaders headers;
    headers.set("User-Agent", kDefaultPlayerUserAgent);
    PlayerOpenOptions options;
    options.isLive = live;
    auto opening = guard->opening_->openPlayer(url, std::move(headers), std::move(options));
    co_await std::move(opening);
  }
  // A title seeks back to where it was, once the stream had time to open.
  if (!resume || *resume <= Duration::zero() || !guard) co_return;
  {
    auto waiting = guard->clock().delay(kSeekAfterOpen);
    co_await std::move(waiting);
  }
  if (!guard || guard->disposed_ || guard->contentGeneration_ != generation) co_return;
  auto seeking = guard->seek_->seekToPosition(*resume);
  co_await std::move(seeking);
}

QCoro::Task<void> PlayerQualityLadder::moveStreamSlot(std::vector<QualityVariant> copies,
                                                      QualityVariant target) {
  std::shared_ptr<StreamConcurrencyService> slotService = s_.services_.streamSlots;
  if (!slotService) co_return;
  QPointer<PlayerScreenState> guard(&s_);
  {
    auto stopping = slotService->stopStream();
    co_await std::move(stopping);
  }
  std::optional<std::string> profileId;
  if (guard && guard->services_.currentProfileId) {
    auto reading = guard->services_.currentProfileId();
    profileId = co_await std::move(reading);
  }
  StreamStartOptions options;
  if (guard && guard->services_.deviceName) {
    auto reading = guard->services_.deviceName();
    options.deviceName = co_await std::move(reading);
  }
  if (guard) {
    auto building = guard->qualityLadder_->alternativesFor(std::move(copies), target.channelId);
    options.alternatives = co_await std::move(building);
  }
  std::optional<std::string> source;
  if (!target.sourceId.empty()) source = target.sourceId;
  auto starting = slotService->startStream(target.channelId, profileId, source, options);
  co_await std::move(starting);
}

void PlayerQualityLadder::adoptVariant(const QualityVariant& variant, const std::string& url) {
  PlayerScreenState& s = s_;
  s.streamUrlOverride_ = url;
  // The restarts and the retry of live playback open the version chosen.
  if (s.screen_.isLive) s.resolvedLiveUrl_.reset();
  s.activeSourceName_ =
      variant.sourceName.empty() ? std::nullopt : std::optional<std::string>(variant.sourceName);
  s.activeChannelId_ = variant.channelId;
  activeQualityLabel_ = resolveQualityLabel(variant);
  s.statistics_->onVariantSwitched(s.activeSourceName_);
  s.progress_->resetForContent(true);
  s.duration_ = Duration::zero();
  s._resetTrackPreferenceFlags();
  s.refresh();
}

QCoro::Task<std::vector<QualityVariant>> PlayerQualityLadder::prioritisedVariants() {
  QPointer<PlayerScreenState> guard(&s_);
  // The channel playing now anchors the list.
  const std::string anchor = currentChannelId();
  if (anchor.empty()) {
    s_.debug("[Player] source fallback: no anchor channelId — skipping");
    co_return std::vector<QualityVariant>{};
  }
  // Its versions; with one, or no priorities to read, they stay as they are.
  std::vector<QualityVariant> variants;
  {
    auto reading = readVariants(anchor);
    variants = co_await std::move(reading);
  }
  if (!guard || variants.size() < 2 || !guard->services_.quality.sourcePriorities) {
    co_return variants;
  }
  // The user's source priorities; unreadable, the order stays.
  std::map<std::string, int64_t> priorities;
  try {
    auto reading = guard->services_.quality.sourcePriorities();
    priorities = co_await std::move(reading);
  } catch (...) {
    co_return variants;
  }
  co_return sortByPriority(std::move(variants), priorities);
}

std::vector<QualityVariant> PlayerQualityLadder::sortByPriority(
    std::vector<QualityVariant> variants, const std::map<std::string, int64_t>& priorities) {
  if (priorities.empty()) return variants;
  const int64_t missing = static_cast<int64_t>(priorities.size()) + 1;
  auto priorityOf = [&](const QualityVariant& v) {
    auto it = priorities.find(v.sourceId);
    return it != priorities.end() ? it->second : missing;
  };
  std::stable_sort(variants.begin(), variants.end(),
                   [&](const QualityVariant& a, const QualityVariant& b) {
                     return priorityOf(a) < priorityOf(b);
                   });
  return variants;
}

void PlayerQualityLadder::resetQualityLadder() {
  cancelQualityDowngradeTimer();
  cancelQualityUpgradeTimer();
  origin_.reset();
  tried_.clear();
  lastDowngradeAt_.reset();
  lastUpgradeAt_.reset();
}

// ---- Hooks of the screen and the buffer supervision ----

void PlayerScreenState::_resetQualityLadder() { qualityLadder_->resetQualityLadder(); }

bool PlayerBufferSupervisor::autoQualitySwitchEnabled() const {
  return s_.qualityLadder_->autoQualitySwitch();
}

void PlayerBufferSupervisor::scheduleQualityDowngrade() {
  s_.qualityLadder_->scheduleQualityDowngrade();
}

void PlayerBufferSupervisor::scheduleQualityUpgrade() {
  s_.qualityLadder_->scheduleQualityUpgrade();
}

void PlayerBufferSupervisor::cancelQualityDowngradeTimer() {
  s_.qualityLadder_->cancelQualityDowngradeTimer();
}

void PlayerBufferSupervisor::cancelQualityUpgradeTimer() {
  s_.qualityLadder_->cancelQualityUpgradeTimer();
}

QCoro::Task<void> PlayerBufferSupervisor::tryAutoQualityDowngrade() {
  auto trying = s_.qualityLadder_->tryAutoQualityDowngrade();
  co_await std::move(trying);
}

std::optional<std::string> PlayerScreenState::_activeQualityLabel() const {
  return qualityLadder_->activeQualityLabel();
}

}  // namespace ombrix
