/*
 * Checks which history requests a series' title page posts, how often, and with what body.
 * DetailPageHistory drives a DetailContentModel by hand with chosen inputs, so a single decision,
 * a failed push and its retry can be stepped through; SeriesPageHistory opens a whole
 * ChannelDetailScreenModel over overridden providers and waits for the page to send on its own.
 * Both read the outcome from the calls the test backend recorded. The profile has to be selected
 * and loaded before a model is made, and in teardown the model goes before the container it reads
 * from.
 */
#include <gtest/gtest.h>

#include "app/details/channel_detail_screen_model.h"
#include "app/details/detail_content_model.h"
#include "app/details/detail_page_services.h"
#include "backend/routes.h"
#include "providers/profile_cells.h"
#include "providers/series_history_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/title_related_cells.h"
#include "providers/title_versions_cells.h"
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
  // The order matters: the backend must exist before the profile row, the container before the
  // selection, and the profile must have loaded before record() dereferences the history scope
  // captured for it.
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
    // The stream chooser passed here answers with no entry whatever it is asked; these tests send
    // history and play nothing.
    DetailPageServices services = detailPageServices(
        *container, context,
        [](std::string, DetailStreamLoader) -> QCoro::Task<std::optional<StremioStreamEntry>> {
          co_return std::nullopt;
        });
    // The init-capture copies the page's own callback before the assignment replaces it. The
    // wrapper notes the id and then calls that copy, so the real refresh still runs; calling the
    // services member from inside would not reach the original.
    services.invalidateAfterCatchUp =
        [this, inner = services.invalidateAfterCatchUp](const std::string& id) {
          invalidated.push_back(id);
          inner(id);
        };
    Channel series;
    // A fresh id per test: the push log is reached through a static function, not through the
    // model, so keys logged for one test's series must not match the next one's.
    series.id = "series-" + std::to_string(++pageCount);
    series.type = "series";
    series.tmdbId = 1399;
    // services is moved away here, so the recording wrapper has to be in place by now.
    model = std::make_unique<DetailContentModel>(
        std::move(services), DetailContentModel::Inputs{.channel = series}, view.get());
  }
  // Reverse of SetUp: the model uses the container and the view, so it goes first. The container's
  // disposal is awaited before it is destroyed, and the backend goes last.
  void TearDown() override {
    model.reset();
    view.reset();
    await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  // Progress loaded for the selected profile. With a duration of 1000 the seconds read as tenths
  // of a percent: 400 is 40 %, 950 is 95 %. The count of 10 equals loadedEpisodeCount in next(),
  // so the count alone gives no reason to push.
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
  // What the page would decide from: the loaded progress `p` against the episode its play control
  // now offers. The series id comes from the model, the same id pointerPosts() looks for in the
  // path.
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
  // Counts requests as they arrive, so a push answered with a scripted 503 counts like one that
  // succeeded.
  size_t pointerPosts() {
    return backend->count(
        "POST", "/profiles/" + ana + "/history/" + model->versions().title.id + "/resume-pointer");
  }
  size_t catchUps() {
    return backend->count("POST", "/profiles/" + ana + "/series-freshness/1399/catch-up");
  }
  // The event pass comes first because the model defers its sending to it; awaiting settled()
  // alone could return before anything had started.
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
  // The server's pointer is on E03 at 950 of 1000 and E03 is in the watched set, while the page
  // offers E04 from its start, so the two differ.
  const ResumePointerDecisionInputs moved = next(record(1, 3, 950), 1, 4, false, {"1:3"});
  model->maybeSyncResumePointer(moved);
  settle();
  EXPECT_EQ(pointerPosts(), 1U);
  // The failed push is retried by a later build, then never again.
  model->maybeSyncResumePointer(moved);
  settle();
  model->maybeSyncResumePointer(moved);
  settle();
  // Three builds after the fault was scripted give two posts: the one answered 503 and its retry.
  // The third finds the push logged.
  EXPECT_EQ(pointerPosts(), 2U);
  const auto calls = backend->calls();
  // Searching from the back finds the retry, the latest pointer push.
  const auto last = std::find_if(calls.rbegin(), calls.rend(), [](const standin::RecordedCall& c) {
    return c.path.ends_with("/resume-pointer");
  });
  ASSERT_NE(last, calls.rend());
  const auto body = nlohmann::json::parse(last->body);
  // The pointer goes to the start of E04, while expected_progress_seconds still carries the 950
  // loaded for E03, the state the page decided from.
  EXPECT_EQ(body["last_episode"], 4);
  EXPECT_EQ(body["progress_seconds"], 0);
  EXPECT_EQ(body["expected_progress_seconds"], 950);

  // A profile switch (a new epoch) makes a new key.
  ResumePointerDecisionInputs switched = moved;
  // Only the epoch differs from `moved`, whose push is already logged, so the log accepting the
  // new key shows that the epoch is part of it.
  switched.progress->loadedFor.epoch += 1;
  EXPECT_TRUE(decideResumePointer(switched));
  EXPECT_TRUE(DetailContentModel::resumePointerPushLog().record(
      decideResumePointer(switched)->key, decideResumePointer(switched)->state));
}

TEST_F(DetailPageHistory, CatchUpSendsEachReportOnceAndRefreshesWhatChanged) {
  // 2001 copies of one key send nothing, though a single "1:1" is sent further down: the length of
  // the list as given is what counts, not its distinct keys.
  model->catchUpFromOpenedDetail(1399, std::vector<std::string>(2001, "1:1"));
  settle();
  EXPECT_EQ(catchUps(), 0U);

  // The same two keys in another order are the same report, so both calls together make one post
  // and one refresh.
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
  // One post from the first report, one answered 500 and one retry make three. Only the first and
  // the retry refreshed, hence two invalidations.
  EXPECT_EQ(catchUps(), 3U);
  EXPECT_EQ(invalidated.size(), 2U);
  // A different key set is a new report and is posted, but the backend already has S01E01, so
  // nothing changed and the invalidation count stays at two.
  model->catchUpFromOpenedDetail(1399, {"1:1"});
  settle();
  EXPECT_EQ(catchUps(), 4U);
  EXPECT_EQ(invalidated.size(), 2U);
}

// The seasons of a series as its panel would list them.
class FixedSeasons : public EpisodesNotifier {
 public:
  FixedSeasons(std::string id, int64_t episodes)
      : EpisodesNotifier(std::move(id)), count_(episodes) {}
  // Builds season 1 with ids "ep1" to "epN"; history posted for "ep3" therefore refers to its
  // third episode. A count of 0 gives a season without episodes.
  QCoro::Task<std::vector<EpisodeSeason>> build(state::Ref&) override {
    EpisodeSeason season{.seasonNumber = 1};
    for (int64_t n = 1; n <= count_; ++n) {
      season.episodes.push_back(
          EpisodeDetail{.id = "ep" + std::to_string(n),
                        .title = "Episode " + std::to_string(n),
                        .episodeNumber = n,
                        .seasonNumber = 1,
                        .streamUrl = "http://127.0.0.1:9/series/" + std::to_string(n) + ".mkv"});
    }
    co_return std::vector<EpisodeSeason>{season};
  }

 private:
  int64_t count_;
};

// The title page of an Xtream series over the stand-in backend: what its
// play control and its episodes tell the backend once they have loaded.
class SeriesPageHistory : public test::BackendTest {
 protected:
  // Only the profile is made here. The container waits for open(), because its overrides depend on
  // the test's arguments and the history must be on the backend before the page loads.
  void SetUp() override {
    BackendTest::SetUp();
    ana = standin::insertProfile(backend->db(), signUp("series.pager@example.com"),
                                 {{"name", "Ana"}}, 1000);
  }
  void TearDown() override {
    model.reset();
    // A test that stops before open() has no container to dispose.
    if (container) test::await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  // An Xtream series of `episodes` episodes, or, with `items`, a series held
  // as playlist items.
  void open(const std::string& seriesId, int64_t episodes,
            const std::optional<EpisodesBySeason>& items = std::nullopt) {
    std::vector<state::ProviderOverride> o;
    o.push_back(standinClientOverride());
    o.push_back(test::appDatabaseIn(dir.path()));
    // Echoes whichever id the page asks for. Without `items` the series gets an Xtream id; with
    // them it has none and carries its episodes itself.
    o.push_back(channelDetailProvider.overrideWith(
        state::FutureProvider<ChannelDetailRef>::family<std::string>(
            [items](state::Ref&, std::string id) -> QCoro::Task<ChannelDetailRef> {
              Channel series{.id = id,
                             .sourceId = "src",
                             .name = "Coast Road",
                             .streamUrl = "",
                             .type = "series",
                             .createdAt = DateTime::local(2025, 1, 1)};
              if (!items) series.xtreamId = 77;
              series.tmdbId = 1399;
              co_return std::make_shared<const ChannelDetail>(ChannelDetail{series, items});
            })));
    using Seasons = state::Family<state::AsyncNotifierProvider<EpisodesNotifier>, std::string>;
    // The family makes one notifier per series id, each with the same number of episodes.
    o.push_back(episodesProvider.overrideWith(
        Seasons([episodes](state::ProviderId id, const std::string& key) {
          return state::AsyncNotifierProvider<EpisodesNotifier>(
              std::move(id), state::autoDispose(),
              [key, episodes] { return std::make_shared<FixedSeasons>(key, episodes); });
        })));
    // Empty answers in the shape each reader expects, an object for the details and an array for
    // the ratings, keep the page from asking anything beyond the history backend.
    o.push_back(
        detailProvider.overrideWith(state::FutureProvider<nlohmann::json>::family<DetailKey>(
            [](state::Ref&, DetailKey) -> QCoro::Task<nlohmann::json> {
              co_return nlohmann::json::object();
            })));
    o.push_back(
        detailRatingsProvider.overrideWith(state::FutureProvider<nlohmann::json>::family<DetailKey>(
            [](state::Ref&, DetailKey) -> QCoro::Task<nlohmann::json> {
              co_return nlohmann::json::array();
            })));
    o.push_back(channelQualityVariantsProvider.overrideWith(
        state::FutureProvider<ChannelQualityVariants>::family<std::string>(
            [](state::Ref&, std::string) -> QCoro::Task<ChannelQualityVariants> {
              co_return ChannelQualityVariants{};
            })));
    o.push_back(sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, {})));
    o.push_back(sourcePriorityMapProvider.overrideWithData({}));
    o.push_back(stremioAllAddonsProvider.overrideWithData({}));
    o.push_back(stremioAddonsProvider.overrideWithData({}));
    container = std::make_unique<state::ProviderContainer>(std::move(o));
    container->read(selectedProfileIdProvider.notifier()).select(ana);
    test::await(container->read(currentProfileProvider.future()));
    ChannelDetailServices services;
    services.container = container.get();
    services.language = "en";
    services.launchContext = [](QObject* view) { return LaunchContext{.view = view}; };
    // The arguments have the form of a route: a page name and a map holding the series id.
    model = std::make_unique<ChannelDetailScreenModel>(
        services, QVariantMap{{"name", "channel"},
                              {"args", QVariantMap{{"id", QString::fromStdString(seriesId)}}}});
    model->start();
  }
  // Waits for the answer, so history written this way is stored before a later open() reads it.
  void post(const std::string& path, nlohmann::json body) {
    test::await(api().send(http::HttpRequest::post("/profiles/" + ana + path, std::move(body))));
  }
  size_t posts(const std::string& path) {
    return backend->count("POST", "/profiles/" + ana + path);
  }

  test::TempDir dir;
  std::string ana;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<ChannelDetailScreenModel> model;
};

// Finished S01E03 of four, E01 to E03 watched: the play control offers
// S01E04, the page moves the server's pointer there once and reports the
// series' episodes to the new-episode state.
TEST_F(SeriesPageHistory, OpeningASeriesMovesThePointerAndReportsItsEpisodes) {
  // 950 of 1000 seconds of S01E03, with a total of four that matches the four episodes opened
  // below.
  post("/history/series-7", {{"progress_seconds", 950},
                             {"duration_seconds", 1000},
                             {"episode_id", "ep3"},
                             {"episode_season", 1},
                             {"episode_number", 3},
                             {"total_episode_count", 4},
                             {"guarded_resume_pointer", true}});
  post("/history/series-7/episodes/mark-watched-batch", {{"episodes",
                                                          {{{"season", 1}, {"episode_num", 1}},
                                                           {{"season", 1}, {"episode_num", 2}},
                                                           {{"season", 1}, {"episode_num", 3}}}}});
  open("series-7", 4);
  ASSERT_TRUE(test::processEventsUntil([&] { return model->playLabel() == "S01E04"; }));
  // The two posts are independent and may arrive in either order, so the wait is for both.
  ASSERT_TRUE(test::processEventsUntil([&] {
    return posts("/history/series-7/resume-pointer") == 1 &&
           posts("/series-freshness/1399/catch-up") == 1;
  }));
  const auto calls = backend->calls();
  for (const standin::RecordedCall& call : calls) {
    if (call.path.ends_with("/resume-pointer")) {
      const auto body = nlohmann::json::parse(call.body);
      EXPECT_EQ(body["last_season"], 1);
      EXPECT_EQ(body["last_episode"], 4);
      EXPECT_EQ(body["progress_seconds"], 0);
    }
    if (call.path.ends_with("/catch-up")) {
      // The report lists every loaded episode, the unwatched S01E04 included.
      EXPECT_EQ(nlohmann::json::parse(call.body)["episode_keys"],
                nlohmann::json({"1:1", "1:2", "1:3", "1:4"}));
    }
  }
  // Nothing more, however often the page reads its cells again.
  container->invalidate(watchedEpisodesProvider("series-7"));
  // Expected to time out: the condition turning true within 300 ms would mean a second post.
  EXPECT_FALSE(test::processEventsUntil(
      [&] {
        return posts("/history/series-7/resume-pointer") > 1 ||
               posts("/series-freshness/1399/catch-up") > 1;
      },
      std::chrono::milliseconds(300)));
}

// A playlist series whose first season is watched opens on the second, and
// reports its numbered episodes.
TEST_F(SeriesPageHistory, APlaylistSeriesShowsTheNextEpisodesSeasonAndReportsItsEpisodes) {
  EpisodesBySeason items;
  for (int season : {1, 2}) {
    for (int e = 1; e <= 2; ++e) {
      Channel c{.id = "p" + std::to_string(season) + "-" + std::to_string(e),
                .sourceId = "src",
                .name = "Item",
                .streamUrl = "http://127.0.0.1:9/p.mkv",
                .type = "series",
                .createdAt = DateTime::local(2025, 1, 1)};
      c.seasonNumber = season;
      c.episodeNumber = e;
      items[season].push_back(c);
    }
  }
  // Playlist progress is stored per item id, not under the series: 990 of 1000 seconds for both
  // items of season 1 leaves season 2 as the next to watch.
  for (const char* id : {"p1-1", "p1-2"}) {
    post(std::string("/history/") + id, {{"progress_seconds", 990}, {"duration_seconds", 1000}});
  }
  // The episode count is 0 because the items bring the episodes.
  open("series-9", 0, items);
  // The strip does not exist until the page has loaded, hence the null check on each pass.
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return model->episodeStrip() && model->episodeStrip()->season() == 2; }));
  EXPECT_EQ(model->contentModel()->selectedSeason(), 2);
  ASSERT_TRUE(
      test::processEventsUntil([&] { return posts("/series-freshness/1399/catch-up") == 1; }));
}

// Nothing watched yet: neither the pointer nor the episodes are sent.
TEST_F(SeriesPageHistory, AnUnwatchedSeriesSendsNothing) {
  open("series-8", 3);
  // The label shows that the page has loaded its episodes. Without this wait, zero posts could
  // just mean that it had not got that far.
  ASSERT_TRUE(test::processEventsUntil([&] { return model->playLabel() == "S01E01"; }));
  EXPECT_FALSE(test::processEventsUntil(
      [&] {
        return posts("/history/series-8/resume-pointer") > 0 ||
               posts("/series-freshness/1399/catch-up") > 0;
      },
      std::chrono::milliseconds(300)));
}

}  // namespace
}  // namespace ombrix
