#pragma once

#include <string>

namespace ombrix {

// The kind of a playback; selects the engine preset, progress rules and views.
enum class PlaybackContentType { live, movie, series, replay };

// How the picture fills the video view; the scale button steps through the
// values in this order and wraps around.
enum class VideoScaleMode { fit, fill, zoom, fixedHeight, fixedWidth, force4x3 };

// The kinds of episode segments the player offers to skip.
enum class SkipSegmentType { intro, recap, outro };

// The mode after `mode` in the scale button's cycle.
VideoScaleMode nextVideoScaleMode(VideoScaleMode mode);

// The printed names: the type name, a dot and the value name
// ("VideoScaleMode.force4x3").
std::string toString(PlaybackContentType type);
std::string toString(VideoScaleMode mode);
std::string toString(SkipSegmentType type);

}  // namespace ombrix
