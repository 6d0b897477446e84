/*
 * Turns libmpv log messages into entries with a level, tag and message, and emits them through one
 * process-wide object.
 */
#include "core/player/native_log_channel.h"

#include <cstring>

namespace ombrix {
namespace {

// Any other name, including the empty string that stands in for a null level, falls through to
// "debug".
const char* levelName(const char* mpvLevel) {
  if (std::strcmp(mpvLevel, "fatal") == 0 || std::strcmp(mpvLevel, "error") == 0) return "error";
  if (std::strcmp(mpvLevel, "warn") == 0) return "warning";
  if (std::strcmp(mpvLevel, "info") == 0) return "info";
  return "debug";
}

}  // namespace

NativeLogChannel& NativeLogChannel::instance() {
  static NativeLogChannel* channel = new NativeLogChannel;  // lives for the process
  return *channel;
}

void NativeLogChannel::publishEngineLine(const char* mpvLevel, const char* prefix,
                                         const char* text) {
  // Null text counts as empty, and a message made only of line ends publishes nothing.
  std::string message = text ? text : "";
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  if (message.empty()) return;
  publish({{"level", levelName(mpvLevel ? mpvLevel : "")},
           {"tag", std::string("mpv/") + (prefix ? prefix : "")},
           {"message", message}});
}

}  // namespace ombrix
