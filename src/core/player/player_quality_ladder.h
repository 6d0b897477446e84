#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "base/async/clock.h"
#include "base/time/date_time.h"
#include "core/player/quality_matcher.h"
#include "models/quality_variant.h"

namespace ombrix {

class PlayerScreenState;

// The automatic quality ladder of live playback: with "auto_quality_switch"
// on, 45 s of continuous buffering (or repeated stalls) step down to the
// next lower version of the channel, and 120 s without buffering climb back
// one rung, never above the version the ladder started from. Every manual,
// channel or episode switch resets it. Also adopts a version as the one
// playing (for the manual switches too) and orders versions by source
// priority for the source fallback.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState.
class PlayerQualityLadder {
 public:
  static constexpr Millis kDowngradeAfter{45000};
  static constexpr Millis kUpgradeAfter{120000};
  static constexpr Millis kNoticeDuration{3000};
  static constexpr Millis kSeekAfterOpen{800};
  static constexpr std::chrono::seconds kDowngradeCooldown{30};
  static constexpr std::chrono::seconds kUpgradeCooldown{60};

  explicit PlayerQualityLadder(PlayerScreenState& state);
  ~PlayerQualityLadder();

  // Reads the preference once (live content only).
  QCoro::Task<void> loadPreference();
  bool autoQualitySwitch() const { return autoQualitySwitch_; }

  void scheduleQualityDowngrade();
  void cancelQualityDowngradeTimer() { downgradeTimer_.reset(); }
  void scheduleQualityUpgrade();
  void cancelQualityUpgradeTimer() { upgradeTimer_.reset(); }
  // Both run through the playback-change guard; false when it skips them.
  QCoro::Task<bool> tryAutoQualityDowngrade();
  QCoro::Task<bool> tryAutoQualityUpgrade();
  // One (channel id, label) per version, in list order; none with fewer
  // than two versions or without a current channel id.
  QCoro::Task<std::optional<std::vector<QualityVariantPair>>> rankedVariants();
  QCoro::Task<void> performAutomaticVariantSwitch(QualityVariant variant, std::string url);
  // The versions of the current channel by source priority (stable), for
  // the source fallback.
  QCoro::Task<std::vector<QualityVariant>> prioritisedVariants();
  void resetQualityLadder();
  // The version becomes the one playing (URL, source, channel id, label),
  // with fresh media information, duration and track choices.
  void adoptVariant(const QualityVariant& variant, const std::string& url);

  // The active channel id, else the content's (empty without either).
  std::string currentChannelId() const;
  // The versions of a channel id (empty on failure or without a reader).
  QCoro::Task<std::vector<QualityVariant>> readVariants(std::string channelId);
  // The playable URL of a version: its own, else the one of its channel id.
  QCoro::Task<std::optional<std::string>> resolveUrl(const QualityVariant& variant);
  // The stream slot's other copies: every version but `targetChannelId`
  // with its URL (resolved by channel id when empty); those without one are
  // left out.
  // Moves the stream slot to `target`: the slot held is released, then
  // `target` registers with the other copies as its alternatives. Throws
  // what the slot service throws.
  QCoro::Task<void> moveStreamSlot(std::vector<QualityVariant> copies, QualityVariant target);
  QCoro::Task<std::vector<nlohmann::json>> alternativesFor(std::vector<QualityVariant> variants,
                                                           std::string targetChannelId);

  // The label of a version: its quality read as the ladder ranks it, with
  // its language tag; none when no quality can be read.
  static std::optional<std::string> resolveQualityLabel(const QualityVariant& variant);
  // Versions sorted by their source's priority (missing: the map's size plus
  // one), then list order.
  static std::vector<QualityVariant> sortByPriority(
      std::vector<QualityVariant> variants, const std::map<std::string, int64_t>& priorities);

  const std::optional<std::string>& activeQualityLabel() const { return activeQualityLabel_; }
  const std::optional<std::string>& origin() const { return origin_; }
  const std::set<std::string>& tried() const { return tried_; }
  bool downgradeArmed() const { return downgradeTimer_ != nullptr; }
  bool upgradeArmed() const { return upgradeTimer_ != nullptr; }
  const std::optional<DateTime>& lastAutoDowngradeAt() const { return lastDowngradeAt_; }
  // The last automatic downgrade is less than 30 s old.
  bool downgradedRecently() const { return recent(lastDowngradeAt_, kDowngradeCooldown); }

 private:
  QCoro::Task<bool> tryAutoQualityDowngradeNow();
  QCoro::Task<bool> tryAutoQualityUpgradeNow();
  QCoro::Task<bool> guarded(bool downgrade);
  // The version `candidateId` from a fresh read of `channelId`'s versions,
  // with its URL (none when it resolves to nothing); none when it is gone.
  QCoro::Task<std::optional<std::pair<QualityVariant, std::optional<std::string>>>> freshVariant(
      std::string channelId, std::string candidateId);
  bool recent(const std::optional<DateTime>& at, std::chrono::seconds within) const;
  void notice(bool downgrade, const QualityVariant& variant);

  PlayerScreenState& s_;
  bool autoQualitySwitch_ = false;
  std::unique_ptr<ClockTimer> downgradeTimer_;
  std::unique_ptr<ClockTimer> upgradeTimer_;
  std::optional<std::string> origin_;
  std::set<std::string> tried_;
  std::optional<DateTime> lastDowngradeAt_;
  std::optional<DateTime> lastUpgradeAt_;
  std::optional<std::string> activeQualityLabel_;
};

}  // namespace ombrix
