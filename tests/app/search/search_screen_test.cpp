// The search page's view model over the real search engine (a catalogue in
// SQLite and the stand-in backend): the debounce on a fake clock, the body
// and results view by state, paging, opening results, the recent searches,
// leaving the page, the discover request, and on TV the keyboard, the
// hardware keys and voice input with a scripted recogniser.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/kit/kit_style.h"
#include "app/search/search_screen_model.h"
#include "backend/routes.h"
#include "base/text/search_fold.h"
#include "core/preferences/token_storage.h"
#include "fixtures/test_http_server.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/search_cells.h"
#include "providers/source_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/images/network_image_provider.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/card_cell_overrides.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/scripted_speech_recognizer.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using test::await;
using View = SearchScreenModel::Results;
using Body = SearchScreenModel::Body;

// Fixture for tests that drive the model without a view. Each test seeds the catalogue first and
// then makes its model, while all models of one test share the container, and with it the search
// state, the recent searches and the recorded backend calls. A second model therefore starts from
// whatever the first one left behind.
class SearchScreen : public test::BackendTest {
 protected:
  // The base set-up comes first because signUp and the backend's database need it. The profile's
  // id comes from the row just inserted, so the profile handed to the app and the search path that
  // searchCalls() compares name the same profile.
  void SetUp() override {
    test::BackendTest::SetUp();
    user = signUp("screen@example.com");
    profile.name = "Main";
    profile.id = standin::insertProfile(backend->db(), user, {{"name", "Main"}}, 1000);
    std::vector<state::ProviderOverride> overrides = test::quietCardOverrides();
    overrides.push_back(standinClientOverride());
    // The override reads the fixture's profile when it runs, not when it is registered, and hands
    // out a copy. The captured fixture has to outlive the container, which TearDown disposes of
    // first.
    overrides.push_back(currentProfileProvider.overrideWith(
        [this](state::Ref&) -> QCoro::Task<Profile> { co_return Profile(profile); }));
    overrides.push_back(test::appDatabaseIn(dir.path()));
    // The one active source, "s1", is the one that catalogue() files its rows under; a row with
    // another source id would not belong to a source known here.
    overrides.push_back(sourcesProvider.overrideWithData(
        ProfileScopedList<Source>(std::nullopt, {Source{.id = "s1", .isActive = true}})));
    overrides.push_back(stremioAddonsProvider.overrideWithData(std::vector<StremioAddonEntry>{}));
    overrides.push_back(
        hiddenChannelIdsProvider.overrideWith([](state::Ref&) -> QCoro::Task<IdSetRef> {
          co_return std::make_shared<const std::set<std::string>>();
        }));
    // The overrides are moved into the container here, so each one has to be in the list before
    // this line.
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // This subscription lasts for the whole test, so the search provider still has a listener
    // after a test resets its model and then reads the state through the container.
    keep = container->listen(searchProvider, [](const SearchState&) {});
  }
  // The order matters. The model holds plain pointers to the container and the clock, so it goes
  // first. Clearing the search is put off until after the model is gone, so events are run while
  // the container still exists. Only then are the subscription dropped, the container disposed of
  // and the backend fixture taken down.
  void TearDown() override {
    model.reset();
    QCoreApplication::processEvents();
    keep = {};
    if (container) await(container->dispose());
    test::BackendTest::TearDown();
  }

  // `started`: as the screen's own model is once its view is complete.
  std::unique_ptr<SearchScreenModel> make(bool tv = false, bool openDiscover = false,
                                          bool started = true) {
    SearchScreenServices s;
    // The container and the clock are lent as plain pointers, here and in the catalogue services
    // below; the model must be destroyed before either of them.
    s.container = container.get();
    s.clock = &clock;
    s.tv = tv;
    s.keyboardLanguage = "en";
    s.catalogue.container = container.get();
    s.catalogue.languageCode = "en";
    // Navigation is recorded instead of performed: films and people end up in `pushes`, live
    // channels in `opened` and `zapping`.
    s.catalogue.push = [this](const std::string& route, const RouteExtraMap&) {
      pushes.push_back(route);
    };
    s.catalogue.openLive = [this](const Channel& c, const std::vector<Channel>& list,
                                  const std::string&, const std::optional<std::string>&) {
      opened = c.id;
      // The list is appended to and never cleared, so opening a second channel in one test would
      // add its list after the first.
      for (const Channel& l : list) zapping.push_back(l.id);
    };
    auto m = std::make_unique<SearchScreenModel>(std::move(s), openDiscover);
    // With `started` false the caller has to call start() itself, which lets a test build the view
    // around a model that has no card lists yet.
    if (started) m->start();
    return m;
  }

  // Films "Mars 1" … "Mars <films>" held locally and known to the backend,
  // and live channels "Mars TV <n>".
  void catalogue(int films, int channels = 2) {
    // Ids start again at m1 and l1 on each call, so a test calls this at most once. It has to run
    // before the search that should find the rows.
    std::vector<LocalChannelsRowPatch> patches;
    for (int i = 1; i <= films; ++i) {
      const std::string name = "Mars " + std::to_string(i);
      // The backend's title and the local row share a tmdb id, which lets the two answers be
      // recognised as one film. Film 3 gets id 1003 and popularity 9997, so a lower number means a
      // more popular film and the order is predictable.
      backend->db().run(
          "INSERT INTO tmdb_titles (type, name, year, tmdb_id, genres, title, title_fr, overview, "
          "rating_tenths, popularity_milli, poster_path, backdrop_path) VALUES ('movie', ?, 2000, "
          "?, '[18]', ?, '', '', 70, ?, '/p.jpg', '/b.jpg')",
          {name, int64_t{1000 + i}, name, int64_t{10000 - i}});
      auto p =
          LocalChannelsRowPatch::insert("m" + std::to_string(i), "s1", "ref-m" + std::to_string(i),
                                        "movie", name, name, static_cast<int64_t>(patches.size()));
      // The local row carries the folded form of its name beside the name itself, made with the
      // app's own searchFold, so that lower case "mars" can match "Mars 1".
      p.searchName = searchFold(name);
      p.tmdbId = int64_t{1000 + i};
      p.streamUrl = "http://panel.example/m" + std::to_string(i);
      patches.push_back(std::move(p));
    }
    for (int i = 1; i <= channels; ++i) {
      const std::string name = "Mars TV " + std::to_string(i);
      // Channels are written to the local database only and carry no tmdb id. Their running index
      // goes on from the films: after two films the first channel gets 2.
      auto p =
          LocalChannelsRowPatch::insert("l" + std::to_string(i), "s1", "ref-l" + std::to_string(i),
                                        "live", name, name, static_cast<int64_t>(patches.size()));
      p.searchName = searchFold(name);
      p.streamUrl = "http://panel.example/l" + std::to_string(i);
      patches.push_back(std::move(p));
    }
    await(container->read(appDatabaseProvider)->localChannels().insertAll(std::move(patches)));
  }

  SearchNotifier& engine() { return container->read(searchProvider.notifier()); }
  // Waits until the engine reports all parts of the search as done, and returns false if the wait
  // gives up first. Call it once the search has begun, since an engine that has not started yet
  // may still report the previous search as done.
  bool settled() {
    return test::processEventsUntil([&] { return engine().allLegsDone(); });
  }
  // Counts the recorded search requests of this profile, by default all of them. With "30" only
  // requests whose query has offset=30 count, each at most once. The total grows through the whole
  // test, so later checks compare it with a number taken earlier.
  size_t searchCalls(const std::string& offset = "") {
    size_t n = 0;
    for (const standin::RecordedCall& c : backend->calls()) {
      if (c.path != "/profiles/" + profile.id + "/search_v3") continue;
      bool match = offset.empty();
      for (const auto& [k, v] : c.query)
        if (k == "offset" && v == offset) match = true;
      n += match ? 1 : 0;
    }
    return n;
  }
  // Types, moves the fake clock over the full debounce and waits for the state to take the text
  // before waiting for the answers; without the middle wait settled() could look at the search
  // before. The comparison uses the text as typed, spaces included. A failed ASSERT ends only this
  // helper, not the calling test.
  void typeAndWait(const QString& text) {
    model->edit(text);
    clock.advance(SearchScreenModel::kDebounce);
    ASSERT_TRUE(
        test::processEventsUntil([&] { return model->state().query == text.toStdString(); }));
    ASSERT_TRUE(settled());
  }

  std::string user;
  Profile profile;
  test::TempDir dir;
  FakeClock clock;
  std::unique_ptr<state::ProviderContainer> container;
  state::ProviderSubscription keep;
  // Declared after the clock and the container it points to, so it is also destroyed before them.
  std::unique_ptr<SearchScreenModel> model;
  std::vector<std::string> pushes;
  std::string opened;
  std::vector<std::string> zapping;
};

TEST_F(SearchScreen, ABurstOfEditsRunsOneSearchAndClearCancelsIt) {
  catalogue(3);
  model = make();
  EXPECT_EQ(model->body(), Body::idle);

  model->edit("a");
  clock.advance(Millis(300));
  model->edit("ma");
  // The second edit restarts the wait. Here 699 ms have passed since "a" but only 399 since "ma",
  // so nothing has run; the one millisecond added below completes the 400 and starts a single
  // search, for "ma".
  clock.advance(Millis(399));
  QCoreApplication::processEvents();
  EXPECT_EQ(model->state().query, "");
  EXPECT_EQ(searchCalls(), 0U);
  clock.advance(Millis(1));
  ASSERT_TRUE(test::processEventsUntil([&] { return model->state().query == "ma"; }));
  ASSERT_TRUE(settled());
  EXPECT_EQ(searchCalls(), 1U);
  EXPECT_EQ(model->body(), Body::results);
  EXPECT_EQ(model->results(), View::sections);
  EXPECT_EQ(model->movies()->count(), 3);
  EXPECT_EQ(model->live()->count(), 2);
  EXPECT_EQ(model->moviesTitle(), "Movies (3)");

  // Clear: the pending search never runs and the results go at once.
  model->edit("mars");
  EXPECT_TRUE(model->debouncePending());
  model->clearQuery();
  EXPECT_FALSE(model->debouncePending());
  EXPECT_EQ(model->body(), Body::idle);
  EXPECT_EQ(model->movies()->count(), 0);
  EXPECT_EQ(model->query(), "");
  // A second is well past the debounce, so a timer that survived the clearing would fire here and
  // raise the count to 2.
  clock.advance(Millis(1000));
  QCoreApplication::processEvents();
  EXPECT_EQ(searchCalls(), 1U);
}

TEST_F(SearchScreen, TheBodyFollowsTheState) {
  Channel film;
  film.id = "m1";
  film.type = "movie";
  const SearchState idle;
  struct Case {
    const char* name;
    SearchState state;
    View view;
  };
  // Hand-made states, with no search behind them. The same single film gives sections without a
  // filter and a grid with the "movie" filter, and "actors" has a loading view of its own.
  const std::vector<Case> cases{
      {"loading", idle.copyWith({.query = "xyz", .isLoading = true}), View::loading},
      {"actors loading",
       idle.copyWith({.query = "xy",
                      .typeFilter = [] { return std::optional<std::string>("actors"); },
                      .isLoading = true,
                      .isLoadingActors = true}),
       View::actorsLoading},
      {"actors none",
       idle.copyWith(
           {.query = "xy", .typeFilter = [] { return std::optional<std::string>("actors"); }}),
       View::noResults},
      {"failed", idle.copyWith({.query = "xyz", .hasError = true}), View::error},
      {"nothing", idle.copyWith({.query = "xyz"}), View::noResults},
      {"films", idle.copyWith({.query = "xyz", .results = std::vector{film}, .total = 1}),
       View::sections},
      {"films filtered",
       idle.copyWith({.query = "xyz",
                      .typeFilter = [] { return std::optional<std::string>("movie"); },
                      .results = std::vector{film},
                      .total = 1}),
       View::grid},
  };
  model = make();
  for (const Case& c : cases) {
    model->publish(c.state);
    EXPECT_EQ(model->results(), c.view) << c.name;
    // Each case has a query, so the body stays on results even while loading or after a failure;
    // only the view inside it changes.
    EXPECT_EQ(model->body(), Body::results) << c.name;
  }
  model->publish(idle.copyWith({.query = "xyz"}));
  EXPECT_EQ(model->noResultsText(), "No results for \"xyz\"");
  EXPECT_EQ(model->countText(), "");

  // The count reads the total, beyond the items loaded; local results
  // without an error show the hint on the desktop, not on TV.
  model->publish(idle.copyWith({.query = "xyz", .results = std::vector{film}, .total = 1}));
  EXPECT_EQ(model->countText(), "1 result");
  EXPECT_FALSE(model->showErrorHint());
  // One film is loaded but the total says 57, so a count taken from the list would read "1
  // result".
  const SearchState local = idle.copyWith(
      {.query = "xyz", .results = std::vector{film}, .total = 57, .isLocalSearch = true});
  model->publish(local);
  EXPECT_EQ(model->countText(), "57 results");
  EXPECT_TRUE(model->showErrorHint());
  EXPECT_EQ(model->errorHintText(), "Local search, limited results");
  auto tv = make(true);
  tv->publish(local);
  EXPECT_FALSE(tv->showErrorHint());
  EXPECT_EQ(tv->results(), View::sections);
  // On TV the local flag alone gives no hint; the error flag does, even though the results stay on
  // screen.
  tv->publish(local.copyWith({.hasError = true}));
  EXPECT_TRUE(tv->showErrorHint());
}

// The backend's answers lead the local ones: a later leg lands at the head
// of a row, around the cards it already shows, in the merged order; the
// lists the views take as models (chips, cast) are given anew only when
// they change.
TEST_F(SearchScreen, LaterAnswersJoinTheRowsAroundTheFirstCards) {
  const auto item = [](const std::string& id, const std::string& type) {
    Channel c;
    c.id = id;
    c.name = id;
    c.type = type;
    return c;
  };
  model = make();
  const SearchState first = SearchState{}.copyWith(
      {.query = "mar",
       .results = std::vector{item("m1", "movie"), item("m2", "movie"), item("l1", "live")},
       .total = 3});
  model->publish(first);
  // The spies are attached after the first publish, so the initial fill is not counted and they
  // see only what later answers cause.
  QSignalSpy resets(model->movies(), &QAbstractItemModel::modelReset);
  QSignalSpy chips(model.get(), &SearchScreenModel::filterChipsChanged);
  QSignalSpy cast(model.get(), &SearchScreenModel::actorListChanged);
  const auto ids = [](const ChannelCardsModel* cards) {
    std::string out;
    for (const Channel& c : cards->channels()) out += c.id + " ";
    return out;
  };
  // Each state is derived from `first`, so only the results and the total differ. Here b1 goes in
  // ahead of m1 and m2, which are already shown.
  model->publish(first.copyWith({.results = std::vector{item("b1", "movie"), item("m1", "movie"),
                                                        item("m2", "movie"), item("l1", "live")},
                                 .total = 4}));
  EXPECT_EQ(ids(model->movies()), "b1 m1 m2 ");
  // One publish that both removes and adds: m1 leaves from the middle and b2 joins at the end,
  // which turns "b1 m1 m2" into "b1 m2 b2".
  model->publish(first.copyWith({.results = std::vector{item("b1", "movie"), item("m2", "movie"),
                                                        item("b2", "movie"), item("l1", "live")},
                                 .total = 4}));
  EXPECT_EQ(ids(model->movies()), "b1 m2 b2 ");
  EXPECT_EQ(ids(model->live()), "l1 ");
  // No reset means the rows changed by single insertions and removals, so a view can keep its
  // other cards, their focus and the scroll position.
  EXPECT_EQ(resets.size(), 0);
  EXPECT_EQ(chips.size(), 0);
  EXPECT_EQ(cast.size(), 0);
  model->publish(first.copyWith({.typeFilter = [] { return std::optional<std::string>("movie"); },
                                 .results = std::vector{item("m1", "movie"), item("m2", "movie")},
                                 .total = 2}));
  EXPECT_EQ(chips.size(), 1);
  EXPECT_EQ(ids(model->grid()), "m1 m2 ");
}

TEST_F(SearchScreen, EverythingFailedShowsTheErrorWhoseRetrySearchesAgain) {
  // The local database is still empty at this point, so with the backend answering 500 neither
  // side has anything to show, and the view is the error rather than "no results".
  backend->script("GET", "/profiles/" + profile.id + "/search_v3", {.status = 500});
  model = make();
  typeAndWait("nothing here");
  EXPECT_EQ(model->results(), View::error);
  // Taken after the failed search has settled. The failed requests are recorded too, so only a
  // count above this one proves that retry() sent a new request.
  const size_t before = searchCalls();
  backend->clearScripts();
  catalogue(1);
  model->retry();
  ASSERT_TRUE(test::processEventsUntil([&] { return searchCalls() > before; }));
  ASSERT_TRUE(settled());
}

TEST_F(SearchScreen, TheGridAndTheRowsAskForOnePageNearTheirEnd) {
  // With 45 films and no channels there is more than one page, and the second page is the request
  // with offset 30.
  catalogue(45, 0);
  model = make();
  model->setTypeFilter("movie");
  typeAndWait("mars");
  ASSERT_EQ(model->results(), View::grid);
  const int firstPage = model->grid()->count();
  ASSERT_GT(firstPage, 0);
  ASSERT_TRUE(model->hasMore());

  // The grid's limit is 200, inclusive: 201 asks for nothing. The three calls that follow all lie
  // within it, but no events run between them, so they count as one approach to the end and must
  // produce a single request.
  model->gridScrolled(201);
  QCoreApplication::processEvents();
  EXPECT_EQ(searchCalls("30"), 0U);
  model->gridScrolled(200);
  model->gridScrolled(120);
  model->gridScrolled(0);
  ASSERT_TRUE(settled());
  EXPECT_EQ(searchCalls("30"), 1U);
  EXPECT_GE(model->grid()->count(), firstPage);

  // Rows: by distance (300) and by the focus of one of the last five cards.
  model->setTypeFilter("");
  ASSERT_TRUE(settled());
  ASSERT_EQ(model->results(), View::sections);
  const size_t before = searchCalls();
  model->rowScrolled(301);
  const int count = model->movies()->count();
  // With 45 cards and a window of five, index 39 is just outside and asks for nothing, while index
  // 40 is the first that does.
  model->cardFocused(search_view::Section::movies, count - SearchScreenModel::kFocusPageWindow - 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(searchCalls(), before);
  model->cardFocused(search_view::Section::movies, count - SearchScreenModel::kFocusPageWindow);
  // Focus and distance now both ask for the next page. They share one request, hence exactly one
  // more call.
  model->rowScrolled(300);
  ASSERT_TRUE(settled());
  EXPECT_EQ(searchCalls(), before + 1);
}

TEST_F(SearchScreen, OpeningAResultRecordsTheTrimmedQuery) {
  catalogue(2, 3);
  model = make();
  typeAndWait("  mars ");
  ASSERT_EQ(model->live()->count(), 3);

  // Index 1 is the second channel, l2. The whole row goes along with it, in the order shown, not
  // only the channel that was tapped.
  model->live()->tapped(1);
  EXPECT_EQ(opened, "l2");
  EXPECT_EQ(zapping, (std::vector<std::string>{"l1", "l2", "l3"}));
  // The recent search is stored asynchronously, so the list is waited for rather than read
  // straight after the tap.
  ASSERT_TRUE(test::processEventsUntil([&] { return model->recentSearches().size() == 1; }));
  EXPECT_EQ(model->recentSearches(), QStringList{"mars"});

  // This opens a film from the same query. The list holds two entries, not three, once "dario" is
  // added below, so repeating a query adds no second entry.
  model->movies()->tapped(0);
  ASSERT_EQ(pushes.size(), 1U);
  EXPECT_EQ(pushes[0], model->movies()->channels()[0].detailRoute());

  // A person: "/actor/<id>".
  SearchState withActor = model->state();
  withActor.actors = {ActorSearchResult{.id = 31, .name = "Dario"}};
  withActor.query = "dario ";
  model->publish(withActor);
  model->openActor(0);
  EXPECT_EQ(pushes.back(), "/actor/31");
  ASSERT_TRUE(test::processEventsUntil([&] { return model->recentSearches().size() == 2; }));
  EXPECT_EQ(model->recentSearches(), (QStringList{"dario", "mars"}));

  // A long press on a chip removes that text only; picking one searches
  // at once.
  model->removeRecentSearch("dario");
  ASSERT_TRUE(test::processEventsUntil([&] { return model->recentSearches().size() == 1; }));
  EXPECT_EQ(model->recentSearches(), QStringList{"mars"});
  int focusRequests = 0;
  QObject::connect(model.get(), &SearchScreenModel::queryFocusRequested, [&] { ++focusRequests; });
  model->pickRecentSearch("mars");
  EXPECT_EQ(model->query(), "mars");
  EXPECT_EQ(focusRequests, 1);
  // The fake clock has not moved since the pick, so the search cannot have waited for the
  // debounce.
  ASSERT_TRUE(test::processEventsUntil([&] { return model->state().query == "mars"; }));
}

TEST_F(SearchScreen, LeavingClearsTheSearchAndDiscoverOpensOnceUncovered) {
  catalogue(2);
  model = make();
  model->setTypeFilter("series");
  typeAndWait("mars");
  model.reset();
  // The clearing waits until the page is gone.
  EXPECT_EQ(container->read(searchProvider).query, "mars");
  // Once events run, the provider returns to an empty query and no filter, so the next model on
  // the same container starts idle.
  ASSERT_TRUE(
      test::processEventsUntil([&] { return container->read(searchProvider).query.empty(); }));
  EXPECT_EQ(container->read(searchProvider).typeFilter, std::nullopt);
  model = make();
  EXPECT_EQ(model->body(), Body::idle);
  EXPECT_EQ(model->typeFilter(), "");
  EXPECT_EQ(model->query(), "");

  int requests = 0;
  auto discover = make(false, true);
  QObject::connect(discover.get(), &SearchScreenModel::discoverRequested, [&] { ++requests; });
  EXPECT_EQ(requests, 0);
  // The request comes with the first frame, not with construction, which leaves time to connect to
  // the signal. A second frame does not repeat it.
  discover->firstFrame();
  discover->firstFrame();
  EXPECT_EQ(requests, 1);
  auto covered = make(false, true);
  QObject::connect(covered.get(), &SearchScreenModel::discoverRequested, [&] { ++requests; });
  // Covered before its first frame, the page does not ask, so the shared counter stays at 1.
  covered->setCovered(true);
  covered->firstFrame();
  EXPECT_EQ(requests, 1);
}

TEST_F(SearchScreen, TvPanelKeysAndTheLeftOverFilter) {
  // 520 is about 27 percent of 1920, 384 is 30 percent of 1280 and 315 is 45 percent of 700, so
  // the panel takes a larger share as the window narrows.
  EXPECT_DOUBLE_EQ(SearchScreenModel::tvSearchPanelWidth(1920), 520);
  EXPECT_DOUBLE_EQ(SearchScreenModel::tvSearchPanelWidth(1280), 384);
  EXPECT_DOUBLE_EQ(SearchScreenModel::tvSearchPanelWidth(700), 315);
  const auto sizes = [](const std::vector<QStringList>& rows) {
    std::vector<qsizetype> out;
    out.reserve(rows.size());
    for (const QStringList& r : rows) out.push_back(r.size());
    return out;
  };
  // Both layouts hold 26 keys and differ only in how the last two rows are split: 5 and 6 against
  // 4 and 7.
  EXPECT_EQ(sizes(SearchScreenModel::tvSearchKeyboardRows("fr")),
            (std::vector<qsizetype>{5, 5, 5, 5, 6}));
  EXPECT_EQ(sizes(SearchScreenModel::tvSearchKeyboardRows("en")),
            (std::vector<qsizetype>{5, 5, 5, 4, 7}));
  EXPECT_EQ(SearchScreenModel::tvSearchKeyboardRows("fr")[0][0], "a");
  EXPECT_EQ(SearchScreenModel::tvSearchSymbolRows()[2][4], "@");

  catalogue(2);
  model = make();
  model->setTypeFilter("movie");
  typeAndWait("mars");
  ASSERT_EQ(model->typeFilter(), "movie");
  const size_t before = searchCalls();
  model.reset();
  QCoreApplication::processEvents();  // the page left: the search is cleared
  model = make(true);
  // The TV page has no filter bar, so a filter left in the state could not be removed by the user.
  // The first frame drops it and searches the same text again, which is why more than one call is
  // expected beyond `before`.
  model->setTypeFilter("movie");
  typeAndWait("mars");
  model->firstFrame();
  ASSERT_TRUE(
      test::processEventsUntil([&] { return !container->read(searchProvider).typeFilter; }));
  ASSERT_TRUE(settled());
  EXPECT_EQ(model->state().query, "mars");
  EXPECT_GT(searchCalls(), before + 1);
  EXPECT_EQ(model->results(), View::sections);

  // Hardware keys type from anywhere; control characters are left alone.
  model->submitTvQuery("");
  EXPECT_TRUE(model->hardwareKey(Qt::Key_A, "a", true));
  EXPECT_TRUE(model->hardwareKey(Qt::Key_B, "b", true));
  // The text of Tab, Escape and Delete is the control characters 9, 27 and 127, and an arrow key
  // has no text. False leaves the key to others, such as focus movement.
  EXPECT_FALSE(model->hardwareKey(Qt::Key_Tab, "\t", true));
  EXPECT_FALSE(model->hardwareKey(Qt::Key_Escape, QString(QChar(27)), true));
  EXPECT_FALSE(model->hardwareKey(Qt::Key_Delete, QString(QChar(127)), true));
  EXPECT_FALSE(model->hardwareKey(Qt::Key_Left, "", true));
  // The emoji takes two UTF-16 units in a QString. The Backspace below has to remove both; taking
  // one would leave half a character after "ab".
  EXPECT_TRUE(model->hardwareKey(0, QString::fromUtf8("\U0001F600"), true));
  EXPECT_EQ(model->query(), QString::fromUtf8("ab\U0001F600"));
  EXPECT_TRUE(model->hardwareKey(Qt::Key_Backspace, "\b", true));
  EXPECT_EQ(model->query(), "ab");
  clock.advance(SearchScreenModel::kDebounce);
  ASSERT_TRUE(test::processEventsUntil([&] { return model->state().query == "ab"; }));

  // On-screen keys: space on an empty query searches at once; backspace
  // on an empty query is taken and changes nothing.
  model->typeClear();
  // Read without running events: typeClear() empties the state at once, not only the text box.
  EXPECT_EQ(model->state().query, "");
  model->typeSpace();
  EXPECT_FALSE(model->debouncePending());
  ASSERT_TRUE(test::processEventsUntil([&] { return model->state().query == " "; }));
  model->typeClear();
  EXPECT_TRUE(model->hardwareKey(Qt::Key_Backspace, "\b", true));
  EXPECT_EQ(model->query(), "");
  model->typeKey("m");
  EXPECT_TRUE(model->debouncePending());
  model->toggleSymbols();
  EXPECT_EQ(model->modeKeyLabel(), "ABC");
  // The symbols have four rows where the letters have five, and the mode key now names the way
  // back.
  EXPECT_EQ(model->keyboardRows().size(), 4);
}

TEST_F(SearchScreen, VoiceListensAtEntryAndSearchesOnTheFinalResult) {
  catalogue(2);
  // The scripted recogniser has to be installed before the model is made, because a TV model looks
  // for speech and starts listening on entry.
  test::ScriptedSpeechInstall voice;
  model = make(true);
  ASSERT_TRUE(test::processEventsUntil([&] { return model->listening(); }));
  EXPECT_TRUE(model->speechAvailable());
  EXPECT_EQ(model->startFocus(), search_view::StartFocus::microphone);
  ASSERT_EQ(voice.recognizer->sessions.size(), 1U);
  EXPECT_TRUE(voice.recognizer->sessions[0].partialResults);
  EXPECT_EQ(voice.recognizer->sessions[0].mode, SpeechListenMode::confirmation);
  EXPECT_EQ(voice.recognizer->sessions[0].localeId, speechLocaleId(QLocale::system()));
  EXPECT_EQ(model->queryBoxText(), "Listening...");

  // A partial result only fills the query box. No search is scheduled, so half a word is never
  // searched for.
  voice.recognizer->partial("ma");
  EXPECT_EQ(model->query(), "ma");
  EXPECT_FALSE(model->debouncePending());
  // An empty final result is passed over: listening goes on and "ma" is not searched.
  voice.recognizer->final("");
  EXPECT_TRUE(model->listening());
  voice.recognizer->final("mars");
  EXPECT_FALSE(model->listening());
  EXPECT_GE(voice.recognizer->stops, 1);
  // The clock has not moved in this test, so the final result was searched without a debounce.
  ASSERT_TRUE(test::processEventsUntil([&] { return model->state().query == "mars"; }));

  // An error stops listening; the microphone starts it again.
  model->microphone();
  EXPECT_TRUE(model->listening());
  voice.recognizer->error("network");
  EXPECT_FALSE(model->listening());

  // With auto-start off the first key has the focus and nothing listens.
  await(TokenStorage::setPref("voice_search_auto_start", "false"));
  auto quiet = make(true);
  // Waiting for speech to be available first gives the check below its meaning; straight after
  // construction nothing would be listening in any case.
  ASSERT_TRUE(test::processEventsUntil([&] { return quiet->speechAvailable(); }));
  EXPECT_FALSE(quiet->listening());
  EXPECT_EQ(quiet->startFocus(), search_view::StartFocus::keyboard);
}

TEST_F(SearchScreen, TheDesktopHasNoVoice) {
  // A bare language is given its country, and Qt's underscore becomes a hyphen: "pt_BR" turns into
  // "pt-BR".
  EXPECT_EQ(speechLocaleId(QLocale("de")), "de-DE");
  EXPECT_EQ(speechLocaleId(QLocale("pt_BR")), "pt-BR");
  model = make(true);
  // The expected outcome is that nothing happens, so there is no condition to wait for. Twenty
  // rounds of events give a late start the chance to show itself.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(model->speechAvailable());
  EXPECT_EQ(model->startFocus(), search_view::StartFocus::keyboard);
}

// The root takes the model as the required property `given`, the name that show() uses in its
// property map. The search screen has the focus from the start, so keys reach it without a click.
const char* kSearchScene = R"(
import QtQuick
import Ombrix.Runtime
import Ombrix.Search
Item {
    id: root
    required property SearchScreenModel given
    DirectionalFocusTraversal {}
    SearchScreen {
        anchors.fill: parent
        model: root.given
        focus: true
    }
}
)";

// Adds a real QML scene to the fixture, so tests act through keys and clicks and read back item
// names. The view holds the fixture's model, so the scene has to go before the base class resets
// it.
class SearchScene : public SearchScreen {
 protected:
  void TearDown() override {
    scene.reset();
    SearchScreen::TearDown();
  }
  // Reduced motion is set before the scene is built, so that checks do not depend on running
  // animations. The model comes before the scene because the root cannot be created without it.
  void show(bool tv, int width = 1280, int height = 800, bool started = true) {
    KitStyle::instance().setReducedMotion(true);
    model = make(tv, false, started);
    scene = std::make_unique<test::QuickScene>(
        qml, QByteArray(kSearchScene),
        QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/search/SearchScene.qml")),
        width, height, QVariantMap{{"given", QVariant::fromValue(model.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    scene->frame();
    scene->settle();
  }
  // An item that was not found counts as not shown. Visibility in Qt Quick includes that of the
  // parents, while the opacity checked is the item's own.
  bool shown(const char* name) {
    QQuickItem* item = scene->find(name);
    return item && item->isVisible() && item->opacity() > 0;
  }
  // The row card views under the item named `name`.
  int cardViewsUnder(const char* name) {
    // Walks the tree of child items and counts the item itself as well. A missing root gives 0,
    // just like an empty layout, so a check for 0 says little without one that finds cards
    // elsewhere.
    const std::function<int(QQuickItem*)> count = [&](QQuickItem* item) {
      int n = item->objectName().startsWith("searchCard-") ? 1 : 0;
      for (QQuickItem* child : item->childItems()) n += count(child);
      return n;
    };
    QQuickItem* root = scene->find(name);
    return root ? count(root) : 0;
  }
  void searchSettles() {
    clock.advance(SearchScreenModel::kDebounce);
    // Waits for any query at all, so this suits the first search after an empty state; during a
    // later one the old query would end the wait at once.
    ASSERT_TRUE(test::processEventsUntil([&] { return !model->state().query.empty(); }));
    ASSERT_TRUE(settled());
    scene->frame();
    scene->settle();
  }

  // Declared before the scene so that the engine outlives the items made with it.
  test::QmlEngine qml;
  std::unique_ptr<test::QuickScene> scene;
};

TEST_F(SearchScene, TypeFilterPageAndOpenByKeyboardAndMouse) {
  // Enough films for several pages, so the grid still has more to load after its first page and
  // after the page added by the walk.
  catalogue(150, 2);
  show(false);
  EXPECT_TRUE(shown("search-idle"));
  EXPECT_EQ(scene->focusedName(), "searchField-input") << scene->focusedName().toStdString();
  scene->type("mars");
  EXPECT_EQ(model->query(), "mars");
  searchSettles();
  EXPECT_TRUE(shown("search-results"));
  EXPECT_TRUE(shown("search-section-movies"));
  EXPECT_TRUE(shown("search-section-live"));
  EXPECT_FALSE(shown("search-section-series"));
  // Only the shown layout makes cards: the TV side holds none.
  EXPECT_GT(cardViewsUnder("search-results"), 0);
  EXPECT_EQ(cardViewsUnder("tv-search-results"), 0);
  // Down from the type filter enters the first row.
  scene->find("searchFilterBar")->forceActiveFocus();
  scene->tap(Qt::Key_Down);
  EXPECT_EQ(scene->focusedName(), "searchCard-0-0") << scene->focusedName().toStdString();

  // The Movies chip by mouse: the grid.
  scene->click(scene->find("searchFilter-movie"));
  ASSERT_TRUE(test::processEventsUntil([&] { return model->typeFilter() == "movie"; }));
  ASSERT_TRUE(settled());
  scene->frame();
  scene->settle();
  ASSERT_EQ(model->results(), View::grid);
  ASSERT_TRUE(shown("searchGrid"));
  // In the place of the next card, the grid says that more results remain.
  EXPECT_TRUE(model->hasMore());
  EXPECT_TRUE(shown("searchGridMore"));
  QQuickItem* grid = scene->find("searchGrid");
  {
    QQuickItem* more = scene->find("searchGridMore");
    auto* content = grid->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(content);
    const int count = grid->property("count").toInt();
    const int columns = grid->property("columns").toInt();
    const double cellWidth = grid->property("cellWidth").toDouble();
    const double cellHeight = grid->property("cellHeight").toDouble();
    // Mapped into the grid's content item, where the cells are laid out, so the scroll position
    // plays no part.
    const QPointF at = more->mapToItem(content, QPointF(0, 0));
    // The place after the last card: with 30 cards in 7 columns, 30 % 7 = 2 and 30 / 7 = 4, the
    // third column of the fifth row.
    const int column = count % columns;
    const int row = count / columns;
    EXPECT_NEAR(at.x(), column * cellWidth, 0.5);
    EXPECT_NEAR(at.y(), row * cellHeight, 0.5);
    EXPECT_NEAR(more->width(), grid->property("cardWidth").toDouble(), 0.5);
  }

  // Walking down the grid by keys asks for the next page near its end,
  // once; the focused card stays. The walk stops as soon as the model asks:
  // the stand-in sees the request later, and a key pressed meanwhile could
  // walk into the appended rows and rightly ask for the page after.
  QMetaObject::invokeMethod(grid, "focusCard", Q_ARG(int, 0));
  scene->settle();
  EXPECT_EQ(scene->focusedName(), "gridCard-0");
  const size_t pagesBefore = searchCalls();
  const int cellsBefore = model->grid()->count();
  // The limit of 60 presses ends the walk even if no page is ever asked for; the checks below then
  // fail instead of the loop hanging.
  for (int i = 0; i < 60 && !model->loadingMore() && searchCalls() == pagesBefore; ++i) {
    scene->tap(Qt::Key_Down);
    scene->settle();
  }
  ASSERT_TRUE(settled());
  scene->settle();
  EXPECT_EQ(searchCalls(), pagesBefore + 1);
  EXPECT_GT(model->grid()->count(), cellsBefore);
  const QString focused = scene->focusedName();
  ASSERT_TRUE(focused.startsWith("gridCard-")) << focused.toStdString();
  // "gridCard-" is nine characters long, so "gridCard-12" gives 12, the index into the model's
  // channels.
  const int index = focused.mid(9).toInt();

  // Enter opens the focused card; a click opens the one beside it.
  scene->tap(Qt::Key_Return);
  ASSERT_EQ(pushes.size(), 1U);
  EXPECT_EQ(pushes[0], model->grid()->channels()[static_cast<size_t>(index)].detailRoute());
  scene->click(scene->find("gridCard-" + QString::number(index + 1)));
  ASSERT_EQ(pushes.size(), 2U);
  EXPECT_EQ(pushes[1], model->grid()->channels()[static_cast<size_t>(index) + 1].detailRoute());
  // Both cards were opened from the same query, which leaves one recent search.
  ASSERT_TRUE(test::processEventsUntil([&] { return model->recentSearches().size() == 1; }));

  // Clear: back to the idle page with the recent search as a chip.
  scene->click(scene->find("searchClear"));
  scene->settle();
  EXPECT_TRUE(shown("search-idle"));
  EXPECT_TRUE(shown("searchRecent-0"));
}

// A person's photo is decoded 144 px wide, whatever the card's size.
TEST_F(SearchScene, ActorPhotosAreDecodedAtTheirWidth) {
  // The photo is served at 300 by 450, larger than the wanted width, so decoding it at 144 is a
  // real reduction.
  test::TestHttpServer photos;
  photos.on(
      "GET", "/face.jpg",
      test::Reply::bytes(test::BodySource::text(standin::generatedArtworkJpeg("face", 300, 450)),
                         "image/jpeg"));
  show(false);
  const std::string url = photos.url("/face.jpg");
  SearchState state = model->state();
  state.query = "dario";
  state.typeFilter = "actors";
  state.actors = {ActorSearchResult{.id = 31, .name = "Dario", .profileUrl = url}};
  model->publish(state);
  scene->frame();
  // The key of the memory cache includes the requested size, so finding an entry for width 144
  // proves that the view asked for that width. The 0 leaves the height open.
  ASSERT_TRUE(test::processEventsUntil([&] {
    return NetworkImageLoader::shared()
        .memory()
        .find(NetworkImageLoader::memoryKey(url, QSize(144, 0)))
        .has_value();
  }));
  photos.stop();
}

// The view is made before its model starts, as the screen makes its own
// (the model's card lists come with its start): results that arrive then
// fill the grid without a warning of its view.
TEST_F(SearchScene, ResultsFillTheGridWithoutWarnings) {
  catalogue(40, 2);
  // Collecting starts before the scene is built, so warnings from its creation are caught as well.
  test::QmlWarnings warnings(qml);
  show(false, 1280, 800, false);
  model->start();
  scene->settle();
  scene->type("mars");
  searchSettles();
  scene->click(scene->find("searchFilter-movie"));
  ASSERT_TRUE(test::processEventsUntil([&] { return model->typeFilter() == "movie"; }));
  ASSERT_TRUE(settled());
  scene->frame();
  scene->settle();
  ASSERT_TRUE(shown("searchGrid"));
  EXPECT_GT(model->grid()->count(), 0);
  // Only warnings that name the grid's own file fail the test; the full text is printed to help
  // find the cause.
  EXPECT_FALSE(QString::fromStdString(warnings.text()).contains("PosterGrid.qml"))
      << warnings.text();
}

// The idle page's discover card and smart search entry open their pages
// over the search page.
TEST_F(SearchScene, TheDiscoverCardAndTheSmartEntryOpenTheirPages) {
  catalogue(6, 2);
  show(false);
  for (const auto& [opener, layerName] :
       std::vector<std::pair<QString, QString>>{{"searchDiscoverCard", "searchDiscoverLayer"},
                                                {"smartSearchEntryFocus", "searchSmartLayer"}}) {
    SCOPED_TRACE(layerName.toStdString());
    QQuickItem* layer = scene->find(layerName);
    ASSERT_TRUE(layer);
    scene->click(scene->find(opener));
    // The layer's `item` is null until its page has been created, which can take several rounds of
    // events, so the scene is settled on each try.
    ASSERT_TRUE(test::processEventsUntil([&] {
      scene->settle();
      return layer->property("item").value<QQuickItem*>() != nullptr;
    })) << "the page over the search page is made";
    EXPECT_TRUE(layer->property("item").value<QQuickItem*>()->isVisible());
    // Closes the page again, so that it does not cover the opener of the next round.
    layer->setProperty("active", false);
    scene->settle();
  }
}

TEST_F(SearchScene, TvRemoteTypesSearchesAndComesBackToTheKeyboard) {
  // Set before the scene is built, so the QML is created in TV mode; the flag given to show()
  // reaches only the model.
  test::TvModeOverride tvMode;
  catalogue(6, 2);
  show(true, 1920, 1080);
  ASSERT_TRUE(test::processEventsUntil([&] {
    scene->settle();
    return scene->focusedName() == "searchKey-q";
  })) << scene->focusedName().toStdString();
  EXPECT_TRUE(shown("tv-search-idle"));
  EXPECT_FALSE(shown("searchMicrophone"));

  // Hardware keys type from the keyboard's keys; the remote types the rest.
  scene->tap(Qt::Key_M, Qt::NoModifier, "m");
  scene->tap(Qt::Key_A, Qt::NoModifier, "a");
  scene->tap(Qt::Key_R, Qt::NoModifier, "r");
  EXPECT_EQ(model->query(), "mar");
  // The rows are five keys wide, so two steps down from "q" pass the second row and land on "a",
  // with "s" to its right.
  scene->tap(Qt::Key_Down);
  scene->tap(Qt::Key_Down);
  EXPECT_EQ(scene->focusedName(), "searchKey-a");
  scene->tap(Qt::Key_Right);
  EXPECT_EQ(scene->focusedName(), "searchKey-s");
  scene->tap(Qt::Key_Return);
  EXPECT_EQ(model->query(), "mars");
  searchSettles();
  EXPECT_TRUE(shown("tv-search-results"));
  EXPECT_FALSE(shown("searchFilterBar"));
  EXPECT_EQ(model->results(), View::sections);

  // Right past the keyboard's edge to the first card, which opens; left
  // from it goes back to the first key.
  for (int i = 0; i < 8 && !scene->focusedName().startsWith("searchCard-"); ++i)
    scene->tap(Qt::Key_Right);
  // Eight presses are more than a row of five keys needs, so by now the focus must have left the
  // keyboard.
  ASSERT_TRUE(scene->focusedName().startsWith("searchCard-")) << scene->focusedName().toStdString();
  const QString card = scene->focusedName();
  scene->press(Qt::Key_Return);
  scene->release(Qt::Key_Return);
  scene->settle();
  // The card reached may be a film or a channel, depending on the row beside the key. A film fills
  // `pushes` and a channel `opened`, so either one is accepted.
  EXPECT_FALSE(pushes.empty() && opened.empty()) << card.toStdString();
  // Puts the focus on the first card of the row, whichever card was opened, so that one step left
  // leaves the row instead of moving to a neighbouring card.
  QMetaObject::invokeMethod(scene->find("search-section-movies"), "focusFirst");
  scene->settle();
  EXPECT_EQ(scene->focusedName(), "searchCard-0-0");
  scene->tap(Qt::Key_Left);
  scene->settle();
  EXPECT_EQ(scene->focusedName(), "searchKey-q");
  // Backspace on the remote's keyboard: a whole character goes.
  scene->tap(Qt::Key_Backspace, Qt::NoModifier, "\b");
  EXPECT_EQ(model->query(), "mar");
}

}  // namespace
}  // namespace ombrix
