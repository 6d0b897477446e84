#pragma once

#include <string_view>

namespace ombrix {

class AppLogger;

// The entry point of the playback engine's log messages into the
// application log: one libmpv log message (its module prefix, its level
// text "fatal", "error", "warn", "info", "v", "debug", "trace" and its text)
// becomes an entry with tag "mpv/<prefix>" through AppLogger::injectNativeLog,
// which redacts it like every other line (engine lines carry stream
// addresses). Trailing line breaks are dropped; empty texts are ignored.
void forwardMpvLogMessage(AppLogger& logger, std::string_view prefix, std::string_view level,
                          std::string_view text);

}  // namespace ombrix
