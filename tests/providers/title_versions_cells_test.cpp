/*
 * Checks how the copies of one title across sources, and an add-on's streams, are gathered into
 * lists of versions. VersionsFixture sets up the sources, the hidden category and a scripted
 * add-on; a test stores rows per source and then reads the same title through three providers. The
 * title page lists the other local copies, the merged list adds the add-on's streams after them,
 * and the player's list also puts the playing row first. Sign-in state is process-wide, so the
 * fixture resets it on both ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/preferences/token_storage.h"
#include "data/local/repositories/local_category_repository.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/player_quality_variants_cells.h"
#include "providers/stand_in_cells.h"
#include "providers/title_versions_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/addon_stream_script.h"
#include "support/app_database_override.h"
#include "support/debug_lines.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

// Every copy shares the clean name "Coast Road" and the year 2011; the raw name and the quality
// differ. Copies match by TMDB id, or by name and year when `tmdbId` is passed as nullopt.
LocalChannelsRowPatch titleCopyRow(const std::string& id, const std::string& source,
                                   const std::string& quality,
                                   std::optional<int64_t> tmdbId = 603) {
  LocalChannelsRowPatch row = LocalChannelsRowPatch::insert(
      id, source, id, "movie", "Coast Road " + quality, "Coast Road", 0);
  row.quality = quality;
  if (tmdbId) row.tmdbId = *tmdbId;
  row.year = 2011;
  row.streamUrl = "http://panel.test/" + id;
  return row;
}

// One episode row of an M3U series spelled out per episode.
LocalChannelsRowPatch m3uEpisodeRow(const std::string& id, const std::string& source,
                                    const std::string& raw, std::string quality, int64_t order) {
  // Every episode has the same clean name and TMDB id. The season, the episode and a language mark
  // such as "VF" stand in `raw` alone, so a grouping by episode or language has to read them from
  // there.
  LocalChannelsRowPatch row =
      LocalChannelsRowPatch::insert(id, source, id, "series", raw, "Harbour Lights", order);
  row.quality = std::move(quality);
  row.tmdbId = 1399;
  row.streamUrl = "http://playlist.test/" + id + ".mp4";
  return row;
}

std::vector<std::string> idsOfVersions(const std::vector<QualityVariant>& versions) {
  std::vector<std::string> ids;
  ids.reserve(versions.size());
  for (const QualityVariant& v : versions) ids.push_back(v.channelId);
  return ids;
}

// Four active sources, a hidden category "Adult" whose only item is
// film-d, and a scripted add-on with one stream of the title.
struct VersionsFixture {
  test::TempDir dir;
  std::shared_ptr<test::AddonStreamScript> addons = std::make_shared<test::AddonStreamScript>();
  std::unique_ptr<state::ProviderContainer> container;

  // film-d is hidden by its id here, while the "Adult" category is hidden by name further down.
  // The two sets are separate overrides, and neither is derived from the other.
  explicit VersionsFixture(std::set<std::string> hiddenIds = {"film-d"}) {
    // Signed out: a TMDB resolution through the backend finds nothing.
    TokenStorage::resetForTesting();
    // In-memory stores keep the tests away from the platform's real settings and secure storage.
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
    // The overrides share the script object, so a test can still change an answer, such as
    // `streamFailure`, after the container is built.
    std::vector<state::ProviderOverride> overrides = test::addonStreamOverrides(addons);
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(currentProfileProvider.overrideWith(
        [](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{"p1"}; }));
    overrides.push_back(
        sourcesProvider.overrideWith([](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
          // s5 is listed without isActive, which makes it the inactive source. film-e is stored
          // there to show that being in the list is not enough.
          co_return ProfileScopedList<Source>(
              std::nullopt,
              std::vector<Source>{Source{.id = "s1", .name = "Home", .isActive = true},
                                  Source{.id = "s2", .name = "Plus", .isActive = true},
                                  Source{.id = "s3", .name = "Max", .isActive = true},
                                  Source{.id = "s4", .name = "Kin", .isActive = true},
                                  Source{.id = "s5", .name = "Off"}});
        }));
    overrides.push_back(hiddenChannelIdsProvider.overrideWithData(
        std::make_shared<const std::set<std::string>>(std::move(hiddenIds))));
    // This filters category labels, not items: film-b is in "Films" and in an "Adult" category of
    // s2, stays visible, and shows "Films" alone.
    overrides.push_back(hiddenCategoryNamesProvider.overrideWithData({"Adult"}));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // An add-on lookup takes two steps: TMDB id and type give the IMDb id, then IMDb id and type
    // give the streams. Both tables have to hold an entry for the stream to be found.
    addons->imdbIds[{603, "movie"}] = "tt0603";
    addons->streams[{"tt0603", "movie"}] = {
        test::addonStream("inst-1", "Streams", "https://streams.test/a.mkv", "[RD] Film 4K",
                          "2160p HDR10 Dolby Vision Atmos")};
  }
  // The container is disposed before the token storage is reset, so no cell still at work meets an
  // unconfigured storage.
  ~VersionsFixture() {
    await(container->dispose());
    TokenStorage::resetForTesting();
  }

  // A source's rows go in together: each test calls this once per source, so none depends on a
  // second call adding to the first.
  void store(std::vector<LocalChannelsRowPatch> rows, const std::string& source) {
    await(container->read(localChannelRepositoryProvider)->diffApply(std::move(rows), source));
  }
  // `category` is the id that the links refer to and `name` is the label shown. The category is
  // stored before the links that point at it.
  void categorize(const std::string& source, const std::string& category, const std::string& name,
                  const std::vector<std::string>& items) {
    auto repo = container->read(localCategoryRepositoryProvider);
    await(repo->bulkUpsert({LocalCategoriesRowPatch::insert(category, source, name, "movie")}));
    std::vector<LocalChannelCategoriesRowPatch> links;
    links.reserve(items.size());
    for (const std::string& item : items) {
      links.push_back(LocalChannelCategoriesRowPatch::insert(item, category));
    }
    await(repo->addCategoryLinks(std::move(links)));
  }
  // Five copies of one film, one per source, each for a different rule: film-a is the title
  // opened, film-b has a shown and a hidden category, film-c has none, film-d is hidden and film-e
  // lies in the inactive source.
  void storeFilmCopies() {
    store({titleCopyRow("film-a", "s1", "720p")}, "s1");
    store({titleCopyRow("film-b", "s2", "1080p")}, "s2");
    store({titleCopyRow("film-c", "s3", "SD")}, "s3");
    store({titleCopyRow("film-d", "s4", "4K")}, "s4");
    store({titleCopyRow("film-e", "s5", "HEVC")}, "s5");
    categorize("s2", "c-films", "Films", {"film-b"});
    categorize("s2", "c-adult-2", "Adult", {"film-b"});
    categorize("s4", "c-adult", "Adult", {"film-d"});
    categorize("s1", "c-new", "New", {"film-a"});
  }
  ChannelQualityVariants titlePage(const std::string& id) {
    return await(container->read(channelQualityVariantsProvider(id).future()));
  }
  ChannelQualityVariants merged(const std::string& id) {
    return await(container->read(mergedQualityVariantsProvider(id).future()));
  }
  // Returns a bare list: the page's own categories and raw name, which the other two reads carry,
  // have no place in the player.
  std::vector<QualityVariant> player(const std::string& id) {
    return await(container->read(playerQualityVariantsProvider(id).future()));
  }
};

TEST(TitleVersionsCells, AFilmInThreeSourcesListsTheOtherCopiesOnTheTitlePageAndInThePlayer) {
  VersionsFixture f;
  f.storeFilmCopies();

  const ChannelQualityVariants page = f.titlePage("film-a");
  // The row that was asked for isn't among its own variants.
  EXPECT_EQ(idsOfVersions(page.variants), (std::vector<std::string>{"film-b", "film-c"}))
      << "the hidden copy (film-d) and the inactive source's copy are left out";
  ASSERT_EQ(page.variants.size(), 2u);
  EXPECT_EQ(page.variants[0].sourceName, "Plus");
  EXPECT_EQ(page.variants[0].quality, "1080p");
  EXPECT_EQ(page.variants[0].name, "Coast Road");
  EXPECT_EQ(page.variants[0].categoryNames, (std::vector<std::string>{"Films"}));
  EXPECT_EQ(page.categoryNames, (std::vector<std::string>{"New"}));
  EXPECT_EQ(page.rawName, "Coast Road 720p");

  const ChannelQualityVariants merged = f.merged("film-a");
  EXPECT_EQ(
      idsOfVersions(merged.variants),
      (std::vector<std::string>{"film-b", "film-c", "stremio:inst-1:https://streams.test/a.mkv"}));
  // The label is put together from the quality marks in the stream's texts: 4K, Dolby Vision as
  // DV, HDR10 as HDR, and Atmos. The stream's own title "[RD] Film 4K" isn't shown as it stands.
  EXPECT_EQ(merged.variants.back().name, "4K DV · DV · HDR · Atmos");

  const std::vector<QualityVariant> player = f.player("film-a");
  // The playing copy leads, then the merged list follows in the same order: three local copies and
  // one stream make four.
  EXPECT_EQ(idsOfVersions(player),
            (std::vector<std::string>{"film-a", "film-b", "film-c",
                                      "stremio:inst-1:https://streams.test/a.mkv"}));
  ASSERT_EQ(player.size(), 4u);
  EXPECT_TRUE(player[1].categoryNames.empty()) << "the player's lists carry no category names";
  EXPECT_EQ(player[1].sourceName, "Plus");

  // The hidden copy itself plays: it stays, first, and the others follow.
  EXPECT_EQ(idsOfVersions(f.player("film-d")),
            (std::vector<std::string>{"film-d", "film-a", "film-b", "film-c",
                                      "stremio:inst-1:https://streams.test/a.mkv"}));
}

// film-e has matching copies in active sources, yet gives nothing, as its own source is off.
// Neither case is an error, and the player doesn't even list the row itself.
TEST(TitleVersionsCells, MissingRowsAndInactiveSourcesGiveTheEmptyValue) {
  VersionsFixture f;
  f.storeFilmCopies();
  EXPECT_EQ(f.titlePage("nothing"), ChannelQualityVariants{});
  EXPECT_EQ(f.titlePage("film-e"), ChannelQualityVariants{});
  EXPECT_TRUE(f.player("film-e").empty());
}

// Seven episode rows come down to three groups: s1 in 1080p, s2 in 720p, and s2 in 720p with "VF".
// The page stands for the first, which leaves two variants.
TEST(TitleVersionsCells, AnM3uSeriesStoredPerEpisodeGivesOneVersionPerSourceQualityAndLanguage) {
  VersionsFixture f;
  f.store({m3uEpisodeRow("a1", "s1", "Harbour Lights S01E01", "1080p", 0),
           m3uEpisodeRow("a2", "s1", "Harbour Lights S01E02", "1080p", 1),
           m3uEpisodeRow("a3", "s1", "Harbour Lights S01E03", "1080p", 2)},
          "s1");
  f.store({m3uEpisodeRow("b1", "s2", "Harbour Lights S01E01", "720p", 0),
           m3uEpisodeRow("b2", "s2", "Harbour Lights S01E02", "720p", 1),
           m3uEpisodeRow("v1", "s2", "Harbour Lights VF S01E01", "720p", 2),
           m3uEpisodeRow("v2", "s2", "Harbour Lights VF S01E02", "720p", 3)},
          "s2");

  const ChannelQualityVariants page = f.titlePage("a1");
  ASSERT_EQ(page.variants.size(), 2u) << "s2 720p and s2 720p VF; s1's other episodes fold in";
  EXPECT_EQ(page.variants[0].sourceId, "s2");
  EXPECT_EQ(page.variants[0].languageTag, std::nullopt);
  EXPECT_EQ(page.variants[1].languageTag, "VF");
  EXPECT_TRUE(page.variants[0].isM3uSeriesEpisode);

  // While S01E02 plays, the player offers S01E02 of the other copies only.
  std::vector<std::string> ids = idsOfVersions(f.player("a2"));
  // Just the first place is fixed by this check. The ids are sorted before the full comparison, so
  // the order of b2 and v2 stays open. b1 and v1 are missing because they are S01E01.
  EXPECT_EQ(ids.front(), "a2");
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"a2", "b2", "v2"}));
}

// An add-on lookup is an extra: when it can't start or fails, the merged list and the player's
// list still hold the local copies, and one debug line gives the reason.
TEST(TitleVersionsCells, AddonLookupsThatGiveNothingOrFailKeepTheCopiesAndSayWhy) {
  struct Case {
    const char* what;
    std::optional<int64_t> tmdbId;
    std::string streamFailure;
    const char* line;
  } cases[] = {
      {"no TMDB id anywhere", std::nullopt, "",
       "[stremio-merge] channelId=film-a has no tmdbId, skipping Stremio lookup"},
      {"the streams fail", 603, "add-on down",
       "[stremio-merge] failed for channelId=film-a type=movie: add-on down"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VersionsFixture f;
    // An empty text means that the scripted add-on doesn't fail, so the first case ends at the
    // missing TMDB id.
    f.addons->streamFailure = c.streamFailure;
    // The title row and its copy carry no TMDB id: the copy matches by name
    // and year, and no source resolves one (no backend answers).
    f.store({titleCopyRow("film-a", "s1", "720p", c.tmdbId)}, "s1");
    f.store({titleCopyRow("film-b", "s2", "1080p", c.tmdbId)}, "s2");
    // Capturing begins after the rows are stored and before the first read, so the lines belong to
    // the lookups.
    test::DebugLines lines;
    EXPECT_EQ(idsOfVersions(f.merged("film-a").variants), (std::vector<std::string>{"film-b"}));
    // Counted before the player's list is read, so exactly one line must come from the merged read
    // by itself.
    EXPECT_EQ(lines.starting(c.line).size(), 1u);
    EXPECT_EQ(idsOfVersions(f.player("film-a")), (std::vector<std::string>{"film-a", "film-b"}));
  }
}

// "tmdb:603" has no local row and doesn't say whether it is a film or a series, which is why both
// types are asked, series first.
TEST(TitleVersionsCells, ATmdbIdWithoutARowTakesItsFirstFilmCopyAndAsksSeriesThenFilm) {
  VersionsFixture f;
  f.storeFilmCopies();
  // The fixture maps 603 to an IMDb id for films alone. With this entry the series question
  // reaches the add-on as well; it has no streams under that type, and the film question then
  // finds one.
  f.addons->imdbIds[{603, "series"}] = "tt0603";
  const ChannelQualityVariants merged = f.merged("tmdb:603");
  EXPECT_EQ(f.addons->asked, (std::vector<std::pair<std::string, std::string>>{
                                 {"tt0603", "series"}, {"tt0603", "movie"}}));
  ASSERT_FALSE(merged.variants.empty());
  EXPECT_TRUE(merged.variants.back().isAddon());
  // Of the five copies film-d is hidden and film-e inactive. One of the remaining three stands for
  // the title, so two copies and one stream are left.
  EXPECT_EQ(merged.variants.size(), 3u) << "two copies besides the one standing for the title";
}

}  // namespace
}  // namespace ombrix
