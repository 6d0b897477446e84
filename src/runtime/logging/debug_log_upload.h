#pragma once

#include <memory>
#include <string>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

namespace ombrix {

namespace http {
class HttpClient;
}

// The device description of an upload. The desktop build has no device or
// memory probe, so every value is fixed.
nlohmann::ordered_json debugLogDeviceInfo();

// The body of POST "/debug/logs": "app_version" ("1.2.3 (45)"), "platform"
// ("linux"), "device", "profile_id" and "entries" (the log's export).
nlohmann::ordered_json buildDebugLogBody(const std::string& version, const std::string& buildNumber,
                                         const std::string& profileId,
                                         nlohmann::ordered_json entries);

// Sends an upload body to the backend; answers the reply status. A reply
// outside 200..299 and every transport failure throw (the backend client's
// errors).
class DebugLogUploader {
 public:
  virtual ~DebugLogUploader() = default;
  virtual QCoro::Task<int> upload(nlohmann::ordered_json body) = 0;
};

// Posts to "/debug/logs" relative to the client's base address.
class HttpDebugLogUploader final : public DebugLogUploader {
 public:
  explicit HttpDebugLogUploader(http::HttpClient& client) : client_(client) {}
  QCoro::Task<int> upload(nlohmann::ordered_json body) override;

 private:
  http::HttpClient& client_;
};

}  // namespace ombrix
