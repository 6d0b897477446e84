// Installing add-ons on the account: the local add-ons of
// tools/stremio-subtitle-addon against the stand-in backend.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "backend/routes.h"
#include "base/errors/errors.h"
#include "core/stremio/stremio_answer_too_large.h"
#include "fixtures/test_http_server.h"
#include "providers/profile_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/http/http_exception.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/local_subtitle_addons.h"

namespace ombrix::test {
namespace {

// Installs add-ons through the account's actions, with manifests from local HTTP servers, and
// reads the result back from the backend. prepareInstall fetches and checks a manifest and notes
// the account it is meant for, installPrepared sends it, and install takes an address straight to
// the account. The refusal tests also count the POST requests, since a refusal has to happen
// before anything is sent.
class StremioAddonInstall : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    const std::string owner = signUp("addons@example.com");
    // A change of the installed add-ons mirrors the current profile's list.
    standin::insertProfile(backend->db(), owner, {{"id", "p1"}, {"name", "One"}}, 1000);
    container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        standinClientOverride(), appDatabaseIn(dir.path()),
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          // The id has to be that of the row inserted above, because the backend knows the profile
          // by it.
          co_return Profile{"p1", "One"};
        })});
  }
  void TearDown() override {
    container.reset();
    BackendTest::TearDown();
  }
  StremioAddonActions& actions() { return *container->read(stremioAddonActionsProvider); }
  // Asks the account itself over the API and not a cell, so a value kept locally cannot pass for
  // an installed add-on.
  nlohmann::json installed() {
    return await(api().get("/users/me/stremio-addons")).json()["addons"];
  }

  TempDir dir;
  LocalSubtitleAddons addons;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(StremioAddonInstall, PreparesThenInstallsTheManifestAsItWasGiven) {
  const std::string url = addons.base("subs") + "/manifest.json";
  const PreparedStremioInstall prepared = await(actions().prepareInstall(url));
  EXPECT_EQ(prepared.transportUrl, url);
  EXPECT_EQ(prepared.manifest["id"], "org.ombrix.test.subs");
  // The account is taken from the access token at the time of preparing. This is what lets
  // installPrepared notice that another account has signed in since.
  EXPECT_EQ(prepared.expectedAccountId,
            accountOwnerFromAccessToken(TokenStorage::cachedAccessToken()));
  // Preparing alone leaves the account unchanged.
  EXPECT_TRUE(installed().empty());
  await(actions().installPrepared(prepared));
  await(actions().install(addons.base("catalog") + "/manifest.json"));
  const nlohmann::json list = installed();
  ASSERT_EQ(list.size(), 2u);
  // The list comes in the order of installation. Address and manifest are stored as they were
  // received, with no field dropped or rewritten.
  EXPECT_EQ(list[0]["transport_url"], url);
  EXPECT_EQ(list[0]["manifest"], prepared.manifest);
  EXPECT_EQ(list[1]["manifest"]["name"], "Catalog Only");
}

TEST_F(StremioAddonInstall, EmptyOrNamelessManifestsAndAnotherAccountInstallNothing) {
  TestHttpServer bad;
  // An empty body and a JSON null give the same message.
  bad.on("GET", "/empty/manifest.json", Reply::text("", 200, "application/json"));
  bad.on("GET", "/null/manifest.json", Reply::text("null", 200, "application/json"));
  // A name of two spaces counts as missing, just like a name that is absent.
  bad.json("/nameless/manifest.json", {{"id", "org.x"}, {"name", "  "}});
  bad.json("/idless/manifest.json", {{"name", "X"}});
  struct Case {
    const char* path;
    const char* error;
  };
  for (const Case& c : {Case{"/empty/manifest.json", "Manifest is empty"},
                        Case{"/null/manifest.json", "Manifest is empty"},
                        Case{"/nameless/manifest.json", "Manifest is missing id or name"},
                        Case{"/idless/manifest.json", "Manifest is missing id or name"}}) {
    SCOPED_TRACE(c.path);
    // Written as try and catch because the message matters as well as the type. An exception of
    // another type leaves the block and fails the test.
    try {
      await(actions().install(bad.url(c.path)));
      ADD_FAILURE() << "installed";
    } catch (const FormatException& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
  // A manifest address that the server does not serve fails with the HTTP error, not with a format
  // error about its content.
  EXPECT_THROW(await(actions().install(addons.base("subs") + "/nowhere/manifest.json")),
               http::HttpException);

  // Prepared under one account, refused once another signed in.
  const PreparedStremioInstall prepared =
      await(actions().prepareInstall(addons.base("subs") + "/manifest.json"));
  const RegisteredAccount other = registerAccount(backend->baseUrl(), "other@example.com");
  // Registering only creates the second account; saving its tokens is what makes it the current
  // one.
  await(TokenStorage::saveTokens(other.accessToken, other.refreshToken));
  EXPECT_THROW(await(actions().installPrepared(prepared)), http::HttpException);
  // Covers the whole test: the four bad manifests, the missing one and the change of account.
  EXPECT_EQ(backend->count("POST", "/users/me/stremio-addons"), 0u);
}

// A manifest larger than an add-on's answer may be is refused while it
// arrives, whether it announces its length or not: nothing reaches the
// account.
TEST_F(StremioAddonInstall, ATooLargeManifestInstallsNothing) {
  TestHttpServer hostile;
  // 300 shifted left by 20 bits is 314,572,800 bytes, or 300 MiB.
  hostile.on("GET", "/announced/manifest.json",
             Reply::bytes(BodySource::pattern(uint64_t{300} << 20), "application/json"));
  // The reply callback holds the counter together with the test, so it stays valid for as long as
  // either needs it.
  auto sent = std::make_shared<std::atomic<int>>(0);
  hostile.on("GET", "/endless/manifest.json",
             Reply::stream(
                 [sent](std::string& piece) {
                   // The first piece opens an object and a text that is never closed; each later
                   // piece adds 64 KiB of filler. As the callback returns true every time, the
                   // body has no end, and only a limit applied during the read can finish the
                   // call.
                   piece = (*sent)++ == 0 ? R"({"id":"org.x","name":"X","pad":")"
                                          : std::string(size_t{64} * 1024, 'x');
                   return true;
                 },
                 "application/json"));
  for (const char* path : {"/announced/manifest.json", "/endless/manifest.json"}) {
    SCOPED_TRACE(path);
    EXPECT_THROW(await(actions().install(hostile.url(path))), StremioAnswerTooLarge);
  }
  EXPECT_EQ(backend->count("POST", "/users/me/stremio-addons"), 0u);
  EXPECT_TRUE(installed().empty());
}

}  // namespace
}  // namespace ombrix::test
