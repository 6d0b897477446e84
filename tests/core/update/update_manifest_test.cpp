#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "core/update/release_config.h"
#include "core/update/update_info.h"
#include "core/update/update_repository.h"
#include "fixtures/test_http_server.h"
#include "fixtures/tls_identity.h"
#include "runtime/http/http_exception.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::Reply;
using test::TestHttpServer;

// The release host over HTTPS, trusted through a test-time authority.
class ReleaseHost : public ::testing::Test {
 protected:
  static TestHttpServer::Options tls(const test::TempDir& dir) {
    TestHttpServer::Options options;
    options.tls = test::TlsIdentity::create(dir.path(), {"127.0.0.1"});
    return options;
  }
  test::TempDir dir_;
  TestHttpServer server_{tls(dir_)};
  FakeClock clock_{DateTime::utc(2026, 5, 1, 12, 0, 0)};
  UpdateRepository repository_{UpdateRepositoryOptions{
      .releaseBaseUrl = server_.baseUrl(), .trustAnchor = dir_ / "ca.pem", .clock = &clock_}};

  UpdateInfo fetch(Reply reply) {
    server_.on("GET", UpdateRepository::kManifestPath, std::move(reply));
    return test::await(repository_.fetchLatest());
  }
  std::string fetchError(Reply reply) {
    try {
      fetch(std::move(reply));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  }
};

TEST_F(ReleaseHost, ReadsTheManifestUncachedAndAsJson) {
  const UpdateInfo info = fetch(Reply::json({{"version", " 1.4.0 "},
                                             {"versionCode", 140},
                                             {"url", " https://cdn.example/Ombrix.AppImage "},
                                             {"notes", " Faster guide "},
                                             {"notesFr", "Guide plus rapide"},
                                             {"extra", {1, 2}}}));
  EXPECT_EQ(info, (UpdateInfo{"1.4.0", 140, "https://cdn.example/Ombrix.AppImage", "Faster guide",
                              "Guide plus rapide"}));
  const auto seen = server_.requests(UpdateRepository::kManifestPath);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].tls);
  EXPECT_EQ(seen[0].param("_"), std::to_string(clock_.now().millisecondsSinceEpoch()));
  EXPECT_EQ(seen[0].header("Accept"), "application/json");
  // A plain client: none of the backend's headers.
  EXPECT_EQ(seen[0].header("Authorization"), "");
}

TEST_F(ReleaseHost, ManifestFieldRules) {
  struct Case {
    const char* body;
    UpdateInfo expected;
  };
  const Case cases[] = {
      {R"({"versionCode": "57"})", {"", 57, "", {}, {}}},
      {R"({"versionCode": -3, "version": "2"})", {"2", -3, "", {}, {}}},
      {R"({"versionCode": 1, "apkUrl": "https://h/a.apk"})", {"", 1, "https://h/a.apk", {}, {}}},
      {R"({"versionCode": 1, "downloadUrl": "https://h/d", "apkUrl": "https://h/a"})",
       {"", 1, "https://h/d", {}, {}}},
      // A present but blank "url" decides: no address, not "downloadUrl".
      {R"({"versionCode": 1, "url": " ", "downloadUrl": "https://h/d"})", {"", 1, "", {}, {}}},
      {R"({"versionCode": 1, "url": null, "downloadUrl": "https://h/d"})",
       {"", 1, "https://h/d", {}, {}}},
      {R"({"versionCode": 1, "notes": "  ", "notesFr": 7})", {"", 1, "", {}, {}}},
      {R"({"versionCode": 1, "notes": null, "notesFr": " Nouveau "})", {"", 1, "", {}, "Nouveau"}},
      // The artifact's size and digest, where the manifest gives them.
      {R"({"versionCode": 1, "size": 1234, "sha256": " )"
       "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855 \"}",
       {"",
        1,
        "",
        {},
        {},
        1234,
        "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}},
      {R"({"versionCode": 1, "size": null, "sha256": null})", {"", 1, "", {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(fetch(Reply::text(c.body, 200, "application/json")), c.expected);
  }
}

TEST_F(ReleaseHost, RefusedManifests) {
  struct Case {
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {R"([1, 2])", "version manifest: unexpected payload shape"},
      {R"("text")", "version manifest: unexpected payload shape"},
      {R"(not json)", "version manifest: unexpected payload shape"},
      {R"({"version": "1.0"})", "version manifest: missing/invalid versionCode"},
      {R"({"versionCode": null})", "version manifest: missing/invalid versionCode"},
      {R"({"versionCode": 57.0})", "version manifest: missing/invalid versionCode"},
      {R"({"versionCode": "x"})", "version manifest: missing/invalid versionCode"},
      {R"({"versionCode": "5 7"})", "version manifest: missing/invalid versionCode"},
      {R"({"versionCode": true})", "version manifest: missing/invalid versionCode"},
      {R"({"versionCode": 99999999999999999999})", "version manifest: missing/invalid versionCode"},
      {R"({"versionCode": 1, "version": 2})", "version manifest: \"version\" must be a string"},
      {R"({"versionCode": 1, "url": 2})", "version manifest: \"url\" must be a string"},
      {R"({"versionCode": 1, "apkUrl": []})", "version manifest: \"apkUrl\" must be a string"},
      {R"({"versionCode": 1, "notes": {}})", "version manifest: \"notes\" must be a string"},
      {R"({"versionCode": 1, "size": 0})",
       "version manifest: \"size\" must be a whole number above 0"},
      {R"({"versionCode": 1, "size": "12"})",
       "version manifest: \"size\" must be a whole number above 0"},
      {R"({"versionCode": 1, "size": 1.5})",
       "version manifest: \"size\" must be a whole number above 0"},
      {R"({"versionCode": 1, "sha256": 5})", "version manifest: \"sha256\" must be a string"},
      {R"({"versionCode": 1, "sha256": "e3b0"})",
       "version manifest: \"sha256\" must be 64 hexadecimal digits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(fetchError(Reply::text(c.body, 200, "application/json")), c.error);
  }
  // Only 2xx answers count.
  EXPECT_THROW(fetch(Reply::json({{"versionCode", 1}}, 503)), http::HttpException);
  EXPECT_THROW(fetch(Reply::withStatus(404)), http::HttpException);
}

TEST_F(ReleaseHost, FetchedReleaseIsComparedWithTheInstalledBuild) {
  const UpdateInfo info = fetch(Reply::json({{"version", "1.10.0"}, {"versionCode", 121}}));
  EXPECT_TRUE(isNewer(info, 120, "9.9.9"));  // build numbers decide
  EXPECT_FALSE(isNewer(info, 121, "0.1"));   // same build
  EXPECT_TRUE(isNewer(info, 0, "1.9.9"));    // no installed build: the texts decide
  EXPECT_FALSE(isNewer(info, 0, "1.10.0+7"));
}

TEST(UpdateVersions, Comparison) {
  struct Case {
    const char* a;
    const char* b;
    bool greater;
  };
  const Case cases[] = {
      {"1.10.0", "1.9.9", true},
      {"1.9.9", "1.10.0", false},
      {"2.0", "2.0.0", false},
      {"2.0.0", "2.0", false},
      {"2.0.1", "2.0", true},
      {"1.2.3+45", "1.2.3", false},
      {"1.2.3", "1.2.3+45", false},
      {"1.2.3-rc1", "1.2.4", true},
      {"v2", "1.9", true},
      {"", "0.0.0", false},
      {"0.0.1", "", true},
      {"1.x.2", "1.0.1", true},
      {"1.99999999999999999999", "1.1", false},  // too long to read: 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " > " + c.b);
    EXPECT_EQ(semverGreater(c.a, c.b), c.greater);
  }
  UpdateInfo info{"1.0.1", 0, "", {}, {}};
  EXPECT_TRUE(isNewer(info, 120, "1.0.0"));  // manifest without a build number
  info.versionCode = 130;
  EXPECT_FALSE(isNewer(info, 140, "0.0.1"));
}

TEST(UpdateVersions, InstalledPairAndNotes) {
  EXPECT_EQ(installedVersionFrom(" 1.2.3 ", " 45 "), (InstalledVersion{45, "1.2.3"}));
  EXPECT_EQ(installedVersionFrom("", "4x"), (InstalledVersion{0, ""}));
  EXPECT_EQ(installedVersionFrom("2.0", ""), (InstalledVersion{0, "2.0"}));

  const UpdateInfo both{"1", 1, "", "Notes", "Notes fr"};
  EXPECT_EQ(both.notesFor("fr"), "Notes fr");
  EXPECT_EQ(both.notesFor("de"), "Notes");
  const UpdateInfo english{"1", 1, "", "Notes", {}};
  EXPECT_EQ(english.notesFor("fr"), "Notes");
  // The cache form reads back unchanged, absent notes as null.
  EXPECT_EQ(english.toJson().dump(),
            R"({"version":"1","versionCode":1,"url":"","notes":"Notes","notesFr":null})");
  EXPECT_EQ(UpdateInfo::fromJson(nlohmann::json::parse(english.toJson().dump())), english);
  UpdateInfo described = english;
  described.size = 42;
  described.sha256 = std::string(64, 'a');
  EXPECT_EQ(UpdateInfo::fromJson(nlohmann::json::parse(described.toJson().dump())), described);
}

TEST(UpdateVersions, ReleaseAddresses) {
  EXPECT_EQ(ReleaseConfig::baseUrlFor("127.0.0.1:8787"), "http://127.0.0.1:8787");
  EXPECT_EQ(ReleaseConfig::baseUrlFor("releases.example"), "https://releases.example");
  EXPECT_EQ(ReleaseConfig::baseUrlFor("http://releases.example/"), "https://releases.example");
  EXPECT_EQ(ReleaseConfig::baseUrlFor("https://localhost:9443"), "https://localhost:9443");
  for (const auto& [url, allowed] : std::vector<std::pair<const char*, bool>>{
           {"https://cdn.example/a.AppImage", true},
           {"http://cdn.example/a.AppImage", false},
           {"http://127.0.0.1:8787/releases/a.AppImage", true},
           {"http://[::1]:80/a", true},
           {"ftp://127.0.0.1/a", false},
           {"https:///a", false},
           {"not a url", false}}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(ReleaseConfig::isAllowedArtifactUrl(url), allowed);
  }
}

}  // namespace
}  // namespace ombrix
