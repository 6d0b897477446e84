/*
 * Turns the backend's history reply into a `ChannelProgress`. The helpers read one member at a
 * time and keep absent, which includes null, apart from malformed, which throws and so rejects the
 * whole reply. The watched time and the guarded pointer are read leniently instead: a bad value
 * there is dropped and the rest is kept.
 */
#include "models/channel_progress.h"

#include "base/errors/errors.h"

namespace ombrix {

namespace {

using nlohmann::json;

// The pointer leads into the reply and is valid only while the reply lives unchanged.
const json* progressMember(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<int64_t> progressInteger(const json& object, const char* key) {
  const json* value = progressMember(object, key);
  if (!value) return std::nullopt;
  // A number written with a fraction, even 12.0, is a float to the library and is refused.
  if (!value->is_number_integer()) {
    throw FormatException(std::string("History progress: \"") + key + "\" is not an integer");
  }
  return value->get<int64_t>();
}

std::optional<std::string> progressText(const json& object, const char* key) {
  const json* value = progressMember(object, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) {
    throw FormatException(std::string("History progress: \"") + key + "\" is not a text");
  }
  return value->get<std::string>();
}

// Checks the shape only, not the ranges of month, day or hour.
bool progressDateTimeText(const std::string& text) {
  // YYYY-MM-DDTHH:MM at least; the rest (seconds, fraction, zone) is free.
  if (text.size() < 16) return false;
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return text[4] == '-' && text[7] == '-' && (text[10] == 'T' || text[10] == ' ') &&
         text[13] == ':';
}

}  // namespace

ChannelProgress ChannelProgress::fromJson(const json& reply, ProfileStateScope scope) {
  if (!reply.is_object()) throw FormatException("History progress: not an object");
  ChannelProgress p;
  p.loadedFor = std::move(scope);
  const auto progress = progressInteger(reply, "progress_seconds");
  const auto duration = progressInteger(reply, "duration_seconds");
  // Zero is accepted for both; only a missing or null value is refused.
  if (!progress || !duration) throw FormatException("History progress: no position or duration");
  p.progressSeconds = *progress;
  p.durationSeconds = *duration;
  if (const json* at = progressMember(reply, "watched_at"); at && at->is_string()) {
    const std::string text = at->get<std::string>();
    if (progressDateTimeText(text)) p.watchedAt = text;
  }
  if (const json* guarded = progressMember(reply, "guarded_resume_pointer")) {
    // A value that is not a boolean reads as false, so the flag is set by a real `true` alone.
    p.guardedResumePointer = guarded->is_boolean() && guarded->get<bool>();
  }
  p.lastEpisodeId = progressText(reply, "last_episode_id");
  p.lastSeason = progressInteger(reply, "last_season");
  p.lastEpisode = progressInteger(reply, "last_episode");
  p.lastEpisodeTitle = progressText(reply, "last_episode_title");
  p.lastEpisodeStreamUrl = progressText(reply, "last_episode_stream_url");
  p.watchedEpisodeCount = progressInteger(reply, "watched_episode_count").value_or(0);
  // A missing total becomes 0, which `isCompleted` takes as a total that is not known.
  p.totalEpisodeCount = progressInteger(reply, "total_episode_count").value_or(0);
  if (const json* manual = progressMember(reply, "manually_watched")) {
    if (!manual->is_boolean()) throw FormatException("History progress: bad \"manually_watched\"");
    p.manuallyWatched = manual->get<bool>();
  }
  return p;
}

}  // namespace ombrix
