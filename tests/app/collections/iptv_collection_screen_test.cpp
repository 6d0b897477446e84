// The collection screen's paging: pages merged in order (a title once),
// asked for near the end until the last, a failed further page that keeps
// the titles before it and retries alone, the type choice starting again,
// and the empty and failure views, over scripted page cells.
#include "app/collections/iptv_collection_screen_model.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/errors/errors.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/iptv_collection_cells.h"
#include "providers/profile_cells.h"
#include "support/card_cell_overrides.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using Kind = IptvCollectionScreenModel::Kind;

// What the scripted page cells answer and how often each page was built.
struct PageScript {
  // With 40 series this makes 130 titles, which the screen's pages of 60 split into 60, 60 and 10.
  int64_t films = 90;
  int64_t series = 40;
  // Counts down with each failure: 1 lets the first read of page 1 fail and the next one succeed.
  int failuresOfPage1 = 0;
  bool scopeFails = false;
  bool repeatFirstTitle = false;
  // Keyed by page and type, with an empty type when no filter is set.
  std::map<std::pair<int64_t, std::string>, int> builds;
};

// The type is part of the id, so film 3 and series 3 stay two titles though both are called "Title
// 3". Their tmdb numbers start at 1000 and 5000 and stay apart for the counts used here.
Channel screenTitle(int64_t n, const std::string& type) {
  Channel c;
  c.id = type + std::to_string(n);
  c.sourceId = "s1";
  c.name = "Title " + std::to_string(n);
  c.type = type;
  c.tmdbId = (type == "movie" ? 1000 : 5000) + n;
  return c;
}

class CollectionScreen : public ::testing::Test {
 protected:
  // Set the script and the id first, then call this. The page cells share the script, so later
  // changes to it still reach them and the build counts can be read back.
  void open() {
    auto s = script;
    std::vector<state::ProviderOverride> overrides = test::quietCardOverrides();
    overrides.push_back(currentProfileProvider.overrideWithData(Profile{.id = "p1", .name = "P"}));
    CatalogueConfiguration config;
    IptvCollectionDefinition d;
    d.id = "moods:mood-laugh";
    d.title = "Laughs";
    d.sectionId = "moods";
    // The single known collection; another id such as "no:such" matches nothing.
    config.collections = {d};
    overrides.push_back(catalogueConfigurationProvider.overrideWithData(config));
    overrides.push_back(iptvCollectionScopeProvider.overrideWith(
        [s](state::Ref&) -> QCoro::Task<IptvCollectionScope> {
          if (s->scopeFails) throw StateError("No profile selected");
          co_return IptvCollectionScope{.signature = "sig", .sourceIds = {"s1"}};
        }));
    overrides.push_back(iptvCollectionPageProvider.overrideWith(
        state::FutureProvider<IptvCollectionPage>::family<IptvCollectionPageRequest>(
            [s](state::Ref&, IptvCollectionPageRequest r) -> QCoro::Task<IptvCollectionPage> {
              // Counted before the failure below, so a failed read counts as well.
              ++s->builds[{r.page, r.type.value_or("")}];
              // Pages count from 0, so this is the second one and the first always succeeds.
              if (r.page == 1 && s->failuresOfPage1 > 0) {
                --s->failuresOfPage1;
                throw StateError("Connection refused");
              }
              // Films and series interleaved, then the rest of the larger type.
              std::vector<Channel> all;
              for (int64_t i = 0; i < std::max(s->films, s->series); ++i) {
                // An unset type differs from both names, so both kinds are added. Unfiltered, film
                // 0 is followed by series 0 and film 1, until the 40 series run out and films 40
                // to 89 close the list.
                if (r.type != "series" && i < s->films) all.push_back(screenTitle(i, "movie"));
                if (r.type != "movie" && i < s->series) all.push_back(screenTitle(i, "series"));
              }
              IptvCollectionPage page{.scopeSignature = "sig"};
              // For page 2 with 60 per page the offset is 120. Items 120 to 129 are left, and as
              // 120 + 10 is not below 130, no more is announced.
              const int64_t offset = r.page * r.pageSize;
              for (int64_t i = offset; i < offset + r.pageSize && i < int64_t(all.size()); ++i) {
                page.items.push_back(all[size_t(i)]);
              }
              // Replaces a title and adds none, so the page and the total keep their size. It
              // needs a page 1 with at least one title.
              if (s->repeatFirstTitle && r.page == 1) page.items.front() = all.front();
              page.total = int64_t(all.size());
              page.hasMore = offset + int64_t(page.items.size()) < page.total;
              co_return page;
            })));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    ListScreenServices services;
    services.catalogue.container = container.get();
    model = std::make_unique<IptvCollectionScreenModel>(services, id);
    model->start();
    settle();
  }
  void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // The view's ask near the end, with everything shown.
  void scrollToEnd() {
    // Zero means that nothing is left below the visible part.
    model->nearEnd(0, 800);
    settle();
  }
  void TearDown() override {
    // The model uses the container and goes first. The check covers a test that ended without one.
    model.reset();
    if (container) test::await(container->dispose());
  }

  std::string id = "moods:mood-laugh";
  std::shared_ptr<PageScript> script = std::make_shared<PageScript>();
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<IptvCollectionScreenModel> model;
};

TEST_F(CollectionScreen, PagesGrowToTheTotalAndNoFurtherPageIsAsked) {
  open();
  ASSERT_EQ(model->kind(), Kind::grid);
  EXPECT_EQ(model->items().size(), 60u);
  EXPECT_EQ(model->resultsText().toStdString(), "130 results");
  EXPECT_EQ(model->title().toStdString(), "Laughs");
  model->nearEnd(5000, 800);  // far from the end: nothing
  // Still the first page: 5000 left to scroll is too far from the end to ask for another.
  EXPECT_EQ(model->pageCount(), 1);
  scrollToEnd();
  EXPECT_EQ(model->items().size(), 120u);
  scrollToEnd();
  EXPECT_EQ(model->items().size(), 130u);
  EXPECT_FALSE(model->canLoadMore());
  scrollToEnd();
  EXPECT_EQ(model->pageCount(), 3) << "no fourth page";
  EXPECT_EQ(model->cards()->count(), 130);
}

TEST_F(CollectionScreen, ATitleOnTwoPagesIsShownOnce) {
  script->repeatFirstTitle = true;
  open();
  scrollToEnd();
  // 60 from the first page and 59 from the second, since its first title is already shown.
  EXPECT_EQ(model->items().size(), 119u);
}

TEST_F(CollectionScreen, AFailedFurtherPageKeepsTheTitlesAndRetriesAlone) {
  script->failuresOfPage1 = 1;
  open();
  scrollToEnd();
  EXPECT_EQ(model->kind(), Kind::grid);
  EXPECT_TRUE(model->pageFailed());
  EXPECT_EQ(model->items().size(), 60u);
  scrollToEnd();
  // The failed page is counted, and while it stands, reaching the end asks for nothing further.
  EXPECT_EQ(model->pageCount(), 2) << "no page after a failed one";
  model->retry();
  settle();
  EXPECT_FALSE(model->pageFailed());
  EXPECT_EQ(model->items().size(), 120u);
  EXPECT_EQ((script->builds[{0, ""}]), 1) << "the first page is not read again";
  // One failed read and one by retry(); scrolling in between added none.
  EXPECT_EQ((script->builds[{1, ""}]), 2);
}

TEST_F(CollectionScreen, ChoosingMoviesStartsAgainFromOnePage) {
  open();
  scrollToEnd();
  ASSERT_EQ(model->pageCount(), 2);
  model->chooseFilter(IptvCollectionScreenModel::Filter::movies);
  settle();
  EXPECT_EQ(model->pageCount(), 1);
  // The text gives the total of the chosen type, though a single page of it is loaded.
  EXPECT_EQ(model->resultsText().toStdString(), "90 results");
  for (const Channel& c : model->items()) EXPECT_EQ(c.type, "movie");
}

TEST_F(CollectionScreen, EmptyScopeFailureAndUnknownIds) {
  script->films = script->series = 0;
  id = "no:such";
  open();
  EXPECT_EQ(model->kind(), Kind::empty);
  // A title is still shown for an id that matches no collection.
  EXPECT_EQ(model->title().toStdString(), "Genres");
  // The same order as in TearDown(), done by hand so that open() can build a second pair within
  // this test.
  model.reset();
  test::await(container->dispose());
  container.reset();

  script->scopeFails = true;
  open();
  EXPECT_EQ(model->kind(), Kind::scopeFailed);
  // The running cells see this change through the shared script, so retry() gets a scope. With no
  // titles scripted, the screen then ends up empty and no longer failed.
  script->scopeFails = false;
  model->retry();
  settle();
  EXPECT_EQ(model->kind(), Kind::empty);
}

}  // namespace
}  // namespace ombrix
