/*
 * Turns a device type and quality level into libmpv cache and demuxer settings, and sends these or
 * a subtitle style to a player. The tables fill a `PlayerPreset` through `onDemand` or `live`,
 * `presetProperties` flattens it into a property map, and the coroutines hand such a map to
 * `applyConfiguration`. Sizes and times stay strings from the tables to the map.
 */
#include "core/player/player_config.h"

#include "core/player/mpv_names.h"
#include "core/player/subtitle_style.h"
#include "core/player/unified_player.h"

namespace ombrix {
namespace {

namespace n = mpv_names;

// libmpv's own "sub-font" value.
constexpr const char* kEngineDefaultSubtitleFont = "sans-serif";

// On-demand playback pauses when the cache runs dry and waits for 2 seconds of data before it
// resumes. Both lavf options stay unset, so `presetProperties` adds no key for them.
PlayerPreset onDemand(const char* maxBytes, const char* backBytes, const char* readahead,
                      const char* cacheSecs) {
  return PlayerPreset{maxBytes, backBytes, readahead,    cacheSecs,
                      "2",      true,      std::nullopt, std::nullopt};
}

// Live playback does not pause on an empty cache. Stream analysis is limited to 0.5 seconds and
// 5,000,000 bytes, which bounds the probing before playback starts.
PlayerPreset live(const char* maxBytes, const char* backBytes, const char* readahead,
                  const char* cacheSecs) {
  return PlayerPreset{maxBytes, backBytes, readahead, cacheSecs, "1", false, "0.5", "5000000"};
}

}  // namespace

PlayerPreset PlayerConfig::preset(DeviceType device, QualityLevel level) {
  switch (device) {
    case DeviceType::tv:
      switch (level) {
        case QualityLevel::high:
          return onDemand("96MiB", "32MiB", "20", "20");
        case QualityLevel::medium:
          return onDemand("80MiB", "24MiB", "16", "16");
        case QualityLevel::low:
          return onDemand("64MiB", "16MiB", "12", "12");
      }
      break;
    case DeviceType::desktop:
      switch (level) {
        case QualityLevel::high:
          return onDemand("250MiB", "100MiB", "60", "30");
        case QualityLevel::medium:
          return onDemand("160MiB", "64MiB", "45", "24");
        case QualityLevel::low:
          return onDemand("96MiB", "32MiB", "30", "16");
      }
      break;
    case DeviceType::tablet:
      switch (level) {
        case QualityLevel::high:
          return onDemand("150MiB", "64MiB", "45", "24");
        case QualityLevel::medium:
          return onDemand("96MiB", "40MiB", "30", "16");
        case QualityLevel::low:
          return onDemand("64MiB", "24MiB", "20", "12");
      }
      break;
    case DeviceType::mobile:
      switch (level) {
        case QualityLevel::high:
          return onDemand("96MiB", "40MiB", "30", "16");
        case QualityLevel::medium:
          return onDemand("64MiB", "24MiB", "20", "12");
        case QualityLevel::low:
          return onDemand("48MiB", "16MiB", "12", "8");
      }
      break;
  }
  // Every named combination returns above, so this is reached only by a value outside the enums,
  // which then gets the desktop values for `high`.
  return onDemand("250MiB", "100MiB", "60", "30");
}

PlayerPreset PlayerConfig::livePreset(DeviceType device) {
  switch (device) {
    case DeviceType::tv:
      return live("48MiB", "12MiB", "8", "8");
    case DeviceType::desktop:
      return live("80MiB", "20MiB", "10", "10");
    case DeviceType::tablet:
      return live("64MiB", "16MiB", "8", "8");
    case DeviceType::mobile:
      return live("48MiB", "12MiB", "6", "6");
  }
  // As in `preset`, a device value outside the enum falls back to the desktop numbers.
  return live("80MiB", "20MiB", "10", "10");
}

// The device type has no influence: each one starts at the top level.
QualityLevel PlayerConfig::initialQualityLevel(DeviceType) { return QualityLevel::high; }

MpvPropertyMap PlayerConfig::presetProperties(const PlayerPreset& preset,
                                              const MpvPropertyMap& extra) {
  MpvPropertyMap props;
  props[n::kDemuxerMaxBytes] = preset.demuxerMaxBytes;
  props[n::kDemuxerMaxBackBytes] = preset.demuxerMaxBackBytes;
  props[n::kDemuxerReadaheadSecs] = preset.demuxerReadaheadSecs;
  props[n::kCache] = "yes";
  props[n::kCacheSecs] = preset.cacheSecs;
  props[n::kCachePause] = preset.cachePause ? "yes" : "no";
  props[n::kCachePauseWait] = preset.cachePauseWait;
  // `extra` overrides what was written above: a preset with 30 cache seconds and an `extra` entry
  // of 10 ends with 10. The lavf options follow this loop, so where the preset has them they win
  // over `extra`; where it has none, an entry from `extra` stays.
  for (const auto& [key, value] : extra) props[key] = value;
  if (preset.demuxerLavfAnalyzeduration)
    props[n::kDemuxerLavfAnalyzeDuration] = *preset.demuxerLavfAnalyzeduration;
  if (preset.demuxerLavfProbesize) props[n::kDemuxerLavfProbeSize] = *preset.demuxerLavfProbesize;
  return props;
}

QCoro::Task<void> PlayerConfig::applyPresetToPlayer(UnifiedPlayer& player,
                                                    const PlayerPreset& preset,
                                                    const MpvPropertyMap& extra) {
  // The merged map belongs to the coroutine, so it stays alive during the wait and `preset` and
  // `extra` are not read again after it.
  MpvPropertyMap props = presetProperties(preset, extra);
  co_await player.applyConfiguration(props);
}

QCoro::Task<void> PlayerConfig::applySubtitleStyleToPlayer(UnifiedPlayer& player,
                                                           const SubtitleStyle& style) {
  // The player receives the style before the first wait, ahead of the engine properties.
  player.setSubtitleStyle(style);
  MpvPropertyMap props = style.toMpvProps();
  // The style's map leaves the font alone for "default"; on a running engine
  // that would keep a family chosen earlier, so the engine's own default
  // font is set back.
  if (props.find(mpv_names::kSubFont) == props.end())
    props[mpv_names::kSubFont] = kEngineDefaultSubtitleFont;
  co_await player.applyConfiguration(props);
}

}  // namespace ombrix
