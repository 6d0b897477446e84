#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/time/date_time.h"

namespace ombrix {

namespace recording {
// Job statuses that hold the device's single capture slot.
bool reservesSlot(std::string_view status);
// Job statuses the application may still rewrite (planned, not yet started).
bool isPlanned(std::string_view status);
inline constexpr int64_t kDefaultBeforeMinutes = -2;
inline constexpr int64_t kDefaultAfterMinutes = 2;
// Whole milliseconds since the epoch, fractions dropped toward the past.
inline int64_t wholeMillis(const DateTime& t) {
  const int64_t micros = t.microsecondsSinceEpoch();
  return micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
}
}  // namespace recording

// A read-only view over a recorder map (a job or a rule), copied when built.
// Accessors throw TypeError when a key holds a value of the wrong kind.
class RecordingMap {
 public:
  RecordingMap();
  explicit RecordingMap(nlohmann::ordered_json map);

  const nlohmann::ordered_json& map() const { return *map_; }
  // The key's text, "" when absent or null.
  std::string text(std::string_view key) const;
  // The key's number as a whole number (truncated), `fallback` when absent or null.
  int64_t number(std::string_view key, int64_t fallback = 0) const;
  // A local date-time from `number(key)` in milliseconds since the epoch.
  DateTime date(std::string_view key) const;
  // The list's text elements in order (others skipped; empty when absent).
  std::vector<std::string> texts(std::string_view key) const;

 protected:
  // A copy of the map with every key of `changes` added or replaced; keys
  // keep their order, new keys follow.
  nlohmann::ordered_json merged(const nlohmann::ordered_json& changes) const;

 private:
  const nlohmann::ordered_json* find(std::string_view key) const;
  std::shared_ptr<const nlohmann::ordered_json> map_;
};

// One recording of the recorder: planned, running or finished.
class RecordingJob : public RecordingMap {
 public:
  using RecordingMap::RecordingMap;

  std::string id() const { return text("id"); }
  std::string sourceId() const { return text("sourceId"); }
  std::string title() const { return text("title"); }
  std::string epgId() const { return text("epgId"); }
  std::string channelId() const { return text("channelId"); }
  std::string profileId() const { return text("profileId"); }
  std::string reason() const { return text("reason"); }
  std::string path() const { return text("path"); }
  std::string status() const { return text("status"); }
  // None for a one-off job.
  std::optional<std::string> ruleId() const;
  int64_t bytes() const { return number("bytes"); }
  DateTime end() const { return date("endMs"); }
  int64_t beforeMinutes() const {
    return number("beforeMinutes", recording::kDefaultBeforeMinutes);
  }
  int64_t afterMinutes() const { return number("afterMinutes", recording::kDefaultAfterMinutes); }
  bool reservesSlot() const { return recording::reservesSlot(status()); }

  RecordingJob withValues(const nlohmann::ordered_json& changes) const {
    return RecordingJob(merged(changes));
  }
};

// "Record every airing" of one title on one channel.
class RecordingRule : public RecordingMap {
 public:
  using RecordingMap::RecordingMap;

  std::string id() const { return text("id"); }
  std::string sourceId() const { return text("sourceId"); }
  std::string title() const { return text("title"); }
  std::string profileId() const { return text("profileId"); }
  // True only when "paused" is the boolean true.
  bool paused() const;
  // "paused" when paused, else "status" ("active" when absent).
  std::string status() const;
  std::vector<std::string> aliases() const { return texts("aliases"); }
  std::vector<std::string> candidates() const { return texts("candidates"); }
  int64_t startOffsetMinutes() const {
    return number("beforeMinutes", recording::kDefaultBeforeMinutes);
  }
  int64_t endOffsetMinutes() const {
    return number("afterMinutes", recording::kDefaultAfterMinutes);
  }

  RecordingRule withValues(const nlohmann::ordered_json& changes) const {
    return RecordingRule(merged(changes));
  }
};

// One gap in a capture.
struct RecordingInterruption {
  int64_t startMs = 0;
  int64_t endMs = 0;
  std::vector<std::string> reasons;
  friend bool operator==(const RecordingInterruption&, const RecordingInterruption&) = default;
};

// A new or changed job would overlap `job`, which holds the capture slot.
class RecordingConflict : public std::runtime_error {
 public:
  explicit RecordingConflict(RecordingJob job)
      : std::runtime_error("conflict"), job_(std::move(job)) {}
  const RecordingJob& job() const { return job_; }

 private:
  RecordingJob job_;
};

}  // namespace ombrix
