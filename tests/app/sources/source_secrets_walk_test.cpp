// The application, its own folders under a test folder, signed up and
// onboarded with an Xtream panel whose password holds every character that
// addresses and JSON text escape, then synced: no file it wrote (the cache,
// the database, the preferences, scratch files) holds that password, in
// whatever encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

#include "core/api/cache_service.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/platform/app_directories.h"
#include "support/app_walk.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::await;
using test::processEventsUntil;

constexpr const char* kPassword = "S3cr3t:Pa/ss&w%rd#Q";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `text` with one layer of the escapes a password meets undone: "%xx" in
// either case, "+" of a form, and JSON's "\/" and "\u00xx".
std::string unescapedOnce(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else if (c == '+') {
      out += ' ';
    } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == '/') {
      out += '/';
      ++i;
    } else if (c == '\\' && i + 5 < text.size() && text[i + 1] == 'u' && text[i + 2] == '0' &&
               text[i + 3] == '0' && hexValue(text[i + 4]) >= 0 && hexValue(text[i + 5]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 4]) * 16 + hexValue(text[i + 5]));
      i += 5;
    } else {
      out += c;
    }
  }
  return out;
}

// Whether `text` holds the password raw or escaped (once or twice, in any
// mix of the forms above).
bool holdsPassword(const std::string& text) {
  std::string layer = text;
  for (int depth = 0; depth < 3; ++depth) {
    if (layer.find(kPassword) != std::string::npos) return true;
    layer = unescapedOnce(layer);
  }
  return false;
}

TEST(PasswordSearch, FindsEveryEncoding) {
  for (const char* form :
       {"S3cr3t:Pa/ss&w%rd#Q", "S3cr3t%3APa%2Fss%26w%25rd%23Q", "S3cr3t%3aPa%2fss%26w%25rd%23Q",
        R"(S3cr3t:Pa\/ss&w%rd#Q)", R"(S3cr3t:Pa\/ss\u0026w%rd#Q)", "S3cr3t:Pa/ss%26w%25rd#Q",
        "S3cr3t%253APa%252Fss%2526w%2525rd%2523Q"}) {
    EXPECT_TRUE(holdsPassword(std::string("x=") + form + "&y")) << form;
  }
  EXPECT_FALSE(holdsPassword("S3cr3t:Pa/ss&w%rd#"));
}

class SourceSecretsWalk : public test::AppWalk {
 protected:
  void SetUp() override {
    // The application's own folders, in the test's folder (before the first
    // look at them resolves them).
    for (const auto& [name, sub] : {std::pair{"XDG_DATA_HOME", "xdg-data"},
                                    {"XDG_CONFIG_HOME", "xdg-config"},
                                    {"XDG_CACHE_HOME", "xdg-cache"},
                                    {"TMPDIR", "tmp-home"}}) {
      const char* before = std::getenv(name);
      saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
      fs::create_directories(dir / sub);
      ::setenv(name, (dir / sub).c_str(), 1);
    }
    AppWalk::SetUp();
    CacheService::init(AppDirectories::system().cacheDirectory() / "http-cache");
  }
  void TearDown() override {
    AppWalk::TearDown();
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name, value->c_str(), 1);
      else
        ::unsetenv(name);
    }
  }

  // Every plain file under the test's folder and the application's own
  // folders (the same folders when nothing resolved them earlier).
  std::set<fs::path> writtenFiles() {
    AppDirectories& app = AppDirectories::system();
    std::set<fs::path> files;
    for (const fs::path& root : {dir.path(), app.documentsDirectory(), app.supportDirectory(),
                                 app.cacheDirectory(), app.temporaryDirectory()}) {
      std::error_code ec;
      for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file()) files.insert(it->path());
      }
    }
    return files;
  }

  static tools::XtreamPanelOptions secretPanel() {
    tools::XtreamPanelOptions options = test::tinyPanel();
    options.password = kPassword;
    return options;
  }

  tools::XtreamPanel secretive{secretPanel()};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(SourceSecretsWalk, NoWrittenFileHoldsTheProviderPassword) {
  launch();
  signUpAndOnboard("secrets@example.com", secretive);
  if (HasFatalFailure()) return;
  const auto sources = backend->db().query("SELECT id, xtream_password FROM sources", {});
  ASSERT_EQ(sources.size(), 1u);
  ASSERT_EQ(sources[0][1].text, kPassword);  // the backend holds it, as it must
  const std::string sourceId = sources[0][0].text;

  // The first import ends and is recorded; both source lists pass the
  // response cache, which keeps other answers but never the lists.
  const auto syncStates = content()->container().read(localSourceSyncStateRepositoryProvider);
  ASSERT_TRUE(processEventsUntil(
      [&] {
        const auto state = await(syncStates->byId(sourceId));
        return state && state->lastSyncAt.has_value();
      },
      30s));
  EXPECT_GT(secretive.requestCount("get_live_streams"), 0u);
  const size_t accountListsBefore = backend->count("GET", "/users/me/sources");
  content()->container().invalidate(userSourcesProvider);
  EXPECT_EQ(await(content()->container().read(userSourcesProvider.future())).size(), 1u);
  // The provider may answer from its previous value while the refetch is
  // still on the wire.
  ASSERT_TRUE(processEventsUntil(
      [&] { return backend->count("GET", "/users/me/sources") > accountListsBefore; }, 10s));
  const auto calls = backend->calls();
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const auto& call) {
    return call.method == "GET" && call.path.starts_with("/profiles/") &&
           call.path.ends_with("/sources");
  }));
  // The cache keeps other answers meanwhile (the profile list; a finished
  // sync empties it, so it is read once more here).
  content()->container().invalidate(profilesProvider);
  await(content()->container().read(profilesProvider.future()));
  const fs::path cache = AppDirectories::system().cacheDirectory() / "http-cache";
  ASSERT_TRUE(processEventsUntil(
      [&] {
        std::error_code ec;
        return fs::exists(cache, ec) && !fs::is_empty(cache, ec);
      },
      10s));
  for (const auto& entry : fs::directory_iterator(cache)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string header;  // an entry's first line
    std::getline(in, header);
    const auto kept = nlohmann::json::parse(header, nullptr, false);
    ASSERT_TRUE(kept.is_object()) << entry.path();
    const std::string url = kept.value("url", "");
    EXPECT_EQ(url.find("/sources"), std::string::npos) << url;
  }
  // What the running application holds (a late sync step may empty the
  // cache again before it quits), then what it leaves behind.
  const auto expectNoPassword = [](const std::set<fs::path>& found) {
    for (const fs::path& file : found) {
      std::ifstream in(file, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      EXPECT_FALSE(holdsPassword(text)) << file;
    }
  };
  std::set<fs::path> files = writtenFiles();
  expectNoPassword(files);
  quit();

  const std::set<fs::path> left = writtenFiles();
  expectNoPassword(left);
  files.insert(left.begin(), left.end());
  EXPECT_GT(files.size(), 3u);
}

}  // namespace
}  // namespace ombrix
