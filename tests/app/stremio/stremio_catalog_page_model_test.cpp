// The add-on catalogue page's paging over the local add-ons: one request for
// a catalogue without paging, repeated pages, and the retries of a failed page.
#include <gtest/gtest.h>

#include "app/stremio/stremio_catalog_page_model.h"
#include "support/addon_catalogue_world.h"
#include "support/card_cell_overrides.h"

namespace ombrix::test {
namespace {

// Each test calls open() to build the container and then show() to load one page; the container
// has to exist first because show() hands the page a raw pointer to it.
class StremioCatalogPage : public ::testing::Test {
 protected:
  // The quiet card overrides are appended after the world's own, and every override is moved into
  // the container, so open() has to know the enabled add-ons up front.
  void open(std::vector<StremioAddonEntry> enabled) {
    auto overrides = world.overrides(std::move(enabled));
    for (auto& o : quietCardOverrides()) overrides.push_back(std::move(o));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  // The page goes first because it holds a raw pointer to the container; the null check covers a
  // test that ends before open().
  void TearDown() override {
    page.reset();
    if (container) await(container->dispose());
  }
  // Returns with the first load finished. A second call replaces the page, so a reference from an
  // earlier call must not be used afterwards.
  StremioCatalogPageModel& show(const std::string& addon, const std::string& catalogue) {
    CatalogueServices services;
    services.container = container.get();
    page = std::make_unique<StremioCatalogPageModel>(
        services, StremioCatalogPageArgs{addon, std::nullopt, "movie", catalogue, "Title"});
    page->start();
    settle();
    return *page;
  }
  void settle() {
    EXPECT_TRUE(processEventsUntil([&] { return !page->loading(); }));
  }
  // Counts exact matches of the "type/catalogue" key, so a request logged under any other key does
  // not add to the number.
  size_t requestsOf(const std::string& addon, const std::string& key) {
    const nlohmann::json seen = world.addons.catalogueRequests(addon);
    return static_cast<size_t>(std::count(seen.begin(), seen.end(), key));
  }

  AddonCatalogueWorld world;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<StremioCatalogPageModel> page;
};

using PageState = stremio_view::PageState;

TEST_F(StremioCatalogPage, WithoutSkipOneRequestThenTheSecondKeyIsEmpty) {
  open({world.entry("search")});
  StremioCatalogPageModel& p = show("org.ombrix.test.search", "rails");
  EXPECT_EQ(p.state(), PageState::content);
  EXPECT_EQ(p.items().size(), 1u);
  EXPECT_TRUE(p.hasMore());
  p.scrolled(0, true, true);  // a short page on a wide window asks on
  settle();
  EXPECT_FALSE(p.hasMore());
  // The skip equals the one item received so far; the empty second page adds nothing to it.
  EXPECT_EQ(p.nextSkip(), 1);
  // The page asked twice, yet this key was requested once: the follow-up did not repeat the first
  // request.
  EXPECT_EQ(requestsOf("search", "movie/rails"), 1u);
  p.scrolled(0, true, true);
  EXPECT_FALSE(p.loading()) << "paging stopped";
}

TEST_F(StremioCatalogPage, ShortFirstPagesAskOnOnlyOnWideWindowsAndRepeatsEndThePaging) {
  // "foreign": the service's own catalogue add-on is collections-only.
  open({world.entry("foreign")});
  world.addons.scriptCatalogue("foreign", {{"count", 5}});
  StremioCatalogPageModel& p = show("org.ombrix.test.foreign", "top");
  ASSERT_EQ(p.items().size(), 5u);
  p.scrolled(0, true, false);
  EXPECT_FALSE(p.loading()) << "narrow: a page that cannot scroll asks for nothing";
  // Same wide window as the next successful call, but 900 from the end instead of 100, so distance
  // alone holds the load back.
  p.scrolled(900, false, true);
  EXPECT_FALSE(p.loading()) << "far from the end";

  // The next page repeats the first: nothing new, so the paging stops, the
  // skip having moved by the whole page.
  world.addons.scriptCatalogue(
      "foreign", {{"metas", nlohmann::json::parse(R"([{"id":"tt1000000","type":"movie","name":"T"},
      {"id":"tt1000001","type":"movie","name":"T"}])")}});
  p.scrolled(100, false, true);
  EXPECT_TRUE(p.loading());
  settle();
  EXPECT_EQ(p.items().size(), 5u);
  // 5 items from the first page plus the 2 repeated ones give 7, although the list still shows 5.
  EXPECT_EQ(p.nextSkip(), 7);
  EXPECT_FALSE(p.hasMore());
}

TEST_F(StremioCatalogPage, AFailedFirstPageShowsTheErrorAndItsRetryAsksAgain) {
  open({world.entry("searchbroken")});
  StremioCatalogPageModel& p = show("org.ombrix.test.searchbroken", "broken");
  EXPECT_EQ(p.state(), PageState::failed);
  EXPECT_FALSE(p.failedBelow());
  // These arguments do load another page after a successful one, as the first test shows, so it is
  // the failed state that blocks them here.
  p.scrolled(0, true, true);
  EXPECT_FALSE(p.loading()) << "no load while the error shows";
  EXPECT_EQ(requestsOf("searchbroken", "movie/broken"), 1u);
  p.retry();
  // Checked before any events run: retry() leaves the error state at once, not when the answer
  // arrives.
  EXPECT_EQ(p.state(), PageState::loading);
  settle();
  EXPECT_EQ(p.state(), PageState::failed);
  EXPECT_EQ(requestsOf("searchbroken", "movie/broken"), 2u) << "the failed page is asked again";
}

TEST_F(StremioCatalogPage, AGoneAddonGivesTheEmptyState) {
  open({world.entry("search")});
  EXPECT_EQ(show("org.ombrix.test.elsewhere", "rails").state(), PageState::empty);
}

}  // namespace
}  // namespace ombrix::test
