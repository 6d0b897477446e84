/*
 * Builds and judges crash events between their capture and their sending. Trace text first becomes
 * a list of frame files, then the noise filter reads the first exception's text and frames, and
 * the events it lets through are serialised to JSON. Three of the filter's rules match on frame
 * files, so they depend on the frames being filled in before it runs.
 */
#include "runtime/telemetry/crash_event.h"

#include <algorithm>
#include <sstream>

#include "base/text/substring.h"

namespace ombrix {

namespace {

// Looks for the fragment anywhere in a frame's text, so a longer path still matches. Without
// frames the result is false, and a rule that needs a frame lets the event pass.
bool anyFrameIn(const CrashException& e, std::string_view fileFragment) {
  return std::any_of(e.frameFiles.begin(), e.frameFiles.end(),
                     [&](const std::string& f) { return hasSubstring(f, fileFragment); });
}

// Files of the libraries that take these roles in this build.
constexpr std::string_view kImageCacheInfoStore = "image_cache/cache_info_store";
constexpr std::string_view kFontLoader = "font_loader";
constexpr std::string_view kCacheSqliteWrapper = "cache_store/sqlite_cache_store";

}  // namespace

nlohmann::json CrashEvent::toJson() const {
  nlohmann::json out = {
      {"event_id", eventId},        {"timestamp", timestamp.toUtc().toIso8601String()},
      {"platform", "native"},       {"level", level},
      {"environment", environment}, {"release", release}};
  if (message) out["message"] = {{"formatted", *message}};
  if (!exceptions.empty()) {
    nlohmann::json values = nlohmann::json::array();
    for (const auto& e : exceptions) {
      nlohmann::json frames = nlohmann::json::array();
      for (const auto& f : e.frameFiles) frames.push_back({{"filename", f}});
      nlohmann::json value = {{"type", e.type}, {"value", e.value}};
      // Optional parts are left out rather than written as empty values, here and for the keys
      // below.
      if (!frames.empty()) value["stacktrace"] = {{"frames", frames}};
      if (e.threadId) value["thread_id"] = *e.threadId;
      values.push_back(std::move(value));
    }
    out["exception"] = {{"values", values}};
  }
  if (!threads.empty()) out["threads"] = {{"values", threads}};
  if (!tags.empty()) out["tags"] = tags;
  if (!contexts.empty()) out["contexts"] = contexts;
  if (userId) out["user"] = {{"id", *userId}};
  if (!breadcrumbs.empty()) {
    nlohmann::json values = nlohmann::json::array();
    for (const auto& b : breadcrumbs) values.push_back(b.toJson());
    out["breadcrumbs"] = {{"values", values}};
  }
  if (!hint.empty()) out["extra"] = hint;
  return out;
}

// Trims each line and skips blank ones: "a.cpp", "" and "  b.cpp" give a.cpp and b.cpp, reversed
// to b.cpp, a.cpp.
std::vector<std::string> stackFramesFromText(const std::string& stackTrace) {
  std::vector<std::string> frames;
  std::istringstream in(stackTrace);
  std::string line;
  while (std::getline(in, line)) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const auto last = line.find_last_not_of(" \t\r");
    frames.push_back(line.substr(first, last - first + 1));
  }
  std::reverse(frames.begin(), frames.end());
  return frames;
}

std::optional<CrashEvent> crashNoiseFilter(CrashEvent event) {
  if (event.exceptions.empty()) return event;
  // These references point into event, so it must stay in place until the last check is done.
  const CrashException& e = event.exceptions.front();
  const std::string& v = e.value;
  if (hasSubstring(v, "No profile available") || hasSubstring(v, "No profile selected") ||
      hasSubstring(v, "Invalid SVG data"))
    return std::nullopt;
  if (hasSubstring(v, "was not laid out") && hasSubstring(v, "RenderFractionalTranslation"))
    return std::nullopt;
  // The text alone is too general here, so a frame inside the library must confirm it. The same
  // error raised elsewhere is still reported.
  if (hasSubstring(v, "Unexpected end of input") && anyFrameIn(e, kImageCacheInfoStore))
    return std::nullopt;
  if (hasSubstring(v, "Failed to load font with url") && anyFrameIn(e, kFontLoader))
    return std::nullopt;
  if (hasSubstring(v, "unable to open database file") && anyFrameIn(e, kCacheSqliteWrapper))
    return std::nullopt;
  return event;
}

}  // namespace ombrix
