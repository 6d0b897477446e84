/*
 * Steps through the scale modes and gives the player's enum values their printed names. Each
 * switch names its values without a default, so compilers can warn when a new one is not handled.
 */
#include "core/player/player_enums.h"

namespace ombrix {

// The order is written out, so a new mode needs its own place in the chain: zoom leads to
// fixedHeight, and force4x3 closes the circle at fit.
VideoScaleMode nextVideoScaleMode(VideoScaleMode mode) {
  switch (mode) {
    case VideoScaleMode::fit:
      return VideoScaleMode::fill;
    case VideoScaleMode::fill:
      return VideoScaleMode::zoom;
    case VideoScaleMode::zoom:
      return VideoScaleMode::fixedHeight;
    case VideoScaleMode::fixedHeight:
      return VideoScaleMode::fixedWidth;
    case VideoScaleMode::fixedWidth:
      return VideoScaleMode::force4x3;
    case VideoScaleMode::force4x3:
      return VideoScaleMode::fit;
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return VideoScaleMode::fit;
}

std::string toString(PlaybackContentType type) {
  switch (type) {
    case PlaybackContentType::live:
      return "PlaybackContentType.live";
    case PlaybackContentType::movie:
      return "PlaybackContentType.movie";
    case PlaybackContentType::series:
      return "PlaybackContentType.series";
    case PlaybackContentType::replay:
      return "PlaybackContentType.replay";
  }
  // An unlisted value prints as a movie rather than as an empty text.
  return "PlaybackContentType.movie";
}

std::string toString(VideoScaleMode mode) {
  switch (mode) {
    case VideoScaleMode::fit:
      return "VideoScaleMode.fit";
    case VideoScaleMode::fill:
      return "VideoScaleMode.fill";
    case VideoScaleMode::zoom:
      return "VideoScaleMode.zoom";
    case VideoScaleMode::fixedHeight:
      return "VideoScaleMode.fixedHeight";
    case VideoScaleMode::fixedWidth:
      return "VideoScaleMode.fixedWidth";
    case VideoScaleMode::force4x3:
      return "VideoScaleMode.force4x3";
  }
  return "VideoScaleMode.fit";
}

std::string toString(SkipSegmentType type) {
  switch (type) {
    case SkipSegmentType::intro:
      return "SkipSegmentType.intro";
    case SkipSegmentType::recap:
      return "SkipSegmentType.recap";
    case SkipSegmentType::outro:
      return "SkipSegmentType.outro";
  }
  return "SkipSegmentType.intro";
}

}  // namespace ombrix
