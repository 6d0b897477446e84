// The add-on catalogue cells over a real database, the local add-ons of
// tools/stremio-subtitle-addon and a fake clock for the caches: rails and
// their 24-hour cache, the live categories, catalogue pages, genre pages
// with the backend's relevance, and title metadata with its 30-day cache.
#include <gtest/gtest.h>

#include "backend/routes.h"
#include "core/stremio/stremio_addon_client.h"
#include "providers/profile_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_catalog_cells.h"
#include "providers/stremio_genre_filter_cells.h"
#include "providers/stremio_live_cells.h"
#include "support/addon_catalogue_world.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

// Reads the add-on catalogue cells and tells cached answers from fetched ones by counting the
// requests the local add-ons received. A world of add-ons and a fake clock outlives the
// containers; open replaces the container with one for the given add-ons, and moving the clock
// ages the caches. The second fixture adds the backend, whose release dates and popularity can
// rank or drop genre titles. Its pages run inside a provider made for the tests, because the genre
// filter needs a Ref, and each page hands its result to the next.
constexpr const char* kRailsAddon = "org.ombrix.test.rails";

class StremioCatalogCells : public ::testing::Test {
 protected:
  // The old container is closed first, so two of them never work on the world at the same time.
  void open(std::vector<StremioAddonEntry> enabled) {
    close();
    container = std::make_unique<state::ProviderContainer>(world.overrides(std::move(enabled)));
  }
  // May run with nothing open: open calls it before the first container exists, and TearDown calls
  // it again at the end.
  void close() {
    if (container) await(container->dispose());
    container.reset();
  }
  void TearDown() override { close(); }

  // The home flag picks between two provider families. They are separate cells, so a value held by
  // one is not held by the other.
  std::vector<StremioCatalogRail> rails(const std::string& type, bool home = false) {
    return await(container->read(
        (home ? stremioHomeCatalogsProvider(type) : stremioCatalogsProvider(type)).future()));
  }
  static std::vector<std::string> titles(const std::vector<StremioCatalogRail>& list) {
    std::vector<std::string> out;
    for (const auto& rail : list) out.push_back(rail.title);
    return out;
  }
  // The add-on records each catalogue request as type and catalogue id, such as "movie/home".
  size_t requestsOf(const std::string& addon, const std::string& key) {
    const nlohmann::json seen = world.addons.catalogueRequests(addon);
    return static_cast<size_t>(std::count(seen.begin(), seen.end(), key));
  }

  // Declared before the container, which uses it, and so destroyed after it.
  AddonCatalogueWorld world;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(StremioCatalogCells, RailsKeepAddonThenManifestOrderWhateverTheReplyTiming) {
  // "railslate" answers 300 ms after the others; "searchbroken" fails its
  // catalogue; "collections" is collections-only; "subs" has no catalogues.
  open({world.entry("railslate", 0), world.entry("rails", 1), world.entry("searchbroken", 2),
        world.entry("collections", 3), world.entry("subs", 4)});
  const auto all = rails("movie");
  // "Late" comes first although its answer arrives last, because its add-on was given first. The
  // failing add-on and the two without usable catalogues add no rail and do not disturb the
  // others.
  EXPECT_EQ(titles(all),
            (std::vector<std::string>{"Late", "Home picks", "Tab picks", "both", "Pages"}));
  ASSERT_EQ(all.size(), 5u);
  // Index 0 is the late add-on's rail, so the rails of this add-on start at 1.
  EXPECT_EQ(all[1].addonId, kRailsAddon);
  EXPECT_EQ(all[1].installationId, "inst-rails");
  // The route names add-on, type and catalogue, and adds the installation as a query.
  EXPECT_EQ(all[1].catalogRoute(),
            "/stremio-catalog/org.ombrix.test.rails/movie/home?installation=inst-rails");
  // showInHome true: home only; false: tabs only; absent: both.
  EXPECT_TRUE(all[1].showInHome);
  EXPECT_FALSE(all[1].showInCatalogue);
  EXPECT_FALSE(all[2].showInHome);
  EXPECT_TRUE(all[2].showInCatalogue);
  EXPECT_TRUE(all[3].showInHome);
  EXPECT_TRUE(all[3].showInCatalogue);
  // Only a catalogue that can page has this set, which decides whether a later page is asked for
  // at all.
  EXPECT_FALSE(all[1].pages);
  EXPECT_TRUE(all[4].pages);

  // The home family reads the rows the full family stored: same items, no request.
  const auto home = rails("movie", true);
  // "Tab picks" is missing because its showInHome is false.
  EXPECT_EQ(titles(home), (std::vector<std::string>{"Late", "Home picks", "both", "Pages"}));
  EXPECT_EQ(home[1].previews, all[1].previews);
  // One request after both families were read, so the second family took its items from the stored
  // row.
  EXPECT_EQ(requestsOf("rails", "movie/home"), 1u);
  EXPECT_EQ(home[1].previews.at(0).tmdbId, 11);
  EXPECT_EQ(home[1].previews.at(0).genres, (std::vector<std::string>{"Science Fiction"}));
}

TEST_F(StremioCatalogCells, EmptyAnswersAreCachedForExactlyADay) {
  // Two movie catalogues ("top", "comedy") answer; "broken" fails and is
  // never stored.
  open({world.entry("foreign")});
  world.addons.scriptCatalogue("foreign", {{"count", 0}});
  // A catalogue that answers without items gives no rail, but its answer is stored all the same.
  EXPECT_TRUE(rails("movie").empty());
  // One for each of the two catalogues that answer.
  EXPECT_EQ(world.addons.catalogueStats("foreign")["requests"], 2);

  // Invalidating throws away the cell's own value, so only a stored row can still spare a request.
  const auto again = [&] {
    container->invalidate(stremioCatalogsProvider("movie"));
    return rails("movie");
  };
  // Exactly 24 hours is still fresh; the single second added further down is what makes the rows
  // expire.
  world.clock.advance(std::chrono::hours(24));
  EXPECT_TRUE(again().empty());
  EXPECT_EQ(world.addons.catalogueStats("foreign")["requests"], 2) << "a row 24 h old is fresh";

  world.addons.scriptCatalogue("foreign", {{"count", 3}});
  world.clock.advance(std::chrono::seconds(1));
  const auto filled = again();
  // Scripting the add-on starts its count again. The 2 here are new requests, as the three items
  // of the new script confirm.
  EXPECT_EQ(world.addons.catalogueStats("foreign")["requests"], 2);
  ASSERT_EQ(filled.size(), 2u);
  EXPECT_EQ(filled[0].title, "top") << "a catalogue without a name is titled by its id";
  EXPECT_EQ(filled[1].title, "comedy");
  EXPECT_EQ(filled[0].previews.size(), 3u);
}

TEST_F(StremioCatalogCells, LiveRailsBecomeNumberedCategoriesAndAnIdentityMap) {
  open({world.entry("rails")});
  const auto categories = await(container->read(stremioLiveCatalogueProvider.future()));
  ASSERT_EQ(categories.size(), 2u) << "a rail of empty ids gives no category";
  // The id joins a fixed prefix, the add-on id, the type and the catalogue id. The channels'
  // sourceId stops after the add-on id, so it is the same for each catalogue of one add-on.
  EXPECT_EQ(categories[0].id, "stremio-live:org.ombrix.test.rails:tv:news");
  // The numbers start at 1,000,000 and rise by one for each category.
  EXPECT_EQ(categories[0].displayOrder, 1'000'000);
  EXPECT_EQ(categories[1].id, "stremio-live:org.ombrix.test.rails:live:feeds");
  EXPECT_EQ(categories[1].displayOrder, 1'000'001);
  EXPECT_EQ(categories[0].channelCount, 2);
  const Channel& news = *categories[0].channels[0];
  EXPECT_EQ(news.id, "ch-news");
  EXPECT_EQ(news.sourceId, "stremio-live:org.ombrix.test.rails");
  EXPECT_EQ(news.type, "live");
  EXPECT_EQ(news.groupTitle, "News");
  // The add-on's one picture serves as both logo and cover.
  EXPECT_EQ(news.logoUrl, "https://img.example/news.png");
  EXPECT_EQ(news.coverUrl, "https://img.example/news.png");
  EXPECT_EQ(categories[0].channels[1]->logoUrl, "https://img.example/shared.png");

  const auto identities = await(container->read(stremioLiveChannelsByIdentityProvider.future()));
  ASSERT_EQ(identities->size(), 2u);
  // A key pairs the source id with the channel id and leaves the category out, so a channel listed
  // in several catalogues of one add-on takes a single entry.
  EXPECT_EQ(identities->at({"stremio-live:org.ombrix.test.rails", "ch-shared"}).name, "Shared");

  // Rails read again from the cache give the same categories: no news for watchers.
  int changes = 0;
  // Listening starts once the categories have settled, so the first load is not counted as a
  // change.
  auto subscription =
      container->listen(stremioLiveCatalogueProvider, [&](const auto&) { ++changes; });
  // Only the tv rails are invalidated. The categories depend on them and are worked out again, but
  // an equal result must not be reported.
  container->invalidate(stremioCatalogsProvider("tv"));
  await(container->read(stremioCatalogsProvider("tv").future()));
  EXPECT_EQ(changes, 0);
}

TEST_F(StremioCatalogCells, CataloguePagesAskOncePerKeyAndOnlyPagingCataloguesPage) {
  open({world.entry("search"), world.entry("rails")});
  // Without an installation the add-on id alone selects the add-on; with one, the installation has
  // to match too.
  const auto page = [&](const std::string& addon, const std::string& catalogue, int64_t skip,
                        std::optional<std::string> installation = std::nullopt) {
    return await(container->read(
        stremioCatalogPageProvider(
            StremioCatalogPageRequest{addon, installation, "movie", catalogue, skip})
            .future()));
  };
  const auto first = page("org.ombrix.test.search", "rails", 0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]->id, "imdb:tt0000601");
  // This catalogue does not page, so any skip above 0 gives an empty page without a request.
  EXPECT_TRUE(page("org.ombrix.test.search", "rails", 1).empty());
  EXPECT_EQ(page("org.ombrix.test.search", "rails", 0).size(), 1u);
  EXPECT_EQ(requestsOf("search", "movie/rails"), 1u) << "no skip: exactly one request";

  const auto mapped = page(kRailsAddon, "home", 0, "inst-rails");
  ASSERT_EQ(mapped.size(), 2u);
  // The prefix of a mapped id shows where it comes from: "tmdb:" here, "imdb:" for the tt id
  // above, and "stremio:" with the add-on id for an item known only to its add-on.
  EXPECT_EQ(mapped[0]->id, "tmdb:11");
  EXPECT_EQ(mapped[0]->tmdbRating, 7.5);
  EXPECT_EQ(mapped[0]->tmdbYear, 2019);
  EXPECT_EQ(mapped[1]->id, "stremio:org.ombrix.test.rails:rl-film");
  // An item with a private id can be looked up only at its own add-on, so the route carries that
  // add-on's id.
  EXPECT_EQ(mapped[1]->detailRoute(), "/stremio-detail/movie/rl-film?addon=org.ombrix.test.rails");
  // The add-on is open as inst-rails, so no add-on matches and the page is empty, not an error.
  EXPECT_TRUE(page(kRailsAddon, "home", 0, "inst-other").empty()) << "another installation";
  EXPECT_EQ(page(kRailsAddon, "pages", 2).size(), 2u) << "a paging catalogue is asked on";
}

TEST_F(StremioCatalogCells, FailingPagesFail) {
  open({world.entry("searchbroken")});
  // The error reaches the reader of a page, while the rails simply leave a failing catalogue out.
  EXPECT_THROW(
      await(container->read(
          stremioCatalogPageProvider(StremioCatalogPageRequest{"org.ombrix.test.searchbroken",
                                                               std::nullopt, "movie", "broken", 0})
              .future())),
      std::exception);
}

TEST_F(StremioCatalogCells, MetadataComesFromTheFirstAnsweringAddonAndStaysThirtyDays) {
  const StremioMetaRequest key{"tt0000001", "movie"};
  open({world.entry("rails"), world.entry("railslate")});
  auto cache = container->read(localStremioMetaCacheRepositoryProvider);
  // Stored at the clock's present time, with a name that neither add-on gives, so the source of
  // each answer can be told from the name.
  await(cache->put("tt0000001", "movie", R"({"meta":{"name":"Cached"}})"));
  world.clock.advance(std::chrono::hours(24 * 29));
  EXPECT_EQ(await(container->read(stremioMetaProvider(key).future()))["meta"]["name"], "Cached");

  // 29 and 2 days make 31, one more than the row may live.
  world.clock.advance(std::chrono::hours(24 * 2));
  // The cell would otherwise keep its value however old the row is, as moving the clock does not
  // make it run again.
  container->invalidate(stremioMetaProvider(key));
  EXPECT_EQ(await(container->read(stremioMetaProvider(key).future()))["meta"]["name"], "From rails")
      << "31 days old: asked again, of the first add-on only";
  // The new answer has replaced the row, so its thirty days start over.
  EXPECT_EQ(nlohmann::json::parse(*await(cache->get("tt0000001", "movie")))["meta"]["name"],
            "From rails");

  // The first meta add-on fails ("catalogue" declares meta it cannot serve).
  await(cache->put("tt0000001", "movie", "{}"));
  // Puts the empty row past its thirty days. A fresh "{}" could be taken for the answer, and the
  // add-ons would not be asked.
  world.clock.advance(std::chrono::hours(24 * 31));
  open({world.entry("catalogue"), world.entry("railslate")});
  // The failure of the first add-on is passed over and the next one is asked, in the order they
  // were opened.
  EXPECT_EQ(await(container->read(stremioMetaProvider(key).future()))["meta"]["name"], "From late");

  // Prefixes: "railslate" takes only "tt" ids; no add-on answers: an empty object.
  EXPECT_EQ(await(container->read(stremioMetaProvider({"rl-film", "movie"}).future())),
            nlohmann::json::object());
}

// One genre page asked from a cell of its own, as the catalogue browser asks
// from its notifier.
struct GenreAsk {
  std::string genre;
  // The whole earlier result is needed: its channels, release details and catalogue offsets all go
  // into the next page. An empty result asks for the first page.
  StremioGenreFilterResult previous;
  int64_t skip = 0;
  bool relevance = false;
};
// The map lives as long as the process and nothing is taken out of it, so numbers go on rising
// from one test to the next.
std::map<int, GenreAsk>& genreAsks() {
  static std::map<int, GenreAsk> asks;
  return asks;
}
// The family's key is a plain number, which spares GenreAsk from having to work as a key. The
// entry must be in the map before the provider is read, since at throws for an unknown number.
const auto genreAskProvider =
    state::FutureProvider<StremioGenreFilterResult>::family<int>([](state::Ref& ref, int n) {
      const GenreAsk ask = genreAsks().at(n);
      return filterStremioCatalogByGenre(ref, "movie", ask.genre, ask.previous.channels,
                                         ask.previous.releaseInfoById, ask.skip, ask.relevance,
                                         ask.previous.catalogueOffsets);
    });

// Genre pages over the add-ons and the stand-in backend's relevance.
class StremioGenreCells : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    const std::string user = signUp("genres@example.com");
    profileId = standin::insertProfile(backend->db(), user, {{"name", "Main"}}, 1000);
    // The path holds the id the backend gave the profile, so it can be built only after the
    // insert.
    metadataPath = "/profiles/" + profileId + "/tmdb/metadata";
  }
  void TearDown() override {
    if (container) await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  // Meant for one call in a test: unlike open in the other fixture, it does not dispose of a
  // container that is already there.
  void open(std::vector<StremioAddonEntry> enabled) {
    auto o = world.overrides(std::move(enabled), false);
    o.push_back(standinClientOverride());
    Profile profile;
    profile.id = profileId;
    profile.name = "Main";
    o.push_back(currentProfileProvider.overrideWithData(profile));
    container = std::make_unique<state::ProviderContainer>(std::move(o));
  }
  StremioGenreFilterResult genrePage(const std::string& genre,
                                     const StremioGenreFilterResult& previous, int64_t skip,
                                     bool relevance) {
    // The size of the map is the next unused number. Each call therefore gets a cell of its own
    // and never a page kept from an earlier call.
    const int n = static_cast<int>(genreAsks().size());
    genreAsks().emplace(n, GenreAsk{genre, previous, skip, relevance});
    return await(container->read(genreAskProvider(n).future()));
  }
  static std::vector<std::string> ids(const StremioGenreFilterResult& result) {
    std::vector<std::string> out;
    for (const auto& c : result.channels) out.push_back(c.id);
    return out;
  }

  AddonCatalogueWorld world;
  std::string profileId;
  std::string metadataPath;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(StremioGenreCells, TwentyItemsMeanMoreAndEachCatalogueKeepsItsOffset) {
  open({world.entry("foreign"), world.entry("rails")});
  // 19 items from this catalogue and one matching rail title add up to 20, and still there is no
  // further page: the limit of twenty applies to a single catalogue's answer, not to the page as a
  // whole.
  world.addons.scriptCatalogue("foreign", {{"count", 19}});
  const auto nineteen = genrePage("Sci-Fi", {}, 0, false);
  EXPECT_FALSE(nineteen.hasMore);
  // The rail item of "Science Fiction" matches; "sci-fi" in lower case does not.
  ASSERT_GE(nineteen.channels.size(), 2u);
  EXPECT_EQ(nineteen.channels.front().id, "tmdb:11") << "dated titles first";
  EXPECT_EQ(nineteen.addedCount, 20);
  const auto nineteenIds = ids(nineteen);
  EXPECT_EQ(
      std::count(nineteenIds.begin(), nineteenIds.end(), "stremio:org.ombrix.test.rails:rl-film"),
      0);
  // The 19 items are numbered from tt1000000, so the highest is tt1000018 and it leads the undated
  // titles.
  EXPECT_EQ(nineteen.channels[1].id, "imdb:tt1000018") << "undated titles by id, descending";

  // Twenty raw items, one repeated: the catalogue's next page starts at 20,
  // while the page added 19 of them and the two rail titles of "Drama".
  world.addons.scriptCatalogue(
      "foreign",
      {{"count", 19}, {"metas", {{{"id", "tt1000000"}, {"type", "movie"}, {"name", "Again"}}}}});
  const auto first = genrePage("Drama", {}, 0, false);
  EXPECT_TRUE(first.hasMore);
  // 19 different items and the two rail titles make 21.
  EXPECT_EQ(first.addedCount, 21);
  // The key joins installation and catalogue id. The repeated item counts towards the offset,
  // because the add-on counts its own raw items; an offset of 19 would fetch the last one again.
  EXPECT_EQ(first.catalogueOffsets.at("inst-foreign:top"), 20);
  world.addons.scriptCatalogue("foreign", {{"count", 20}});
  // The page as a whole skips 21, but this catalogue is asked from its own offset of 20. With 20
  // items it gives tt1000020 to tt1000039, the two ends checked below.
  const auto second = genrePage("Drama", first, first.addedCount, false);
  const auto all = ids(second);
  EXPECT_EQ(std::count(all.begin(), all.end(), "imdb:tt1000020"), 1) << "asked from skip 20";
  EXPECT_EQ(std::count(all.begin(), all.end(), "imdb:tt1000039"), 1);
  EXPECT_EQ(second.addedCount, 20);
  // The result holds the earlier channels as well, so the list grows by the 20 new ones.
  EXPECT_EQ(second.channels.size(), first.channels.size() + 20);
}

TEST_F(StremioGenreCells, RelevanceRanksInTimeAndIsIgnoredAfterItsBudget) {
  open({world.entry("rails")});
  const nlohmann::json future = {
      {"items", {{{"tmdb_id", 11}, {"release_date", "2999-01-01"}, {"popularity", 3.5}}}}};
  backend->script("POST", metadataPath, standin::Fault{.status = 200, .body = future, .times = 1});
  const auto ranked = genrePage("Sci-Fi", {}, 0, true);
  // The add-on's title would be listed without the backend's date, as the late case below shows.
  EXPECT_TRUE(ranked.channels.empty()) << "released in 2999 by the backend: dropped";
  // The last request is the one for the ranking. It holds just the TMDB id and the content type of
  // each title.
  const auto sent = backend->calls().back();
  EXPECT_EQ(nlohmann::json::parse(sent.body)["items"],
            (nlohmann::json{{{"tmdb_id", 11}, {"content_type", "movie"}}}));

  // The same reply, now 300 ms late. Had the filter waited for it, the title would be dropped as
  // before, so its presence below proves that the reply was left out.
  backend->script(
      "POST", metadataPath,
      standin::Fault{
          .status = 200, .body = future, .delay = std::chrono::milliseconds(300), .times = 1});
  const auto late = genrePage("Sci-Fi", {}, 0, true);
  EXPECT_EQ(ids(late), (std::vector<std::string>{"tmdb:11"})) << "ranked without relevance";
}

}  // namespace
}  // namespace ombrix::test
