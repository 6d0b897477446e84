#include <gtest/gtest.h>

#include "app/details/detail_content_model.h"
#include "app/details/detail_page_services.h"
#include "backend/routes.h"
#include "providers/profile_cells.h"
#include "providers/watch_history_cells.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

// The page's history duties over the stand-in backend, with Ana selected.
class DetailPageHistory : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    ana =
        standin::insertProfile(backend->db(), signUp("pager@example.com"), {{"name", "Ana"}}, 1000);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(test::appDatabaseIn(dir.path()));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    container->read(selectedProfileIdProvider.notifier()).select(ana);
    await(container->read(currentProfileProvider.future()));
    view = std::make_unique<QObject>();
    LaunchContext context;
    context.view = view.get();
    DetailPageServices services = detailPageServices(
        *container, context,
        [](std::string, DetailStreamLoader) -> QCoro::Task<std::optional<StremioStreamEntry>> {
          co_return std::nullopt;
        });
    services.invalidateAfterCatchUp =
        [this, inner = services.invalidateAfterCatchUp](const std::string& id) {
          invalidated.push_back(id);
          inner(id);
        };
    Channel series;
    series.id = "series-" + std::to_string(++pageCount);
    series.type = "series";
    series.tmdbId = 1399;
    model = std::make_unique<DetailContentModel>(
        std::move(services), DetailContentModel::Inputs{.channel = series}, view.get());
  }
  void TearDown() override {
    model.reset();
    view.reset();
    await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  ChannelProgress record(int64_t season, int64_t episode, int64_t progress) {
    const auto scope = await(captureHistoryScope(state::ContainerHandle::of(*container)));
    ChannelProgress p;
    p.loadedFor = *scope;
    p.watchedAt = "2026-12-01T10:00:00Z";
    p.guardedResumePointer = true;
    p.lastSeason = season;
    p.lastEpisode = episode;
    p.progressSeconds = progress;
    p.durationSeconds = 1000;
    p.totalEpisodeCount = 10;
    return p;
  }
  ResumePointerDecisionInputs next(ChannelProgress p, int64_t season, int64_t episode,
                                   bool resuming, std::set<std::string> watched) {
    return {.resuming = resuming,
            .progress = std::move(p),
            .loadedEpisodeCount = 10,
            .chosenEpisodeNumber = episode,
            .chosenEpisodeId = "e" + std::to_string(episode),
            .chosenSeason = season,
            .seriesId = model->versions().title.id,
            .watchedKeys = std::move(watched)};
  }
  size_t pointerPosts() {
    return backend->count(
        "POST", "/profiles/" + ana + "/history/" + model->versions().title.id + "/resume-pointer");
  }
  size_t catchUps() {
    return backend->count("POST", "/profiles/" + ana + "/series-freshness/1399/catch-up");
  }
  void settle() {
    QCoreApplication::processEvents();  // the frame
    await(model->settled());
  }

  static inline int pageCount = 0;
  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<QObject> view;
  std::unique_ptr<DetailContentModel> model;
  std::vector<std::string> invalidated;
  std::string ana;
};

TEST_F(DetailPageHistory, ThePointerIsPushedOnceAndAgainAfterAFailure) {
  // Already on S01E03 at 40 %, resumed, count known: nothing is sent.
  model->maybeSyncResumePointer(next(record(1, 3, 400), 1, 3, true, {}));
  settle();
  EXPECT_EQ(pointerPosts(), 0U);

  // Finished S01E03, S01E04 next: one push, however often the page builds.
  backend->script("POST", "/profiles/*", standin::Fault{.status = 503, .times = 1});
  const ResumePointerDecisionInputs moved = next(record(1, 3, 950), 1, 4, false, {"1:3"});
  model->maybeSyncResumePointer(moved);
  settle();
  EXPECT_EQ(pointerPosts(), 1U);
  // The failed push is retried by a later build, then never again.
  model->maybeSyncResumePointer(moved);
  settle();
  model->maybeSyncResumePointer(moved);
  settle();
  EXPECT_EQ(pointerPosts(), 2U);
  const auto calls = backend->calls();
  const auto last = std::find_if(calls.rbegin(), calls.rend(), [](const standin::RecordedCall& c) {
    return c.path.ends_with("/resume-pointer");
  });
  ASSERT_NE(last, calls.rend());
  const auto body = nlohmann::json::parse(last->body);
  EXPECT_EQ(body["last_episode"], 4);
  EXPECT_EQ(body["progress_seconds"], 0);
  EXPECT_EQ(body["expected_progress_seconds"], 950);

  // A profile switch (a new epoch) makes a new key.
  ResumePointerDecisionInputs switched = moved;
  switched.progress->loadedFor.epoch += 1;
  EXPECT_TRUE(decideResumePointer(switched));
  EXPECT_TRUE(DetailContentModel::resumePointerPushLog().record(
      decideResumePointer(switched)->key, decideResumePointer(switched)->state));
}

TEST_F(DetailPageHistory, CatchUpSendsEachReportOnceAndRefreshesWhatChanged) {
  model->catchUpFromOpenedDetail(1399, std::vector<std::string>(2001, "1:1"));
  settle();
  EXPECT_EQ(catchUps(), 0U);

  model->catchUpFromOpenedDetail(1399, {"1:2", "1:1"});
  model->catchUpFromOpenedDetail(1399, {"1:1", "1:2"});
  settle();
  EXPECT_EQ(catchUps(), 1U);
  EXPECT_EQ(invalidated, std::vector<std::string>{model->versions().title.id});

  // A failed report is sent again by the next build; an unchanged answer
  // refreshes nothing.
  backend->script("POST", "/profiles/*", standin::Fault{.status = 500, .times = 1});
  model->catchUpFromOpenedDetail(1399, {"1:1", "1:2", "1:3"});
  settle();
  model->catchUpFromOpenedDetail(1399, {"1:1", "1:2", "1:3"});
  settle();
  EXPECT_EQ(catchUps(), 3U);
  EXPECT_EQ(invalidated.size(), 2U);
  model->catchUpFromOpenedDetail(1399, {"1:1"});
  settle();
  EXPECT_EQ(catchUps(), 4U);
  EXPECT_EQ(invalidated.size(), 2U);
}

}  // namespace
}  // namespace ombrix
