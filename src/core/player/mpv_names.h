#pragma once

// Option, property and command names of libmpv used by the application.
namespace ombrix::mpv_names {

inline constexpr const char* kVideoOutput = "vo";
inline constexpr const char* kAudioOutput = "ao";
inline constexpr const char* kTimePosition = "time-pos";
inline constexpr const char* kDuration = "duration";
inline constexpr const char* kPause = "pause";
inline constexpr const char* kLoadFile = "loadfile";

}  // namespace ombrix::mpv_names
