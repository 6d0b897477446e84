// The category page, the Movies and Series tabs and the Live tab's guide
// refresh, without their views: real SQLite under the page, the filter
// cells under the tabs, a fake clock under the refresher.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/catalogue/catalogue_tab_model.h"
#include "app/catalogue/category_list_world.h"
#include "app/catalogue/category_page_model.h"
#include "app/live/live_guide_refresher.h"
#include "providers/browse_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/live_catalogue_fixture.h"
#include "support/card_cell_overrides.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// The tests call open() first, then write their rows, then make the page as a local. The page is
// thus destroyed at the end of the test body, before the fixture takes down the container it reads
// from.
class CatalogueTabs : public LiveCatalogueFixture {
 protected:
  // Call this after open(), because it takes the container's plain pointer at that moment. Routes
  // and the id of an opened live channel are recorded and nothing is opened.
  CatalogueServices services(std::string language = "en") {
    CatalogueServices s;
    s.container = container.get();
    s.languageCode = std::move(language);
    s.push = [this](const std::string& r, const RouteExtraMap&) { pushed.push_back(r); };
    s.openLive = [this](const Channel& c, const std::vector<Channel>&, const std::string&,
                        const std::optional<std::string>&) { opened = c.id; };
    return s;
  }
  // The settings are taken by value and returned, so a test can set its own sources first and have
  // the quiet history overrides added to them.
  static LiveCatalogueSettings quiet(LiveCatalogueSettings settings = {}) {
    test::appendQuietCardHistory(settings.overrides);
    return settings;
  }
  template <typename F>
  void waitFor(F done) {
    // The assertion returns from its function without a value on failure, so this helper has to
    // return void.
    ASSERT_TRUE(processEventsUntil(done));
  }
  void renameLinks(const char* from, const char* to) {
    // Renaming a table away makes the reads that use it fail, and renaming it back restores them
    // with the rows intact. The names are captured by value, so the closure doesn't refer to this
    // call's parameters.
    run([=](db::Connection& c) {
      c.execute(std::string("ALTER TABLE ") + from + " RENAME TO " + to);
    });
  }
  std::vector<std::string> pushed;
  std::string opened;
};

// ---- the category page

TEST_F(CatalogueTabs, AFilmPageAppendsItsSecondPageAndSortsFromTheTop) {
  open(quiet());
  // 61 films are one more than a page of 60, the smallest number that needs a second page.
  items("f", "movie", 61, 1000);
  CategoryPageModel page(services(), "f-cat", "Films", std::string("movie"));
  page.start();
  waitFor([&] { return page.kind() == CategoryPageModel::Kind::content; });
  EXPECT_EQ(page.title(), "Films");
  EXPECT_FALSE(page.live());
  EXPECT_TRUE(page.hasSort());
  // The text counts the whole category, while the grid below has loaded 60 of the 61.
  EXPECT_EQ(page.countText(), "61 items");
  EXPECT_EQ(page.cards()->count(), 60);
  EXPECT_TRUE(page.hasMore());
  EXPECT_EQ(page.sort()->label(), "Date added");
  EXPECT_EQ(page.sort()->entryList().front().key, "source_order");

  // The spy starts after the first page, whose arrival is not of interest. The second page must be
  // inserted behind the first, because a model reset would make the view rebuild its cards.
  QSignalSpy resets(page.cards(), &QAbstractItemModel::modelReset);
  page.scrolled(5000, 0, 800);  // far from the end: nothing
  // Read as content height, offset and view height, this leaves 5000 - 3500 - 800 = 700 below the
  // view, against 4200 in the call before. That is near enough to ask for the next page.
  page.scrolled(5000, 3500, 800);
  waitFor([&] { return page.cards()->count() == 61; });
  EXPECT_EQ(resets.count(), 0);
  EXPECT_FALSE(page.hasMore());

  QSignalSpy top(&page, &CategoryPageModel::scrollToTop);
  page.chooseSort("added_desc");  // unchanged: nothing
  EXPECT_EQ(top.count(), 0);
  page.chooseSort("title_asc");
  // The signal comes within the call itself, before the new order has been read, so no wait is
  // needed here.
  EXPECT_EQ(top.count(), 1);
  waitFor([&] { return page.sort()->label() == "A to Z"; });
  // The count falls from 61 to 60: a new order starts again from its first page and does not
  // rearrange the cards already loaded.
  EXPECT_EQ(page.cards()->count(), 60);
  EXPECT_EQ(page.cards()->channels().front().id, "f-0");
  page.cards()->tapped(0);
  EXPECT_EQ(pushed.size(), 1u);
}

TEST_F(CatalogueTabs, AFailedPageShowsTheErrorAndItsRetryReadsPageOne) {
  open(quiet());
  items("f", "movie", 5, 1000);
  // The link table is moved away before the page starts, so the very first read fails and there is
  // no earlier content to show.
  renameLinks("local_channel_categories", "links_away");
  CategoryPageModel page(services(), "f-cat", "Films", std::string("movie"));
  page.start();
  waitFor([&] { return page.kind() == CategoryPageModel::Kind::failed; });
  // The table has to be back before the retry, which would otherwise fail the same way.
  renameLinks("links_away", "local_channel_categories");
  page.retry();
  waitFor([&] { return page.kind() == CategoryPageModel::Kind::content; });
  EXPECT_EQ(page.cards()->count(), 5);
}

TEST_F(CatalogueTabs, ALiveCategoryHasNoSortAndAnEmptyFilmOneKeepsItsHeader) {
  open(quiet());
  category("news", "s1", "News", 0);
  channels("news", "s1", 3, "g");
  CategoryPageModel live(services(), "news", "News", std::string("live"));
  live.start();
  waitFor([&] { return live.kind() == CategoryPageModel::Kind::content; });
  EXPECT_TRUE(live.live());
  EXPECT_FALSE(live.hasSort());
  ASSERT_NE(live.liveList(), nullptr);
  waitFor([&] { return live.liveList()->tiles()->count() == 3; });
  QSignalSpy top(&live, &CategoryPageModel::scrollToTop);
  // On a live category the choice is ignored altogether. The absent scroll signal shows it in the
  // page, and the sort id in the page's cell, still "source_order", shows that no new read was
  // asked for either.
  live.chooseSort("title_asc");
  EXPECT_EQ(top.count(), 0);
  EXPECT_EQ(container->read(categoryPageProvider(live.key())).valueOrNull()->sortId,
            "source_order");

  // No type given (a route without payload): the grid, here of nothing.
  CategoryPageModel none(services(), "nowhere", "Category", std::nullopt);
  none.start();
  // An id that matches no category ends as content with a count of zero, not as a failure.
  waitFor([&] { return none.kind() == CategoryPageModel::Kind::content; });
  EXPECT_FALSE(none.live());
  EXPECT_EQ(none.countText(), "0 items");
  EXPECT_EQ(none.cards()->count(), 0);
}

TEST_F(CatalogueTabs, WithoutSourcesTheGridHasNoSortSelector) {
  LiveCatalogueSettings settings;
  settings.sources = {};
  open(quiet(settings));
  // The films are still in the database, so the page has content and the missing selector can only
  // come from the empty source list.
  items("f", "movie", 2, 1000);
  CategoryPageModel page(services(), "f-cat", "Films", std::string("movie"));
  page.start();
  waitFor([&] { return page.kind() == CategoryPageModel::Kind::content; });
  // The page may have its content before the sources are known, so the selector's absence is
  // waited for and not checked at once.
  waitFor([&] { return !page.hasSort(); });
  QSignalSpy up(&page, &CategoryPageModel::headerUp);
  // Up from the first card would ask for the header, but with no selector there to take the focus
  // the signal must stay out.
  page.cards()->keyPressed(0, Qt::Key_Up, 0, false);
  EXPECT_EQ(up.count(), 0);
}

// ---- the Movies and Series tabs

class CatalogueTabsOnShelf : public CategoryListWorld {
 protected:
  std::vector<state::ProviderOverride> extraOverrides() override {
    std::vector<state::ProviderOverride> o;
    o.push_back(genresProvider.overrideWith(
        state::FutureProvider<std::vector<std::string>>::family<GenreListKey>(
            [](state::Ref&, GenreListKey) -> QCoro::Task<std::vector<std::string>> {
              co_return std::vector<std::string>{"Action", "Drama"};
            })));
    return o;
  }
  CatalogueServices services(const std::string& language = "en") {
    // This method hides the base class's method of the same name, so the base call is spelled out.
    // It keeps all that the base sets up and changes the language alone.
    CatalogueServices s = CategoryListWorld::services();
    s.languageCode = language;
    return s;
  }
  template <typename F>
  void waitFor(F done) {
    ASSERT_TRUE(processEventsUntil(done));
  }
  // The grid's read done (no request outlives the test).
  void settle(CatalogueTabModel& tab) {
    // With the rows showing there is no grid model and the wait ends at once. Otherwise it lasts
    // until the grid has left its loading state, whether with content or without.
    waitFor(
        [&] { return !tab.browse() || tab.browse()->kind() != BrowseViewModel::Kind::loading; });
  }
};

TEST_F(CatalogueTabsOnShelf, GenreAndPlatformMovesBetweenRowsAndGrid) {
  // The steps run on one tab, each starting from the state the one before has left, so their order
  // is part of the test. The platform step, for example, can only drop a genre because the step
  // before it chose one.
  struct Step {
    const char* name;
    std::function<void(CatalogueTabModel&)> act;
    bool browsing;
    std::optional<std::string> genre;
    std::optional<int64_t> platform;
    std::string sort;
    std::optional<std::string> country;
  };
  for (const char* language : {"en", "fr"}) {
    SCOPED_TRACE(language);
    open();
    {
      // The tab lives in its own block so that it is destroyed before close() takes the container
      // away.
      CatalogueTabModel tab(services(language), "movie");
      EXPECT_FALSE(tab.browseMode());
      EXPECT_EQ(tab.browse(), nullptr);
      // The region follows the language, "fr" giving FR and "en" giving US. The conversion to a
      // string matters: comparing two character pointers would compare addresses, not text.
      const std::string region = std::string(language) == "fr" ? "FR" : "US";
      const Step steps[] = {
          {"a genre from the rows: the grid, newest first",
           [](CatalogueTabModel& t) { t.selectGenre("Action"); }, true, "Action", std::nullopt,
           "year", std::nullopt},
          {"a platform drops the genre and keeps the sort",
           [](CatalogueTabModel& t) { t.selectProvider(8); }, true, std::nullopt, 8, "year",
           region},
          {"removing the platform returns to the rows",
           [](CatalogueTabModel& t) { t.selectProvider(std::nullopt); }, false, std::nullopt,
           std::nullopt, "year", std::nullopt},
          {"a platform from the rows: newest first",
           [](CatalogueTabModel& t) { t.selectProvider(337); }, true, std::nullopt, 337, "year",
           region},
          {"a genre drops the platform and its region",
           [](CatalogueTabModel& t) { t.selectGenre("Drama"); }, true, "Drama", std::nullopt,
           "year", std::nullopt},
          {"removing the genre returns to the rows",
           [](CatalogueTabModel& t) { t.selectGenre(""); }, false, std::nullopt, std::nullopt,
           "year", std::nullopt},
      };
      for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(tab);
        settle(tab);
        const std::optional<BrowseFilter> filter =
            container->read(browseFilterCacheProvider("movie"));
        // Removing the genre or the platform still leaves a filter in the cell, one with neither
        // set but with its sort kept. Only clearFilter(), checked after the loop, empties the
        // cell.
        ASSERT_TRUE(filter.has_value());
        EXPECT_EQ(tab.browseMode(), step.browsing);
        EXPECT_EQ(tab.browse() != nullptr, step.browsing);
        EXPECT_EQ(filter->genre, step.genre);
        EXPECT_EQ(filter->providerID, step.platform);
        EXPECT_EQ(filter->sort, step.sort);
        EXPECT_EQ(filter->country, step.country);
        EXPECT_EQ(tab.chips()->selectedGenre().toStdString(), step.genre.value_or(""));
      }
      QSignalSpy cleared(&tab, &CatalogueTabModel::filterCleared);
      tab.selectGenre("Action");
      tab.clearFilter();
      EXPECT_EQ(cleared.count(), 1);
      EXPECT_FALSE(container->read(browseFilterCacheProvider("movie")).has_value());
      EXPECT_FALSE(tab.browseMode());
    }
    close();
  }
}

TEST_F(CatalogueTabsOnShelf, ARebuiltTabKeepsItsFilterAndRefreshReloadsTheRowsCells) {
  open();
  {
    // The first tab is gone before the second is made. What survives is the filter, which lives in
    // the container under the type "series" and not in the tab.
    CatalogueTabModel first(services(), "series");
    first.selectGenre("Drama");
    settle(first);
  }
  CatalogueTabModel tab(services(), "series");
  EXPECT_TRUE(tab.browseMode());
  // Back to the rows before the refresh, as it is the rows' cells whose reloads are counted below.
  tab.selectGenre("");

  // Both cells finish their first load before anyone listens, so a loading state seen later comes
  // from the refresh.
  await(container->read(seriesCategoryDescriptorsProvider.future()));
  await(container->read(moviesCategoryDescriptorsProvider.future()));
  int seriesReloads = 0;
  int filmReloads = 0;
  // The final false keeps the listener from being called with the present value. Each loading
  // state adds one, as true counts as 1. The returned subscription must be kept in a variable for
  // as long as the counting goes on.
  auto a = container->listen(
      seriesCategoryDescriptorsProvider,
      [&](const state::AsyncValue<CategoryDescriptorList>& v) { seriesReloads += v.isLoading(); },
      false);
  auto b = container->listen(
      moviesCategoryDescriptorsProvider,
      [&](const state::AsyncValue<CategoryDescriptorList>& v) { filmReloads += v.isLoading(); },
      false);
  QSignalSpy refreshed(&tab, &CatalogueTabModel::refreshed);
  tab.refresh();
  waitFor([&] { return refreshed.count() == 1; });
  EXPECT_EQ(seriesReloads, 1);  // the rows of this tab's type only
  EXPECT_EQ(filmReloads, 0);
}

// ---- the Live tab's guide refresh

class GuideRefresh : public ::testing::Test {
 public:
  // The refresher is wired to the fixture's plain fields: a test changes a field to change what
  // the refresher sees, and reads the counters to see what it did. The fake clock stands in for
  // real waiting.
  std::unique_ptr<LiveGuideRefresher> make() {
    LiveGuideRefresher::Services s;
    s.clock = &clock;
    s.sourceEditRevision = [this] { return revision; };
    s.watchRevision = [this](std::function<void()> changed) {
      // The callback is kept so that a test can announce a revision change itself. The
      // subscription returned is an empty one, as there is no provider behind it.
      revisionChanged = std::move(changed);
      return state::ProviderSubscription{};
    };
    s.routeCurrent = [this] { return routeCurrent; };
    s.detectCatchup = [this] { ++detections; };
    s.refreshGuide = [this] { ++refreshes; };
    s.cancelPending = [this] { ++cancels; };
    return std::make_unique<LiveGuideRefresher>(std::move(s));
  }
  // Runs the events that are due, among them work put off until after the frame. It is static so
  // that the case lambdas, which capture nothing, can call it.
  static void frame() { QCoreApplication::processEvents(); }

  FakeClock clock;
  int64_t revision = 0;
  bool routeCurrent = true;
  int detections = 0;
  int refreshes = 0;
  int cancels = 0;
  std::function<void()> revisionChanged;
};

TEST_F(GuideRefresh, TriggersGuardAndCancellationsFollowTheTab) {
  struct Case {
    const char* name;
    std::function<void(GuideRefresh&, LiveGuideRefresher&)> act;
    // Both numbers count only what the action causes, because the counters are zeroed between the
    // activation and the action.
    int detections;  // after the refresh of the activation
    int refreshes;
  };
  const Case cases[] = {
      {"a check within 45 s only detects catch-up",
       [](GuideRefresh& t, LiveGuideRefresher& r) {
         // 30 s after the activation's refresh is inside the 45 s guard, while the 46 s of the
         // next case is just past it.
         t.clock.advance(30s);
         r.check();
       },
       1, 0},
      {"after 45 s a check refreshes",
       [](GuideRefresh& t, LiveGuideRefresher& r) {
         t.clock.advance(46s);
         r.check();
       },
       1, 1},
      {"a guide-settings change refreshes after the frame, within 45 s",
       [](GuideRefresh& t, LiveGuideRefresher&) {
         t.clock.advance(5s);
         ++t.revision;
         t.revisionChanged();
         // The count is still zero right after the callback and becomes one after frame(), so the
         // refresh is put off and not run inside the change notice.
         EXPECT_EQ(t.refreshes, 0);  // not before the frame
         frame();
       },
       1, 1},
      {"the 6 h timer refreshes", [](GuideRefresh& t, LiveGuideRefresher&) { t.clock.advance(6h); },
       1, 1},
      {"under another page neither the timer nor a change refreshes",
       [](GuideRefresh& t, LiveGuideRefresher&) {
         // Both triggers are tried while the route is not the current one, and even catch-up
         // detection stays at zero.
         t.routeCurrent = false;
         t.clock.advance(6h);
         ++t.revision;
         t.revisionChanged();
         frame();
       },
       0, 0},
      {"leaving forgets the last refresh: coming back refreshes at once",
       [](GuideRefresh& t, LiveGuideRefresher& r) {
         t.clock.advance(5s);
         r.setActive(false);
         EXPECT_EQ(t.cancels, 1);
         EXPECT_FALSE(r.timerRunning());
         // With the time of the last refresh forgotten, the 45 s guard has nothing to measure from
         // when the tab comes back.
         EXPECT_FALSE(r.lastRefresh().has_value());
         t.clock.advance(6h);  // no timer while inactive
         EXPECT_EQ(t.detections, 0);
         r.setActive(true);
         frame();
       },
       1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so its fields are reset here: the case under another page
    // leaves routeCurrent false, and two cases raise the revision. The clock is not turned back; a
    // new refresher simply starts from wherever it stands.
    detections = refreshes = cancels = 0;
    revision = 0;
    routeCurrent = true;
    auto refresher = make();
    EXPECT_FALSE(refresher->timerRunning());
    refresher->setActive(true);
    EXPECT_TRUE(refresher->timerRunning());
    // The activation's own refresh arrives with the frame. It has to be over before the counters
    // are zeroed again, or it would be counted as the action's.
    frame();
    EXPECT_EQ(detections, 1);
    EXPECT_EQ(refreshes, 1);
    detections = refreshes = cancels = 0;
    c.act(*this, *refresher);
    EXPECT_EQ(detections, c.detections);
    EXPECT_EQ(refreshes, c.refreshes);
  }
}

}  // namespace
}  // namespace ombrix::test
