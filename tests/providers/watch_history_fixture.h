#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backend/routes.h"
#include "base/async/async.h"
#include "providers/profile_cells.h"
#include "providers/watch_history_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix::test {

// The watch history service of one container over the stand-in backend and
// a real database, with the profile Ana selected.
class WatchHistoryTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    const std::string owner = signUp("viewer@example.com");
    ana = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    open();
  }
  void TearDown() override {
    close();
    BackendTest::TearDown();
  }
  // (Re)opens the container with `extra` overrides beside the stand-in's.
  void open(std::vector<state::ProviderOverride> extra = {}) {
    // The old container is disposed before the new one opens the same database folder.
    close();
    std::vector<state::ProviderOverride> overrides = std::move(extra);
    overrides.push_back(standinClientOverride());
    overrides.push_back(test::appDatabaseIn(dir.path()));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    container->read(selectedProfileIdProvider.notifier()).select(ana);
    // Waits until the profile is loaded, so a test's first call finds it in place.
    await(container->read(currentProfileProvider.future()));
  }
  void close() {
    // SetUp reaches this through open() before a container exists.
    if (!container) return;
    await(container->dispose());
    container.reset();
  }
  WatchHistoryService& history() { return *container->read(watchHistoryServiceProvider); }
  // With a duration of 100 the seconds read as percent; giving an episode turns the film report
  // into a series report.
  WatchProgressReport report(int64_t seconds, std::optional<std::string> episode = std::nullopt) {
    WatchProgressReport r;
    r.channelId = "ch-1";
    r.progressSeconds = seconds;
    r.durationSeconds = 100;
    r.contentType = episode ? "series" : "movie";
    r.episodeId = std::move(episode);
    return r;
  }
  std::string titlePath(const std::string& id) { return "/profiles/" + ana + "/history/" + id; }
  size_t posts() { return backend->count("POST", titlePath("ch-1")); }
  // The bodies of the recorded requests of `method` to `path`.
  std::vector<nlohmann::json> bodies(const std::string& method, const std::string& path) {
    std::vector<nlohmann::json> out;
    for (const auto& call : backend->calls()) {
      if (call.method == method && call.path == path) {
        // An empty body becomes null, as parse() would throw on it.
        out.push_back(call.body.empty() ? nlohmann::json() : nlohmann::json::parse(call.body));
      }
    }
    return out;
  }

  TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  std::string ana;
};

}  // namespace ombrix::test
