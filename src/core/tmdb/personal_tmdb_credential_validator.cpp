/*
 * Sends one GET with the credential and reduces the outcome to either normal completion or a
 * single exception type. The shape of the credential decides whether it travels in the query or in
 * a header. The request's result is gathered in one flag, so that success and failure share the
 * same closing step before anything is thrown.
 */
#include "core/tmdb/personal_tmdb_credential_validator.h"

#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/tmdb/personal_tmdb_credential_store.h"
#include "runtime/http/http_client.h"

namespace ombrix {

namespace {

class TmdbCredentialValidator final : public PersonalTmdbCredentialValidator {
 public:
  explicit TmdbCredentialValidator(PersonalTmdbHosts hosts) : hosts_(std::move(hosts)) {}

  QCoro::Task<void> validate(std::string credential) override {
    http::HttpClientOptions options;
    options.baseUrl = hosts_.api + "/3";
    options.connectTimeout = std::chrono::seconds(10);
    options.receiveTimeout = std::chrono::seconds(15);
    options.headers = {{"Accept", "application/json"}};
    // The client ends with this call, whatever its outcome.
    auto client = std::make_unique<http::HttpClient>(options);

    http::HttpRequest request = http::HttpRequest::get("/authentication");
    request.followRedirects = false;
    if (PersonalTmdbClient::isApiKey(credential)) {
      request.query.emplace_back("api_key", credential);
    } else {
      request.header("Authorization", "Bearer " + credential);
    }
    bool accepted = false;
    try {
      auto asking = client->send(std::move(request));
      const http::HttpResponse response = co_await std::move(asking);
      // With exceptions turned off, malformed text parses to a discarded value, which is not an
      // object and so ends as not accepted.
      const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
      // A body that is not an object takes end() directly, so the test below needs no separate
      // case for it.
      const auto success = body.is_object() ? body.find("success") : body.end();
      // Only a JSON true passes: {"success": 1} or a missing member is refused. The HTTP status is
      // not consulted here.
      accepted = success != body.end() && success->is_boolean() && success->get<bool>();
    } catch (...) {
      // Refused, unreachable or garbled: the same failure, without the
      // request's text (its address may hold the key).
      accepted = false;
    }
    client->close();
    // Thrown after the catch block and close(), so a refusal also closes the client first.
    if (!accepted) throw PersonalTmdbCredentialException();
  }

 private:
  PersonalTmdbHosts hosts_;
};

}  // namespace

std::shared_ptr<PersonalTmdbCredentialValidator> makeTmdbCredentialValidator(
    PersonalTmdbHosts hosts) {
  return std::make_shared<TmdbCredentialValidator>(std::move(hosts));
}

}  // namespace ombrix
