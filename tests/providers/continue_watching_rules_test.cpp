// The continue-watching rules of a history row: episode tags, bars, the
// time-left texts, which rows qualify, and the list read on the stand-in.
#include <gtest/gtest.h>

#include "backend/routes.h"
#include "core/api/backend_client.h"
#include "providers/api_cells.h"
#include "providers/profile_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

struct RowSpec {
  const char* type = "movie";
  int64_t progress = 0;
  int64_t duration = 0;
  std::optional<int64_t> season{};
  std::optional<int64_t> episode{};
  int64_t watchedEpisodes = 0;
  int64_t newEpisodes = 0;
  // These two go onto the channel, while season and episode above go into the item's lastSeason
  // and lastEpisode. The "S01E05" case sets only this pair, so the tag there has to come from the
  // channel.
  std::optional<int64_t> ownSeason{};
  std::optional<int64_t> ownEpisode{};
};

WatchHistoryItem rowOf(const RowSpec& s) {
  Channel c{.id = "t",
            .sourceId = "s1",
            .name = "T",
            .streamUrl = "",
            .type = s.type,
            .createdAt = DateTime::local(2025, 1, 1)};
  c.seasonNumber = s.ownSeason;
  c.episodeNumber = s.ownEpisode;
  WatchHistoryItem item{.channelId = "t",
                        .progressSeconds = s.progress,
                        .durationSeconds = s.duration,
                        .newEpisodeCount = s.newEpisodes,
                        .lastSeason = s.season,
                        .lastEpisode = s.episode,
                        .watchedEpisodeCount = s.watchedEpisodes};
  item.channel = std::make_shared<const Channel>(c);
  return item;
}

TEST(ContinueWatchingRules, TagsBarsAndTimeLeft) {
  struct Case {
    const char* name;
    RowSpec row;
    // An empty tag or bar means that none is expected. An empty bar differs from 0.0, which is a
    // bar that is present but stands at zero, as for the film without a duration.
    std::optional<std::string> tag;
    std::optional<double> bar;
    QString left;
    bool qualifies;
  };
  // Time left is duration minus progress, with seconds cut off: 7000 - 3340 = 3660 s reads "1h
  // 1min left", and 6000 - 5 = 5995 s reads "1h 39min left", not 1h 40. For films both ends are
  // shut out: 941 of 1000 (94.1 %) does not qualify while 539 of 600 (89.8 %) does, and 5 s
  // watched is too little. A series at 95 % still qualifies, but loses its bar and shows the count
  // of watched episodes in place of the time.
  const std::vector<Case> cases = {
      {"film, 59 s left", {.progress = 941, .duration = 1000}, {}, 0.941, "<1min left", false},
      {"film, 61 s left", {.progress = 539, .duration = 600}, {}, 539.0 / 600, "1min left", true},
      {"film, 3660 s left",
       {.progress = 3340, .duration = 7000},
       {},
       3340.0 / 7000,
       "1h 1min left",
       true},
      {"film, 7200 s left", {.progress = 800, .duration = 8000}, {}, 0.1, "2h left", true},
      {"film without a duration", {.progress = 300}, {}, 0.0, "", true},
      {"film barely started",
       {.progress = 5, .duration = 6000},
       {},
       5.0 / 6000,
       "1h 39min left",
       false},
      {"series at 95 %, three episodes watched",
       {.type = "series",
        .progress = 950,
        .duration = 1000,
        .season = 1,
        .episode = 4,
        .watchedEpisodes = 3},
       {},
       {},
       "3 ep. watched",
       true},
      {"series resumed in S02E03 at 40 %",
       {.type = "series", .progress = 1200, .duration = 3000, .season = 2, .episode = 3},
       "S02E03",
       0.4,
       "30min left",
       true},
      {"series with only an episode number, new episodes",
       {.type = "series", .episode = 5, .newEpisodes = 2},
       "E05",
       {},
       "",
       true},
      {"series from its own numbers",
       {.type = "series", .progress = 100, .duration = 1000, .ownSeason = 1, .ownEpisode = 5},
       "S01E05",
       0.1,
       "15min left",
       true},
      {"live channel watched a while", {.type = "live", .progress = 40}, {}, 0.0, "", true},
  };
  const AppLocalizations& l10n = AppLocalizations::instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WatchHistoryItem item = rowOf(c.row);
    EXPECT_EQ(item.continueWatchingEpisodeTag(), c.tag);
    // Both sides must agree on having a bar before either is dereferenced; the ASSERT ends the
    // test on a mismatch, so an empty optional is never read below.
    ASSERT_EQ(item.continueWatchingProgress().has_value(), c.bar.has_value());
    if (c.bar) {
      EXPECT_NEAR(*item.continueWatchingProgress(), *c.bar, 1e-9);
    }
    EXPECT_EQ(item.remainingTimeLabel(l10n), c.left);
    EXPECT_EQ(item.shouldAppearInContinueWatching(), c.qualifies);
  }
}

TEST(ContinueWatchingRules, TheListIsNewestFirstOncePerTitleAndKidsFiltered) {
  auto row = [](const char* id, int64_t tmdb, const char* at, int64_t cert = 6) {
    WatchHistoryItem item = rowOf({.progress = 100, .duration = 1000});
    // The item holds its channel as a shared pointer to const, so the changes go into a copy that
    // is then put in its place.
    Channel c = *item.channel;
    c.id = id;
    c.tmdbId = tmdb;
    c.tmdbCertificationAge = cert;
    item.channelId = id;
    item.channel = std::make_shared<const Channel>(c);
    item.activityAt = at;
    return item;
  };
  // "old" and "same-title" share tmdb id 1, and the later of the two, 2 January, stands for the
  // title. The input is deliberately out of order: sorted by activity it gives adult (4 January),
  // new (3 January), same-title (2 January).
  std::vector<WatchHistoryItem> rows = {
      row("old", 1, "2026-01-01T10:00:00Z"), row("new", 2, "2026-01-03T10:00:00Z"),
      row("same-title", 1, "2026-01-02T10:00:00Z"), row("adult", 3, "2026-01-04T10:00:00Z", 16)};
  auto ids = [](const std::vector<WatchHistoryItem>& items) {
    std::vector<std::string> out;
    out.reserve(items.size());
    for (const auto& i : items) out.push_back(i.channelId);
    return out;
  };
  EXPECT_EQ(ids(continueWatchingItems(rows, std::nullopt)),
            (std::vector<std::string>{"adult", "new", "same-title"}));
  // With an age of 7 the row certified 16 drops out, while the default certification of 6 passes.
  EXPECT_EQ(ids(continueWatchingItems(rows, 7)), (std::vector<std::string>{"new", "same-title"}));
}

TEST(ContinueWatchingRules, UnreadableRowsAreSkipped) {
  // The second item has a progress but no channel. It must be dropped on its own, without costing
  // the readable item before it.
  const nlohmann::json body = {{"items",
                                {{{"channel",
                                   {{"id", "a"},
                                    {"source_id", "s1"},
                                    {"name", "A"},
                                    {"type", "movie"},
                                    {"stream_url", ""},
                                    {"created_at", "2025-01-01T00:00:00Z"}}},
                                  {"progress_seconds", 120},
                                  {"duration_seconds", 600},
                                  {"watched_at", "2026-01-01T00:00:00Z"}},
                                 {{"progress_seconds", 5}}}},
                               {"virtual_items", nlohmann::json::array()}};
  const auto rows = parseHistoryRows(body);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].channelId, "a");
  EXPECT_EQ(rows[0].progressSeconds, 120);
}

// The list read on the stand-in history, for the profile Ana.
class ContinueWatchingStandin : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    const std::string owner = signUp("rows@example.com");
    ana = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(test::appDatabaseIn(dir.path()));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // The profile is selected and its load awaited before any test body runs, so the history
    // providers are first read with Ana as the current profile.
    container->read(selectedProfileIdProvider.notifier()).select(ana);
    test::await(container->read(currentProfileProvider.future()));
  }
  void TearDown() override {
    test::await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  // Posts one progress report through the container's own client. The body carries no time of
  // watching, so the order of the calls is what makes one row newer than another.
  void watched(const std::string& id, const std::string& type, int64_t progress, int64_t duration) {
    const nlohmann::json body = {{"progress_seconds", progress},
                                 {"duration_seconds", duration},
                                 {"channel",
                                  {{"id", id},
                                   {"source_id", "s1"},
                                   {"name", "Title " + id},
                                   {"type", type},
                                   {"stream_url", ""},
                                   {"created_at", "2025-01-01T00:00:00Z"}}}};
    test::await(container->read(backendClientProvider)
                    ->send(http::HttpRequest::post("/profiles/" + ana + "/history/" + id, body)));
  }

  // Members are destroyed in reverse order, so the directory with the database outlives the
  // container that uses it.
  test::TempDir dir;
  std::unique_ptr<state::ProviderContainer> container;
  std::string ana;
};

TEST_F(ContinueWatchingStandin, TheRowsThatQualifyNewestFirst) {
  // Progress is 5 % for f-old, 98.3 % for f-done and 20 % for f-new. The middle one counts as
  // finished and leaves the list; the other two come back with the last posted first.
  watched("f-old", "movie", 300, 6000);
  watched("f-done", "movie", 5900, 6000);
  watched("f-new", "movie", 1200, 6000);
  auto listening = container->listen(continueWatchingStateProvider, [](const auto&) {});
  const std::vector<WatchHistoryItem> rows =
      test::await(container->read(continueWatchingStateProvider.future()));
  std::vector<std::string> ids;
  ids.reserve(rows.size());
  for (const WatchHistoryItem& r : rows) ids.push_back(r.channelId);
  EXPECT_EQ(ids, (std::vector<std::string>{"f-new", "f-old"}));
  EXPECT_EQ(backend->count("GET", "/profiles/" + ana + "/history"), 1u);
  // Read after the request count is checked, so nothing this provider asks for can be part of that
  // count of 1. The film left out above has to turn up here.
  const auto finished = test::await(container->read(recentlyWatchedProvider.future()));
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].channelId, "f-done");
}

}  // namespace
}  // namespace ombrix
