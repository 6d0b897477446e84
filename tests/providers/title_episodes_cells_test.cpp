#include <gtest/gtest.h>

#include <set>

#include <QCoreApplication>

#include "core/details/episode_variants.h"
#include "core/preferences/token_storage.h"
#include "core/sources/xtream/episode_load_error.h"
#include "data/local/repositories/local_channel_repository.h"
#include "fixtures/tmdb_stand_in.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/m3u_series_cells.h"
#include "providers/personal_tmdb_cells.h"
#include "providers/source_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/xtream_url_builder_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/logging/app_logger.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/app_database_override.h"
#include "support/memory_app_meta.h"
#include "support/personal_tmdb_credential_override.h"
#include "support/test_support.h"
#include "xtream_panel.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;
using test::processEventsUntil;
using test::TmdbStandIn;

// Gives the same login whichever profile or source is asked for, so stream URLs begin with the
// panel's address followed by /series/demo/demo/.
class PanelCredentials : public XtreamCredentialsProvider {
 public:
  explicit PanelCredentials(std::string host) : host_(std::move(host)) {}
  QCoro::Task<json> fetchCredentials(std::string, std::string) override {
    co_return json{
        {"xtream_host", host_}, {"xtream_username", "demo"}, {"xtream_password", "demo"}};
  }

 private:
  std::string host_;
};

// The TMDB language a test switches.
class EpisodesTestLanguage : public state::Notifier<std::string> {
 public:
  // The enrichment test relies on this start value: it first expects "Saison 1" and, after
  // set("en-US"), "Season 1".
  std::string build(state::Ref&) override { return "fr-FR"; }
  void set(std::string tag) { setState(std::move(tag)); }
};
const auto episodesTestLanguageProvider = state::NotifierProvider<EpisodesTestLanguage>();

// Holds the personal TMDB key. As long as it is nullopt, no episode is enriched.
class EpisodesTestCredential : public state::Notifier<std::optional<std::string>> {
 public:
  std::optional<std::string> build(state::Ref&) override { return std::nullopt; }
  void set(std::optional<std::string> c) { setState(std::move(c)); }
};
const auto episodesTestCredentialProvider = state::NotifierProvider<EpisodesTestCredential>();

// All rows share the name "Coast Road" and differ in raw name, quality and order, which makes them
// versions or episodes of one series. A row with an Xtream id gets its seasons from the panel; one
// without is an M3U entry whose season and episode come from the raw name.
LocalChannelsRowPatch seriesRow(const std::string& id, const std::string& source,
                                std::optional<int64_t> xtreamId, const std::string& rawName,
                                const std::string& quality, int64_t order,
                                std::optional<int64_t> tmdbId = std::nullopt) {
  LocalChannelsRowPatch row =
      LocalChannelsRowPatch::insert(id, source, id, "series", rawName, "Coast Road", order);
  if (xtreamId) row.xtreamId = *xtreamId;
  row.quality = quality;
  if (tmdbId) row.tmdbId = *tmdbId;
  row.streamUrl = "http://playlist.test/" + id;
  return row;
}

// Title cells over a local catalogue, a stand-in panel, the TMDB stand-in and
// a fake clock; sources s1 (active) and s2 (switched off).
class TitleEpisodes : public ::testing::Test {
 protected:
  void SetUp() override {
    // TokenStorage is configured for the whole process, not for one container, so TearDown has to
    // reset it or the next test would inherit these stores.
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(currentProfileProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{"p1"}; }));
    overrides.push_back(
        sourcesProvider.overrideWith([](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
          co_return ProfileScopedList<Source>(
              std::nullopt,
              std::vector<Source>{Source{.id = "s1", .name = "Home", .isActive = true},
                                  Source{.id = "s2", .name = "Off", .isActive = false}});
        }));
    // The credentials need the panel's run-time address, so they are made here. The override
    // copies the struct, and its shared pointers keep the stores alive for the container.
    XtreamUrlBuilderStores stores{std::make_shared<PanelCredentials>(panel.baseUrl()),
                                  std::make_shared<test::MemoryAppMeta>(),
                                  [](std::string) -> QCoro::Task<bool> { co_return false; }};
    overrides.push_back(
        xtreamUrlBuilderStoresProvider.overrideWith([stores](state::Ref&) { return stores; }));
    // Takes a copy of the set at build time. A test that changes `hidden` after a read has to
    // invalidate hiddenChannelIdsProvider.
    overrides.push_back(
        hiddenChannelIdsProvider.overrideWith([this](state::Ref&) -> QCoro::Task<IdSetRef> {
          co_return std::make_shared<const std::set<std::string>>(hidden);
        }));
    overrides.push_back(
        personalTmdbHostsProvider.overrideWith([origin = tmdb.origin()](state::Ref&) {
          PersonalTmdbHosts hosts;
          hosts.api = origin;
          // This host appears in the still image URL that the enrichment test compares.
          hosts.images = "http://img.test";
          return hosts;
        }));
    // Watching instead of reading makes a later set() rebuild the credential, and with it whatever
    // depends on it. The language override below works the same way.
    overrides.push_back(test::personalTmdbCredentialBuiltBy(
        [](state::Ref& ref) -> QCoro::Task<std::optional<std::string>> {
          co_return ref.watch(episodesTestCredentialProvider);
        }));
    overrides.push_back(personalTmdbLanguageProvider.overrideWith(
        [](state::Ref& ref) { return ref.watch(episodesTestLanguageProvider); }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides), clock);
  }
  // The container is disposed of before the token storage is reset, so its providers do not lose
  // their stores while they shut down.
  void TearDown() override {
    await(container->dispose());
    container.reset();
    TokenStorage::resetForTesting();
  }
  void rows(std::vector<LocalChannelsRowPatch> patches, const std::string& source = "s1") {
    await(container->read(localChannelRepositoryProvider)->diffApply(std::move(patches), source));
  }
  // A failed load comes out of await as an exception, for example an EpisodeLoadError.
  std::vector<EpisodeSeason> seasons(const std::string& id) {
    return await(container->read(episodesProvider(id).future()));
  }
  EpisodesNotifier& notifier(const std::string& id) {
    return container->read(episodesProvider(id).notifier());
  }
  // A running total over the test, for all series and including refused requests, so each expected
  // number builds on the ones before it.
  size_t seriesInfoRequests() const { return panel.requestCount("get_series_info"); }
  // Rows need an id that the panel's catalogue contains; a made-up one would not lead to its
  // seasons.
  int64_t panelSeries(uint64_t index) const { return panel.catalogue().series(index).id; }
  // The seasons asked for in `language`, in arrival order.
  std::vector<int64_t> tmdbSeasonsAsked(const std::string& language = "fr-FR") const {
    // Takes the number behind the prefix, so "/3/tv/1399/season/3" gives 3. Requests for other
    // series or in other languages are left out.
    std::vector<int64_t> out;
    for (const auto& r : tmdb.server.requests()) {
      const std::string prefix = "/3/tv/1399/season/";
      if (r.path.starts_with(prefix) && r.param("language") == language) {
        out.push_back(std::stoll(r.path.substr(prefix.size())));
      }
    }
    return out;
  }
  // The state of a cell once `done` holds of its data.
  std::vector<EpisodeSeason> settled(
      const std::string& id, const std::function<bool(const std::vector<EpisodeSeason>&)>& done) {
    // Keeps the newest value seen. If the condition is not met in time, the expectation fails and
    // that value is returned, or an empty list if the cell had no data.
    std::vector<EpisodeSeason> last;
    EXPECT_TRUE(processEventsUntil([&] {
      const auto& value = container->read(episodesProvider(id));
      // Cells without data are passed over, so `done` is called only with a list.
      if (!value.hasValue()) return false;
      last = *value.valueOrNull();
      return done(last);
    }));
    return last;
  }

  test::TempDir dir;
  FakeClock clock;
  tools::XtreamPanel panel{[] {
    tools::XtreamPanelOptions o;
    o.liveCount = 1;
    o.movieCount = 1;
    // Three series cover the indexes 0 to 2 that the tests pass to panelSeries().
    o.seriesCount = 3;
    return o;
  }()};
  TmdbStandIn tmdb;
  std::set<std::string> hidden;
  std::unique_ptr<state::ProviderContainer> container;
};

// Covers three ways to have no seasons: a series row without a panel id, a movie row, and an id
// without any row.
TEST_F(TitleEpisodes, RowsThatAreNoPanelSeriesHaveNoSeasonsAndAskNothing) {
  LocalChannelsRowPatch film =
      LocalChannelsRowPatch::insert("film", "s1", "film", "movie", "Coast Road", "Coast Road", 3);
  // The movie carries a valid series id, which shows that the id alone does not make a row a panel
  // series.
  film.xtreamId = panelSeries(0);
  rows({seriesRow("m3u", "s1", std::nullopt, "Coast Road S01E01", "HD", 1), film});
  for (const char* id : {"m3u", "film", "missing"}) EXPECT_TRUE(seasons(id).empty()) << id;
  EXPECT_EQ(seriesInfoRequests(), 0u);
}

TEST_F(TitleEpisodes, AnXtreamSeriesListsThePanelsSeasons) {
  rows({seriesRow("show", "s1", panelSeries(1), "Coast Road", "HD", 0)});
  const std::vector<EpisodeSeason> list = seasons("show");
  // ASSERT ends the test here if the list is short, so the indexing below stays within range.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].episodes.size(), 3u);
  // Only a list merged from several versions names the row an episode came from; for a single
  // version the field stays empty.
  EXPECT_EQ(list[0].episodes[0].sourceItemId, std::nullopt);
  EXPECT_TRUE(list[0].episodes[0].streamUrl.starts_with(panel.baseUrl() + "/series/demo/demo/"));
}

TEST_F(TitleEpisodes, ARateLimitWithRetryAfterZeroIsRetriedOnceAfterOneSecond) {
  rows({seriesRow("show", "s1", panelSeries(0), "Coast Road", "HD", 0)});
  panel.rateLimit("get_series_info", 0);
  // The future is kept and not awaited yet, because it cannot finish until the clock moves.
  auto reading = container->read(episodesProvider("show").future());
  // Waits for the timer as well as the request. The request is counted before its answer has been
  // handled, and advancing the clock before the timer exists would not bring the retry any closer.
  ASSERT_TRUE(
      processEventsUntil([&] { return seriesInfoRequests() == 1 && clock.pendingTimers() > 0; }));
  // A wait of 0 is raised to one second: after 999 ms there is still one request, and one
  // millisecond later the retry goes out.
  clock.advance(std::chrono::milliseconds(999));
  EXPECT_EQ(seriesInfoRequests(), 1u);
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(await(std::move(reading)).size(), 2u);
  EXPECT_EQ(seriesInfoRequests(), 2u);
}

TEST_F(TitleEpisodes, ARateLimitWithoutRetryAfterFailsAtOnce) {
  rows({seriesRow("show", "s1", panelSeries(0), "Coast Road", "HD", 0)});
  // This bare 429 names no waiting time, unlike rateLimit() above, so there is no retry and the
  // count stays at 1.
  panel.fail("get_series_info", test::Reply::withStatus(429));
  try {
    seasons("show");
    ADD_FAILURE() << "no failure";
  } catch (const EpisodeLoadError& e) {
    EXPECT_EQ(e.kind(), EpisodeLoadErrorKind::rateLimited);
  }
  EXPECT_EQ(seriesInfoRequests(), 1u);
}

// A loaded list outlives its listeners; a failed load goes with its last
// one, a rate-limited one only once the provider's Retry-After has passed.
TEST_F(TitleEpisodes, ALoadedCellStaysAFailedOneGoesARateLimitedOneStaysForItsWait) {
  rows({seriesRow("show", "s1", panelSeries(0), "Coast Road", "HD", 0)});
  // Subscribes, waits until the load has ended with data or an error, and drops the subscription
  // on return, which leaves the cell without a listener.
  auto listenOnce = [&] {
    state::ProviderSubscription sub = container->listen(
        episodesProvider("show"), [](const state::AsyncValue<std::vector<EpisodeSeason>>&) {});
    EXPECT_TRUE(processEventsUntil([&] {
      const auto& value = container->read(episodesProvider("show"));
      return !value.isLoading();
    }));
  };
  // Runs the event loop once so that work queued when a subscription ends, such as dropping the
  // cell, can take place.
  auto settle = [] { QCoreApplication::processEvents(); };
  listenOnce();
  settle();
  // This read finds the list from the first load, so the count stays at 1 although nobody was
  // listening in between.
  EXPECT_EQ(seasons("show").size(), 2u);
  EXPECT_EQ(seriesInfoRequests(), 1u);

  // A refused answer (no retry): the next reader asks again.
  container->invalidate(episodesProvider("show"));
  panel.fail("get_series_info", test::Reply::withStatus(429));
  listenOnce();
  EXPECT_EQ(seriesInfoRequests(), 2u);
  settle();
  // The failed cell is gone, so this read starts a new load: request 2 was the refused one and
  // request 3 brings the list.
  EXPECT_EQ(seasons("show").size(), 2u);
  EXPECT_EQ(seriesInfoRequests(), 3u);

  // Rate-limited twice with a 30 s wait: the error stays for 30 s, then goes.
  container->invalidate(episodesProvider("show"));
  // Two answers are queued because a load retries once: request 4 is refused, and so is its retry,
  // request 5.
  panel.rateLimit("get_series_info", 30);
  panel.rateLimit("get_series_info", 30);
  {
    // The subscription ends with this block while the load still waits for its retry, so from here
    // on nothing listens to the cell.
    state::ProviderSubscription sub = container->listen(
        episodesProvider("show"), [](const state::AsyncValue<std::vector<EpisodeSeason>>&) {});
    ASSERT_TRUE(
        processEventsUntil([&] { return seriesInfoRequests() == 4 && clock.pendingTimers() > 0; }));
  }
  settle();
  // These first 30 s only lead to the retry. Its failure starts the second 30 s, during which the
  // error is kept.
  clock.advance(std::chrono::seconds(30));
  ASSERT_TRUE(processEventsUntil([&] {
    const auto& value = container->read(episodesProvider("show"));
    return seriesInfoRequests() == 5 && value.hasError() && !value.isLoading();
  }));
  settle();
  // Reading during the wait returns the stored error and sends nothing, so the count remains 5.
  EXPECT_TRUE(container->read(episodesProvider("show")).hasError());
  EXPECT_EQ(seriesInfoRequests(), 5u);
  clock.advance(std::chrono::seconds(30));
  settle();
  // The second pass runs what the first may have queued, so that the cell is gone before it is
  // read again.
  settle();
  EXPECT_EQ(seasons("show").size(), 2u);
  EXPECT_EQ(seriesInfoRequests(), 6u);
}

// The episode count push says so when it fails.
TEST_F(TitleEpisodes, AFailedEpisodeCountPushIsLogged) {
  rows({seriesRow("show", "s1", panelSeries(0), "Coast Road", "HD", 0, 1399)});
  // The logger is shared by the whole process. Counting from here keeps a message left by an
  // earlier test from satisfying the check.
  const size_t before = AppLogger::instance().entries().size();
  EXPECT_EQ(seasons("show").size(), 2u);
  // The seasons are returned without regard to the push, whose failure may come later, so the test
  // waits for the log entry.
  EXPECT_TRUE(processEventsUntil([&] {
    const auto entries = AppLogger::instance().entries();
    for (size_t i = before; i < entries.size(); ++i) {
      if (entries[i].message.starts_with("[episodes] total-episode-count backfill failed: "))
        return true;
    }
    return false;
  }));
}

TEST_F(TitleEpisodes, AllVersionsMergeTheVersionsOfOneSource) {
  // Two versions of one series in s1 (the FHD one preferred by quality), a
  // hidden third.
  rows({seriesRow("hd", "s1", panelSeries(0), "Coast Road HD", "HD", 0),
        seriesRow("fhd", "s1", panelSeries(1), "Coast Road FHD", "FHD", 1),
        seriesRow("sd", "s1", panelSeries(2), "Coast Road SD", "SD", 2)});
  // Set before the first read, so no invalidate is needed.
  hidden = {"sd"};
  // Each version lacks an episode the other has: whichever ranks first, the
  // other fills its gap.
  auto oneSeason = [](const std::vector<int>& numbers) {
    json list = json::array();
    for (int n : numbers) {
      list.push_back({{"id", "e" + std::to_string(n)}, {"episode_num", n}, {"season", 1}});
    }
    return test::Reply::json({{"episodes", {{"1", list}}}});
  };
  // Answers are handed out in the order of the requests, not by version. Together they cover
  // episodes 1, 2 and 3, with 2 in both, so the merged season has three episodes and not four.
  panel.fail("get_series_info", oneSeason({1, 2}));
  panel.fail("get_series_info", oneSeason({2, 3}));
  // The id names one version and its source, and the provider finds the other versions of the
  // series from that.
  const std::string all = allVersionsEpisodesChannelId("hd", "s1");
  const std::vector<EpisodeSeason> merged = seasons(all);
  ASSERT_EQ(merged.size(), 1u);
  ASSERT_EQ(merged[0].episodes.size(), 3u);
  // Two different ids show that both versions contributed: the one ranked first gives two episodes
  // and the other fills in the third.
  std::set<std::string> from;
  for (const EpisodeDetail& e : merged[0].episodes) from.insert(*e.sourceItemId);
  EXPECT_EQ(from.size(), 2u);
  EXPECT_FALSE(from.contains("sd"));
  // Three rows but two requests: the hidden version is not even loaded.
  EXPECT_EQ(seriesInfoRequests(), 2u);
}

TEST_F(TitleEpisodes, EnrichmentRunsTwoWorkersPrioritisedSeasonFirstAndFollowsTheLanguage) {
  rows({seriesRow("show", "s1", panelSeries(0), "Coast Road", "HD", 0, TmdbStandIn::kSeries)});
  // Three seasons; TMDB knows the first two.
  json episodes = json::object();
  for (int s = 1; s <= 3; ++s) {
    for (int n = 1; n <= 3; ++n) {
      // Indexing a new season creates a null value, which push_back turns into an array. Ids
      // combine season and number, so season 2, episode 3 gets "23" and no two episodes share one.
      episodes[std::to_string(s)].push_back({{"id", std::to_string(s * 10 + n)},
                                             {"title", "Panel " + std::to_string(n)},
                                             {"episode_num", n},
                                             {"season", s}});
    }
  }
  panel.fail("get_series_info", test::Reply::json({{"episodes", episodes}}));
  // Set before the cell is first read, so the cell is built with the key and need not be rebuilt
  // for it.
  container->read(episodesTestCredentialProvider.notifier()).set(TmdbStandIn::kApiKey);
  // The container keeps the cell alive while a listener is subscribed.
  auto subscription = container->listen(
      episodesProvider("show"), [](const state::AsyncValue<std::vector<EpisodeSeason>>&) {});
  ASSERT_EQ(seasons("show").size(), 3u);
  // Has to come after the load and before the clock is advanced, so that the priority is in place
  // when the workers choose their seasons.
  notifier("show").prioritizeSeason(3);
  // Slow answers: both workers have asked before either is answered.
  tmdb.seasonDelayMs = 150;
  // Advancing by zero fires the timers that are already due, and this is what starts the
  // enrichment.
  clock.advance(std::chrono::milliseconds(0));
  settled("show", [&](const auto&) { return tmdbSeasonsAsked().size() == 3; });
  const std::vector<int64_t> asked = tmdbSeasonsAsked();
  // The two workers ask at about the same time, so either season may arrive first and a set is
  // compared. Season 2 has to wait for a free worker; without the priority the first two would
  // have been 1 and 2.
  EXPECT_EQ(std::set<int64_t>(asked.begin(), asked.begin() + 2), (std::set<int64_t>{1, 3}));
  EXPECT_EQ(asked[2], 2);
  // Under French, episode 2 of season 1 ends up as "Episode 2", which is neither the panel's
  // "Panel 2" nor a French title.
  auto french = settled("show", [](const auto& list) {
    return list[1].episodes[0].title == "Épisode 1" && list[0].episodes[1].title == "Episode 2";
  });
  EXPECT_EQ(french[0].name, "Saison 1");
  EXPECT_EQ(french[0].episodes[0].movieImage, "http://img.test/t/p/w780/still-1-1.jpg");
  // TMDB does not know season 3, so it keeps the panel's titles even though it was asked for
  // first.
  EXPECT_EQ(french[2].episodes[0].title, "Panel 1");

  // A new language starts again from the loaded list.
  container->read(episodesTestLanguageProvider.notifier()).set("en-US");
  clock.advance(std::chrono::milliseconds(0));
  auto english = settled("show", [&](const auto& list) {
    // Waits for four English requests, one more than there are seasons, before titles are
    // compared, so that the check does not settle on a half-finished run.
    if (tmdbSeasonsAsked("en-US").size() < 4) return false;
    return list[0].episodes[0].title == "Episode 1" && list[1].episodes[0].title == "Episode 1";
  });
  EXPECT_EQ(english[0].name, "Season 1");
  // The panel was asked once in the whole test: neither the priority nor the change of language
  // loads the list again.
  EXPECT_EQ(seriesInfoRequests(), 1u);
}

TEST_F(TitleEpisodes, WithoutAPersonalCredentialNothingIsEnriched) {
  // The row has a panel id and a TMDB id, so the missing key is the only thing that prevents
  // enrichment.
  rows({seriesRow("show", "s1", panelSeries(0), "Coast Road", "HD", 0, TmdbStandIn::kSeries)});
  auto subscription = container->listen(
      episodesProvider("show"), [](const state::AsyncValue<std::vector<EpisodeSeason>>&) {});
  const std::vector<EpisodeSeason> loaded = seasons("show");
  clock.advance(std::chrono::milliseconds(0));
  // There is no event to wait for when nothing should happen, so a fixed number of passes gives an
  // unwanted request the chance to go out.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(tmdb.server.requests().empty());
  EXPECT_EQ(*container->read(episodesProvider("show")).valueOrNull(), loaded);
}

// ---- M3U episodes

TEST_F(TitleEpisodes, M3uEpisodesOfOneVersionAndOfAllVersions) {
  // A copy of an episode stored first but later in source order loses to it.
  rows({seriesRow("fhd-1-copy", "s1", std::nullopt, "Coast Road S01E01 FHD", "FHD", 9),
        seriesRow("fhd-2", "s1", std::nullopt, "Coast Road S01E02 FHD", "FHD", 0),
        seriesRow("fhd-1", "s1", std::nullopt, "Coast Road S01E01 FHD", "FHD", 1),
        seriesRow("hd-2", "s1", std::nullopt, "Coast Road S01E02 HD", "HD", 2),
        seriesRow("hd-3", "s1", std::nullopt, "Coast Road S02E10 HD", "HD", 3),
        seriesRow("hd-4", "s1", std::nullopt, "Coast Road S02E02 HD", "HD", 4)});
  // Flattens the map into "season:id" strings, so one comparison checks the grouping, the order
  // and which copy was chosen.
  auto idsOf = [](const M3uEpisodesRef& map) {
    std::vector<std::string> ids;
    for (const auto& [season, list] : *map) {
      for (const Channel& c : list) ids.push_back(std::to_string(season) + ":" + c.id);
    }
    return ids;
  };
  // Starting from an FHD row, only FHD rows are considered. For S01E01 the row with order 1 wins
  // over the copy with order 9.
  EXPECT_EQ(idsOf(await(container->read(m3uSeriesEpisodesProvider("fhd-2").future()))),
            (std::vector<std::string>{"1:fhd-1", "1:fhd-2"}));
  const M3uEpisodesRef all =
      await(container->read(m3uSeriesAllVersionsProvider({"hd-2", "s1"}).future()));
  // S01E02 exists in both qualities and the FHD row wins, while season 2 exists only in HD. There
  // hd-4 (E02) comes before hd-3 (E10), so episode numbers decide the order and not the rows' own
  // order.
  EXPECT_EQ(idsOf(all), (std::vector<std::string>{"1:fhd-1", "1:fhd-2", "2:hd-4", "2:hd-3"}));
  // The first entry of season 2 is hd-4; its episode number 2 is taken from "S02E02" in the raw
  // name.
  const Channel& episode = all->at(2).front();
  EXPECT_EQ(episode.seriesName, "Coast Road");
  EXPECT_EQ(episode.episodeNumber, 2);
  EXPECT_EQ(episode.createdAt.millisecondsSinceEpoch(), 0);
  // An inactive source, or a request for one, gives nothing.
  EXPECT_TRUE(
      await(container->read(m3uSeriesAllVersionsProvider({"hd-2", "s2"}).future()))->empty());
}

TEST_F(TitleEpisodes, M3uLanguageTagsRankEqualQualities) {
  // Quality is equal throughout, and the orders 0 to 3 run against the expected ranking, so going
  // by order alone would choose "vo" instead of "vf".
  rows({seriesRow("vo", "s1", std::nullopt, "Coast Road S01E01 VO", "HD", 0),
        seriesRow("vostfr", "s1", std::nullopt, "Coast Road S01E01 VOSTFR", "HD", 1),
        seriesRow("multi", "s1", std::nullopt, "Coast Road S01E01 MULTI", "HD", 2),
        seriesRow("vf", "s1", std::nullopt, "Coast Road S01E01 VF", "HD", 3)});
  // Each case also hides the previous winner, which brings out the next rank: vf, multi, vostfr,
  // vo.
  const std::vector<std::pair<std::set<std::string>, std::string>> cases = {
      {{}, "vf"},
      {{"vf"}, "multi"},
      {{"vf", "multi"}, "vostfr"},
      {{"vf", "multi", "vostfr"}, "vo"}};
  for (const auto& [hiddenIds, winner] : cases) {
    hidden = hiddenIds;
    // Without this the provider could go on using the set it copied for the previous case.
    container->invalidate(hiddenChannelIdsProvider);
    const M3uEpisodesRef all =
        await(container->read(m3uSeriesAllVersionsProvider({"vo", "s1"}).future()));
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ(all->at(1).front().id, winner);
  }
  // With every version hidden, including the one named in the request, the map is empty and the
  // read does not fail.
  hidden = {"vo", "vostfr", "multi", "vf"};
  container->invalidate(hiddenChannelIdsProvider);
  EXPECT_TRUE(await(container->read(m3uSeriesAllVersionsProvider({"vo", "s1"}).future()))->empty());
}

TEST_F(TitleEpisodes, AnM3uSeriesRowTakesItsParsedNameAndEpisodesAnInactiveSourceFails) {
  // The raw names carry a prefix, an episode code and a quality; none of these may remain in the
  // title of the detail.
  rows({seriesRow("ep-1", "s1", std::nullopt, "|FR| Coast Road S01E01 HD", "HD", 0),
        seriesRow("ep-2", "s1", std::nullopt, "|FR| Coast Road S01E02 HD", "HD", 1),
        seriesRow("xt", "s1", panelSeries(0), "Coast Road", "HD", 2)});
  rows({seriesRow("off", "s2", std::nullopt, "Coast Road S01E01", "HD", 0)}, "s2");
  const ChannelDetailRef m3u = await(container->read(channelDetailProvider("ep-1").future()));
  EXPECT_EQ(m3u->channel.name, "Coast Road");
  EXPECT_EQ(m3u->channel.tmdbTitle.base, "Coast Road");
  ASSERT_TRUE(m3u->episodesBySeason);
  EXPECT_EQ(m3u->episodesBySeason->at(1).size(), 2u);
  const ChannelDetailRef xtream = await(container->read(channelDetailProvider("xt").future()));
  // A panel series has no episode map in its detail, unlike the M3U row above; its seasons come
  // from episodesProvider.
  EXPECT_FALSE(xtream->episodesBySeason);
  // "off" exists but belongs to the inactive s2, and it ends exactly like a row that does not
  // exist.
  for (const char* id : {"off", "missing"}) {
    try {
      await(container->read(channelDetailProvider(id).future()));
      ADD_FAILURE() << id;
    } catch (const http::HttpException& e) {
      EXPECT_EQ(e.status(), 404) << id;
      // Checked with ASSERT because the next line dereferences the request, whose url names the
      // channel, as in "/channels/off".
      ASSERT_TRUE(e.response()->request);
      EXPECT_EQ(e.response()->request->url, std::string("/channels/") + id);
    }
  }
}

}  // namespace
}  // namespace ombrix
