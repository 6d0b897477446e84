#include <gtest/gtest.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"
#include "runtime/http/http_client.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix::standin {
namespace {

using ombrix::test::await;

// Two accounts: the owner of a source and a recipient showing a code.
class StandinSourceShares : public ::testing::Test {
 protected:
  // The order matters: client and registrations need the backend's address, the source row needs
  // the owner's id, and the code is asked for with the recipient's token.
  void SetUp() override {
    backend = test::startStandinBackend(test::standinTestOptions("secret"));
    client = std::make_unique<http::HttpClient>(http::HttpClientOptions{backend->baseUrl()});
    owner = test::registerAccount(backend->baseUrl(), "owner@example.com");
    recipient = test::registerAccount(backend->baseUrl(), "guest@example.com");
    insertSource(backend->db(), owner.userId, {{"id", "src"}, {"url", "http://l.example/a"}});
    code = shareSend(recipient, "POST", "/pairing/code", nlohmann::json::object())
               .second["code"]
               .get<std::string>();
  }
  std::pair<int, nlohmann::json> shareSend(const test::RegisteredAccount& who,
                                           const std::string& method, const std::string& path,
                                           nlohmann::json body = nullptr,
                                           const std::string& key = {}) {
    http::HttpRequest request = method == "GET" ? http::HttpRequest::get(path)
                                                : http::HttpRequest::post(path, std::move(body));
    // DELETE reuses the request built for POST, so the real verb is set here.
    request.method = method;
    request.header("Authorization", "Bearer " + who.accessToken);
    if (!key.empty()) request.header("Idempotency-Key", key);
    // Accepting each status lets a 404 or a refusal come back as a value to assert on.
    request.validateStatus = [](int) { return true; };
    const auto response = await(client->send(request));
    // A 204 has no body to parse, so it yields a null JSON value.
    return {response.status, response.body.empty() ? nlohmann::json() : response.json()};
  }
  std::pair<int, nlohmann::json> share(const std::string& pairing, const std::string& key = {}) {
    return shareSend(owner, "POST", "/users/me/sources/src/shares",
                     {{"pairing_code", pairing}, {"duration_hours", 2}}, key);
  }

  std::unique_ptr<StandinBackend> backend;
  std::unique_ptr<http::HttpClient> client;
  test::RegisteredAccount owner, recipient;
  std::string code;
};

TEST_F(StandinSourceShares, ACodeLendsTheSourceOnceAndAKeyReplaysIt) {
  const auto first = share(code, "k1");
  ASSERT_EQ(first.first, 201) << first.second.dump();
  EXPECT_EQ(first.second["recipient_email"], "guest@example.com");
  const auto again = share(code, "k1");
  EXPECT_EQ(again.first, 201);
  EXPECT_EQ(again.second["id"], first.second["id"]);
  // One row shows that the repeated key was answered from the first share and stored no second
  // one.
  EXPECT_EQ(backend->db().query("SELECT COUNT(*) FROM source_shares")[0][0].integer, 1);
  // The recipient now lists the source with its lease; the code is used.
  const auto listed = shareSend(recipient, "GET", "/users/me/sources");
  ASSERT_EQ(listed.second["sources"].size(), 1u);
  EXPECT_EQ(listed.second["sources"][0]["share"]["id"], first.second["id"]);
  // A new key makes this a new request rather than a replay, so the spent code is refused.
  EXPECT_EQ(share(code, "k2").second["error"], "invalid_pairing_code");
  // Either side ends it.
  const std::string id = first.second["id"];
  EXPECT_EQ(shareSend(recipient, "DELETE", "/users/me/source-shares/" + id).first, 204);
  EXPECT_EQ(shareSend(owner, "GET", "/users/me/sources/src/shares").second["shares"].size(), 0u);
}

TEST_F(StandinSourceShares, RefusalsNameTheirReason) {
  ASSERT_EQ(share(code).first, 201);
  const std::string second =
      shareSend(recipient, "POST", "/pairing/code", nlohmann::json::object()).second["code"];
  // The code itself is good; the share already standing with this recipient is the reason. The
  // refusal leaves the code unspent, which the expiry check below needs: a used code would answer
  // "invalid_pairing_code" there.
  EXPECT_EQ(share(second).second["error"], "share_already_exists");
  const std::string own =
      shareSend(owner, "POST", "/pairing/code", nlohmann::json::object()).second["code"];
  EXPECT_EQ(share(own).second["error"], "self_share");
  EXPECT_EQ(share("OMB-ZZZZ").second["error"], "invalid_pairing_code");
  // Moves the expiry into the distant past, which saves waiting for it.
  backend->db().run("UPDATE pairing_codes SET expires_at = 1 WHERE code = ?", {second});
  EXPECT_EQ(share(second).second["error"], "pairing_code_expired");
  EXPECT_EQ(shareSend(recipient, "POST", "/users/me/sources/src/shares",
                      {{"pairing_code", second}, {"duration_hours", 2}})
                .first,
            404);  // not the caller's source
}

}  // namespace
}  // namespace ombrix::standin
