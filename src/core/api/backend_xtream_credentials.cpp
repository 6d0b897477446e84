/*
 * Fetches the connection data of one source through the backend client, with the response cache
 * turned off for the request, and returns the parsed object.
 */
#include "core/api/backend_xtream_credentials.h"

#include "base/errors/errors.h"
#include "base/text/path_segment.h"
#include "core/api/backend_client.h"
#include "core/api/cache_service.h"

namespace ombrix {

std::string BackendXtreamCredentials::path(const std::string& profileId,
                                           const std::string& sourceId) {
  return "/profiles/" + encodePathSegment(profileId) + "/sources/" + encodePathSegment(sourceId) +
         "/credentials";
}

QCoro::Task<nlohmann::json> BackendXtreamCredentials::fetchCredentials(std::string profileId,
                                                                       std::string sourceId) {
  http::HttpRequest request = http::HttpRequest::get(path(profileId, sourceId));
  // Replaces the client's 30 s for this request alone.
  request.timeouts.send = http::Millis(10'000);
  request.timeouts.receive = http::Millis(10'000);
  // The result only says whether a store is open; the policy is set on the request either way.
  CacheService::noCache(request);
  const http::HttpResponse response = co_await client_.send(request);
  // The parser's own message quotes the text near a fault: keep it out.
  nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
  // With exceptions turned off, parse reports malformed text as a discarded value, which has to be
  // tested for. Arrays and plain values are refused as well.
  if (body.is_discarded() || !body.is_object()) {
    throw FormatException("the credentials answer is not a JSON object");
  }
  co_return body;
}

}  // namespace ombrix
