/*
 * Builds the JSON body of a debug-log upload and posts it, handing back the reply's status.
 */
#include "runtime/logging/debug_log_upload.h"

#include "runtime/http/http_client.h"

namespace ombrix {

nlohmann::ordered_json debugLogDeviceInfo() {
  // Each inner list is a pair that starts with a string, which makes nlohmann build an object; one
  // entry of another shape would turn the whole into an array.
  return {{"is_tv", false},
          {"manufacturer", nullptr},
          {"model", nullptr},
          {"brand", nullptr},
          {"device", nullptr},
          {"memory_class_mb", nullptr},
          {"large_memory_class_mb", nullptr},
          {"total_memory_mb", nullptr},
          {"is_low_ram", false}};
}

nlohmann::ordered_json buildDebugLogBody(const std::string& version, const std::string& buildNumber,
                                         const std::string& profileId,
                                         nlohmann::ordered_json entries) {
  return {{"app_version", version + " (" + buildNumber + ")"},
          {"platform", "linux"},
          {"device", debugLogDeviceInfo()},
          {"profile_id", profileId},
          {"entries", std::move(entries)}};
}

// The coroutine reaches the client through this, so the uploader and its client must both outlive
// an upload that is still waiting.
QCoro::Task<int> HttpDebugLogUploader::upload(nlohmann::ordered_json body) {
  // The request keeps the exact text: key order included.
  http::HttpRequest request = http::HttpRequest::post("/debug/logs");
  request.bytes(body.dump(), "application/json");
  auto sending = client_.send(std::move(request));
  const http::HttpResponse response = co_await sending;
  co_return response.status;
}

}  // namespace ombrix
