// IPTV collections: pages matched against a real local catalogue from the
// local catalogue add-ons (the own one is read further on, a foreign one
// never), their failures, the scope without sources, and which collections
// the home feed keeps.
#include "providers/iptv_collection_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/collections/iptv_collection_localization.h"
#include "core/home/home_sections.h"
#include "data/local/app_database.h"
#include "providers/collection_catalogue_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/iptv_collection_world.h"
#include "support/local_subtitle_addons.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;

using World = test::IptvCollectionWorld;

// Each test calls open() to get a container and then loads pages through page(). The World holds
// the collections, the add-ons and the container, and outlives single open() and close() rounds
// within one test.
class IptvCollections : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    signUp("iptv-collections@example.com");
    world = std::make_unique<World>();
    // A collection is asked for as section and name, so "own" in section "s" is requested as
    // "s:own". Its catalogues are written as add-on, type and catalogue; the "own" add-on logs its
    // calls under "catalogue", the other one under "foreign".
    world->config.collections = {
        World::collection("own", "s", {"own/movie/comedy"}),
        World::collection("foreign", "s", {"foreign/movie/comedy"}),
        World::collection("mixed", "s", {"own/movie/broken", "own/movie/comedy"}),
        World::collection("broken", "t", {"own/movie/broken", "foreign/movie/broken"}),
        World::collection("both", "t", {"own/movie/comedy", "own/series/comedy"}),
    };
  }
  void TearDown() override {
    // The world goes first, so that its container is gone before the backend fixture beneath it is
    // torn down.
    world.reset();
    BackendTest::TearDown();
  }
  void open(std::vector<Source> sources = {World::source("s1")},
            std::vector<std::string> hidden = {}) {
    world->open({standinClientOverride()}, std::move(sources), std::move(hidden));
    // World owns the container; this borrowed pointer has to be taken again after each open.
    container = world->container.get();
  }
  void close() { world->close(); }
  void seed(const std::vector<int64_t>& ids, const std::string& type = "movie") {
    world->seed(ids, type);
  }
  IptvCollectionPage page(IptvCollectionPageRequest request) { return world->page(request); }
  IptvCollectionPage page(const std::string& id, int64_t size = 60) {
    return page(IptvCollectionPageRequest{id, 0, size, std::nullopt});
  }
  std::vector<std::string> calls(const std::string& addon) { return world->calls(addon); }
  test::LocalSubtitleAddons& addons() { return world->addons; }

  std::unique_ptr<World> world;
  state::ProviderContainer* container = nullptr;
};

TEST_F(IptvCollections, OwnCataloguesAreReadFurtherUntilSomethingMatchesForeignOnesNever) {
  // Three made-up items per page, numbered from the skip (TMDB 500000 + n).
  struct Case {
    std::string collection;
    int64_t count;
    std::vector<int64_t> present;
    int64_t total;
    std::vector<std::string> ownCalls, foreignCalls;
  };
  // The skip grows by 100 even though a page here holds three items at most, and the search gives
  // up after the request at 500, six in all.
  const std::vector<std::string> allSkips = {"movie/comedy 0",   "movie/comedy 100",
                                             "movie/comedy 200", "movie/comedy 300",
                                             "movie/comedy 400", "movie/comedy 500"};
  // Skip 200 yields 500200 to 500202, so 500201 is found by the third request. With 500002 present
  // too, the first page already matches, reading stops there and 500201 is never seen, hence a
  // total of 1. An empty page (count 0) ends the search at once, although a title further on would
  // have matched. The foreign catalogue gets a single request even when that matches nothing.
  const std::vector<Case> cases = {
      {"s:own", 3, {500201}, 1, {"movie/comedy 0", "movie/comedy 100", "movie/comedy 200"}, {}},
      {"s:own", 3, {500002, 500201}, 1, {"movie/comedy 0"}, {}},
      {"s:own", 3, {}, 0, allSkips, {}},
      {"s:own", 0, {500201}, 0, {"movie/comedy 0"}, {}},
      {"s:foreign", 3, {500201}, 0, {}, {"movie/comedy 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.collection + " with " + std::to_string(c.present.size()) + " present");
    // Opened and closed for each row, because the expected call lists and the present titles
    // belong to that row alone.
    open();
    seed(c.present);
    addons().scriptCatalogue("catalogue", {{"count", c.count}});
    addons().scriptCatalogue("foreign", {{"count", c.count}});
    const IptvCollectionPage got = page(c.collection);
    EXPECT_EQ(got.total, c.total);
    EXPECT_EQ(calls("catalogue"), c.ownCalls);
    EXPECT_EQ(calls("foreign"), c.foreignCalls);
    // A page carries the signature of the scope it was matched in, which has to agree with what
    // the scope cell reports for the same container.
    EXPECT_EQ(got.scopeSignature,
              await(container->read(iptvCollectionScopeProvider.future())).signature);
    close();
  }
}

TEST_F(IptvCollections, IdsOfEveryPassCountAndTypesInterleave) {
  open();
  // Films match only from skip 100 on; the series page is asked once more too.
  seed({500100, 500101});
  // 500102 is present as a series only, so the film pass over 500100 to 500102 still counts two
  // films.
  seed({500102}, "series");
  addons().scriptCatalogue("catalogue", {{"count", 3}});
  const IptvCollectionPage films = page({"t:both", 0, 60, std::string("movie")});
  EXPECT_EQ(films.total, 2);
  EXPECT_EQ(calls("catalogue"), (std::vector<std::string>{"movie/comedy 0", "movie/comedy 100"}))
      << "a film request leaves the series catalogue alone";
  const IptvCollectionPage both = page("t:both");
  EXPECT_EQ(both.total, 3);
  ASSERT_EQ(both.items.size(), 3u);
  // Two films and one series alternate by type. Plain concatenation of the two catalogues would
  // put the series last.
  EXPECT_EQ(both.items[0].type, "movie");
  EXPECT_EQ(both.items[1].type, "series");
  EXPECT_EQ(both.items[2].type, "movie");
}

TEST_F(IptvCollections, AFailingCatalogueIsAbsorbedUnlessNothingMatches) {
  open();
  seed({500000});
  addons().scriptCatalogue("catalogue", {{"count", 3}});
  addons().scriptCatalogue("foreign", {{"count", 3}});
  // The broken catalogue is listed first in this collection, so its failure must not keep the
  // comedy catalogue after it from being read.
  EXPECT_EQ(page("s:mixed").total, 1) << "the comedy page beside the broken one";

  const IptvCollectionPageRequest broken{"t:broken", 0, 60, std::nullopt};
  // The subscription keeps this cell in use, so the error state read after the throw belongs to
  // the same failed load.
  world->subscriptions.push_back(
      container->listen(iptvCollectionPageProvider(broken), [](const auto&) {}));
  EXPECT_THROW(await(container->read(iptvCollectionPageProvider(broken).future())), std::exception);
  EXPECT_TRUE(container->read(iptvCollectionPageProvider(broken)).hasError());
  // This log also holds the calls made for "s:mixed" above, so the test looks for one absent entry
  // instead of comparing the whole list. The foreign log has calls from "t:broken" alone and can
  // be compared exactly.
  std::vector<std::string> own = calls("catalogue");
  EXPECT_TRUE(std::find(own.begin(), own.end(), "movie/broken 100") == own.end())
      << "a failed catalogue is not read further";
  EXPECT_EQ(calls("foreign"), (std::vector<std::string>{"movie/broken 0"}));
}

TEST_F(IptvCollections, WithoutActiveSourcesPagesAreEmptyAndNoAddOnIsAsked) {
  // The only source is inactive, which leaves the scope without sources.
  open({World::source("s1", false)});
  addons().scriptCatalogue("catalogue", {{"count", 3}});
  const IptvCollectionPage got = page("s:own");
  EXPECT_EQ(got.total, 0);
  EXPECT_TRUE(got.items.empty());
  EXPECT_FALSE(got.hasMore);
  EXPECT_TRUE(calls("catalogue").empty());
  // An unknown collection id gives an empty page, not an exception.
  EXPECT_EQ(page("no:such").total, 0);
}

TEST_F(IptvCollections, PageSizesAreClampedAndANegativePageReadsTheStart) {
  open();
  seed({500000, 500001, 500002});
  addons().scriptCatalogue("catalogue", {{"count", 3}});
  struct Case {
    int64_t pageNumber, size;
    size_t items;
    bool hasMore;
  };
  // Size 0 is read as 1, and page -1 as page 0. Page 1 of size 2 starts at the third title, so one
  // item is left and nothing follows. The row with 500 shows that an oversized request still
  // works; three titles are too few to reveal the upper limit.
  for (const Case& c :
       std::vector<Case>{{0, 0, 1, true}, {-1, 2, 2, true}, {0, 500, 3, false}, {1, 2, 1, false}}) {
    const IptvCollectionPage got = page({"s:own", c.pageNumber, c.size, std::nullopt});
    EXPECT_EQ(got.items.size(), c.items) << c.pageNumber << " " << c.size;
    EXPECT_EQ(got.hasMore, c.hasMore) << c.pageNumber << " " << c.size;
    EXPECT_EQ(got.total, 3);
  }
  // Equal requests share one cell; a missing type differs from an empty one.
  const IptvCollectionPageRequest a{"s:own", 0, 5, std::nullopt};
  const IptvCollectionPageRequest b{"s:own", 0, 5, std::string()};
  // The preview asks for page 0 with five items and no type. A request built by hand with those
  // values has to hash alike, or a hashed lookup would miss the cell that already exists.
  EXPECT_EQ(std::hash<IptvCollectionPageRequest>()(a),
            std::hash<IptvCollectionPageRequest>()(iptvCollectionPreviewRequest("s:own")));
  EXPECT_NE(a, b);
  // All four page shapes above are cut from the same add-on answer, so paging costs no further
  // request.
  EXPECT_EQ(calls("catalogue").size(), 1u) << "the add-on page is cached";
}

TEST_F(IptvCollections, HomeKeepsVisibleCollectionsUntilTheirPreviewIsKnownEmpty) {
  // Replaces the list from SetUp before open() builds the container.
  world->config.collections = {World::collection("one", "s", {"own/movie/comedy"}),
                               World::collection("two", "hidden", {"own/movie/comedy"}),
                               World::collection("none", "s", {"foreign/movie/comedy"})};
  open({World::source("s1")}, {catalogueHomeSectionId("hidden")});
  seed({500000});
  addons().scriptCatalogue("catalogue", {{"count", 3}});
  // The foreign catalogue answers late, and with nothing.
  addons().scriptCatalogue("foreign", {{"count", 0}, {"delayMs", 300}});
  std::vector<std::vector<std::string>> seen;
  world->subscriptions.push_back(container->listen(
      visibleHomeIptvCollectionsProvider,
      [&](const std::vector<IptvCollectionDefinition>& v) {
        std::vector<std::string> ids;
        for (const auto& d : v) ids.push_back(d.id);
        // Repeated equal lists are dropped, so seen holds changes only.
        if (seen.empty() || seen.back() != ids) seen.push_back(ids);
      },
      true));
  // "hidden:two" is missing from the start, because a hidden section is left out without waiting
  // for any preview.
  const std::vector<std::string> unknown{"s:one", "s:none"};
  ASSERT_TRUE(test::processEventsUntil([&] { return !seen.empty() && seen.back() == unknown; }))
      << "a collection whose preview is not known yet is shown";
  // Once the foreign answer arrives, "s:none" is known to be empty and leaves the list, while
  // "s:one" with its one match stays.
  ASSERT_TRUE(
      test::processEventsUntil([&] { return seen.back() == std::vector<std::string>{"s:one"}; }));
  EXPECT_EQ(seen.back(), (std::vector<std::string>{"s:one"}));
  EXPECT_EQ(container->read(iptvCollectionPreviewProvider("s:one"))->total, 1);
  // The hidden section's collection still opens by its route.
  EXPECT_EQ(page("hidden:two").total, 1);
  // "s:one" and "hidden:two" draw on the same comedy catalogue, so one request serves both the
  // preview and the page opened by route.
  EXPECT_EQ(calls("catalogue").size(), 1u) << "hidden collections start no page of their own";
}

TEST(IptvCollectionLabels, TitleThenBuiltInIdThenGenres) {
  const auto l10n = lookupAppLocalizations({"en", ""});
  struct Case {
    std::string id, title, label;
  };
  // A title wins even over a known id, as the last row shows. The definitions carry nothing but id
  // and title, so "s:x", which is no built-in id, falls through to the general word "Genres".
  for (const Case& c : std::vector<Case>{{"genre-comedy", "", "Comedy"},
                                         {"mood-laugh", "", "Have a laugh"},
                                         {"s:x", "", "Genres"},
                                         {"genre-comedy", "Laughs", "Laughs"}}) {
    IptvCollectionDefinition d;
    d.id = c.id;
    d.title = c.title;
    EXPECT_EQ(iptvCollectionLabel(d, *l10n).toStdString(), c.label) << c.id;
  }
  EXPECT_EQ(iptvCollectionGroupLabel(IptvCollectionGroup::moods, *l10n).toStdString(), "Moods");
}

}  // namespace
}  // namespace ombrix
