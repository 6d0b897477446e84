// The title page's action buttons and the routines beside them: the
// favourite heart (matching, a failed toggle), the add-to-list sheet and its
// create dialog against the stand-in backend, the previous-episodes question
// of the episode toggles, and where the related rows lead.
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QQuickItem>
#include <QVariantMap>

#include "app/details/add_to_list_sheet_model.h"
#include "app/details/detail_actions_model.h"
#include "app/details/detail_sections_model.h"
#include "app/details/episode_actions.h"
#include "app/qml_modules.h"
#include "backend/routes.h"
#include "base/async/clock.h"
#include "core/sources/xtream/episode_load_error.h"
#include "providers/credits_cells.h"
#include "providers/custom_list_cells.h"
#include "providers/favorites_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/title_related_cells.h"
#include "providers/title_versions_cells.h"
#include "providers/videos_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using nlohmann::json;
using test::await;

// Source "src" and reference "ref-1" are the same for each title made here, so a live favourite
// can match by reference although the row ids differ. The id, the type and the TMDB number are
// what the tests vary.
Channel actionTitle(std::string id, std::string type, std::optional<int64_t> tmdbId) {
  Channel c{.id = std::move(id),
            .sourceId = "src",
            .sourceLocalRef = std::string("ref-1"),
            .name = "The Matrix",
            .streamUrl = "http://panel.test/movie/1.mkv",
            .type = std::move(type),
            .createdAt = DateTime::local(2024, 1, 1)};
  c.tmdbId = tmdbId;
  return c;
}

TEST(DetailFavorite, MatchesByTitleIdOrSourceReference) {
  // Each list holds one favourite that can match in one way only, so a wrong rule shows up in the
  // case that uses it.
  FavoritesList virtualFilm;
  virtualFilm.virtualFavorites.push_back(
      VirtualFavorite{.id = "v1", .tmdbId = 603, .type = "movie"});
  FavoritesList byId;
  byId.channels.push_back(actionTitle("tv-1", "live", std::nullopt));
  FavoritesList liveByRef;
  liveByRef.virtualFavorites.push_back(VirtualFavorite{
      .id = "v2", .tmdbId = 0, .type = "live", .sourceId = "src", .sourceLocalRef = "ref-1"});
  // Carries a TMDB number but no source reference. The live title tested against it has the same
  // number, 77, and must still not match.
  FavoritesList liveByNumber;
  liveByNumber.virtualFavorites.push_back(
      VirtualFavorite{.id = "v3", .tmdbId = 77, .type = "live"});
  // The list is held by reference, so the lists above have to outlive the table.
  struct Case {
    const char* what;
    const FavoritesList& favorites;
    Channel title;
    bool favorite;
  };
  // For films and series the number counts only together with the type: 603 as "movie" matches the
  // virtual film, 603 as "series" does not. For live channels the row id or the pair of source and
  // reference decides.
  const Case cases[] = {
      {"a virtual film on a page of another id", virtualFilm, actionTitle("row-9", "movie", 603),
       true},
      {"a series of the same TMDB number", virtualFilm, actionTitle("row-9", "series", 603), false},
      {"a channel by its id", byId, actionTitle("tv-1", "live", std::nullopt), true},
      {"a live channel by its source reference", liveByRef, actionTitle("tv-2", "live", 77), true},
      {"a live channel never by TMDB id", liveByNumber, actionTitle("tv-3", "live", 77), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isDetailFavorite(c.favorites, c.title), c.favorite) << c.what;
}

class AddToList : public test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    owner = signUp("lists@example.com");
    ana = standin::insertProfile(backend->db(), owner, {{"name", "Ana"}}, 1000);
    // A virtual call from SetUp reaches the derived fixture's version; from the constructor it
    // would run the empty one.
    std::vector<state::ProviderOverride> o = extraOverrides();
    o.push_back(standinClientOverride());
    o.push_back(test::appDatabaseIn(dir.path()));
    container = std::make_unique<state::ProviderContainer>(std::move(o));
    container->read(selectedProfileIdProvider.notifier()).select(ana);
    // The profile has to be resolved before a sheet opens, because the lists belong to it.
    await(container->read(currentProfileProvider.future()));
  }
  void TearDown() override {
    sheet.reset();
    await(container->dispose());
    container.reset();
    BackendTest::TearDown();
  }
  virtual std::vector<state::ProviderOverride> extraOverrides() { return {}; }
  // Returns when the sheet has left its loading state, whatever state follows. The reference stays
  // valid until the next open or TearDown.
  AddToListSheetModel& open(Channel title) {
    sheet = std::make_unique<AddToListSheetModel>(container.get(), std::move(title), clock);
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return sheet->kind() != AddToListSheetModel::Kind::loading; }));
    return *sheet;
  }

  test::TempDir dir;
  FakeClock clock;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<AddToListSheetModel> sheet;
  std::string owner, ana;
};

TEST_F(AddToList, ReadOnlyListsLeaveTheSheetEmptyAndBlanksCreateNothing) {
  // This list exists on the server, so the empty rows checked below come from leaving it out, not
  // from a profile without lists.
  standin::insertCustomList(backend->db(), owner, ana, "Shared with me", true);
  AddToListSheetModel& m = open(actionTitle("film-1", "movie", 603));
  EXPECT_EQ(m.kind(), AddToListSheetModel::Kind::lists);
  EXPECT_TRUE(m.rows().isEmpty()) << "the view shows \"No lists yet. Create one below.\"";
  // Three spaces trim to nothing, so the call is refused with false.
  EXPECT_FALSE(m.createList("   ")) << "the dialog stays open";
}

TEST_F(AddToList, ATrimmedNameCreatesTheListTickedOnceTheCellsReload) {
  AddToListSheetModel& m = open(actionTitle("film-1", "movie", 603));
  bool created = false;
  QObject::connect(&m, &AddToListSheetModel::created, [&] { created = true; });
  // True means only that the name was accepted and the request started. Whether it succeeded is
  // known after settled().
  ASSERT_TRUE(m.createList(" Films "));
  await(m.settled());
  EXPECT_TRUE(created);
  // The row and its tick come from cells that reload after the creation, so they may lag behind
  // settled() and are polled for. The row count is tested first, because indexing an empty list
  // would be out of range.
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return m.rows().size() == 1 && m.rows()[0].toMap().value("checked").toBool(); }));
  const QVariantMap row = m.rows()[0].toMap();
  EXPECT_EQ(row.value("name").toString(), "Films");
  // The count of one shows that creating the list also put the open title in it.
  EXPECT_EQ(row.value("count").toString(), "1 item");

  // Unticking removes it; the tick follows the server.
  m.setMember(row.value("id").toString(), false);
  // settled() covers the write; the tick is read again from reloaded cells, hence the second wait
  // below.
  await(m.settled());
  EXPECT_TRUE(
      test::processEventsUntil([&] { return !m.rows()[0].toMap().value("checked").toBool(); }));
}

TEST_F(AddToList, AFailedCreationKeepsTheDialogAndSaysWhy) {
  AddToListSheetModel& m = open(actionTitle("film-1", "movie", 603));
  bool created = false;
  QObject::connect(&m, &AddToListSheetModel::created, [&] { created = true; });
  // Stopped only after the sheet has loaded, so the creation is the one request that fails.
  backend->stop();
  // Still true: the name is valid, and the failure arrives later through the feedback.
  ASSERT_TRUE(m.createList("Films"));
  await(m.settled());
  EXPECT_FALSE(created);
  EXPECT_TRUE(m.feedback()->shown());
  // Only the prefix is compared, since what follows depends on the network error.
  EXPECT_TRUE(m.feedback()->text().startsWith("Error creating list: "))
      << m.feedback()->text().toStdString();
}

TEST_F(AddToList, AVirtualFavouriteFillsTheHeartAndAFailedToggleTakesItBack) {
  // The film is a favourite by TMDB id only; the page's row id differs.
  await(container->read(backendClientProvider)
            ->post("/profiles/" + ana + "/favorites/by-tmdb",
                   json{{"tmdb_id", 603}, {"content_type", "movie"}}));
  // The favourite was posted directly to the backend, past the favourites cell. Invalidating the
  // cell keeps a list read earlier from hiding it.
  container->invalidate(favoritesListProvider);
  QStringList messages;
  // Row id "row-42" is in no favourites list, so the heart can fill only through the number 603
  // and the type "movie".
  DetailActionsModel heart(container.get(), actionTitle("row-42", "movie", 603),
                           [&](const QString& m, std::chrono::milliseconds) { messages << m; });
  ASSERT_TRUE(test::processEventsUntil([&] { return heart.favorite(); }));
  EXPECT_EQ(heart.favoriteTooltip(), "Remove from favorites");

  // The heart is already filled, so the toggle below is a removal, and with the backend down it
  // can't succeed.
  backend->stop();
  heart.toggleFavorite();
  await(heart.settled());
  EXPECT_EQ(messages, QStringList{"Failed to load content"});
  // The removal failed, so the heart has to end up filled again. It is polled because the restored
  // state may arrive after settled().
  EXPECT_TRUE(test::processEventsUntil([&] { return heart.favorite(); })) << "restored";
}

// The writes of an episode list, recorded.
struct RecordedWrites {
  std::vector<std::vector<json>> batches;
  std::vector<std::string> toggles;
  // When set, the batch write fails and records nothing; single toggles still work.
  bool failBatch = false;
  // The returned functions keep a pointer to this recorder, so it must outlive them. Toggles keep
  // only the episode id; the season and episode numbers are dropped.
  WatchedEpisodeWrites writes() {
    return {[this](std::vector<json> items) -> QCoro::Task<void> {
              // Thrown inside a coroutine, the exception reaches whoever awaits the task, as a
              // failed request would, and not the plain call.
              if (failBatch) throw std::runtime_error("offline");
              batches.push_back(std::move(items));
              co_return;
            },
            [this](std::string id, int64_t, int64_t) -> QCoro::Task<void> {
              toggles.push_back(std::move(id));
              co_return;
            }};
  }
};

// Episodes count from 1 while the vector counts from 0: episodes[3] is "E04". The ids have two
// digits for counts up to 9.
std::vector<EpisodeSeason> firstSeason(int count) {
  EpisodeSeason s{.seasonNumber = 1, .episodes = {}};
  for (int e = 1; e <= count; ++e) {
    s.episodes.push_back(EpisodeDetail{.id = "E0" + std::to_string(e),
                                       .title = "",
                                       .episodeNumber = e,
                                       .seasonNumber = 1,
                                       .streamUrl = ""});
  }
  return {s};
}

TEST(PreviousEpisodes, MarkingS01E04AsksAboutE02AndAnswersDecide) {
  const std::vector<EpisodeSeason> seasons = firstSeason(4);
  // Keys are "season:episode". With 1 and 3 watched, E02 is the only unwatched episode before E04,
  // so it alone joins E04 in the batch.
  const std::set<std::string> watched{"1:1", "1:3"};
  struct Case {
    const char* what;
    // Three answers are possible: true marks the earlier ones too, false marks only the pressed
    // episode, and no value means dismissed and writes nothing.
    std::optional<bool> answer;
    std::vector<std::vector<json>> batches;
    std::vector<std::string> toggles;
  };
  const Case cases[] = {
      {"mark all",
       true,
       {{{{"episode_id", "E02"}, {"season", 1}, {"episode_num", 2}},
         {{"episode_id", "E04"}, {"season", 1}, {"episode_num", 4}}}},
       {}},
      {"only this episode", false, {}, {"E04"}},
      {"dismissed", std::nullopt, {}, {}},
  };
  for (const Case& c : cases) {
    RecordedWrites w;
    std::vector<std::pair<int64_t, int64_t>> asked;
    EpisodeToggleServices s;
    s.askPrevious = [&](int64_t season, int64_t episode) -> QCoro::Task<std::optional<bool>> {
      // The question must name the episode being marked, 1 and 4, and not the missing E02.
      asked.emplace_back(season, episode);
      co_return c.answer;
    };
    await(xtreamToggleWithPreviousDialog(s, w.writes(), seasons[0].episodes[3], seasons, watched));
    // Exactly one question is expected for each answer, the dismissed one included.
    EXPECT_EQ(asked, (std::vector<std::pair<int64_t, int64_t>>{{1, 4}})) << c.what;
    EXPECT_EQ(w.batches, c.batches) << c.what;
    EXPECT_EQ(w.toggles, c.toggles) << c.what;
  }
  // S01E01 and an unmarking never ask.
  for (const auto& [episode, keys] :
       std::vector<std::pair<int, std::set<std::string>>>{{0, {}}, {3, {"1:4"}}}) {
    // Index 0 is S01E01, which has nothing before it. Index 3 with "1:4" already watched is an
    // unmarking. Both go straight to a single toggle.
    RecordedWrites w;
    bool asked = false;
    EpisodeToggleServices s;
    s.askPrevious = [&](int64_t, int64_t) -> QCoro::Task<std::optional<bool>> {
      asked = true;
      // Answering yes would lead to a batch, so a question asked by mistake would also leave the
      // toggles empty.
      co_return true;
    };
    await(
        xtreamToggleWithPreviousDialog(s, w.writes(), seasons[0].episodes[episode], seasons, keys));
    EXPECT_FALSE(asked);
    EXPECT_EQ(w.toggles.size(), 1u);
  }
}

TEST(PreviousEpisodes, AFailedBatchSaysSoAndTheQuestionNamesThePaddedEpisode) {
  AppLocalizations::instance().setLocale({"en", ""});
  const std::vector<EpisodeSeason> seasons = firstSeason(4);
  RecordedWrites w;
  // The answer below is yes, so the batch path is taken and throws.
  w.failBatch = true;
  QStringList failures;
  EpisodeToggleServices s;
  s.askPrevious = [](int64_t, int64_t) -> QCoro::Task<std::optional<bool>> { co_return true; };
  s.showFailure = [&](const QString& m) { failures << m; };
  // With nothing watched, E01 to E03 are all missing, which makes the question appear. The failure
  // must end in showFailure; if it escaped, await would throw here.
  await(xtreamToggleWithPreviousDialog(s, w.writes(), seasons[0].episodes[3], seasons, {}));
  EXPECT_EQ(failures, QStringList{"Failed to mark as watched"});

  // Season 1 and episode 4 are padded to two digits each, giving S01E04.
  const PreviousEpisodesPromptModel prompt(1, 4);
  EXPECT_EQ(prompt.title(), "Mark previous episodes as watched?");
  EXPECT_EQ(prompt.body(), "Do you also want to mark all episodes before S01E04 as watched?");
}

TEST(PreviousEpisodes, AnItemSeriesCountsEarlierByPosition) {
  // These items carry no season or episode number, so only their order in the vector says which
  // comes earlier.
  auto item = [](std::string id) {
    return Channel{.id = std::move(id),
                   .sourceId = "src",
                   .name = "",
                   .streamUrl = "",
                   .type = "series",
                   .createdAt = DateTime::local(2024, 1, 1)};
  };
  const std::vector<Channel> items{item("a"), item("b"), item("c")};
  // Only "a" is watched. For "c" at the third place that leaves "b" as the one earlier item to
  // mark, and the batch becomes "b", "c".
  const std::map<std::string, BatchProgressEntry> progress{
      {"a", BatchProgressEntry{.manuallyWatched = true}}};
  std::vector<std::vector<std::string>> many;
  std::vector<std::string> one;
  EpisodeToggleServices s;
  std::vector<std::pair<int64_t, int64_t>> asked;
  s.askPrevious = [&](int64_t season, int64_t episode) -> QCoro::Task<std::optional<bool>> {
    asked.emplace_back(season, episode);
    co_return true;
  };
  // The 7 and the 2 are the episode and season for the question's text alone. They don't fit the
  // positions on purpose: "c" is third, yet the question must say season 2, episode 7.
  await(m3uToggleWithPreviousDialog(
      s, items, "c", 7, std::nullopt,
      [&](std::vector<std::string> ids) -> QCoro::Task<void> {
        many.push_back(std::move(ids));
        co_return;
      },
      progress, 2,
      [&](std::string id) -> QCoro::Task<void> {
        one.push_back(std::move(id));
        co_return;
      }));
  EXPECT_EQ(asked, (std::vector<std::pair<int64_t, int64_t>>{{2, 7}})) << "the caller's numbers";
  EXPECT_EQ(many, (std::vector<std::vector<std::string>>{{"b", "c"}}));
  // The batch already contains "c"; a single write on top would mark it twice.
  EXPECT_TRUE(one.empty());
}

TEST(EpisodeListHelpers, ErrorTextsAndStillsFallBackWhereTheyShould) {
  AppLocalizations::instance().setLocale({"en", ""});
  const AppLocalizations& l10n = AppLocalizations::instance();
  // The error travels as an exception_ptr, so the helper has to tell its type and kind apart. The
  // provider's 520 has a text of its own.
  EXPECT_EQ(episodeLoadErrorMessage(
                std::make_exception_ptr(EpisodeLoadError(EpisodeLoadErrorKind::provider520)), l10n),
            l10n.sourceHttp520());
  EXPECT_EQ(episodeLoadErrorMessage(std::make_exception_ptr(std::runtime_error("socket")), l10n),
            l10n.syncErrParseHint())
      << "a plain network failure gives the parse hint";

  const std::optional<std::string> fallback = "http://img.test/series.jpg";
  struct Case {
    std::optional<std::string> own;
    std::optional<std::string> fallback;
    std::optional<std::string> expected;
  };
  // An empty own picture counts as missing, the same as no value. With no fallback either, the
  // result is no value and not an empty string.
  const Case cases[] = {{"http://img.test/e1.jpg", fallback, "http://img.test/e1.jpg"},
                        {"", fallback, fallback},
                        {std::nullopt, fallback, fallback},
                        {"", std::nullopt, std::nullopt}};
  for (const Case& c : cases) {
    EpisodeDetail episode{
        .id = "e1", .title = "", .episodeNumber = 1, .seasonNumber = 1, .streamUrl = ""};
    episode.movieImage = c.own;
    EXPECT_EQ(xtreamEpisodeThumb(episode, c.fallback), c.expected);
  }
}

// Seasons that answer, load after load, from a script of outcomes: a
// season, the provider's 520, or another failure; each a moment later, as
// the panel's would.
class ScriptedEpisodes : public EpisodesNotifier {
 public:
  // Two of the outcomes are failures of the same exception type that differ only in kind, so the
  // notice has to look at the kind.
  enum class Outcome { seasons, provider520, server };
  // The script is shared with the test, while the position in it belongs to this notifier. The
  // test needs invalidate to rebuild the same notifier, or each load would play the first outcome
  // again.
  ScriptedEpisodes(std::shared_ptr<std::vector<Outcome>> script)
      : EpisodesNotifier("show"), script_(std::move(script)) {}
  QCoro::Task<std::vector<EpisodeSeason>> build(state::Ref&) override {
    // The position moves on before the wait, so each build takes its own outcome. at() throws if
    // there are more builds than the script has entries.
    const Outcome next = script_->at(loads_++);
    // The pause leaves the cell loading for a while, so listeners see a loading state between two
    // outcomes.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));  // answers come later
    if (next == Outcome::provider520) throw EpisodeLoadError(EpisodeLoadErrorKind::provider520);
    if (next == Outcome::server) throw EpisodeLoadError(EpisodeLoadErrorKind::server);
    co_return std::vector<EpisodeSeason>{EpisodeSeason{.seasonNumber = 1, .episodes = {}}};
  }

 private:
  std::shared_ptr<std::vector<Outcome>> script_;
  size_t loads_ = 0;
};

// Plays each script through a fresh container and counts the notices. A notice belongs to the
// change into the 520, so a retry that fails the same way adds none.
TEST(EpisodeNotice520, ShowsOnceOnTheTurnIntoTheProvidersFailure) {
  AppLocalizations::instance().setLocale({"en", ""});
  using O = ScriptedEpisodes::Outcome;
  struct Case {
    const char* name;
    std::vector<O> loads;
    int notices;
  };
  // What came before the 520 decides. After seasons, or as the first outcome, it gives a notice;
  // after another 520 or a different failure it gives none. With seasons in between, a second 520
  // counts again, which makes 2.
  const Case cases[] = {
      {"seasons, then 520", {O::seasons, O::provider520}, 1},
      {"520 from the first load", {O::provider520}, 1},
      {"520 retried into 520 again", {O::provider520, O::provider520, O::provider520}, 1},
      {"another failure, then 520", {O::server, O::provider520}, 0},
      {"520, seasons, 520", {O::provider520, O::seasons, O::provider520}, 2},
      {"other failures only", {O::server, O::seasons, O::server}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto script = std::make_shared<std::vector<O>>(c.loads);
    // Built per case, so no cell state or script position carries over from the case before.
    state::ProviderContainer container({episodesProvider("show").overrideWith(
        [script] { return std::make_shared<ScriptedEpisodes>(script); })});
    std::vector<std::pair<QString, std::chrono::milliseconds>> shown;
    // The subscription is kept in a variable because letting go of it would end the listening. It
    // is declared after the container and the list it writes to, so it is destroyed before both.
    state::ProviderSubscription listening = listenForEpisode520(
        container, "show", [&](const QString& message, std::chrono::milliseconds d) {
          shown.emplace_back(message, d);
        });
    for (size_t load = 0; load < c.loads.size(); ++load) {
      // The first load needs no invalidation. Later ones start only after the previous outcome has
      // arrived, so that the listener sees the outcomes one by one.
      if (load > 0) container.invalidate(episodesProvider("show"));
      (void)test::processEventsUntil([&] {
        // Also true for an error: a failed load has stopped loading too.
        const auto& v = container.read(episodesProvider("show"));
        return !v.isLoading();
      });
    }
    ASSERT_EQ(static_cast<int>(shown.size()), c.notices);
    for (const auto& [message, duration] : shown) {
      EXPECT_EQ(message, AppLocalizations::instance().sourceHttp520());
      EXPECT_EQ(duration, std::chrono::seconds(6));
    }
  }
}

TEST(EpisodeActionsMenu, RowsCloseTheMenuBeforeTheirAction) {
  AppLocalizations::instance().setLocale({"en", ""});
  bool closedFirst = false;
  // The callback needs the menu, which doesn't exist while its constructor arguments are built.
  // The pointer is filled in right after, before a row is pressed.
  EpisodeActionsMenuModel* seen = nullptr;
  // The callback reads closed() at the moment the action runs, so it would catch a menu that
  // closes only afterwards.
  EpisodeActionsMenuModel menu(
      4, "The Call", true, {}, [&] { closedFirst = seen->closed(); }, false);
  seen = &menu;
  EXPECT_EQ(menu.header(), "E4 - The Call");
  // The episode was passed as watched, so the row offers the opposite.
  EXPECT_EQ(menu.watchedLabel(), "Mark as unwatched");
  EXPECT_FALSE(menu.hasDownload()) << "the menu then holds only the watched row";
  menu.toggleWatched();
  EXPECT_TRUE(closedFirst);
}

// The related rows over cells that answer at once.
class DetailSectionsRows : public AddToList {
 protected:
  // Each cell the rows read is replaced by a coroutine that returns fixed data, so these tests
  // need no title data in the backend.
  std::vector<state::ProviderOverride> extraOverrides() override {
    std::vector<state::ProviderOverride> o;
    o.push_back(detailCollectionProvider.overrideWith(
        state::FutureProvider<std::optional<CollectionPayload>>::family<DetailKey>(
            [](state::Ref&, DetailKey) -> QCoro::Task<std::optional<CollectionPayload>> {
              // The empty name is deliberate: the row's title must then fall back to the plain
              // word "Collection".
              co_return CollectionPayload{
                  .id = 2344, .name = "", .parts = {actionTitle("tmdb:604", "movie", 604)}};
            })));
    o.push_back(
        detailSimilarProvider.overrideWith(state::FutureProvider<RelatedTitles>::family<DetailKey>(
            [](state::Ref&, DetailKey) -> QCoro::Task<RelatedTitles> {
              // One title is known only by its TMDB number and one has a catalogue row id, so that
              // tapping them covers both kinds of route.
              co_return RelatedTitles{{actionTitle("tmdb:603", "movie", 603),
                                       actionTitle("row-5", "movie", std::nullopt)}};
            })));
    o.push_back(detailVideosProvider.overrideWith(
        state::FutureProvider<std::vector<TmdbVideo>>::family<DetailVideosParams>(
            [](state::Ref&, DetailVideosParams) -> QCoro::Task<std::vector<TmdbVideo>> {
              // No picture is given, which is what brings up the placeholder checked in the scene.
              co_return std::vector<TmdbVideo>{TmdbVideo{
                  .id = "v", .name = "Trailer", .type = "Trailer", .url = "https://v.test/1"}};
            })));
    o.push_back(detailCreditsProvider.overrideWith(
        state::FutureProvider<std::vector<CastMember>>::family<DetailKey>(
            [](state::Ref&, DetailKey) -> QCoro::Task<std::vector<CastMember>> {
              // The director has no character name and the actor has one, so the two subtitles
              // come from different fields.
              co_return std::vector<CastMember>{
                  CastMember{.id = 9, .name = "Lana", .isDirector = true},
                  CastMember{.id = 6384, .name = "Keanu", .character = "Neo"}};
            })));
    o.push_back(channelQualityVariantsProvider.overrideWith(
        state::FutureProvider<ChannelQualityVariants>::family<std::string>(
            [](state::Ref&, std::string) -> QCoro::Task<ChannelQualityVariants> {
              co_return ChannelQualityVariants{};
            })));
    return o;
  }
};

TEST_F(DetailSectionsRows, RowsShowTheirCellsAndLeadToTheirPages) {
  std::vector<std::string> routes;
  std::vector<std::string> videos;
  DetailSectionsServices s;
  s.container = container.get();
  // The services write into the local vectors, so the order of the entries is the order of the
  // presses.
  s.navigate = [&](const std::string& r) { routes.push_back(r); };
  s.launchVideo = [&](const std::string& url) { videos.push_back("open " + url); };
  s.resetAndLaunchVideo = [&](const std::string& url) { videos.push_back("reset " + url); };
  DetailSectionsModel rows(s);
  rows.setTitle("row-1", DetailKey{603, "movie"}, false);
  // The cells finish separately, so the wait covers all four rows before one of them is read.
  ASSERT_TRUE(test::processEventsUntil([&] {
    return rows.collectionShown() && rows.similarShown() && rows.cast().size() == 2 &&
           rows.videos().size() == 1;
  }));
  EXPECT_EQ(rows.collectionTitle(), "Collection") << "an empty name";
  EXPECT_EQ(rows.cast()[0].toMap().value("subtitle").toString(), "Director");
  EXPECT_EQ(rows.cast()[1].toMap().value("subtitle").toString(), "Neo");
  // Index 0 is "tmdb:603" and opens the detail page; index 1 is "row-5" and opens its channel
  // page. The collection's only card leads to 604, and cast index 1 to actor 6384.
  rows.similarCards()->tapped(0);
  rows.similarCards()->tapped(1);
  rows.collectionCards()->tapped(0);
  rows.openCastMember(1);
  EXPECT_EQ(routes, (std::vector<std::string>{"/detail/movie/603", "/channel/row-5",
                                              "/detail/movie/604", "/actor/6384"}));
  // The flag picks the service: false launches the video and true resets first. Both receive the
  // same URL.
  rows.openVideo(0, false);
  rows.openVideo(0, true);
  EXPECT_EQ(videos, (std::vector<std::string>{"open https://v.test/1", "reset https://v.test/1"}));

  // A video without a picture shows the outlined play circle.
  {
    // The scene lives in its own block, so it is gone before the title changes below and before
    // the model it shows is destroyed.
    test::QmlEngine qml;
    test::QuickScene scene(
        qml, moduleQmlUrl(QStringLiteral("Ombrix.Details"), QStringLiteral("DetailSections.qml")),
        1280, 900, QVariantMap{{"sections", QVariant::fromValue(&rows)}});
    ASSERT_TRUE(scene.root()) << scene.error().toStdString();
    // The delegates have to be created and laid out before the placeholder can be found.
    scene.settle();
    QQuickItem* placeholder = scene.find("detailVideoPlaceholder");
    ASSERT_TRUE(placeholder);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->property("glyph").toString(), lucide::glyph(lucide::circlePlay));
  }

  // A live channel has none of the rows.
  rows.setTitle("tv-1", std::nullopt, true);
  // Checked without pumping events: the rows must vanish within the setTitle call, so that no row
  // of the previous title lingers.
  EXPECT_FALSE(rows.collectionShown());
  EXPECT_FALSE(rows.similarShown());
  EXPECT_TRUE(rows.cast().isEmpty());
}

TEST(DetailSectionRoutes, SimilarAndCollectionCardsLeadToTheirPages) {
  // All three have a TMDB number, so the form of the id has to decide: "tmdb:" leads to the detail
  // page, a plain row id to the channel page, and "coming_soon_" nowhere.
  Channel tmdbOnly = actionTitle("tmdb:603", "movie", 603);
  Channel catalogue = actionTitle("row-5", "movie", 603);
  Channel coming = actionTitle("coming_soon_77", "movie", 77);
  EXPECT_EQ(similarTitleRoute(tmdbOnly), "/detail/movie/603");
  EXPECT_EQ(similarTitleRoute(catalogue), "/channel/row-5");
  EXPECT_EQ(similarTitleRoute(coming), std::nullopt);
  EXPECT_EQ(collectionPartRoute(tmdbOnly), "/detail/movie/603");
  EXPECT_EQ(collectionPartRoute(actionTitle("row-6", "movie", std::nullopt)), "/channel/row-6");
}

}  // namespace
}  // namespace ombrix
