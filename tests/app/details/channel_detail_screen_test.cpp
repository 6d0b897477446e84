// The title page's model over its cells (entry, loading and failure, the
// add-on flags, the header and the play labels), the synopsis fit, and the
// page's scene at the desktop size.
#include <gtest/gtest.h>

#include <QFuture>
#include <QPromise>
#include <QQuickItem>

#include <QCoro/QCoroFuture>

#include "app/details/channel_detail_screen_model.h"
#include "app/details/synopsis_fit.h"
#include "app/qml_modules.h"
#include "core/preferences/token_storage.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/stremio_addon_cells.h"
#include "providers/stremio_stream_cells.h"
#include "providers/title_detail_cells.h"
#include "providers/title_related_cells.h"
#include "providers/title_versions_cells.h"
#include "providers/watch_history_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using nlohmann::json;

const QUrl kDetailScreen =
    moduleQmlUrl(QStringLiteral("Ombrix.Details"), QStringLiteral("ChannelDetailScreen.qml"));

// The id decides what kind of film comes back. "tmdb:603" gives a film with no source and no
// stream, which cannot play by itself; "row-1" gives one with source "src" and its own stream
// address. The remaining facts are the same for both, so tmdbId is 949 even for "tmdb:603".
Channel detailFilm(const std::string& id) {
  Channel ch{.id = id,
             .sourceId = id.starts_with("tmdb:") ? "" : "src",
             .name = "Heat",
             .streamUrl = id.starts_with("tmdb:") ? "" : "http://127.0.0.1:9/movie/1.mkv",
             .type = "movie",
             .createdAt = DateTime::local(2025, 1, 1)};
  ch.tmdbId = 949;
  ch.tmdbYear = 1995;
  ch.tmdbRuntime = 125;
  ch.tmdbCertification = "R";
  ch.tmdbOverview = LocalizedText{.base = "A heist. Then a chase."};
  return ch;
}

// The manifest declares streams for movies, which is what makes the add-on count as able to play a
// film. The entry id "addon-1" differs from the manifest id "films" on purpose of the lookup: the
// version selector's key is built on the entry id.
StremioAddonEntry movieAddon() {
  StremioAddonEntry a;
  a.id = "addon-1";
  a.name = "Films";
  a.manifest = StremioManifest::fromJson(json{{"id", "films"},
                                              {"name", "Films"},
                                              {"version", "1.0.0"},
                                              {"resources", {"stream"}},
                                              {"types", {"movie"}}});
  return a;
}

// A cell's answer the test releases when it wants.
template <typename T>
struct HeldAnswer {
  // Shared, so copies of a HeldAnswer release the same answer. Assigning a fresh HeldAnswer swaps
  // in a new promise that has not been answered yet.
  std::shared_ptr<QPromise<T>> promise = std::make_shared<QPromise<T>>();
  HeldAnswer() { promise->start(); }
  void give(T value) {
    // Only the first answer counts. This lets TearDown give a default without knowing whether the
    // test has already answered.
    if (promise->future().isFinished()) return;
    promise->addResult(std::move(value));
    promise->finish();
  }
  // Can be awaited before or after give: a reader that comes late finds the future finished and
  // gets the same value. The future is kept in a local so that it lives in the coroutine's frame
  // while it waits.
  QCoro::Task<T> wait() const {
    auto future = promise->future();
    co_return co_await future;
  }
};

// Runs the real page model over overridden cells. Most cells answer at once, but the title's
// record and the add-on list are held until a test releases them, so the states in between can be
// examined.
class ChannelDetailPage : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::instance().setLocale({"en", ""});
    // Signed out, in memory: the progress cells read the current profile.
    TokenStorage::resetForTesting();
    TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                             std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  // Also called directly by a test that builds the page several times, so it has to work before
  // the first make, when there is no container, and again after each one.
  void TearDown() override {
    // Answers still held are given first: a promise dropped later would
    // resume its reader inside a disposed container.
    record.give(json::object());
    addons.give({});
    (void)test::processEventsUntil([] { return true; });
    // The scene points at the model and the model at the container, so they are taken down in that
    // order.
    scene.reset();
    model.reset();
    if (container) test::await(container->dispose());
  }

  // Members read inside the overrides, such as failDetail and progressSeconds, are read when a
  // cell is computed, not here. Set them before calling make, because start begins loading
  // straight away.
  void make(QVariantMap route, std::vector<state::ProviderOverride> extra = {}) {
    std::vector<state::ProviderOverride> o = std::move(extra);
    o.push_back(channelDetailProvider.overrideWith(
        state::FutureProvider<ChannelDetailRef>::family<std::string>(
            [this](state::Ref&, std::string id) -> QCoro::Task<ChannelDetailRef> {
              // Counted before the failure is thrown, so failed loads are included and a retry
              // shows up as a second load.
              ++detailLoads;
              if (failDetail) throw std::runtime_error("404");
              co_return std::make_shared<const ChannelDetail>(ChannelDetail{detailFilm(id), {}});
            })));
    o.push_back(
        tmdbDetailProvider.overrideWith(state::FutureProvider<ChannelDetailRef>::family<DetailKey>(
            [](state::Ref&, DetailKey key) -> QCoro::Task<ChannelDetailRef> {
              // The "tmdb:" prefix makes detailFilm leave out the source and the stream, so a page
              // opened by TMDB id depends on add-ons to play.
              co_return std::make_shared<const ChannelDetail>(
                  ChannelDetail{detailFilm("tmdb:" + std::to_string(key.tmdbId)), {}});
            })));
    // Stays loading until the test gives `record`; until then the header cannot know the record's
    // title, genres or rating.
    o.push_back(detailProvider.overrideWith(state::FutureProvider<json>::family<DetailKey>(
        [this](state::Ref&, DetailKey) -> QCoro::Task<json> {
          co_return co_await record.wait();
        })));
    o.push_back(detailRatingsProvider.overrideWith(state::FutureProvider<json>::family<DetailKey>(
        [](state::Ref&, DetailKey) -> QCoro::Task<json> { co_return json::array(); })));
    o.push_back(channelQualityVariantsProvider.overrideWith(
        state::FutureProvider<ChannelQualityVariants>::family<std::string>(
            [](state::Ref&, std::string) -> QCoro::Task<ChannelQualityVariants> {
              co_return ChannelQualityVariants{};
            })));
    o.push_back(contentProgressStateProvider.overrideWith(
        state::Provider<state::AsyncValue<ChannelProgress>>::family<ContentProgressKey>(
            [this](state::Ref&, const ContentProgressKey&) {
              ChannelProgress p;
              p.progressSeconds = progressSeconds;
              // Two hours, against which progressSeconds is judged: 7200 is a film watched to its
              // end.
              p.durationSeconds = 7200;
              return state::AsyncValue<ChannelProgress>::data(p);
            })));
    // No sources, no priorities and an empty full add-on list, so what the page can play depends
    // on the film's own stream and on the held `addons`.
    o.push_back(sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, {})));
    o.push_back(sourcePriorityMapProvider.overrideWithData({}));
    o.push_back(stremioAllAddonsProvider.overrideWithData({}));
    o.push_back(stremioAddonsProvider.overrideWith(
        [this](state::Ref&) -> QCoro::Task<std::vector<StremioAddonEntry>> {
          // `addons` is looked up on each run, so after the member is replaced and the provider
          // invalidated, the new run waits on the new promise.
          co_return co_await addons.wait();
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(o));
    ChannelDetailServices services;
    services.container = container.get();
    services.language = "en";
    // The page takes its launch context when its content is made: the
    // test's `launchContext`, which it may set later, is read at launch.
    services.launchContext = [this](QObject* view) {
      LaunchContext context{.view = view};
      // When the test sets no `launchContext`, a launch completes without doing anything, so a
      // test may pick a stream without providing a player.
      context.pushPlayer = [this, view](PlaybackRequest request) -> QCoro::Task<void> {
        // The context returned here is a temporary, but it lives until the whole co_await
        // expression is done, so the push it started can finish safely within it.
        if (launchContext) co_await launchContext(view).pushPlayer(std::move(request));
      };
      return context;
    };
    model = std::make_unique<ChannelDetailScreenModel>(services, std::move(route));
    model->start();
  }
  // The route of a catalogue row, loaded through channelDetailProvider, whose film has its own
  // stream.
  static QVariantMap channelRoute(const QString& id) {
    return {{"name", "channel"}, {"args", QVariantMap{{"id", id}, {"fromQuality", false}}}};
  }
  // The route of a title known by its TMDB id, loaded through tmdbDetailProvider, whose film has
  // no stream.
  static QVariantMap detailRoute(const QString& type, qlonglong id, bool fromQuality = false) {
    return {{"name", "detail"},
            {"args", QVariantMap{{"type", type}, {"tmdbId", id}, {"fromQuality", fromQuality}}}};
  }
  // Runs the event loop until the page reaches the kind. The result is false if it never does, so
  // callers wrap it in an ASSERT before reading content.
  bool shows(ChannelDetailScreenModel::Kind kind) {
    return test::processEventsUntil([&] { return model->kind() == kind; });
  }
  // The play label settles only after the cells behind it have answered, so tests wait for the
  // text instead of reading it once.
  bool labelled(const QString& label) {
    return test::processEventsUntil([&] { return model->playLabel() == label; });
  }

  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<ChannelDetailScreenModel> model;
  std::unique_ptr<test::QuickScene> scene;
  HeldAnswer<json> record;
  HeldAnswer<std::vector<StremioAddonEntry>> addons;
  int64_t progressSeconds = 0;
  // Read at launch time, so it can be assigned after make.
  std::function<LaunchContext(QObject*)> launchContext;
  bool failDetail = false;
  int detailLoads = 0;
};

TEST_F(ChannelDetailPage, ATmdbOnlyFilmWaitsForTheAddonsThenHasNoVersion) {
  make(detailRoute("movie", 603));
  ASSERT_TRUE(shows(ChannelDetailScreenModel::Kind::content));
  // Content is already up while the add-on list is still held: the film's facts do not wait for
  // the add-ons, only the play control does.
  EXPECT_EQ(model->playControl(), ChannelDetailScreenModel::PlayControl::loadingAddons);
  EXPECT_EQ(model->playLabel(), "Loading...");
  EXPECT_FALSE(model->playEnabled());
  // An empty list is an answer too, and it turns the disabled "Loading..." into the final "No
  // version available".
  addons.give({});
  ASSERT_TRUE(labelled("No version available"));
  EXPECT_EQ(model->playControl(), ChannelDetailScreenModel::PlayControl::noVersion);
}

TEST_F(ChannelDetailPage, AnAddonOfferingFilmsGivesThePlayControl) {
  make(detailRoute("movie", 603));
  ASSERT_TRUE(shows(ChannelDetailScreenModel::Kind::content));
  // The film still has no stream of its own; the add-on's declared movie streams alone are enough
  // for "Play".
  addons.give({movieAddon()});
  ASSERT_TRUE(labelled("Play"));
  EXPECT_EQ(model->playControl(), ChannelDetailScreenModel::PlayControl::playResume);
}

TEST_F(ChannelDetailPage, AnAddonChangeThatAltersNeitherFlagRebuildsNothing) {
  make(channelRoute("row-7"));
  ASSERT_TRUE(shows(ChannelDetailScreenModel::Kind::content));
  // The first answer has to arrive before the generation is noted, or its own effect could be
  // mistaken for that of the second.
  addons.give({});
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return !container->read(stremioAddonsProvider).isLoading(); }));
  const int generation = model->contentGeneration();
  DetailContentModel* content = model->contentModel();
  // The new promise must be in place before the invalidation. Otherwise the provider would run
  // again, find the finished promise and return the same empty list.
  addons = {};
  container->invalidate(stremioAddonsProvider);
  addons.give({movieAddon()});
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return container->read(stremioAddonsProvider).valueOrNull()->size() == 1; }));
  EXPECT_EQ(model->contentGeneration(), generation) << "a catalogue row stays playable";
  // The same object, not just an equal one: a rebuild would have replaced the content model.
  EXPECT_EQ(model->contentModel(), content);
}

TEST_F(ChannelDetailPage, AFailedRowOffersRetryAndRetryReloads) {
  failDetail = true;
  make(channelRoute("gone"));
  ASSERT_TRUE(shows(ChannelDetailScreenModel::Kind::failed));
  // Cleared before the retry, since the detail cell reads the flag when it runs again.
  failDetail = false;
  model->retry();
  ASSERT_TRUE(shows(ChannelDetailScreenModel::Kind::content));
  // One failed load and one that worked; the retry does not load more than once.
  EXPECT_EQ(detailLoads, 2);
}

TEST_F(ChannelDetailPage, HeaderWaitsForTheRecordBeforeShowingTheTextTitle) {
  make(channelRoute("row-1"));
  ASSERT_TRUE(shows(ChannelDetailScreenModel::Kind::content));
  EXPECT_TRUE(model->titlePending()) << "a blank box while the record may bring a logo";
  // Year, runtime and certification come from the film itself, so they show while the record is
  // still held. The runtime of 125 minutes reads as 2h 5min.
  EXPECT_EQ(model->year(), "1995");
  EXPECT_EQ(model->runtime(), "2h 5min");
  EXPECT_EQ(model->certification(), "R");
  record.give(json{{"title", "Heat (1995)"}, {"genres", {"Crime", "Drama"}}, {"rating", 8.3}});
  ASSERT_TRUE(test::processEventsUntil([&] { return !model->titlePending(); }));
  // The record's title replaces the film's own "Heat".
  EXPECT_EQ(model->title(), "Heat (1995)");
  EXPECT_EQ(model->genres(), (QStringList{"Crime", "Drama"}));
  // The separate ratings cell answers with an empty array, so this single entry comes from the
  // record's 8.3.
  ASSERT_EQ(model->ratings().size(), 1);
  EXPECT_EQ(model->ratings()[0].toMap()["displayScore"].toString(), "8.3/10");
  EXPECT_TRUE(model->communityEntry());
  EXPECT_TRUE(model->synopsisInHeader());
  model->setTextScale(1.31);
  // Changing the text scale after the record has arrived must not bring the blank box back.
  EXPECT_FALSE(model->titlePending());
}

TEST_F(ChannelDetailPage, PlayLabelsAndTheStickyResumeLine) {
  struct Case {
    int64_t seconds;
    const char* label;
    const char* sticky;
  };
  // Ten seconds is still a fresh start and eleven is a resume. 3725 is 3600 + 120 + 5, so the
  // button reads 1h 02min, without the seconds, while the sticky line reads 1:02:05. 7200 equals
  // the duration, so there is nothing left to resume.
  for (const Case& c :
       {Case{10, "Play", ""}, Case{11, "11s", "Resume · 0:11"},
        Case{3725, "1h 02min", "Resume · 1:02:05"}, Case{7200, "Watch again", ""}}) {
    // Takes down the page of the previous case. It also answers the held record and add-ons, and
    // they stay answered, so every case here runs with an empty record and no add-ons from the
    // start.
    TearDown();
    progressSeconds = c.seconds;
    make(channelRoute("row-1"));
    ASSERT_TRUE(labelled(c.label)) << c.seconds << ": " << model->playLabel().toStdString();
    EXPECT_EQ(model->stickyResume(), c.sticky) << c.seconds;
  }
}

// Without an add-on the collapsed title bar's control plays the film's own
// stream from the film's resume point.
TEST_F(ChannelDetailPage, TheTitleBarsControlPlaysTheFilmFromItsResumePoint) {
  progressSeconds = 3725;
  std::vector<PlaybackRequest> pushed;
  make(channelRoute("row-1"));
  ASSERT_TRUE(labelled("1h 02min"));
  // Assigned after make, which works because the wrapper built there looks it up only when the
  // player is pushed.
  launchContext = [&pushed](QObject* view) {
    return LaunchContext{.view = view,
                         .pushPlayer = [&pushed](PlaybackRequest request) -> QCoro::Task<void> {
                           pushed.push_back(std::move(request));
                           co_return;
                         }};
  };
  model->playFromTitleBar();
  ASSERT_TRUE(test::processEventsUntil([&] { return !pushed.empty(); }));
  EXPECT_EQ(pushed[0].streamUrl(), "http://127.0.0.1:9/movie/1.mkv");
  EXPECT_EQ(pushed[0].channelId(), "row-1");
  EXPECT_EQ(pushed[0].title(), "Heat");
  // The resume point is the raw progress in seconds, not the rounded value shown on the button.
  EXPECT_EQ(pushed[0].integer("resumeSeconds"), 3725);
}

TEST_F(ChannelDetailPage, TheDesktopSceneShowsTheHeaderAndThePlayControl) {
  progressSeconds = 3725;
  make(channelRoute("row-1"));
  test::QmlEngine qml;
  scene = std::make_unique<test::QuickScene>(
      qml, kDetailScreen, 1280, 800, QVariantMap{{"model", QVariant::fromValue(model.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  // The scene is up before the label has settled, so wait for it first and then let the layout
  // settle before reading items.
  ASSERT_TRUE(labelled("1h 02min"));
  scene->settle();
  QQuickItem* play = scene->find("detailPlayButton");
  ASSERT_TRUE(play);
  EXPECT_TRUE(play->isVisible());
  EXPECT_EQ(play->property("text").toString(), "1h 02min");
  EXPECT_EQ(model->family(), ChannelDetailScreenModel::Family::tablet);
  EXPECT_DOUBLE_EQ(model->heroHeight(), 400);
  QQuickItem* synopsis = scene->find("detailSynopsis");
  ASSERT_TRUE(synopsis);
  EXPECT_TRUE(synopsis->isVisible());
  QQuickItem* hero = scene->find("detailHero");
  ASSERT_TRUE(hero);
  // The model's figure and the item's drawn height are checked separately, so a binding that
  // ignores heroHeight is noticed.
  EXPECT_DOUBLE_EQ(hero->height(), 400);
}

// On TV the bottom of the hero names the sections below and ends with an
// arrow pointing at them.
TEST_F(ChannelDetailPage, TheTvHeroHintsAtTheSectionsBelowWithAnArrowAtTheEnd) {
  // Set before make so that the model and the scene are both built for TV.
  test::TvModeOverride tv;
  make(channelRoute("row-1"));
  test::QmlEngine qml;
  scene = std::make_unique<test::QuickScene>(
      qml, kDetailScreen, 1920, 1080, QVariantMap{{"model", QVariant::fromValue(model.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  ASSERT_TRUE(labelled("Play"));
  scene->settle();
  QQuickItem* end = scene->find("detailTvHintEnd");
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->isVisible());
  EXPECT_EQ(end->property("text").toString(), QString::fromUtf8("\u25BC"));
  const QRectF box = end->mapRectToScene(end->boundingRect());
  // The left edge has to lie beyond 1536 of the 1920 px, which an arrow placed right after the
  // section names would not reach.
  EXPECT_GT(box.left(), 1920 * 0.8) << "at the far end of the row";
}

// On TV the header stands at the start edge, 48 from it: the right one in
// Arabic.
TEST_F(ChannelDetailPage, InArabicTheTvHeaderStandsAtTheRightEdge) {
  test::TvModeOverride tv;
  // The locale is set before the model and the scene exist, so the page is laid out right to left
  // from the beginning.
  AppLocalizations::instance().setLocale({"ar", ""});
  make(channelRoute("row-1"));
  test::QmlEngine qml;
  scene = std::make_unique<test::QuickScene>(
      qml, kDetailScreen, 1920, 1080, QVariantMap{{"model", QVariant::fromValue(model.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  scene->settle();
  QQuickItem* slot = scene->find("detailTvHeaderSlot");
  ASSERT_TRUE(slot);
  // The slot's right edge is taken in scene coordinates and must be at 1872.
  EXPECT_DOUBLE_EQ(slot->mapRectToScene(QRectF(0, 0, slot->width(), slot->height())).right(),
                   1920 - 48);
  // The scene goes first so that no live page reacts to the change; the locale belongs to a shared
  // instance and is put back to English.
  scene.reset();
  AppLocalizations::instance().setLocale({"en", ""});
}

// The facts line (year · runtime · certification · ratings · community
// entry): every dot and every fact stands on the line's middle, none raised
// above the text beside it.
TEST_F(ChannelDetailPage, TheFactsLineCentresItsDotsOnTheText) {
  make(channelRoute("row-1"));
  test::QmlEngine qml;
  scene = std::make_unique<test::QuickScene>(
      qml, kDetailScreen, 1280, 800, QVariantMap{{"model", QVariant::fromValue(model.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  record.give(json{{"rating", 7.3}});
  // The pill appears only once the record's rating has passed through the model and the layout, so
  // each check settles the scene and then asks for a visible pill with a real width.
  ASSERT_TRUE(test::processEventsUntil([&] {
    scene->settle();
    QQuickItem* pill = scene->find("detailRatingPill");
    return pill && pill->isVisible() && pill->width() > 0;
  }));
  // Gives the vertical middle in scene coordinates, so that items with different heights and
  // parents can be compared.
  const auto middle = [](QQuickItem* item) {
    return item->mapToScene(QPointF(0, item->height() / 2)).y();
  };
  QQuickItem* year = scene->find("detailYear");
  ASSERT_TRUE(year && year->isVisible());
  // The year's middle is the reference; the dots and the other facts may be at most one pixel away
  // from it.
  const qreal line = middle(year);
  QQuickItem* facts = scene->find("detailFacts");
  ASSERT_TRUE(facts);
  int dots = 0;
  // A std::function because the walk calls itself. It stops at a hidden item and skips everything
  // below it, so dots belonging to absent facts are neither measured nor counted.
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (!item->isVisible()) return;
    if (item->objectName() == QLatin1String("detailFactDot")) {
      ++dots;
      EXPECT_NEAR(middle(item), line, 1.0) << "a dot off the line";
    }
    for (QQuickItem* child : item->childItems()) walk(child);
  };
  walk(facts);
  // Four facts need three dots between them. The count also keeps the walk from passing when it
  // finds no dots at all.
  EXPECT_EQ(dots, 3) << "year · runtime · certification · rating";
  for (const char* name : {"detailRuntime", "detailCertification", "detailRatingPill"}) {
    QQuickItem* item = scene->find(name);
    ASSERT_TRUE(item && item->isVisible()) << name;
    EXPECT_NEAR(middle(item), line, 1.0) << name;
  }
}

// The add-on's streams of the film (IMDb "tt949") once an add-on is chosen.
std::vector<state::ProviderOverride> addonStreamOverrides(int* streamAsks) {
  return {imdbIdProvider.overrideWith(state::FutureProvider<std::string>::family<ImdbIdRequest>(
              [](state::Ref&, ImdbIdRequest) -> QCoro::Task<std::string> { co_return "tt949"; })),
          stremioStreamsProvider.overrideWith(
              state::FutureProvider<std::vector<StremioStreamEntry>>::family<StremioStreamRequest>(
                  [streamAsks](state::Ref&, StremioStreamRequest request)
                      -> QCoro::Task<std::vector<StremioStreamEntry>> {
                    // Counts how often the streams are actually fetched, which is how the test
                    // sees that a second press asks for nothing.
                    ++*streamAsks;
                    // The entry carries the id of the add-on that was asked, and the address
                    // contains the requested title id, so the answer is tied to its request.
                    StremioStreamEntry entry{.addonEntryId = request.addonEntryId.value_or(""),
                                             .addonName = "Films"};
                    entry.stream.url = "http://127.0.0.1:9/" + request.id + ".mkv";
                    entry.stream.name = "1080p";
                    co_return std::vector<StremioStreamEntry>{entry};
                  }))};
}

// Film 603 has no stream of its own here, so the add-on is its only way to play, and playing goes
// through the picker sheet.
TEST_F(ChannelDetailPage, AChosenAddonsFilmOpensOnePickerSheetThatEscapeCloses) {
  int streamAsks = 0;
  make(detailRoute("movie", 603), addonStreamOverrides(&streamAsks));
  addons.give({movieAddon()});
  ASSERT_TRUE(labelled("Play"));
  test::QmlEngine qml;
  scene = std::make_unique<test::QuickScene>(
      qml, kDetailScreen, 1280, 800, QVariantMap{{"model", QVariant::fromValue(model.get())}});
  ASSERT_TRUE(scene->root()) << scene->error().toStdString();
  // The selector offers the add-on; choosing it makes the film play through it.
  ASSERT_TRUE(model->versions());
  EXPECT_TRUE(model->versions()->takesSpace());
  const std::vector<QString> texts = model->versions()->texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "Films");
  // The key is a fixed prefix followed by the entry id, "addon-1", not the manifest id, "films".
  model->versions()->choose("__extension__:addon-1");
  ASSERT_TRUE(model->contentModel()->extensionSelected());
  model->play();
  // The sheet can be open before its streams have arrived, so wait for the list view too; the
  // title and row count are read after that.
  ASSERT_TRUE(test::processEventsUntil([&] {
    return model->sheetOpen() && model->picker()->view() == StremioStreamPickerModel::View::List;
  }));
  EXPECT_EQ(model->picker()->title(), "Films");
  EXPECT_EQ(model->picker()->rowCount(), 1);
  EXPECT_EQ(streamAsks, 1);
  model->play();  // a second press while the sheet is up opens nothing
  EXPECT_EQ(streamAsks, 1);
  scene->settle();
  QQuickItem* sheet = scene->find("detailStreamSheet");
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(test::processEventsUntil([&] { return sheet->isVisible(); }));
  scene->tap(Qt::Key_Escape);
  // The sheet closing and the content model's own picker flag are waited for separately. Both must
  // be clear before the film can open a picker again.
  ASSERT_TRUE(test::processEventsUntil([&] { return !model->sheetOpen(); }));
  ASSERT_TRUE(test::processEventsUntil([&] { return !model->contentModel()->streamPickerOpen(); }));
  // Closed, it opens again, here from the collapsed title bar's control,
  // which plays the film the same way; a pick closes it.
  model->playFromTitleBar();
  ASSERT_TRUE(test::processEventsUntil([&] {
    return model->sheetOpen() && model->picker()->view() == StremioStreamPickerModel::View::List;
  }));
  // No events are processed between the pick and the check, so the sheet has to close within
  // choose itself. No launch context is set, so the launch has no player to reach.
  model->picker()->choose(0);
  EXPECT_FALSE(model->sheetOpen());
}

// Lines of a fixed number of characters, 20 px each.
class FixedWidthMeasure : public SynopsisMeasure {
 public:
  explicit FixedWidthMeasure(int charsPerLine) : chars_(charsPerLine) {}
  double lineHeight() const override { return 20; }
  Size measure(const QString& text, int, double) const override {
    // Rounds up: with 20 characters to a line, 20 make one line and 21 make two, while empty text
    // makes none.
    const int lines = static_cast<int>((text.size() + chars_ - 1) / chars_);
    return {lines, lines * 20.0};
  }

 private:
  int chars_;
};

TEST(SynopsisFit, CompleteSentencesThatFit) {
  struct Case {
    const char* text;
    int charsPerLine;
    int lines;
    const char* fitted;
  };
  // "Dr." and the initials "A. B." do not end a sentence, nor does a full stop with no space after
  // it, as in "works.Then". Closing quotes stay with their sentence, and the Japanese full stop
  // ends one without a space. When not even the first sentence fits, as with 30 characters at 5 to
  // a line, the whole text comes back.
  for (const Case& c : {
           Case{"He met Dr. Smith. They talked.", 20, 1, "He met Dr. Smith."},
           Case{"A. B. Carter wrote it. Then more.", 25, 1, "A. B. Carter wrote it."},
           Case{"It works.Then more and more text", 10, 1, "It works.Then more and more text"},
           Case{"Short. Fits.", 40, 1, "Short. Fits."},
           Case{"«Vraiment ?» «Oui.» Fin de l'histoire ici.", 20, 1, "«Vraiment ?» «Oui.»"},
           Case{"最初の文。次の文。", 5, 1, "最初の文。"},
           Case{"A first sentence far too long. Then.", 5, 1,
                "A first sentence far too long. Then."},
       }) {
    const FixedWidthMeasure measure(c.charsPerLine);
    // The height allowed is exactly the allowed lines at 20 px each, so the line limit and the
    // height limit agree.
    EXPECT_EQ(fitCompleteSentences(QString::fromUtf8(c.text), measure, c.lines, c.lines * 20.0, 100)
                  .toStdString(),
              c.fitted)
        << c.text;
  }
  EXPECT_EQ(synopsisLines(16 + 19, 20), 0) << "less than 16 plus one line shows nothing";
  EXPECT_EQ(synopsisLines(16 + 20, 20), 1);
  // The 65 px left after the fixed 16 hold three whole lines of 20; the remaining 5 px are not
  // used.
  EXPECT_EQ(synopsisLines(16 + 65, 20), 3);
}

}  // namespace
}  // namespace ombrix
