#pragma once

#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "core/player/mpv_property_map.h"

namespace ombrix {

class UnifiedPlayer;
struct SubtitleStyle;

enum class DeviceType { tv, desktop, tablet, mobile };
// A later value is a lower quality: a downgrade moves towards `low`.
enum class QualityLevel { high, medium, low };

// libmpv demuxer and cache values of one device type and quality level.
struct PlayerPreset {
  std::string demuxerMaxBytes;
  std::string demuxerMaxBackBytes;
  std::string demuxerReadaheadSecs;
  std::string cacheSecs;
  std::string cachePauseWait;
  bool cachePause = true;
  std::optional<std::string> demuxerLavfAnalyzeduration;  // live presets only
  std::optional<std::string> demuxerLavfProbesize;        // live presets only

  friend bool operator==(const PlayerPreset&, const PlayerPreset&) = default;
};

class PlayerConfig {
 public:
  PlayerConfig() = delete;

  static PlayerPreset preset(DeviceType device, QualityLevel level);
  static PlayerPreset livePreset(DeviceType device);
  static QualityLevel initialQualityLevel(DeviceType device);

  // The merged batch: the preset's demuxer and cache values, overlaid by
  // `extra` (a key already present keeps its place), then the preset's lavf
  // options.
  static MpvPropertyMap presetProperties(const PlayerPreset& preset, const MpvPropertyMap& extra);

  // Applies `presetProperties` with UnifiedPlayer::applyConfiguration.
  static QCoro::Task<void> applyPresetToPlayer(UnifiedPlayer& player, const PlayerPreset& preset,
                                               const MpvPropertyMap& extra);

  // Publishes the style to the player's video view, then sets its sub-*
  // properties.
  static QCoro::Task<void> applySubtitleStyleToPlayer(UnifiedPlayer& player,
                                                      const SubtitleStyle& style);
};

}  // namespace ombrix
