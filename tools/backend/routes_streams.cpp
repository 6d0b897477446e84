#include <map>
#include <memory>
#include <mutex>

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
struct Slots {
  std::mutex mutex;
  std::map<std::string, std::map<std::string, Slot>> byUser;
};

}  // namespace

void registerStreamRoutes(StandinBackend& backend) {
  auto slots = std::make_shared<Slots>();

  backend.route("POST", "/streams/start", Auth::required, [slots](Call& call) {
    const std::string device = jsonText(call.body, "device_id");
    if (device.empty()) return Reply::error(400, "device_id is required");
    std::lock_guard lock(slots->mutex);
    auto& held = slots->byUser[*call.userId];
    held.erase(device);  // a switch replaces the device's own slot
    if (held.size() >= kStandinStreamsPerAccount) {
      const Slot& other = held.begin()->second;
      return Reply::json({{"no_source_free", true},
                          {"active_profile_name", other.profileId},
                          {"active_device_name", other.deviceName}},
                         409);
    }
    held[device] = Slot{jsonText(call.body, "profile_id"), jsonText(call.body, "device_name"),
                        jsonText(call.body, "source_id")};
    return Reply::json({{"switched", false}});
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
    slots->byUser[*call.userId].erase(device);
    return Reply::empty();
  });

  // No segments are known: every title answers an empty object.
  backend.route("GET", "/skip-segments", Auth::required,
                [](Call&) { return Reply::json(nlohmann::json::object()); });
}

}  // namespace ombrix::standin
