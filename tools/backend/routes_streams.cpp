/*
 * Tracks which device of an account is streaming which source, and answers the start, heartbeat
 * and stop calls on that record. The three handlers share one Slots object and hold its mutex
 * while they read or change it. A start first gives up the device's own slot, then checks the
 * account's limit, then looks for a source conflict. Nothing here expires a slot: it stays until
 * the device stops or starts again, and a heartbeat only confirms it.
 */
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

using Auth = StandinBackend::Auth;

// The stream slots held per account, in memory: device id to the slot.
struct Slot {
  std::string profileId;
  std::string deviceName;
  std::string sourceId;
};
// Keyed by user id, then device id, so a device holds at most one slot per account.
struct Slots {
  std::mutex mutex;
  std::map<std::string, std::map<std::string, Slot>> byUser;
};

// Slots without a source would match an empty id, so both callers rule that out first.
bool sourcePlayed(const std::map<std::string, Slot>& held, const std::string& sourceId) {
  for (const auto& [device, slot] : held) {
    if (slot.sourceId == sourceId) return true;
  }
  return false;
}

// The first of the start's alternatives whose source no device plays.
std::optional<nlohmann::json> freeAlternative(const nlohmann::json& body,
                                              const std::map<std::string, Slot>& held) {
  auto it = body.find("alternatives");
  if (it == body.end() || !it->is_array()) return std::nullopt;
  for (const nlohmann::json& alternative : *it) {
    const std::string sourceId = jsonText(alternative, "source_id");
    if (!sourceId.empty() && !sourcePlayed(held, sourceId)) return alternative;
  }
  return std::nullopt;
}

}  // namespace

void registerStreamRoutes(StandinBackend& backend) {
  // Each handler holds a copy of the pointer, which keeps the slots alive after this function
  // returns.
  auto slots = std::make_shared<Slots>();

  backend.route("POST", "/streams/start", Auth::required, [slots](Call& call) {
    const std::string device = jsonText(call.body, "device_id");
    if (device.empty()) return Reply::error(400, "device_id is required");
    std::lock_guard lock(slots->mutex);
    auto& held = slots->byUser[*call.userId];
    // Must come before the count and the source check, or a device on a full account could not
    // switch and would collide with its own source.
    held.erase(device);  // a switch replaces the device's own slot
    if (held.size() >= kStandinStreamsPerAccount) {
      // The map is ordered, so this is the device with the lowest id, not the latest to start.
      const Slot& other = held.begin()->second;
      return Reply::json({{"no_source_free", true},
                          {"active_profile_name", other.profileId},
                          {"active_device_name", other.deviceName}},
                         409);
    }
    Slot slot{jsonText(call.body, "profile_id"), jsonText(call.body, "device_name"),
              jsonText(call.body, "source_id")};
    // A source another device plays: the slot moves to a copy on a free one.
    std::optional<nlohmann::json> alternative;
    if (!slot.sourceId.empty() && sourcePlayed(held, slot.sourceId)) {
      alternative = freeAlternative(call.body, held);
    }
    // Also reached when the source is taken but no alternative is free: the start is then granted
    // on the shared source.
    if (!alternative) {
      held[device] = std::move(slot);
      return Reply::json({{"switched", false}});
    }
    // Recording the copy's source makes later starts see it as taken: if A plays s1 and B asks for
    // s1 with s2 on offer, B holds s2.
    slot.sourceId = jsonText(*alternative, "source_id");
    held[device] = std::move(slot);
    return Reply::json({{"switched", true},
                        {"alternative",
                         {{"stream_url", jsonText(*alternative, "stream_url")},
                          {"channel_id", jsonText(*alternative, "channel_id")},
                          {"source_id", jsonText(*alternative, "source_id")}}}});
  });

  backend.route("POST", "/streams/heartbeat", Auth::required, [slots](Call& call) {
    const std::string device = jsonText(call.body, "device_id");
    std::lock_guard lock(slots->mutex);
    auto& held = slots->byUser[*call.userId];
    if (!held.contains(device)) return Reply::error(404, "no stream for this device");
    return Reply::json({{"ok", true}});
  });

  backend.route("DELETE", "/streams/stop", Auth::required, [slots](Call& call) {
    const std::string device = jsonText(call.body, "device_id");
    std::lock_guard lock(slots->mutex);
    // Erasing an absent device does nothing, so a repeated stop gets the same answer.
    slots->byUser[*call.userId].erase(device);
    return Reply::empty();
  });

  // No segments are known: every title answers an empty object.
  backend.route("GET", "/skip-segments", Auth::required,
                [](Call&) { return Reply::json(nlohmann::json::object()); });
}

}  // namespace ombrix::standin
