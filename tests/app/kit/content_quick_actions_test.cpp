// The item menu and its lists page against the stand-in backend.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVariantMap>

#include "app/kit/content_lists_page_model.h"
#include "app/kit/content_quick_actions_model.h"
#include "app/kit/kit_style.h"
#include "backend/routes.h"
#include "base/async/clock.h"
#include "data/local/repositories/local_channel_repository.h"
#include "providers/favorites_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/fake_recorder.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;

// Builds an item whose source, reference and stream URL are fixed; a test varies the id and type
// and sets the rest on the returned copy. The source id "src" has to match the one SetUp gives
// profileLiveSourceIdsProvider and the one RecordFlow lists as the profile's source.
Channel menuItem(std::string id, std::string type) {
  return Channel{.id = std::move(id),
                 .sourceId = "src",
                 .sourceLocalRef = std::string("ref-1"),
                 .name = "Coast Road",
                 .streamUrl = "http://panel.test/1.ts",
                 .type = std::move(type),
                 .createdAt = DateTime::local(2024, 1, 1)};
}

// Keeps the order of the rows, so comparing the result checks their sequence as well as their
// presence.
QStringList rowKeys(const QVariantList& rows) {
  QStringList keys;
  for (const QVariant& row : rows) keys << row.toMap().value("key").toString();
  return keys;
}

// Returns the first row with this key, or an empty map. Reading a flag from the empty map gives
// false and reading a text gives "", so a missing row looks like a disabled one; isEmpty() tells
// the two apart.
QVariantMap rowOf(const QVariantList& rows, const QString& key) {
  for (const QVariant& row : rows) {
    if (row.toMap().value("key").toString() == key) return row.toMap();
  }
  return {};
}

class QuickActions : public test::BackendTest {
 protected:
  // The container takes its overrides at construction, so whatever a derived fixture wants
  // replaced must be in extraOverrides before this runs.
  void SetUp() override {
    BackendTest::SetUp();
    owner = signUp("menus@example.com");
    ana = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    bea = standin::insertProfile(backend->db(), owner, {{"name", "Bea"}}, 1000);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(test::appDatabaseIn(dir.path()));
    overrides.push_back(
        profileLiveSourceIdsProvider.overrideWithData(std::vector<std::string>{"src"}));
    // The overrides are moved out, which leaves spent elements behind: the vector serves a single
    // SetUp.
    for (state::ProviderOverride& extra : extraOverrides) overrides.push_back(std::move(extra));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // The profile is selected before its future is awaited, so that a test starts with Ana
    // resolved and the menu's first reads are made for her.
    container->read(selectedProfileIdProvider.notifier()).select(ana);
    await(container->read(currentProfileProvider.future()));
  }
  // Undoes SetUp in reverse. The menu goes first because it was given a raw pointer to the
  // container, and the container is disposed and awaited before the backend is torn down.
  void TearDown() override {
    menu.reset();
    await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }

  // Opens the menu of `item` and waits until its cells answered.
  ContentQuickActionsModel& open(Channel item, std::function<void()> onQuality = {}) {
    QuickActionsServices services;
    services.container = container.get();
    services.clock = &clock;
    // The new model is built before the assignment destroys the previous one. A reference returned
    // by an earlier call dangles from here on, so tests finish with one menu before they open the
    // next.
    menu = std::make_unique<ContentQuickActionsModel>(services, std::move(item), std::nullopt,
                                                      std::move(onQuality));
    // A live item has no watched row, so that row counts as ready when it is absent. The favourite
    // row has to exist and be enabled. EXPECT is used because ASSERT cannot return from a function
    // that has a result.
    EXPECT_TRUE(test::processEventsUntil([&] {
      return rowOf(menu->mainRows(), "favorite").value("enabled").toBool() &&
             (rowOf(menu->mainRows(), "watched").isEmpty() ||
              rowOf(menu->mainRows(), "watched").value("enabled").toBool());
    }));
    return *menu;
  }
  // Writes Ana's history through the container's own client. It is called before a menu opens, so
  // that the menu's first read already finds the progress.
  void postProgress(const std::string& id, int64_t seconds, int64_t duration) {
    std::shared_ptr<BackendClient> client = container->read(backendClientProvider);
    await(client->post("/profiles/" + ana + "/history/" + id,
                       json{{"progress_seconds", seconds}, {"duration_seconds", duration}}));
  }
  // Matches on the text as well as on visibility, so an earlier toast with other words does not
  // end the wait. It returns false on timeout and leaves the failure to the caller's ASSERT.
  bool waitToast(const QString& text) {
    return test::processEventsUntil(
        [&] { return menu->feedback()->shown() && menu->feedback()->text() == text; });
  }
  // Counts requests over the whole test, not since the last menu. Each comparison adds 0 or 1, and
  // the slash before the id keeps 1603 from matching 603.
  size_t detailReads(int64_t tmdbId) {
    size_t n = 0;
    for (const auto& call : backend->calls()) {
      n += call.path.ends_with("/detail/movie/" + std::to_string(tmdbId));
    }
    return n;
  }
  // Counts each request that is not a GET and has "/favorites" in its path, so removals and the
  // by-tmdb form count too, not just POSTs.
  size_t favoritePosts() {
    size_t n = 0;
    for (const auto& call : backend->calls()) {
      n += call.method != "GET" && call.path.find("/favorites") != std::string::npos;
    }
    return n;
  }

  test::TempDir dir;
  // Time stands still until a test calls advance(), which lets toast durations be checked to the
  // millisecond. The menu keeps a pointer to this clock.
  FakeClock clock;
  // Further cells a fixture replaces, taken by SetUp.
  std::vector<state::ProviderOverride> extraOverrides;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<ContentQuickActionsModel> menu;
  std::string owner, ana, bea;
};

// Compares the keys of both row groups in order, then the texts that depend on progress, archive
// length and variant count.
TEST_F(QuickActions, RowsFollowTheKindOfItem) {
  // 95 of 100 seconds counts as watched: no continue row, and the watched row offers "Mark as
  // unwatched". 50 of 100 keeps the continue row with "50% watched". Both leave a history row in
  // the second group.
  postProgress("watched-film", 95, 100);
  postProgress("half-film", 50, 100);
  struct Case {
    const char* what;
    Channel item;
    bool quality;
    QStringList main;
    QStringList second;
  };
  Channel fresh = menuItem("fresh-film", "movie");
  Channel watched = menuItem("watched-film", "movie");
  Channel half = menuItem("half-film", "movie");
  Channel live = menuItem("tv-1", "live");
  // The archive flag brings the replay row, the 7 gives its "7 days of replay", and the two
  // variants together with a callback bring the quality row.
  live.tvArchive = true;
  live.tvArchiveDuration = 7;
  live.qualityVariantCount = 2;
  Channel plainLive = menuItem("tv-2", "live");
  // Three variants are not enough for a quality row here, because this case opens without a
  // callback.
  plainLive.qualityVariantCount = 3;
  // A TMDB id on a live item must not add the recommendation row that the film with id 603 gets;
  // the expected second group stays empty.
  plainLive.tmdbId = 77;
  Channel titled = menuItem("titled-film", "movie");
  titled.tmdbId = 603;
  const Case cases[] = {
      {"film at 0 %", fresh, false, {"favorite", "watched", "lists"}, {}},
      {"watched film", watched, false, {"favorite", "watched", "lists"}, {"history"}},
      {"film half seen", half, false, {"continue", "favorite", "watched", "lists"}, {"history"}},
      {"live with archive and variants",
       live,
       true,
       {"favorite", "replay", "quality", "lists"},
       {}},
      {"live without archive or callback", plainLive, false, {"favorite", "lists"}, {}},
      {"film with its own TMDB id",
       titled,
       false,
       {"favorite", "watched", "lists"},
       {"recommendation"}},
  };
  for (const Case& c : cases) {
    // The nullptr branch becomes an empty std::function, which is how a case says that the caller
    // cannot change quality.
    ContentQuickActionsModel& m = open(c.item, c.quality ? std::function<void()>([] {}) : nullptr);
    EXPECT_EQ(rowKeys(m.mainRows()), c.main) << c.what;
    EXPECT_EQ(rowKeys(m.secondRows()), c.second) << c.what;
  }
  // The loop has left the last case's menu behind, so the items are opened again for their texts.
  // Each reference is used up before the next open() destroys its menu.
  ContentQuickActionsModel& m = open(watched);
  EXPECT_EQ(rowOf(m.mainRows(), "watched").value("title").toString(),
            QStringLiteral("Mark as unwatched"));
  ContentQuickActionsModel& h = open(half);
  EXPECT_EQ(rowOf(h.mainRows(), "continue").value("subtitle").toString(),
            QStringLiteral("50% watched"));
  ContentQuickActionsModel& l = open(live, [] {});
  EXPECT_EQ(rowOf(l.mainRows(), "replay").value("subtitle").toString(),
            QStringLiteral("7 days of replay"));
  EXPECT_EQ(rowOf(l.mainRows(), "quality").value("subtitle").toString(),
            QStringLiteral("2 qualities"));
}

// One menu goes through dismissal, undo and a refused dismissal. The steps build on one another:
// the refusal needs the title to be back in the recommendations first.
TEST_F(QuickActions, NotInterestedLeavesTheRecommendationsAndUndoBringsItBack) {
  using Pairs = std::vector<std::pair<int64_t, std::string>>;
  Channel film = menuItem("film-9", "movie");
  film.tmdbId = 603;
  ContentQuickActionsModel& m = open(film);
  EXPECT_EQ(rowOf(m.secondRows(), "recommendation").value("title").toString(),
            QStringLiteral("Not interested"));
  m.activate("recommendation");
  // Sent while the first dismissal is still running, so it must be ignored. If it were not, the
  // POST count below would be 2, or the title would already be undone.
  m.activate("recommendation");
  ASSERT_TRUE(waitToast("Dismissed from recommendations"));
  EXPECT_EQ(standin::dismissedTitles(backend->db(), ana), (Pairs{{603, "movie"}}));
  EXPECT_EQ(backend->count("POST", "/profiles/" + ana + "/recommendations/dismiss"), 1u);
  // The same row key serves both directions; the row's title and selected flag tell which one the
  // next activation takes.
  const QVariantMap undo = rowOf(m.secondRows(), "recommendation");
  EXPECT_EQ(undo.value("title").toString(), QStringLiteral("Undo"));
  EXPECT_TRUE(undo.value("selected").toBool());
  // A success toast is gone after 2 s, so the next wait starts without one on screen.
  clock.advance(Millis(2000));
  EXPECT_FALSE(m.feedback()->shown());

  m.activate("recommendation");
  ASSERT_TRUE(waitToast("Back in recommendations"));
  EXPECT_TRUE(standin::dismissedTitles(backend->db(), ana).empty());

  // A refused dismissal toasts for 4 s and leaves the title as it was.
  backend->script("POST", "/profiles/*", standin::Fault{.status = 500, .times = 1});
  m.activate("recommendation");
  ASSERT_TRUE(waitToast("Failed to load content"));
  EXPECT_TRUE(m.feedback()->isError());
  EXPECT_EQ(rowOf(m.secondRows(), "recommendation").value("title").toString(),
            QStringLiteral("Not interested"));
  // Busy has to be cleared on failure too, or the row would ignore a second try.
  EXPECT_FALSE(rowOf(m.secondRows(), "recommendation").value("busy").toBool());
  // One millisecond short of 4 s the error still shows, twice as long as the success toast above.
  clock.advance(Millis(3999));
  EXPECT_TRUE(m.feedback()->shown());
}

// Both actions close the menu, but they report differently: replay leaves the item in result(),
// while quality leaves result() empty and runs the callback.
TEST_F(QuickActions, ReplayAnswersTheItemAndQualityClosesBeforeItsCallback) {
  Channel live = menuItem("tv-1", "live");
  live.tvArchive = true;
  live.qualityVariantCount = 2;
  bool closedFirst = false;
  // The callback reads the fixture's menu because m is not bound yet when the lambda is made. By
  // the time it runs, open() has stored the model there.
  ContentQuickActionsModel& m = open(live, [&] { closedFirst = menu->closed(); });
  m.activate("replay");
  ASSERT_TRUE(m.closed());
  ASSERT_TRUE(m.result());
  EXPECT_EQ(m.result()->id, "tv-1");
  // The first menu has closed, so the quality action needs a new one.
  ContentQuickActionsModel& q = open(live, [&] { closedFirst = menu->closed(); });
  q.activate("quality");
  EXPECT_TRUE(closedFirst);
  // An empty result lets the caller tell this closing from a replay request.
  EXPECT_FALSE(q.result());
}

// Follows one film through adding and removing, with the toast's end checked on both sides of its
// limit.
TEST_F(QuickActions, FavouriteTogglesToastForTwoSeconds) {
  Channel film = menuItem("film-1", "movie");
  film.tmdbId = 603;
  ContentQuickActionsModel& m = open(film);
  m.activate("favorite");
  // A second activation while the first runs sends nothing.
  m.activate("favorite");
  ASSERT_TRUE(waitToast("Added to favorites"));
  EXPECT_EQ(favoritePosts(), 1u);
  // The toast and the row's selected flag come from separate updates, so the flag gets a wait of
  // its own.
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return rowOf(m.mainRows(), "favorite").value("selected").toBool(); }));
  EXPECT_EQ(rowOf(m.mainRows(), "favorite").value("title").toString(),
            QStringLiteral("Remove from favorites"));
  // The toast still shows at 1999 ms and is gone at exactly 2000.
  clock.advance(Millis(1999));
  EXPECT_TRUE(m.feedback()->shown());
  clock.advance(Millis(1));
  EXPECT_FALSE(m.feedback()->shown());

  // An activation on a busy row is dropped. Without this wait the removal below could be swallowed
  // and its toast would never come.
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return !rowOf(m.mainRows(), "favorite").value("busy").toBool(); }));
  m.activate("favorite");
  ASSERT_TRUE(waitToast("Removed from favorites"));
}

// Two quality copies of one live channel in the local catalogue; the SD copy
// is the favourite.
class LiveVariantFavourites : public QuickActions {
 protected:
  // The catalogue is filled before the favourite is set, and both before a test opens a menu, so
  // the menu finds the group and the favourite in place.
  void SetUp() override {
    QuickActions::SetUp();
    auto channels = container->read(localChannelRepositoryProvider);
    LocalChannelsRowPatch hd =
        LocalChannelsRowPatch::insert("tv-hd", "src", "ref-hd", "live", "Arena HD", "Arena", 0);
    // The shared group key is what makes the two rows copies of one channel; their ids, references
    // and streams differ.
    hd.liveGroupKey = "arena";
    hd.streamUrl = "http://panel.test/hd.ts";
    LocalChannelsRowPatch sd =
        LocalChannelsRowPatch::insert("tv-sd", "src", "ref-1", "live", "Arena", "Arena", 1);
    sd.liveGroupKey = "arena";
    sd.streamUrl = "http://panel.test/1.ts";
    await(channels->diffApply({hd, sd}, "src"));
    // Goes through the favourites notifier rather than a menu, so the tests start from a favourite
    // that the menu under test did not make.
    Channel favourite = copy("tv-sd", "ref-1");
    await(favoriteIdsNotifier(*container)->toggleChannel(favourite));
  }
  // Builds the item as the menu receives it. The reference and the group key have to equal those
  // of the stored row, or the item would not be matched to its copies.
  static Channel copy(std::string id, std::string ref) {
    Channel c = menuItem(std::move(id), "live");
    c.sourceLocalRef = std::move(ref);
    c.liveGroupKey = "arena";
    return c;
  }
  // Counts the backend's rows for all profiles, so 0 means that the removal reached the server and
  // left nothing behind.
  int64_t storedFavourites() {
    return backend->db().query("SELECT COUNT(*) FROM favorites").front()[0].integer;
  }
  // Reads whichever menu is open now, and gives an empty string if that menu has no favourite row.
  QString favouriteTitle() { return rowOf(menu->mainRows(), "favorite").value("title").toString(); }
};

// Opens the HD copy although the SD copy is the stored favourite. The row must offer removal, and
// the removal must delete the SD copy's record.
TEST_F(LiveVariantFavourites, AnotherCopysFavouriteCountsAndIsRemovedWithIt) {
  open(copy("tv-hd", "ref-hd"));
  // open() waits just for the row to be enabled; the title may settle later, once the group's
  // copies are known.
  ASSERT_TRUE(
      test::processEventsUntil([&] { return favouriteTitle() == "Remove from favorites"; }));
  menu->activate("favorite");
  ASSERT_TRUE(waitToast("Removed from favorites"));
  EXPECT_EQ(storedFavourites(), 0);
}

// With live channels kept separate, the same favourite shows on the SD copy and no longer on the
// HD one.
TEST_F(LiveVariantFavourites, SeparateChannelsCountOnlyTheirOwnReferences) {
  // Awaited before the menu opens, so that its rows are built under the new setting.
  await(container->read(separateLiveChannelsProvider.notifier()).set(true));
  open(copy("tv-hd", "ref-hd"));
  // Gives a pending update one chance to change the title, so the check does not pass merely by
  // being early.
  QCoreApplication::processEvents();
  EXPECT_EQ(favouriteTitle(), QStringLiteral("Add to favorites"));
  open(copy("tv-sd", "ref-1"));
  EXPECT_EQ(favouriteTitle(), QStringLiteral("Remove from favorites"));
}

// The order of preference is the user's rename, then the item's own French title, then the French
// title of the detail record, then the base title. The record is needed just when the interface is
// French and the first two are missing.
TEST_F(QuickActions, AFrenchInterfaceTakesTheDetailRecordsFrenchTitle) {
  // Record 603 has a French title and record 604 has one made of blanks, which must count as none.
  // The placeholders take the name, the TMDB id and the French title, in that order.
  for (const auto& [id, titleFr] : {std::pair{603, "Matrice"}, std::pair{604, "  "}}) {
    backend->db().run(
        "INSERT INTO tmdb_titles (type, name, year, tmdb_id, genres, title, title_fr, overview, "
        "rating_tenths, popularity_milli, poster_path, backdrop_path) VALUES ('movie', ?, 1999, "
        "?, '[18]', 'The Matrix', ?, '', 80, 1, '/p.jpg', '/b.jpg')",
        {"The Matrix " + std::to_string(id), id, std::string(titleFr)});
  }
  struct Case {
    const char* what;
    const char* language;
    int64_t tmdbId;
    std::optional<std::string> ownFrench;
    std::optional<std::string> rename;
    QString title;
    bool readsRecord;
  };
  // An absent French title and an empty one must behave alike: both lead to the record and to
  // "Matrice". For 604 the record is read as well, but its blanks leave "The Matrix".
  const Case cases[] = {
      {"no French title of its own", "fr", 603, std::nullopt, std::nullopt, "Matrice", true},
      {"an empty French title of its own", "fr", 603, std::string(), std::nullopt, "Matrice", true},
      {"its own French title", "fr", 603, std::string("La Matrice"), std::nullopt, "La Matrice",
       false},
      {"a blank French title in the record", "fr", 604, std::nullopt, std::nullopt, "The Matrix",
       true},
      {"a rename", "fr", 603, std::nullopt, std::string("Mine"), "Mine", false},
      {"an English interface", "en", 603, std::nullopt, std::nullopt, "The Matrix", false},
  };
  for (const Case& c : cases) {
    // The locale belongs to a shared instance and is set before open(), because the model builds
    // its first title from it.
    AppLocalizations::instance().setLocale({c.language, ""});
    Channel film = menuItem("film-fr", "movie");
    film.tmdbId = c.tmdbId;
    film.tmdbTitle.base = "The Matrix";
    film.tmdbTitle.fr = c.ownFrench;
    film.userRename = c.rename;
    ContentQuickActionsModel& m = open(film);
    if (c.readsRecord) {
      // The menu asks for the record (kept once read); its answer rebuilds
      // the title.
      EXPECT_TRUE(test::processEventsUntil([&] {
        // The count covers the whole test, so the second case with 603 is satisfied by the read
        // that the first one caused.
        return m.title() == c.title && detailReads(c.tmdbId) > 0;
      })) << c.what;
      (void)test::processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    // For 604 the title is right even before the record answers, and detailReads counts the
    // request rather than its answer. The 50 ms of events above give the answer time to arrive, so
    // this compares the title after the rebuild.
    EXPECT_EQ(m.title(), c.title) << c.what;
  }
  // Puts English back, since the instance outlives this test and other tests compare English
  // texts.
  AppLocalizations::instance().setLocale({"en", ""});
}

// The item carries an IMDb id and no TMDB id, so the menu has to look the number up before it can
// send the favourite.
TEST_F(QuickActions, AnImdbItemTogglesByTheTmdbIdOfTheLookup) {
  standin::setImdbTitle(backend->db(), "tt0133093", 603, "movie");
  // Registered as a series, while the item opened further down with this id says movie.
  standin::setImdbTitle(backend->db(), "tt0944947", 1399, "series");
  ContentQuickActionsModel& m = open(menuItem("imdb:tt0133093", "movie"));
  m.activate("favorite");
  ASSERT_TRUE(waitToast("Added to favorites"));
  bool byTmdb = false;
  for (const auto& call : backend->calls()) {
    if (call.method == "POST" && call.path.ends_with("/favorites/by-tmdb")) {
      // Comparing parsed JSON makes the order of the keys and the spacing irrelevant. If there
      // were several such calls, the last one would decide.
      byTmdb = json::parse(call.body) == json({{"tmdb_id", 603}, {"content_type", "movie"}});
    }
  }
  EXPECT_TRUE(byTmdb);

  // A lookup that answers another type fails.
  ContentQuickActionsModel& other = open(menuItem("imdb:tt0944947", "movie"));
  other.activate("favorite");
  ASSERT_TRUE(waitToast("Failed to load content"));
  EXPECT_TRUE(other.feedback()->isError());
}

TEST_F(QuickActions, AFailureToastsAndLeavesTheMenuOpen) {
  // The fault is used up by the first POST under /profiles/, so the favourite must be the first
  // one sent after this line.
  backend->script("POST", "/profiles/*", standin::Fault{.status = 500, .times = 1});
  ContentQuickActionsModel& m = open(menuItem("film-2", "movie"));
  m.activate("favorite");
  ASSERT_TRUE(waitToast("Failed to load content"));
  // The menu stays open and the row is free again, so the user can retry on the spot.
  EXPECT_FALSE(m.closed());
  EXPECT_FALSE(rowOf(m.mainRows(), "favorite").value("busy").toBool());
}

// Covers two ways in which a running request loses its audience: the menu is dismissed, or another
// profile is selected while the menu stays open.
TEST_F(QuickActions, AResultAfterTheMenuClosedOrTheProfileChangedShowsNothing) {
  ContentQuickActionsModel& m = open(menuItem("film-3", "movie"));
  m.activate("favorite");
  m.dismiss();
  // Waits for the answer, not for the request, and then runs the event loop once more so that the
  // model can handle it. Checking earlier would pass before there was anything to show.
  ASSERT_TRUE(test::processEventsUntil([&] { return answers->count("/favorites/film-3") > 0; }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(m.feedback()->shown());

  ContentQuickActionsModel& n = open(menuItem("film-4", "movie"));
  n.activate("favorite");
  // The request was made for Ana, so once Bea is selected its outcome must not appear.
  container->read(selectedProfileIdProvider.notifier()).select(bea);
  ASSERT_TRUE(test::processEventsUntil([&] { return answers->count("/favorites/film-4") > 0; }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(n.feedback()->shown());
}

// ---- the lists page

class ListsPage : public QuickActions {
 protected:
  // Replaces the previous page and waits until loading ends, whatever the outcome; tests check for
  // themselves whether the page is empty or has lists.
  ContentListsPageModel& openLists(Channel item) {
    page = std::make_unique<ContentListsPageModel>(container.get(), std::move(item), clock);
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return page->kind() != ContentListsPageModel::Kind::loading; }));
    return *page;
  }
  std::unique_ptr<ContentListsPageModel> page;
};

TEST_F(ListsPage, ReadOnlyListsAreNotListedAndNamesAreTrimmed) {
  // The last argument marks the list as read-only. It is the sole list at this point, so the page
  // must come out empty rather than show it.
  standin::insertCustomList(backend->db(), owner, ana, "Shared with me", true);
  ContentListsPageModel& p = openLists(menuItem("film-5", "movie"));
  EXPECT_EQ(p.kind(), ContentListsPageModel::Kind::empty);
  // A name of nothing but blanks is reduced to an empty string, while " Films " below becomes
  // "Films".
  EXPECT_EQ(ContentListsPageModel::acceptedListName("   "), QString());

  p.createList(" Films ");
  ASSERT_TRUE(
      test::processEventsUntil([&] { return p.kind() == ContentListsPageModel::Kind::lists; }));
  // A list created from this page also receives the item, hence the selected row and "1 item". The
  // page can switch to lists before that has happened, so this is a second wait.
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return p.rows().size() == 1 && p.rows()[0].toMap().value("selected").toBool(); }));
  EXPECT_EQ(p.rows()[0].toMap().value("title").toString(), QStringLiteral("Films"));
  EXPECT_EQ(p.rows()[0].toMap().value("subtitle").toString(), QStringLiteral("1 item"));

  // Toggling it off removes the item; a tap while pending sends nothing.
  const QString id = p.rows()[0].toMap().value("id").toString();
  p.toggleList(id);
  // If this tap were sent, it would either add the item back or repeat the DELETE, and the count
  // of exactly 1 below would not hold.
  p.toggleList(id);
  // The rows may be empty while the page rebuilds, so that is checked before the first one is
  // read.
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return !p.rows().isEmpty() && !p.rows()[0].toMap().value("selected").toBool(); }));
  EXPECT_EQ(
      backend->count("DELETE", "/profiles/" + ana + "/lists/" + id.toStdString() + "/items/film-5"),
      1u);
}

TEST_F(ListsPage, AFailedToggleToastsTheHumanizedError) {
  const std::string list = standin::insertCustomList(backend->db(), owner, ana, "Soirée", false);
  ContentListsPageModel& p = openLists(menuItem("film-6", "movie"));
  ASSERT_EQ(p.kind(), ContentListsPageModel::Kind::lists);
  // Scripted after the page has loaded, so that the fault meets the toggle and not a request made
  // while opening.
  backend->script("POST", "/profiles/*", standin::Fault{.status = 500, .times = 1});
  p.toggleList(QString::fromStdString(list));
  ASSERT_TRUE(test::processEventsUntil([&] { return p.feedback()->shown(); }));
  EXPECT_TRUE(p.feedback()->isError());
  // Just the prefix is fixed here; what follows describes the particular error.
  EXPECT_TRUE(p.feedback()->text().startsWith(QStringLiteral("Failed: ")))
      << p.feedback()->text().toStdString();
  EXPECT_FALSE(p.rows()[0].toMap().value("busy").toBool());
}

// ---- recording, with a recorder and its schedule dialog

class RecordFlow : public QuickActions {
 protected:
  void SetUp() override {
    // The profile's one source, its own and active: its live rows can be recorded.
    extraOverrides.push_back(sourcesProvider.overrideWithData(
        ProfileScopedList<Source>(std::nullopt, {Source{.id = "src", .isActive = true}})));
    // Comes after the override is added, because the base SetUp builds the container from that
    // list.
    QuickActions::SetUp();
  }
  // Hides the base open() for this fixture. It passes a programme and a recorder instead of a
  // quality callback, and it waits for the sources instead of the favourite row, which the
  // programme view does not have.
  ContentQuickActionsModel& open(Channel item, std::optional<EpgProgram> programme,
                                 bool withRecorder = true) {
    QuickActionsServices services;
    services.container = container.get();
    services.clock = &clock;
    // None: the application's own, the desktop's null recorder here.
    services.recording = withRecorder ? &recorder : nullptr;
    services.scheduleRecording = dialog.hook();
    menu =
        std::make_unique<ContentQuickActionsModel>(services, std::move(item), std::move(programme));
    // The profile's sources decide the record rows.
    EXPECT_TRUE(
        test::processEventsUntil([&] { return container->read(sourcesProvider).hasValue(); }));
    // The sources having a value does not mean that the model has rebuilt its rows yet; a few
    // passes of the event loop let that follow.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return *menu;
  }
  // The minutes are offsets from the clock's present time, and a negative start means that the
  // programme is already running. They are resolved at the call, so a later advance() moves the
  // clock and not the programme.
  EpgProgram programme(const char* title, int startMinutes, int endMinutes) {
    EpgProgram p;
    p.title = title;
    p.startTime = clock.now().add(std::chrono::minutes(startMinutes));
    p.endTime = clock.now().add(std::chrono::minutes(endMinutes));
    return p;
  }
  bool recordBusy() const { return rowOf(menu->mainRows(), "record").value("busy").toBool(); }

  test::FakeRecorder recorder;
  test::FakeScheduleDialog dialog;
};

// The programme view offers recording while the end lies ahead, the recorder is available and the
// stream can be captured. Each condition is taken away in turn.
TEST_F(RecordFlow, TheProgrammesRecordGroupFollowsItsEnd) {
  ContentQuickActionsModel& m = open(menuItem("tv-1", "live"), programme("Late News", 60, 90));
  EXPECT_EQ(m.mainKeys(), QStringList{"record"});
  EXPECT_EQ(rowOf(m.mainRows(), "record").value("title").toString(), QStringLiteral("Record"));
  // Its day as the locale writes a medium date, then its times.
  ASSERT_FALSE(m.extraLines().isEmpty());
  EXPECT_TRUE(m.extraLines()[0].startsWith(QStringLiteral("Jan 1, 2026 · ")))
      << m.extraLines()[0].toStdString();

  // It ended while the view was open: Record rebuilds without the group and
  // opens no dialog.
  clock.advance(std::chrono::minutes(91));
  // The clock stands at minute 91 and the programme ended at 90. The activation itself has to
  // notice this, since the row was listed when the view opened.
  m.activate("record");
  EXPECT_TRUE(m.mainKeys().isEmpty());
  EXPECT_TRUE(dialog.openings().empty());
  EXPECT_FALSE(m.closed());

  // The programme is in the future again, so the missing group is due to the recorder alone.
  recorder.setAvailable(false);
  EXPECT_TRUE(
      open(menuItem("tv-1", "live"), programme("Night Film", 60, 180)).mainKeys().isEmpty());
  // The desktop's null recorder, and a stream the recorder could not capture.
  EXPECT_TRUE(
      open(menuItem("tv-1", "live"), programme("Night Film", 60, 180), false).mainKeys().isEmpty());
  // Restored so that the rtmp address is the one remaining reason for the missing group.
  recorder.setAvailable(true);
  Channel rtmp = menuItem("tv-1", "live");
  rtmp.streamUrl = "rtmp://panel.test/1";
  EXPECT_TRUE(open(rtmp, programme("Night Film", 60, 180)).mainKeys().isEmpty());
}

// The menu stays open when the dialog is left or fails, and closes once a recording is scheduled.
TEST_F(RecordFlow, TheDialogsAnswerDecidesWhetherTheMenuCloses) {
  ContentQuickActionsModel& m = open(menuItem("tv-1", "live"), programme("Late News", 60, 90));
  m.activate("record");
  ASSERT_EQ(dialog.openings().size(), 1u);
  EXPECT_EQ(dialog.openings()[0].programme.title, "Late News");
  // Busy lasts as long as the dialog is open, and this is what blocks the second activation.
  EXPECT_TRUE(recordBusy());
  // A second activation while the dialog is open does nothing.
  m.activate("record");
  EXPECT_EQ(dialog.openings().size(), 1u);

  struct Step {
    const char* what;
    std::function<void()> end;
    bool closes;
  };
  // The closing step comes last because the steps share one menu, and a closed menu could not open
  // the dialog again.
  const Step steps[] = {
      {"left without a result", [&] { dialog.answer(std::nullopt); }, false},
      {"failed", [&] { dialog.fail(); }, false},
      {"scheduled", [&] { dialog.answer(true); }, true},
  };
  size_t opened = 0;
  for (const Step& step : steps) {
    // The first step ends the dialog opened above, so it activates nothing and expects 1 opening.
    // The second activates first and expects 2, the third 3.
    if (opened++ > 0) m.activate("record");
    ASSERT_EQ(dialog.openings().size(), opened) << step.what;
    step.end();
    // Accepts a closed menu as an end of the wait as well, so the scheduled step does not depend
    // on busy being cleared.
    EXPECT_TRUE(test::processEventsUntil([&] { return !recordBusy() || m.closed(); })) << step.what;
    EXPECT_EQ(m.closed(), step.closes) << step.what;
  }
  // Scheduling closes the menu without handing an item back, unlike replay.
  EXPECT_FALSE(m.result());
}

// Without a given programme, the record row depends on the channel's current programme and takes
// its subtitle from it.
TEST_F(RecordFlow, TheMainPageRecordsTheProgrammeAiringNow) {
  Channel live = menuItem("tv-1", "live");
  live.epg = ChannelEpg{};
  // A programme that starts in an hour's half is not airing, so it brings no record row to the
  // main page.
  live.epg->futurePrograms = {programme("Later", 30, 60)};
  EXPECT_FALSE(open(live, std::nullopt).mainKeys().contains("record"));

  // Started 10 minutes ago with 20 to go, so it is on air now.
  live.epg->currentProgram = programme("Evening News", -10, 20);
  ContentQuickActionsModel& m = open(live, std::nullopt);
  ASSERT_TRUE(m.mainKeys().contains("record"));
  EXPECT_EQ(rowOf(m.mainRows(), "record").value("subtitle").toString(),
            QStringLiteral("Evening News"));
  m.activate("record");
  ASSERT_EQ(dialog.openings().size(), 1u);
  EXPECT_EQ(dialog.openings()[0].programme.title, "Evening News");
  EXPECT_EQ(dialog.openings()[0].channel.id, "tv-1");
  dialog.answer(true);
  EXPECT_TRUE(test::processEventsUntil([&] { return m.closed(); }));

  // The channel and its programme stay the same from here on; what changes is the recorder, first
  // unavailable and then not passed at all.
  recorder.setAvailable(false);
  EXPECT_FALSE(open(live, std::nullopt).mainKeys().contains("record"));
  recorder.setAvailable(true);
  EXPECT_FALSE(open(live, std::nullopt, false).mainKeys().contains("record"));
}

// ---- the menu in a real scene, by keyboard and by remote

class QuickActionsScene : public QuickActions {
 protected:
  // The scene was given the menu as a plain pointer, so it has to go before the base fixture
  // destroys the menu.
  void TearDown() override {
    scene.reset();
    QuickActions::TearDown();
  }
  // Needs an opened menu. An ASSERT in here returns from this method alone, so callers check
  // HasFatalFailure() before they go on.
  void show() {
    const QByteArray qml =
        "import QtQuick\nimport Ombrix.Runtime\nimport Ombrix.Kit\nimport Ombrix.Lists\nItem {\n"
        "  property ContentQuickActionsModel given\n"
        "  property alias sheet: s\n"
        "  DirectionalFocusTraversal {}\n"
        // Escape and the remote's back key reach menus through the
        // application's back handler, as in the shell.
        "  TVBackHandler {}\n"
        "  ContentQuickActionsSheet { id: s; objectName: \"sheet\"; model: parent.given\n"
        "    listsPage: Component { ContentListsPage {} } }\n"
        "}\n";
    scene = std::make_unique<test::QuickScene>(
        engine, qml,
        QUrl::fromLocalFile(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/kit/QuickActionsScene.qml")),
        1280, 800, QVariantMap{{"given", QVariant::fromValue(menu.get())}});
    ASSERT_TRUE(scene->root()) << scene->error().toStdString();
    QMetaObject::invokeMethod(scene->root()->property("sheet").value<QObject*>(), "open");
    scene->frame();
    // Keys go to the focused item, so nothing may be tapped until the focus is on the page or on
    // something inside it.
    ASSERT_TRUE(test::processEventsUntil([&] {
      QQuickItem* page = scene->find("quickActionsPage");
      QQuickItem* focused = scene->focused();
      return page && focused && (focused == page || page->isAncestorOf(focused));
    })) << scene->focusedName().toStdString();
  }
  qreal menuScrollY() {
    auto* sheet = scene->root()->property("sheet").value<QObject*>();
    return sheet->property("menuScroll").value<QObject*>()->property("contentY").toReal();
  }
  // Moves the focus down until it is on `name`.
  void downTo(const QString& name, int key = Qt::Key_Down) {
    // Stops as soon as the name has the focus. The limit of 8 taps turns an unreachable item into
    // a failed assertion instead of an endless loop.
    for (int i = 0; i < 8 && scene->focusedName() != name; ++i) scene->tap(key);
    ASSERT_EQ(scene->focusedName(), name);
  }
  // The road shared by keyboard and remote: open the lists page, put the film into a list, go back
  // and close. The caller supplies the select and back keys and says whether the menu should
  // appear as a dialog.
  void roadToAList(int select, int back, bool dialogForm) {
    standin::insertCustomList(backend->db(), owner, ana, "Weekend", false);
    open(menuItem("film-7", "movie"));
    show();
    if (HasFatalFailure()) return;
    EXPECT_EQ(scene->find("actionMenuDialog") != nullptr, dialogForm);
    downTo("quickAction_lists");
    scene->tap(select);
    ASSERT_TRUE(
        test::processEventsUntil([&] { return scene->find("listRow_Weekend") != nullptr; }));
    // The lists page starts with its back button focused, so the way down to the list begins from
    // a known place.
    ASSERT_TRUE(test::processEventsUntil([&] { return scene->focusedName() == "listsPageBack"; }));
    downTo("listRow_Weekend");
    scene->tap(select);
    ASSERT_TRUE(test::processEventsUntil([&] {
      // The row is looked up on each pass, since the toggle may replace it with a new item.
      QQuickItem* row = scene->find("listRow_Weekend");
      return row && row->property("selected").toBool();
    }));
    scene->tap(back);
    // Going back must return the focus to the row that led to the lists page, not to the top of
    // the menu.
    ASSERT_TRUE(test::processEventsUntil([&] {
      return scene->focusedName() == "quickAction_lists";
    })) << scene->focusedName().toStdString();
    EXPECT_FALSE(menu->listsOpen());
    scene->click(scene->find("quickActionsClose"));
    EXPECT_TRUE(menu->closed());
    EXPECT_FALSE(menu->result());
  }

  // Declared before the scene that uses it, so it is destroyed after it.
  QQmlEngine engine;
  std::unique_ptr<test::QuickScene> scene;
};

TEST_F(QuickActionsScene, KeyboardRoadThroughTheListsPage) {
  KitStyle::instance().setReducedMotion(true);
  roadToAList(Qt::Key_Return, Qt::Key_Escape, false);
}

TEST_F(QuickActionsScene, RemoteRoadThroughTheDialogForm) {
  KitStyle::instance().setReducedMotion(true);
  // Has to be in place before the sheet is built and stays in force until the test body ends.
  test::TvModeOverride tv;
  roadToAList(Qt::Key_Select, Qt::Key_Back, true);
}

// A programme's long description scrolls by Page Down and Page Up from
// wherever the focus sits in the sheet.
TEST_F(QuickActionsScene, AProgrammesTextPagesByPageDownAndUp) {
  KitStyle::instance().setReducedMotion(true);
  EpgProgram programme;
  programme.title = "Long Evening";
  programme.startTime = clock.now().add(std::chrono::minutes(-10));
  programme.endTime = clock.now().add(std::chrono::minutes(50));
  std::string text;
  // 120 copies of a 57-character sentence make 6840 characters, meant to overflow the page so that
  // there is something to scroll.
  for (int i = 0; i < 120; ++i) text += "A long account of the evening's programme, line by line. ";
  programme.description = text;
  QuickActionsServices services;
  services.container = container.get();
  services.clock = &clock;
  // Built directly because the open() of the base fixture passes no programme.
  menu = std::make_unique<ContentQuickActionsModel>(services, menuItem("tv-1", "live"),
                                                    std::move(programme));
  show();
  if (HasFatalFailure()) return;
  ASSERT_EQ(menuScrollY(), 0);
  scene->tap(Qt::Key_PageDown);
  ASSERT_TRUE(test::processEventsUntil([&] { return menuScrollY() > 0; }));
  // Kept so that the second Page Down must move further, not merely leave the text scrolled.
  const qreal paged = menuScrollY();
  scene->tap(Qt::Key_PageDown);
  ASSERT_TRUE(test::processEventsUntil([&] { return menuScrollY() > paged; }));
  // Two steps up undo the two steps down and must end at exactly 0.
  scene->tap(Qt::Key_PageUp);
  scene->tap(Qt::Key_PageUp);
  EXPECT_TRUE(test::processEventsUntil([&] { return menuScrollY() == 0; }));
}

// The numbers are the present offset, the visible height and the content height. A valid result is
// the new offset; an invalid one leaves the key to focus movement.
TEST(ProgrammeScroll, PagesByEightTenthsAndLeavesTheEndsToFocus) {
  using M = ContentQuickActionsModel;
  // Eight tenths of the visible 100 is 80, so a fifth of the page stays in view.
  EXPECT_EQ(M::programmeScrollStep(Qt::Key_PageDown, false, 0, 100, 500).toReal(), 80);
  // 380 plus 80 would be 460, but the offset cannot pass 500 minus 100, so it stops at 400. From
  // 400 there is nowhere to go and the next line gets no value.
  EXPECT_EQ(M::programmeScrollStep(Qt::Key_PageDown, false, 380, 100, 500).toReal(), 400);
  EXPECT_FALSE(M::programmeScrollStep(Qt::Key_PageDown, false, 400, 100, 500).isValid());
  EXPECT_FALSE(M::programmeScrollStep(Qt::Key_Down, false, 0, 100, 500).isValid());
  // With the flag set the Down key scrolls like Page Down; without it, as in the line above, the
  // key is left to focus.
  EXPECT_EQ(M::programmeScrollStep(Qt::Key_Down, true, 0, 100, 500).toReal(), 80);
  EXPECT_FALSE(M::programmeScrollStep(Qt::Key_PageUp, false, 0, 100, 500).isValid());
}

}  // namespace
}  // namespace ombrix
