/*
 * Asks the backend for the user's sources and lets a sync go ahead only if the given source is
 * among them, active and usable; otherwise it throws an HTTP 403 error built here.
 */
#include "core/sync/source_access_check.h"

#include <vector>

#include "core/api/cache_service.h"
#include "core/sources/provider_failure.h"
#include "core/sources/source.h"
#include "core/sources/source_share_access.h"

namespace ombrix {

QCoro::Task<void> checkSourceSyncAccess(http::HttpClient& backend, std::string sourceId) {
  auto request = std::make_shared<http::HttpRequest>(http::HttpRequest::get("/users/me/sources"));
  CacheService::noCache(*request);
  const http::HttpResponse response = co_await sendServiceRequest(backend, *request);
  const nlohmann::json body = response.json();

  std::vector<Source> sources;
  if (body.is_object()) {
    auto list = body.find("sources");
    if (list != body.end() && list->is_array()) {
      for (const auto& entry : *list) {
        if (entry.is_object()) sources.push_back(Source::fromJson(entry));
      }
    }
  }
  // An answer without a `sources` array leaves the list empty, which is registered as such and
  // ends in the refusal below. Registration comes first, so that `canUse` is asked after the new
  // list is in.
  SourceShareAccess& access = SourceShareAccess::instance();
  access.registerSources(sources);

  for (const Source& source : sources) {
    if (source.id == sourceId && source.isActive && access.canUse(sourceId)) co_return;
  }
  http::HttpResponse refused;
  refused.status = 403;
  refused.headers.set("content-type", "application/json");
  refused.body = nlohmann::json{{"error", "source is inactive or unavailable"}}.dump();
  http::HttpException error(http::HttpErrorKind::badResponse, "HTTP status 403", refused);
  error.setRequest(request);
  throw error;
}

}  // namespace ombrix
