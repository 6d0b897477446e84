/*
 * Starts the local backend, points the API and image addresses at it, then builds the application
 * content behind a start-up gate and fetches each poster file into the image cache. The
 * constructor's order matters: the addresses must stand before the content is built, and the
 * content's container is what the poster task reads from. Both waits run the event loop on the
 * calling thread, and a wait that runs out prints a line to stderr instead of throwing. The
 * destructor takes the same pieces down.
 */
#include "sign_in_wall_shots.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "app/app_content.h"
#include "app/startup_gate.h"
#include "backend/standin_backend.h"
#include "base/async/async.h"
#include "core/api/api_config.h"
#include "core/home/showcase_posters.h"
#include "providers/showcase_posters_cells.h"
#include "runtime/images/image_cache_manager.h"
#include "support/app_database_override.h"

namespace ombrix {

namespace {

// Runs the event loop until `done` holds or 10 s passed.
template <typename F>
bool waitForWall(F done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    // The limit is checked between passes, so one long event can stretch the wait past 10 s.
    if (timer.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace

SignInWallStage::SignInWallStage() {
  backend_ = std::make_unique<standin::StandinBackend>();
  backend_->start();
  const std::string api = backend_->baseUrl();
  ApiConfig::setBaseUrl(api);
  // The image base is the API address less its last four characters, so the backend's address has
  // to end in a suffix of exactly that length.
  TmdbImageService::setBaseUrl(api.substr(0, api.size() - 4));

  gate_ = std::make_unique<StartupGate>([]() -> QCoro::Task<void> { co_return; }, nullptr,
                                        QColor(Qt::black), std::nullopt);
  const std::filesystem::path data = dataDir_.path().toStdString();
  gate_->setContentBuilder([data](StartupGate&) {
    // The path is captured by value because the gate calls this builder later.
    AppContentOptions options;
    // The content's database stays in a folder of its own.
    options.overrides.push_back(test::appDatabaseIn(data));
    return new AppContent(DateTime::systemNow(), std::nullopt, std::move(options));
  });
  StartupGate::setInstance(gate_.get());
  gate_->start();
  if (!waitForWall([this] { return gate_->contentReady(); })) {
    std::fprintf(stderr, "sign-in wall: the content was not built\n");
    // Returning here still completes the constructor, so the destructor runs and clears the
    // instance and both addresses.
    return;
  }

  // The wall's posters, then their files in the image cache. The state is
  // shared with the task, which may outlive a wait that gave up.
  struct Loading {
    bool done = false;
  };
  auto loading = std::make_shared<Loading>();
  auto* content = qobject_cast<AppContent*>(gate_->content());
  detach(
      [](state::ProviderContainer& c, std::shared_ptr<Loading> loading) -> QCoro::Task<void> {
        auto remote = c.read(remoteShowcasePostersProvider.future());
        // The poster list is read only after the remote list has arrived.
        co_await std::move(remote);
        const std::vector<std::string> posters = c.read(showcasePostersProvider);
        for (const std::string& poster : posters) {
          auto fetching = ImageCacheManager::instance().getSingleFile(poster);
          co_await std::move(fetching);
        }
        // Reached only after the last file; if a fetch throws, the flag stays false and the wait
        // below runs out.
        loading->done = true;
      }(content->container(), loading),
      "sign-in wall");
  if (!waitForWall([&loading] { return loading->done; })) {
    std::fprintf(stderr, "sign-in wall: the posters did not load\n");
  }
}

SignInWallStage::~SignInWallStage() {
  // The instance pointer goes first so that nothing can reach a gate being destroyed. The backend
  // stops last, once the gate and its content are gone.
  StartupGate::setInstance(nullptr);
  gate_.reset();
  TmdbImageService::setBaseUrl("");
  ApiConfig::setBaseUrl("");
  if (backend_) backend_->stop();
}

}  // namespace ombrix
