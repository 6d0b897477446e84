/*
 * Reads recorder maps for jobs and rules and sorts job statuses into groups. The JSON is held
 * immutable behind a shared pointer, so copies of a job or rule share it and a change builds a new
 * map. Values are checked when read, not when the map is built, so a wrong type surfaces at the
 * accessor.
 */
#include "core/recordings/recording_records.h"

#include <cmath>

#include "base/errors/errors.h"

namespace ombrix {

namespace recording {

// "conflict", "paused" and "waitingEpg" are planned but hold no slot.
bool reservesSlot(std::string_view status) {
  return status == "scheduled" || status == "blocked" || status == "recording" ||
         status == "waiting";
}

bool isPlanned(std::string_view status) {
  return status == "scheduled" || status == "blocked" || status == "conflict" ||
         status == "paused" || status == "waitingEpg";
}

}  // namespace recording

namespace {
// Static, so the reference `merged` iterates over stays valid.
const nlohmann::ordered_json& emptyObject() {
  static const nlohmann::ordered_json empty = nlohmann::ordered_json::object();
  return empty;
}
}  // namespace

RecordingMap::RecordingMap()
    : map_(std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::object())) {}

// Anything but an object becomes an empty one, so key lookups need no type check.
RecordingMap::RecordingMap(nlohmann::ordered_json map)
    : map_(std::make_shared<const nlohmann::ordered_json>(
          map.is_object() ? std::move(map) : nlohmann::ordered_json::object())) {}

// Null counts as absent, which is how the accessors reach their fallbacks.
const nlohmann::ordered_json* RecordingMap::find(std::string_view key) const {
  const auto it = map_->find(key);
  if (it == map_->end() || it->is_null()) return nullptr;
  return &*it;
}

std::string RecordingMap::text(std::string_view key) const {
  const auto* value = find(key);
  if (!value) return {};
  if (!value->is_string()) throw TypeError("Recording key " + std::string(key) + " is not text");
  return value->get<std::string>();
}

int64_t RecordingMap::number(std::string_view key, int64_t fallback) const {
  const auto* value = find(key);
  if (!value) return fallback;
  if (value->is_number_integer()) return value->get<int64_t>();
  // Truncates toward zero: 12.9 gives 12 and -2.5 gives -2.
  if (value->is_number_float()) return static_cast<int64_t>(std::trunc(value->get<double>()));
  throw TypeError("Recording key " + std::string(key) + " is not a number");
}

DateTime RecordingMap::date(std::string_view key) const {
  return DateTime::fromMillisecondsSinceEpoch(number(key));
}

std::vector<std::string> RecordingMap::texts(std::string_view key) const {
  std::vector<std::string> out;
  const auto* value = find(key);
  if (!value || !value->is_array()) return out;
  for (const auto& item : *value) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

// A null in `changes` is stored and then reads as absent.
nlohmann::ordered_json RecordingMap::merged(const nlohmann::ordered_json& changes) const {
  nlohmann::ordered_json copy = *map_;
  for (const auto& [key, value] : (changes.is_object() ? changes : emptyObject()).items()) {
    copy[key] = value;
  }
  return copy;
}

// `text` alone would return "" for a missing key and hide the difference between a one-off job and
// a rule's job.
std::optional<std::string> RecordingJob::ruleId() const {
  const auto& m = map();
  const auto it = m.find("ruleId");
  if (it == m.end() || it->is_null()) return std::nullopt;
  return text("ruleId");
}

bool RecordingRule::paused() const {
  const auto& m = map();
  const auto it = m.find("paused");
  return it != m.end() && it->is_boolean() && it->get<bool>();
}

// Pausing masks the stored status without erasing it.
std::string RecordingRule::status() const {
  if (paused()) return "paused";
  const auto& m = map();
  const auto it = m.find("status");
  if (it == m.end() || it->is_null()) return "active";
  return text("status");
}

}  // namespace ombrix
