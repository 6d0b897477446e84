#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

namespace ombrix {

class BackendClient;
namespace http {
class HttpClient;
}

// An add-on whose manifest was fetched and checked, ready to be installed:
// the manifest URL as given, the manifest as the add-on answered it, and the
// account the installation was started under (none when no token was in
// memory then).
struct PreparedStremioInstall {
  std::string transportUrl;
  nlohmann::json manifest;
  std::optional<std::string> expectedAccountId;
};

// GET of a manifest URL, unchanged. Throws FormatException "Manifest is
// empty" (an empty body or null), "Manifest is missing id or name" (blank
// after trimming, or not an object), FormatException for a body that is not
// JSON, and the client's HttpException for a failed request.
QCoro::Task<nlohmann::json> fetchStremioManifestJson(http::HttpClient& client, std::string url);

// Installing add-ons on the signed-in account: the least the profile wizard
// needs (prepare, install a prepared one, or both at once). An installation
// prepared under one account is refused by the backend client when another
// account signed in meanwhile ("account_changed").
//
// Thread affinity: the UI thread. The backend client must outlive it.
class StremioAddonActions {
 public:
  StremioAddonActions(std::shared_ptr<BackendClient> backend,
                      std::shared_ptr<http::HttpClient> manifests);

  // Fetches and checks the manifest; nothing is sent to the backend.
  QCoro::Task<PreparedStremioInstall> prepareInstall(std::string manifestUrl);
  // POST "/users/me/stremio-addons" {"transport_url", "manifest"}, with the
  // expected account as the request's account guard when known.
  QCoro::Task<void> installPrepared(PreparedStremioInstall prepared);
  // prepareInstall, then installPrepared.
  QCoro::Task<void> install(std::string manifestUrl);

 private:
  std::shared_ptr<BackendClient> backend_;
  std::shared_ptr<http::HttpClient> manifests_;
};

}  // namespace ombrix
