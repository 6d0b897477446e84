#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/async/clock.h"
#include "base/time/date_time.h"
#include "core/player/player_session.h"
#include "core/player/quality_matcher.h"
#include "models/quality_variant.h"

namespace ombrix {

// The automatic quality ladder of live playback: with "auto_quality_switch"
// on, 45 s of continuous buffering (or repeated stalls) step down to the
// next lower version of the channel, and 120 s without buffering climb back
// one rung, never above the version the ladder started from. Every manual,
// channel or episode switch resets it. The versions themselves (reading,
// URLs, the stream slot, adopting one) are PlayerVersions'.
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

  explicit PlayerQualityLadder(PlayerSession& state);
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
  void resetQualityLadder();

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

  PlayerSession& s_;
  bool autoQualitySwitch_ = false;
  std::unique_ptr<ClockTimer> downgradeTimer_;
  std::unique_ptr<ClockTimer> upgradeTimer_;
  std::optional<std::string> origin_;
  std::set<std::string> tried_;
  std::optional<DateTime> lastDowngradeAt_;
  std::optional<DateTime> lastUpgradeAt_;
};

}  // namespace ombrix
