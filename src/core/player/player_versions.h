#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/player/player_session.h"
#include "models/quality_variant.h"

namespace ombrix {

// The versions of what plays: the same title or channel on other sources and
// in other qualities. Reads them, resolves the URL of one, moves the stream
// slot to one and adopts one as the one playing (with its quality label);
// the manual quality switch, the automatic quality ladder and the source
// fallback share these steps.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState.
class PlayerVersions {
 public:
  explicit PlayerVersions(PlayerSession& state) : s_(state) {}

  // The active channel id, else the content's (empty without either).
  std::string currentChannelId() const;
  // The versions of a channel id (empty on failure or without a reader).
  QCoro::Task<std::vector<QualityVariant>> readVariants(std::string channelId);
  // The playable URL of a version: its own, else the one of its channel id.
  QCoro::Task<std::optional<std::string>> resolveUrl(const QualityVariant& variant);
  // The stream slot's other copies: every version but `targetChannelId`
  // with its URL (resolved by channel id when empty); those without one are
  // left out.
  QCoro::Task<std::vector<nlohmann::json>> alternativesFor(std::vector<QualityVariant> variants,
                                                           std::string targetChannelId);
  // Moves the stream slot to `target`: the slot held is released, then
  // `target` registers with the other copies as its alternatives. Throws
  // what the slot service throws.
  QCoro::Task<void> moveStreamSlot(std::vector<QualityVariant> copies, QualityVariant target);
  // The version becomes the one playing (URL, source, channel id, label),
  // with fresh media information, duration and track choices.
  void adoptVariant(const QualityVariant& variant, const std::string& url);
  // The versions of the current channel by source priority (stable).
  QCoro::Task<std::vector<QualityVariant>> prioritisedVariants();

  // The quality label of the copy that plays (none until a switch names it).
  const std::optional<std::string>& activeQualityLabel() const { return activeQualityLabel_; }

  // The label of a version: its quality read as the ladder ranks it, with
  // its language tag; none when no quality can be read.
  static std::optional<std::string> resolveQualityLabel(const QualityVariant& variant);
  // Versions sorted by their source's priority (missing: the map's size plus
  // one), then list order.
  static std::vector<QualityVariant> sortByPriority(
      std::vector<QualityVariant> variants, const std::map<std::string, int64_t>& priorities);

 private:
  PlayerSession& s_;
  std::optional<std::string> activeQualityLabel_;
};

}  // namespace ombrix
