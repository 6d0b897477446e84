#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "core/preferences/token_storage.h"
#include "fixtures/tmdb_stand_in.h"
#include "providers/personal_tmdb_cells.h"
#include "providers/stremio_stream_cells.h"
#include "providers/title_detail_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/personal_tmdb_credential_override.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;
using test::TmdbStandIn;

constexpr const char* kSeriesImdb = "tt0944947";

// A language that can change while the container lives. The language override watches it, so set()
// makes whatever depends on the language compute again.
class AddonEpisodesLanguage : public state::Notifier<std::string> {
 public:
  std::string build(state::Ref&) override { return "fr-FR"; }
  void set(std::string tag) { setState(std::move(tag)); }
};
const auto addonEpisodesLanguageProvider = state::NotifierProvider<AddonEpisodesLanguage>();

// Season 2, episode 1 gets the id "tt0944947:2:1". The optional fields left out here stay unset,
// and a missing title is an empty string.
StremioVideo addonVideo(int64_t season, int64_t episode, std::string title = "") {
  return StremioVideo{
      .id = kSeriesImdb + (":" + std::to_string(season)) + ":" + std::to_string(episode),
      .title = std::move(title),
      .season = season,
      .episode = episode};
}

// What the add-ons answer for the series: nothing, a failure, or metadata
// listing `videos`.
struct ScriptedMeta {
  // Checked before `answers`, so a failure wins when both are set.
  bool fails = false;
  // False means no metadata at all, which is a different input from metadata with an empty video
  // list.
  bool answers = false;
  std::vector<StremioVideo> videos{};
};

// Sets `answers` even for an empty list, so addonMetaListing({}) scripts metadata without videos
// while a plain {} scripts no metadata.
ScriptedMeta addonMetaListing(std::vector<StremioVideo> videos) {
  return ScriptedMeta{.answers = true, .videos = std::move(videos)};
}

// The episode cell over a scripted add-on metadata cell, the backend's IMDb
// ids of two series (the TMDB stand-in's 1399 and 77, which TMDB lacks) and
// the TMDB stand-in behind an optional personal credential.
class AddonSeriesEpisodesCell : public ::testing::Test {
 protected:
  // Can run several times in one test, as long as TearDown comes between, so that the previous
  // container is disposed before it is replaced.
  void start(ScriptedMeta meta, bool credential) {
    // Fresh in-memory stores on each start, so no stored value passes from one table case to the
    // next.
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    meta_ = std::move(meta);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(
        imdbIdProvider.overrideWith(state::FutureProvider<std::string>::family<ImdbIdRequest>(
            [](state::Ref&, ImdbIdRequest request) -> QCoro::Task<std::string> {
              if (request.type != "series") co_return std::string();
              if (request.tmdbId == TmdbStandIn::kSeries) co_return std::string(kSeriesImdb);
              // Any id other than these two, such as 5 in the table, gets an empty string, which
              // stands for a series without an IMDb id.
              co_return request.tmdbId == 77 ? std::string("tt0077") : std::string();
            })));
    overrides.push_back(stremioSeriesMetaProvider.overrideWith(
        state::FutureProvider<std::optional<StremioSeriesMeta>>::family<StremioSeriesMetaRequest>(
            [this](state::Ref&, StremioSeriesMetaRequest request)
                -> QCoro::Task<std::optional<StremioSeriesMeta>> {
              // Recorded before the failure check, so failing requests are counted too. The list
              // is not cleared by start or TearDown and grows over a whole test.
              metaAsked.push_back(request.imdbId + "/" + request.type);
              if (meta_.fails) throw std::runtime_error("add-on down");
              if (!meta_.answers) co_return std::nullopt;
              co_return StremioSeriesMeta{.id = request.imdbId, .videos = meta_.videos};
            })));
    overrides.push_back(personalTmdbHostsProvider.overrideWith([this](state::Ref&) {
      PersonalTmdbHosts hosts;
      hosts.api = tmdb.origin();
      hosts.images = "http://img.test";
      return hosts;
    }));
    // The flag is captured by value because the lambda is kept by the container and runs after
    // start has returned.
    overrides.push_back(test::personalTmdbCredentialBuiltBy(
        [credential](state::Ref&) -> QCoro::Task<std::optional<std::string>> {
          if (!credential) co_return std::nullopt;
          co_return std::string(TmdbStandIn::kApiKey);
        }));
    // Watches instead of reading once. Without that, a language change would not reach the cell.
    overrides.push_back(personalTmdbLanguageProvider.overrideWith(
        [](state::Ref& ref) { return ref.watch(addonEpisodesLanguageProvider); }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  // Called by hand between cases and again by the test framework at the end. The null check lets
  // the second call pass, and disposal is awaited before the container is dropped.
  void TearDown() override {
    if (container) await(container->dispose());
    container.reset();
    TokenStorage::resetForTesting();
  }
  // A failed cell rethrows here, which is what the throwing expectations rely on. A null result
  // means there are no episodes.
  AddonSeriesEpisodesRef episodes(int64_t tmdbId = TmdbStandIn::kSeries) {
    return await(container->read(
        stremioSeriesEpisodesProvider(StremioSeriesEpisodesRequest{tmdbId}).future()));
  }

  // Declared before the container, so it is destroyed after it and outlives the overrides that
  // point at it.
  TmdbStandIn tmdb;
  ScriptedMeta meta_;
  std::vector<std::string> metaAsked;
  std::unique_ptr<state::ProviderContainer> container;
};

// "season:episode" of each episode, seasons in the cell's order.
std::vector<std::string> addonEpisodeNumbers(const AddonSeriesEpisodes& e) {
  std::vector<std::string> out;
  for (int64_t season : e.seasonOrder) {
    // at() throws when the order names a season the map lacks, so such a mismatch fails the test.
    for (const Channel& c : e.bySeason.at(season)) {
      out.push_back(std::to_string(*c.seasonNumber) + ":" + std::to_string(*c.episodeNumber));
    }
  }
  return out;
}

struct AddonEpisodesCase {
  const char* name;
  ScriptedMeta meta;
  bool credential = false;
  int64_t tmdbId = TmdbStandIn::kSeries;
  // "season:episode" in order; empty for none.
  std::vector<std::string> expected{};
};

// Seasons come in the order they first appear, but episodes are sorted within each: 2:2, 2:1, 1:3,
// 1:1 becomes 2:1, 2:2, 1:1, 1:3. Season 0 and episode 0 are dropped. If nothing remains, the
// result depends on the credential: null without one, TMDB's two seasons of three episodes with
// one.
TEST_F(AddonSeriesEpisodesCell, SeasonsKeepTheAddonsOrderAndOddVideosAreLeftOut) {
  const std::vector<AddonEpisodesCase> cases = {
      {"season 2 listed first",
       addonMetaListing({addonVideo(2, 2), addonVideo(2, 1), addonVideo(1, 3), addonVideo(1, 1)}),
       false,
       TmdbStandIn::kSeries,
       {"2:1", "2:2", "1:1", "1:3"}},
      {"specials and episode 0 left out",
       addonMetaListing({addonVideo(0, 1), addonVideo(1, 0), addonVideo(1, 2)}),
       false,
       TmdbStandIn::kSeries,
       {"1:2"}},
      {"one number twice stays twice",
       addonMetaListing({addonVideo(1, 1, "A"), addonVideo(1, 1, "B")}),
       false,
       TmdbStandIn::kSeries,
       {"1:1", "1:1"}},
      {"only specials, no credential", addonMetaListing({addonVideo(0, 1)}), false},
      {"no metadata, no credential", {}, false},
      {"metadata without videos, no credential", addonMetaListing({}), false},
      {"metadata failing, no credential", {.fails = true}, false},
      {"a TMDB id of 0", addonMetaListing({addonVideo(1, 1)}), false, 0},
      {"no IMDb id", addonMetaListing({addonVideo(1, 1)}), false, 5},
      {"only specials: TMDB's seasons",
       addonMetaListing({addonVideo(0, 1)}),
       true,
       TmdbStandIn::kSeries,
       {"1:1", "1:2", "1:3", "2:1", "2:2", "2:3"}},
      {"metadata without videos: TMDB's seasons",
       addonMetaListing({}),
       true,
       TmdbStandIn::kSeries,
       {"1:1", "1:2", "1:3", "2:1", "2:2", "2:3"}},
      {"metadata failing: TMDB's seasons",
       {.fails = true},
       true,
       TmdbStandIn::kSeries,
       {"1:1", "1:2", "1:3", "2:1", "2:2", "2:3"}},
  };
  for (const AddonEpisodesCase& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.meta, c.credential);
    const AddonSeriesEpisodesRef got = episodes(c.tmdbId);
    if (c.expected.empty()) {
      // No episodes is a null reference, not an object with empty seasons.
      EXPECT_EQ(got, nullptr);
    } else {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(addonEpisodeNumbers(*got), c.expected);
      // The helper walks only the season order, so a season present in the map but missing from
      // the order would go unnoticed without this comparison.
      EXPECT_EQ(got->bySeason.size(), got->seasonOrder.size());
    }
    TearDown();
  }
}

// The first video sets every optional field and the second none, so one read shows both the
// mapping and the gaps.
TEST_F(AddonSeriesEpisodesCell, AnEpisodeCarriesTheVideosFieldsAndMissingOnesStayEmpty) {
  StremioVideo full = addonVideo(3, 1, "Pilot");
  full.thumbnail = "https://addon.test/3-1.jpg";
  full.overview = "It begins.";
  full.released = "2013-03-31T00:00:00.000Z";
  full.runtime = "52m";
  start(addonMetaListing({full, addonVideo(3, 2)}), false);
  const AddonSeriesEpisodesRef got = episodes();
  ASSERT_NE(got, nullptr);
  // Exactly one metadata request, of type "series".
  EXPECT_EQ(metaAsked, (std::vector<std::string>{std::string(kSeriesImdb) + "/series"}));
  const Channel& pilot = got->bySeason.at(3)[0];
  EXPECT_EQ(pilot.id, "stremio:ep:tt0944947:3:1");
  EXPECT_EQ(pilot.sourceId, "");
  EXPECT_EQ(pilot.streamUrl, "");
  EXPECT_EQ(pilot.type, "series");
  EXPECT_EQ(pilot.tmdbId, TmdbStandIn::kSeries);
  EXPECT_EQ(pilot.name, "Pilot");
  // The add-on's title fills both the plain name and the base TMDB title, so either reads the same
  // without a credential.
  EXPECT_EQ(pilot.tmdbTitle.base, "Pilot");
  EXPECT_EQ(pilot.tmdbPosterUrl.base, "https://addon.test/3-1.jpg");
  EXPECT_EQ(pilot.plot, "It begins.");
  EXPECT_EQ(pilot.releaseDate, "2013-03-31T00:00:00.000Z");
  EXPECT_EQ(pilot.runtime, "52m");
  EXPECT_EQ(pilot.createdAt.millisecondsSinceEpoch(), 0);
  EXPECT_TRUE(pilot.isFromServerJson);
  const Channel& bare = got->bySeason.at(3)[1];
  EXPECT_EQ(bare.name, "");
  // Absent fields must be unset, not empty strings; only the name is an empty string.
  EXPECT_FALSE(bare.tmdbPosterUrl.base);
  EXPECT_FALSE(bare.plot);
  EXPECT_FALSE(bare.releaseDate);
  EXPECT_FALSE(bare.runtime);
}

TEST_F(AddonSeriesEpisodesCell, ACredentialLaysTmdbOverTheAddonsAndFollowsTheLanguage) {
  StremioVideo first = addonVideo(1, 1, "Addon one");
  first.thumbnail = "https://addon.test/1-1.jpg";
  first.runtime = "50m";
  StremioVideo untranslated = addonVideo(1, 2, "Addon two");
  untranslated.thumbnail = "https://addon.test/1-2.jpg";
  // TMDB has no third season: it stays as the add-on gives it.
  start(addonMetaListing({addonVideo(3, 1, "Addon three"), first, untranslated}), true);
  // Keeps a listener on the cell through the language change below.
  auto subscription = container->listen(
      stremioSeriesEpisodesProvider(StremioSeriesEpisodesRequest{TmdbStandIn::kSeries}),
      [](const state::AsyncValue<AddonSeriesEpisodesRef>&) {});
  AddonSeriesEpisodesRef got = episodes();
  ASSERT_NE(got, nullptr);
  // TMDB also has a season 2, but the overlay adds no seasons: the add-on's list decides which
  // exist and in what order.
  EXPECT_EQ(got->seasonOrder, (std::vector<int64_t>{3, 1}));
  const Channel& one = got->bySeason.at(1)[0];
  EXPECT_EQ(one.name, "Épisode 1");
  EXPECT_EQ(one.tmdbTitle.fr, "Épisode 1");
  EXPECT_EQ(one.tmdbOverview.base, "Résumé 1");
  // TMDB's still replaces the add-on's thumbnail, just as its runtime of 56 minutes replaces "50m"
  // as "56 min".
  EXPECT_EQ(one.tmdbPosterUrl.base, "http://img.test/t/p/w780/still-1-1.jpg");
  EXPECT_EQ(one.tmdbRating, 7.6);
  EXPECT_EQ(one.releaseDate, "2011-04-17");
  EXPECT_EQ(one.tmdbRuntime, 56);
  EXPECT_EQ(one.runtime, "56 min");
  // French TMDB lacks the second episode's texts: the client fills in English.
  const Channel& two = got->bySeason.at(1)[1];
  EXPECT_EQ(two.name, "Episode 2");
  EXPECT_EQ(two.tmdbPosterUrl.base, "http://img.test/t/p/w780/still-1-2.jpg");
  EXPECT_EQ(got->bySeason.at(3)[0].name, "Addon three");

  container->read(addonEpisodesLanguageProvider.notifier()).set("en-US");
  // Reading again waits for the value computed for the new language; the reference held before is
  // not updated in place.
  got = episodes();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->bySeason.at(1)[0].name, "Episode 1");
  EXPECT_EQ(got->bySeason.at(1)[0].tmdbOverview.base, "Synopsis 1");
}

TEST_F(AddonSeriesEpisodesCell, TheFallbackFailsWithThePersonalDetailAndIsNoneWithoutSeasons) {
  // TMDB refuses the credential: the detail the fallback needs fails.
  start({}, true);
  tmdb.fault = TmdbStandIn::Fault::unauthorized;
  // A refused detail surfaces as an error and must not look like a series without episodes.
  EXPECT_ANY_THROW(episodes());
  TearDown();
  // TMDB does not know the series at all.
  start({}, true);
  EXPECT_ANY_THROW(episodes(77));
  TearDown();
  // Add-on episodes need no TMDB detail: a refused enrichment keeps them.
  start(addonMetaListing({addonVideo(1, 1, "Addon one")}), true);
  tmdb.fault = TmdbStandIn::Fault::unauthorized;
  // The same refusal is harmless here because TMDB only enriches, so the add-on's title remains.
  const AddonSeriesEpisodesRef got = episodes();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->bySeason.at(1)[0].name, "Addon one");
}

}  // namespace
}  // namespace ombrix
