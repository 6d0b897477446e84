/*
 * Changes the account's add-ons on the backend and then brings the local state into line.
 * Installing, uninstalling and switching end in renewAfterChange, while reordering reads the
 * profile's list back and replaces the local rows directly. The steps are awaited one after
 * another, so an exception from one leaves the later ones undone.
 */
#include "core/stremio/stremio_addon_actions.h"

#include "base/errors/errors.h"
#include "base/text/uri_text.h"
#include "core/api/backend_client.h"
#include "core/api/backend_interceptors.h"
#include "core/api/token_refresh.h"
#include "core/preferences/token_storage.h"
#include "core/stremio/stremio_addon_client.h"
#include "runtime/http/http_client.h"

namespace ombrix {

StremioAddonActions::StremioAddonActions(std::shared_ptr<BackendClient> backend,
                                         std::shared_ptr<StremioAddonClient> addons,
                                         StremioAddonLocalSteps local)
    : backend_(std::move(backend)), addons_(std::move(addons)), local_(std::move(local)) {}

QCoro::Task<PreparedStremioInstall> StremioAddonActions::prepareInstall(std::string manifestUrl) {
  // Only a token already in memory names the account; none is loaded here.
  std::optional<std::string> expected =
      accountOwnerFromAccessToken(TokenStorage::cachedAccessToken());
  // The account was read before this first suspension, so it is the one that started the install
  // even if another signs in during the fetch. The URL is copied here because the result still
  // needs it.
  auto fetching = addons_->fetchManifestJson(manifestUrl);
  nlohmann::json manifest = co_await std::move(fetching);
  co_return PreparedStremioInstall{std::move(manifestUrl), std::move(manifest),
                                   std::move(expected)};
}

QCoro::Task<void> StremioAddonActions::renewAfterChange() {
  // The order matters: ownership is dropped before the sync is awaited, and the lists are
  // invalidated last so that they reload after it. Steps that were not supplied are skipped.
  if (local_.invalidateCollectionOwnership) co_await local_.invalidateCollectionOwnership();
  if (local_.awaitSync) co_await local_.awaitSync();
  if (local_.invalidateLists) local_.invalidateLists();
}

QCoro::Task<void> StremioAddonActions::installPrepared(PreparedStremioInstall prepared) {
  http::HttpRequest request = http::HttpRequest::post("/users/me/stremio-addons");
  request.json(
      nlohmann::json{{"transport_url", prepared.transportUrl}, {"manifest", prepared.manifest}});
  // With no known account the request goes out without the guard.
  if (prepared.expectedAccountId) {
    request.extras[kExtraExpectedAccount] = *prepared.expectedAccountId;
  }
  co_await backend_->send(std::move(request));
  co_await renewAfterChange();
}

QCoro::Task<void> StremioAddonActions::install(std::string manifestUrl) {
  PreparedStremioInstall prepared = co_await prepareInstall(std::move(manifestUrl));
  co_await installPrepared(std::move(prepared));
}

QCoro::Task<void> StremioAddonActions::uninstall(std::string installationId) {
  // Encoding keeps the id within one path segment, even if it contains a slash.
  auto sending = backend_->del("/users/me/stremio-addons/" + encodeUriComponent(installationId));
  co_await std::move(sending);
  co_await renewAfterChange();
}

QCoro::Task<void> StremioAddonActions::setEnabled(std::string installationId, bool enabled) {
  // This step has no null check, unlike those in renewAfterChange, so it must be supplied. If it
  // throws, nothing has been sent yet.
  const std::string profileId = co_await local_.currentProfileId();
  const std::string path = "/profiles/" + encodeUriComponent(profileId) + "/stremio-addons/" +
                           encodeUriComponent(installationId);
  nlohmann::json body = nlohmann::json::object();
  body["is_enabled"] = enabled;
  auto sending = backend_->put(path, std::move(body));
  co_await std::move(sending);
  co_await renewAfterChange();
}

QCoro::Task<void> StremioAddonActions::reorder(std::vector<std::string> installationIds) {
  // The id is read once and serves the update, the read-back and the local replacement, so a
  // profile switch in between cannot mix two profiles.
  const std::string profileId = co_await local_.currentProfileId();
  const std::string path = "/profiles/" + encodeUriComponent(profileId) + "/stremio-addons";
  nlohmann::json order = nlohmann::json::object();
  order["addon_ids"] = installationIds;
  auto sending = backend_->put(path + "/reorder", std::move(order));
  co_await std::move(sending);
  auto listing = backend_->get(path);
  const http::HttpResponse listed = co_await std::move(listing);
  const nlohmann::json body = listed.json();
  // By now the backend has accepted the new order; throwing here leaves the local table as it was.
  if (!body.is_object()) throw TypeError("The add-on list is not a JSON object");
  // A missing "addons" field is passed on as JSON null, for replaceForProfile to judge.
  nlohmann::json addons = body.value("addons", nlohmann::json());
  auto replacing = local_.replaceForProfile(profileId, std::move(addons));
  co_await std::move(replacing);
  if (local_.invalidateLists) local_.invalidateLists();
}

}  // namespace ombrix
