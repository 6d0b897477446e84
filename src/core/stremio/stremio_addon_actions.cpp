#include "core/stremio/stremio_addon_actions.h"

#include "base/errors/errors.h"
#include "base/text/ascii_text.h"
#include "core/api/backend_client.h"
#include "core/api/backend_interceptors.h"
#include "core/api/token_refresh.h"
#include "core/preferences/token_storage.h"
#include "runtime/http/http_client.h"

namespace ombrix {

namespace {

bool blankText(const nlohmann::json& manifest, const char* key) {
  const auto it = manifest.find(key);
  if (it == manifest.end() || it->is_null()) return true;
  if (!it->is_string()) throw FormatException(std::string("Manifest ") + key + " is not a text");
  return trimmedAscii(it->get<std::string>()).empty();
}

}  // namespace

QCoro::Task<nlohmann::json> fetchStremioManifestJson(http::HttpClient& client, std::string url) {
  const http::HttpResponse response = co_await client.send(http::HttpRequest::get(std::move(url)));
  if (trimmedAscii(response.body).empty()) throw FormatException("Manifest is empty");
  nlohmann::json manifest = response.json();
  if (manifest.is_null()) throw FormatException("Manifest is empty");
  if (!manifest.is_object() || blankText(manifest, "id") || blankText(manifest, "name")) {
    throw FormatException("Manifest is missing id or name");
  }
  co_return manifest;
}

StremioAddonActions::StremioAddonActions(std::shared_ptr<BackendClient> backend,
                                         std::shared_ptr<http::HttpClient> manifests)
    : backend_(std::move(backend)), manifests_(std::move(manifests)) {}

QCoro::Task<PreparedStremioInstall> StremioAddonActions::prepareInstall(std::string manifestUrl) {
  // Only a token already in memory names the account; none is loaded here.
  std::optional<std::string> expected =
      accountOwnerFromAccessToken(TokenStorage::cachedAccessToken());
  nlohmann::json manifest = co_await fetchStremioManifestJson(*manifests_, manifestUrl);
  co_return PreparedStremioInstall{std::move(manifestUrl), std::move(manifest),
                                   std::move(expected)};
}

QCoro::Task<void> StremioAddonActions::installPrepared(PreparedStremioInstall prepared) {
  http::HttpRequest request = http::HttpRequest::post("/users/me/stremio-addons");
  request.json(
      nlohmann::json{{"transport_url", prepared.transportUrl}, {"manifest", prepared.manifest}});
  if (prepared.expectedAccountId) {
    request.extras[kExtraExpectedAccount] = *prepared.expectedAccountId;
  }
  co_await backend_->send(std::move(request));
}

QCoro::Task<void> StremioAddonActions::install(std::string manifestUrl) {
  PreparedStremioInstall prepared = co_await prepareInstall(std::move(manifestUrl));
  co_await installPrepared(std::move(prepared));
}

}  // namespace ombrix
