// A series' episode list on the title page over stand-in cells: the season
// and card it opens at, a season pick, a version change, the play request,
// the actions menu's download row and spoiler masking; and the per-profile
// spoiler protection setting behind it.
#include "app/details/episode_strip_model.h"

#include <gtest/gtest.h>

#include "app/details/episode_actions.h"
#include "app/kit/episode_spoiler_protection_toggle_model.h"
#include "core/preferences/token_storage.h"
#include "providers/profile_cells.h"
#include "providers/series_history_cells.h"
#include "providers/source_status_cells.h"
#include "providers/title_detail_cells.h"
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

using test::processEventsUntil;

// Takes its argument by value, so a caller passing a named map keeps it and can share it again for
// a second strip.
std::shared_ptr<const EpisodesBySeason> shared(EpisodesBySeason items) {
  return std::make_shared<const EpisodesBySeason>(std::move(items));
}

class StandInEpisodes : public EpisodesNotifier {
 public:
  StandInEpisodes(std::string id, std::vector<EpisodeSeason> seasons)
      : EpisodesNotifier(std::move(id)), seasons_(std::move(seasons)) {}
  // Returns a copy, so the notifier can be built again from the same seasons.
  QCoro::Task<std::vector<EpisodeSeason>> build(state::Ref&) override {
    co_return std::vector<EpisodeSeason>(seasons_);
  }

 private:
  std::vector<EpisodeSeason> seasons_;
};

// Each pair is a season number and its episode count. The last episode of a season gets an empty
// stream URL: {1, 3} gives x1-1 and x1-2 with a stream and x1-3 without. A count of 0 gives an
// empty season, and `prefix` keeps the ids of two versions apart.
std::vector<EpisodeSeason> seasonsOf(std::initializer_list<std::pair<int, int>> shape,
                                     const std::string& prefix = "x") {
  std::vector<EpisodeSeason> seasons;
  for (const auto& [number, count] : shape) {
    EpisodeSeason s{.seasonNumber = number, .episodes = {}};
    for (int e = 1; e <= count; ++e) {
      const std::string id = prefix + std::to_string(number) + "-" + std::to_string(e);
      s.episodes.push_back(EpisodeDetail{.id = id,
                                         .title = "Episode " + std::to_string(e),
                                         .episodeNumber = e,
                                         .seasonNumber = number,
                                         .streamUrl = e == count ? "" : "http://panel.test/" + id,
                                         .durationLabel = "42min 00s"});
    }
    seasons.push_back(std::move(s));
  }
  return seasons;
}

// What the cells answer in one test. `seasons` is keyed by the channel id whose episodes are asked
// for, `watched` holds "season:episode" keys and `batch` is keyed by playlist item id. Left empty,
// it describes a series without history.
struct Fixture {
  std::map<std::string, std::vector<EpisodeSeason>> seasons;
  std::optional<ChannelProgress> progress;
  std::set<std::string> watched;
  std::map<std::string, BatchProgressEntry> batch;
  bool iptv = true;
  std::optional<bool> spoilers;  // none: the real setting
};

// Holds the container, one strip at a time and everything the strip sends out. A test calls make()
// to fix the cells, then open() or openXtream() to build the strip over them.
class EpisodeStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::instance().setLocale({"en", ""});
    store = std::make_shared<InMemoryKeyValueStore>();
    // The storage is the process's: an earlier test's active profile would
    // point the setting's read at that profile's copy.
    TokenStorage::resetForTesting();
    TokenStorage::configure({store, std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  // The strip reads from the container, so it goes first. Resetting the storage afterwards keeps a
  // profile selected here from reaching the next test.
  void TearDown() override {
    strip.reset();
    if (container) test::await(container->dispose());
    TokenStorage::resetForTesting();
  }
  // The lambdas capture copies of the fixture's parts, since callers pass a temporary that is gone
  // before the providers run.
  void make(const Fixture& f) {
    std::vector<state::ProviderOverride> o;
    for (const auto& entry : f.seasons) {
      o.push_back(
          episodesProvider(entry.first).overrideWith([id = entry.first, seasons = entry.second] {
            return std::make_shared<StandInEpisodes>(id, seasons);
          }));
    }
    // This cell and the two below hold data from the first read, so the strip sees no loading
    // phase for the history. They give the same answer for every key.
    o.push_back(watchedEpisodesStateProvider.overrideWith(
        state::Provider<state::AsyncValue<WatchedEpisodeKeys>>::family<std::string>(
            [w = f.watched](state::Ref&, const std::string&) {
              return state::AsyncValue<WatchedEpisodeKeys>::data(
                  WatchedEpisodeKeys(std::nullopt, w));
            })));
    // A test without progress gets a default ChannelProgress as loaded data, not a missing value.
    o.push_back(seriesProgressStateProvider.overrideWith(
        state::Provider<state::AsyncValue<ChannelProgress>>::family<std::string>(
            [p = f.progress](state::Ref&, const std::string&) {
              return state::AsyncValue<ChannelProgress>::data(p.value_or(ChannelProgress{}));
            })));
    o.push_back(batchProgressStateProvider.overrideWith(
        state::Provider<state::AsyncValue<BatchProgressMap>>::family<std::string>(
            [b = f.batch](state::Ref&, const std::string&) {
              BatchProgressMap map;
              for (const auto& [k, v] : b) map[k] = v;
              return state::AsyncValue<BatchProgressMap>::data(std::move(map));
            })));
    o.push_back(hasActiveIptvSourceProvider.overrideWithValue(f.iptv));
    o.push_back(channelDetailProvider.overrideWith(
        state::FutureProvider<ChannelDetailRef>::family<std::string>(
            [](state::Ref&, std::string id) -> QCoro::Task<ChannelDetailRef> {
              Channel c;
              c.id = id;
              c.sourceId = "src";
              c.type = "series";
              co_return std::make_shared<const ChannelDetail>(ChannelDetail{c, std::nullopt});
            })));
    container = std::make_unique<state::ProviderContainer>(std::move(o));
  }
  // Builds the strip with callbacks that record instead of acting: Xtream episodes arrive in
  // `launches`, playlist items in `plays`. The season choice is kept in `chosen`, outside the
  // strip, so it outlives a replaced one.
  EpisodeStripModel& open(EpisodeStripInputs in) {
    EpisodeStripServices s;
    s.container = container.get();
    s.launchXtream = [this](PlaybackRequest r) { launches.push_back(std::move(r)); };
    s.playItem = [this](DetailPlayArgs a) { plays.push_back(std::move(a)); };
    s.chosenSeason = [this] { return chosen; };
    s.chooseSeason = [this](int64_t season) { chosen = season; };
    s.showMessage = [this](const QString& m, std::chrono::milliseconds) { messages << m; };
    // Replacing the strip destroys the former one, so a reference from an earlier open() must not
    // be used after this.
    strip = std::make_unique<EpisodeStripModel>(std::move(s), std::move(in));
    strip->setActions(&host);
    return *strip;
  }
  // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
  // The series id stays "series" whichever version's episodes are listed.
  EpisodeStripModel& openXtream(const std::string& id) {
    auto& m = open({.episodesChannelId = id, .seriesId = "series"});
    EXPECT_TRUE(processEventsUntil([&] { return m.status() == EpisodeStripModel::Status::ready; }));
    return m;
  }
  QVariant role(int row, EpisodeStripModel::Role r) { return strip->data(strip->index(row), r); }

  std::shared_ptr<InMemoryKeyValueStore> store;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<EpisodeStripModel> strip;
  EpisodeActionsHost host;
  std::vector<PlaybackRequest> launches;
  std::vector<DetailPlayArgs> plays;
  std::optional<int64_t> chosen;
  QStringList messages;
};

// For example, pointer(3, 5, 600, 2400) is S03E05 left at 600 of 2400 seconds, a quarter of the
// way in.
ChannelProgress pointer(int64_t season, int64_t episode, int64_t seconds, int64_t duration) {
  ChannelProgress p;
  p.progressSeconds = seconds;
  p.durationSeconds = duration;
  p.lastSeason = season;
  p.lastEpisode = episode;
  return p;
}

TEST_F(EpisodeStrip, XtreamOpensAtTheResumePointerAndPlaysWithResume) {
  make({.seasons = {{"show", seasonsOf({{1, 6}, {2, 6}, {3, 8}})}},
        .progress = pointer(3, 5, 600, 2400)});
  EpisodeStripModel& m = openXtream("show");
  EXPECT_EQ(m.season(), 3);
  // Rows count from zero, so E05 is row 4.
  EXPECT_EQ(m.targetIndex(), 4);
  EXPECT_TRUE(role(4, EpisodeStripModel::InProgressRole).toBool());
  // The fixture's label is "42min 00s"; the card drops the seconds.
  EXPECT_EQ(role(4, EpisodeStripModel::DurationRole).toString(), "42min");
  EXPECT_EQ(role(4, EpisodeStripModel::LabelRole).toString(), "S03 · E05");
  EXPECT_TRUE(m.takePositioning());
  // Cards are 340 apart, so row 4 starts at 1360.
  EXPECT_EQ(m.targetOffset(10000), 4 * 340);
  EXPECT_FALSE(m.takePositioning());  // once per target: the user's scroll stays

  m.play(4);
  ASSERT_EQ(launches.size(), 1u);
  ASSERT_TRUE(launches[0].get<int64_t>("resumeSeconds"));
  EXPECT_EQ(*launches[0].get<int64_t>("resumeSeconds"), 600);
  // Row 7 is E08, the last of season 3, which seasonsOf() leaves without a stream; the launch
  // count stays at one.
  m.play(7);  // the last episode has no stream
  EXPECT_EQ(launches.size(), 1u);

  // Season 1 has no resume card, so the target is its first row, and the pick arms the positioning
  // again after it was used up above.
  m.selectSeason(1);
  EXPECT_EQ(m.season(), 1);
  EXPECT_EQ(m.targetIndex(), 0);
  EXPECT_TRUE(m.takePositioning());
  // An unknown season is ignored and the shown one stays.
  m.selectSeason(9);  // not a season of the series
  EXPECT_EQ(m.season(), 1);
}

TEST_F(EpisodeStrip, AnotherVersionRunsTheFirstSeasonChoiceAgain) {
  // The prefix "y" gives the second version episode ids of its own; both have the same seasons.
  make({.seasons = {{"v1", seasonsOf({{1, 3}, {2, 3}})}, {"v2", seasonsOf({{1, 3}, {2, 3}}, "y")}},
        .progress = pointer(2, 2, 600, 2400)});
  EpisodeStripModel& first = openXtream("v1");
  first.selectSeason(1);
  EXPECT_EQ(first.season(), 1);
  // The page makes a new list for the other version's seasons.
  EpisodeStripModel& second = openXtream("v2");
  // The pick of season 1 does not carry over. The pointer at S02E02 decides again and gives season
  // 2, row 1.
  EXPECT_EQ(second.season(), 2);
  EXPECT_EQ(second.targetIndex(), 1);
}

TEST_F(EpisodeStrip, DownloadRowNeedsAStreamAndAnIptvSource) {
  make({.seasons = {{"show", seasonsOf({{1, 3}})}}, .iptv = true});
  EpisodeStripModel& m = openXtream("show");
  // The download row depends on cells that may still be loading when the menu is built, so each
  // pass opens a new menu and dismisses it until one has the row.
  ASSERT_TRUE(processEventsUntil([&] {
    m.showActions(0);
    const bool ready = host.menu() && host.menu()->hasDownload();
    if (host.menu()) host.menu()->dismiss();
    return ready;
  }));
  // Row 2 is the last of three episodes and has an empty stream URL. The source is known to be
  // there by now, so only the URL can keep the row out.
  m.showActions(2);  // no stream URL
  ASSERT_TRUE(host.menu());
  EXPECT_FALSE(host.menu()->hasDownload());
  host.menu()->dismiss();
}

TEST_F(EpisodeStrip, ItemSeriesShowsTheLowestSeasonUnlessChosenAndResumes) {
  EpisodesBySeason items;
  // Season 2 is filled in first, so opening on season 1 cannot come from the order of insertion.
  for (int s : {2, 1}) {
    for (int e = 1; e <= 4; ++e) {
      Channel c;
      c.id = "m" + std::to_string(s) + "-" + std::to_string(e);
      c.name = "Item " + std::to_string(e);
      c.streamUrl = "http://m.test/" + c.id;
      c.seasonNumber = s;
      c.episodeNumber = e;
      items[s].push_back(c);
    }
  }
  // Item 1 is finished and item 3 is half way, at 1200 of 2400 seconds. The target is item 3, row
  // 2, although item 2 before it has no progress.
  make({.batch = {{"m1-1", {.progressSeconds = 1000, .durationSeconds = 1000}},
                  {"m1-3", {.progressSeconds = 1200, .durationSeconds = 2400}}}});
  EpisodeStripModel& m = open({.seriesId = "series", .items = shared(items)});
  EXPECT_EQ(m.season(), 1);
  ASSERT_EQ(m.seasons().size(), 2);
  EXPECT_EQ(m.seasons()[0].toInt(), 1);
  EXPECT_EQ(m.seasons()[1].toInt(), 2);
  EXPECT_EQ(m.targetIndex(), 2);
  m.play(2);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].resumeSeconds, 1200);
  // The track preference is scoped to the series id, not to the item played.
  EXPECT_EQ(plays[0].trackPreferenceScope, "series");
  ASSERT_TRUE(plays[0].nextEpisode);

  // For a playlist series the pick also goes out through chooseSeason, which is how it lands in
  // `chosen`.
  m.selectSeason(2);
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(m.season(), 2);
  EXPECT_EQ(m.episodeCountText(), "· 4 episodes");
}

TEST_F(EpisodeStrip, UnwatchedCardsStayMaskedWhileTheSettingLoads) {
  EpisodesBySeason items;
  for (int e = 1; e <= 2; ++e) {
    Channel c;
    c.id = "m1-" + std::to_string(e);
    c.seasonNumber = 1;
    c.episodeNumber = e;
    items[1].push_back(c);
  }
  // No profile is selected, so the setting is stored under its plain key. It has to be there
  // before the strip starts reading it.
  test::await(store->set("episode_spoiler_protection", "true"));
  make({.batch = {{"m1-1", {.manuallyWatched = true}}}});
  EpisodeStripModel& m = open({.seriesId = "series", .items = shared(items)});
  // No events have run since open(), so the setting is still unread; an unwatched card is masked
  // until it is known, so that no title flashes up.
  EXPECT_TRUE(role(1, EpisodeStripModel::MaskedRole).toBool());   // loading
  EXPECT_FALSE(role(0, EpisodeStripModel::MaskedRole).toBool());  // watched: never
  ASSERT_TRUE(processEventsUntil([&] { return m.spoilerProtection(); }));
  EXPECT_TRUE(role(1, EpisodeStripModel::MaskedRole).toBool());
  EXPECT_FALSE(role(0, EpisodeStripModel::MaskedRole).toBool());
}

TEST_F(EpisodeStrip, SpoilerSettingFollowsTheSelectedProfile) {
  make({});
  auto& profile = container->read(selectedProfileIdProvider.notifier());
  profile.select("p1");
  EpisodeSpoilerProtectionToggleModel toggle(container.get());
  toggle.start();
  ASSERT_TRUE(processEventsUntil([&] { return !toggle.busy(); }));
  // Nothing is stored for p1 yet, which reads as off.
  EXPECT_FALSE(toggle.enabled());
  toggle.setEnabled(true);
  ASSERT_TRUE(processEventsUntil([&] { return toggle.enabled(); }));
  // The value is written under a key holding the profile id, so p2 below still reads off and p1
  // finds it on again when it returns.
  EXPECT_EQ(store->get("profile_pref.p1.episode_spoiler_protection_string"), "true");

  profile.select("p2");
  EXPECT_TRUE(processEventsUntil([&] { return !toggle.busy() && !toggle.enabled(); }));
  profile.select("p1");
  ASSERT_TRUE(processEventsUntil([&] { return !toggle.busy() && toggle.enabled(); }));
}

TEST_F(EpisodeStrip, ASaveDuringAProfileSwitchIsNotShownForTheNewProfile) {
  make({});
  auto& profile = container->read(selectedProfileIdProvider.notifier());
  profile.select("p1");
  // p1's value has to be loaded first, so that the save starts from a settled state.
  ASSERT_TRUE(processEventsUntil(
      [&] { return container->read(episodeSpoilerProtectionProvider).hasValue(); }));
  // A QCoro task starts running when it is called, so the save is already under way for p1 when
  // the selection moves to p2. It is awaited only after the switch.
  auto saving = container->read(episodeSpoilerProtectionProvider.notifier()).setEnabled(true);
  profile.select("p2");
  test::await(std::move(saving));
  // A cell can keep its former value while it reloads, so both conditions are needed before the
  // value can be taken as p2's.
  ASSERT_TRUE(processEventsUntil([&] {
    const auto& v = container->read(episodeSpoilerProtectionProvider);
    return !v.isLoading() && v.hasValue();
  }));
  EXPECT_FALSE(*container->read(episodeSpoilerProtectionProvider).valueOrNull());
}

// The scene counts the host's signals in `menus` and `prompts`, so a test can wait for a number to
// change and also see that a signal came exactly once.
constexpr const char* kStripScene = R"(
import QtQuick
import Ombrix.Details
Item {
    id: root
    property EpisodeStripModel strip
    property EpisodeActionsHost host
    property int menus: 0
    property int prompts: 0
    Connections {
        target: root.host
        function onMenuRequested() { root.menus += 1 }
        function onPromptRequested() { root.prompts += 1 }
    }
    EpisodesStrip { objectName: "stripView"; width: root.width; strip: root.strip }
}
)";

// The desktop strip driven by keys and the mouse: it opens at the resume
// card, Right steps one card, Enter plays it with its resume, a right click
// opens the actions and marking S02E03 with S02E01 unwatched asks about the
// earlier episodes.
TEST_F(EpisodeStrip, DesktopStripWalksByKeysAndMouse) {
  // Season 1 is fully watched and S02E02 is the resume card, which leaves S02E01 as an unwatched
  // episode before S02E03 for the prompt at the end.
  make({.seasons = {{"show", seasonsOf({{1, 4}, {2, 8}})}},
        .progress = pointer(2, 2, 700, 2400),
        .watched = {"1:1", "1:2", "1:3", "1:4"}});
  EpisodeStripModel& m = openXtream("show");
  ASSERT_EQ(m.season(), 2);
  test::QmlEngine qml;
  test::QuickScene scene(
      qml, QByteArray(kStripScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/details/StripScene.qml")),
      1280, 400,
      QVariantMap{{"strip", QVariant::fromValue(&m)}, {"host", QVariant::fromValue(&host)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.frame();
  QQuickItem* list = scene.find("episodeStrip");
  ASSERT_TRUE(list);
  // The strip scrolls to its target only after it has been laid out, so the position is waited for
  // before it is compared.
  ASSERT_TRUE(processEventsUntil([&] { return list->property("contentX").toDouble() > 300; }));
  // Row 1 starts at 340 and the strip keeps 16 of space before it: 324. One step to the right
  // gives 680 - 16 = 664.
  EXPECT_DOUBLE_EQ(list->property("contentX").toDouble(), 340 - 16);
  list->forceActiveFocus();
  scene.tap(Qt::Key_Right);
  EXPECT_DOUBLE_EQ(list->property("contentX").toDouble(), 2 * 340 - 16);
  // Back to the resume card, so that Enter plays S02E02 with its 700 seconds.
  scene.tap(Qt::Key_Left);
  scene.tap(Qt::Key_Return);
  ASSERT_EQ(launches.size(), 1u);
  ASSERT_TRUE(launches[0].get<int64_t>("resumeSeconds"));
  EXPECT_EQ(*launches[0].get<int64_t>("resumeSeconds"), 700);

  scene.tap(Qt::Key_Right);  // S02E03 starts the strip
  // With the strip scrolled to 664, a click at x 116 lands at 780 in the content, inside the card
  // of E03, which starts at 680.
  scene.click(list, Qt::RightButton, QPointF(16 + 100, 100));
  ASSERT_TRUE(processEventsUntil([&] { return scene.root()->property("menus").toInt() == 1; }));
  ASSERT_TRUE(host.menu());
  EXPECT_EQ(host.menu()->header(), "E3 - Episode 3");
  // Marking E03 raises the question because of the unwatched episode before it; the prompt arrives
  // through the host like the menu did.
  host.menu()->toggleWatched();
  ASSERT_TRUE(processEventsUntil([&] { return scene.root()->property("prompts").toInt() == 1; }));
  ASSERT_TRUE(host.prompt());
  EXPECT_EQ(host.prompt()->body(),
            "Do you also want to mark all episodes before S02E03 as watched?");
  host.prompt()->dismiss();
}

// The desktop season picker makes its list of seasons only while it is
// open; the keyboard opens it on the season shown and picks another.
TEST_F(EpisodeStrip, DesktopSeasonPickerListsTheSeasonsOnlyWhileOpen) {
  make({.seasons = {{"show", seasonsOf({{1, 4}, {2, 8}})}},
        .progress = pointer(2, 2, 700, 2400),
        .watched = {"1:1", "1:2", "1:3", "1:4"}});
  EpisodeStripModel& m = openXtream("show");
  ASSERT_EQ(m.season(), 2);
  test::QmlEngine qml;
  test::QuickScene scene(
      qml, QByteArray(kStripScene),
      QUrl::fromLocalFile(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/details/StripScene.qml")),
      1280, 400,
      QVariantMap{{"strip", QVariant::fromValue(&m)}, {"host", QVariant::fromValue(&host)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.frame();
  QQuickItem* picker = scene.find("episodeSeasonPicker");
  ASSERT_TRUE(picker);
  // The picker needs the focus itself, since Return on the strip would play a card.
  picker->forceActiveFocus();
  scene.tap(Qt::Key_Return);
  QQuickItem* list = nullptr;
  // The list is looked up again on each pass because it may not exist before the picker opens.
  // Waiting for its focus matters too: the Up key below has to reach it.
  ASSERT_TRUE(processEventsUntil([&] {
    list = scene.find("seasonPickerList");
    return list && list->property("count").toInt() == 2 && list->hasActiveFocus();
  }));
  // Index 1 is season 2, the one shown; Up then moves to season 1 and Return picks it.
  EXPECT_EQ(list->property("currentIndex").toInt(), 1);
  scene.tap(Qt::Key_Up);
  scene.tap(Qt::Key_Return);
  EXPECT_EQ(m.season(), 1);
  // After closing, the list item is still there but its rows are gone.
  EXPECT_TRUE(processEventsUntil([&] { return list->property("count").toInt() == 0; }));
}

// The "play" rectangle takes the place of the page's buttons: the panel's heroFocus signal moves
// the focus there, which lets a test see the focus leave the panel.
constexpr const char* kPanelScene = R"(
import QtQuick
import Ombrix.Details
Item {
    id: root
    property EpisodeStripModel strip
    property EpisodeActionsHost host
    property int menus: 0
    Connections {
        target: root.host
        function onMenuRequested() { root.menus += 1 }
    }
    Rectangle { id: play; objectName: "play"; width: 100; height: 40; activeFocusOnTab: true }
    TvEpisodePanel {
        x: 400; width: 520; height: 700
        strip: root.strip
        onHeroFocus: play.forceActiveFocus()
    }
}
)";

// The engine is declared before the scene because members are built in that order and destroyed in
// reverse, and the scene needs the engine throughout.
struct TvPanelScene {
  test::QmlEngine qml;
  test::QuickScene scene;
  TvPanelScene(EpisodeStripModel& m, EpisodeActionsHost& host)
      : scene(
            qml, QByteArray(kPanelScene),
            QUrl::fromLocalFile(
                QStringLiteral(OMBRIX_SOURCE_DIR "/tests/app/details/PanelScene.qml")),
            1000, 760,
            QVariantMap{{"strip", QVariant::fromValue(&m)}, {"host", QVariant::fromValue(&host)}}) {
  }
  // Climbs from the focused item to the row around it, since the focus may sit on a child of the
  // row. Answers -1 when the focus is outside the rows.
  int focusedRow() {
    for (QQuickItem* item = scene.focused(); item; item = item->parentItem()) {
      if (item->objectName() == QLatin1String("tvEpisodeRow"))
        return item->property("index").toInt();
    }
    return -1;
  }
};

// The TV Xtream panel by the remote's keys: it opens on the resume season
// with the row before the target at the top; a pick keeps the focus on the
// picker and Down reaches the first row; a held Select opens the actions
// once and its release does not play; Enter after it plays; Down stays on
// the last row; the previous-direction key returns to the page's buttons.
TEST_F(EpisodeStrip, TvXtreamPanelByTheRemote) {
  test::TvModeOverride tv(true);
  make({.seasons = {{"show", seasonsOf({{1, 3}, {2, 9}})}}, .progress = pointer(2, 3, 960, 2400)});
  // Uses open() directly because openXtream() leaves the `tv` input unset.
  auto& m = open({.episodesChannelId = "show", .seriesId = "series", .tv = true});
  ASSERT_TRUE(processEventsUntil([&] { return m.status() == EpisodeStripModel::Status::ready; }));
  TvPanelScene s(m, host);
  ASSERT_TRUE(s.scene.root()) << s.scene.error().toStdString();
  s.scene.frame();
  EXPECT_EQ(m.season(), 2);
  EXPECT_EQ(m.targetIndex(), 2);
  QQuickItem* list = s.scene.find("tvEpisodeList");
  ASSERT_TRUE(processEventsUntil([&] { return list->property("contentY").toDouble() > 0; }));
  // The target is row 2 and row 1 is at the top, so the list has scrolled by one row, 152.
  EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), 152);

  QQuickItem* picker = s.scene.find("tvSeasonPicker");
  picker->forceActiveFocus();
  m.selectSeason(1);
  s.scene.settle();
  EXPECT_EQ(m.season(), 1);
  EXPECT_TRUE(picker->hasActiveFocus());
  s.scene.tap(Qt::Key_Down);
  EXPECT_EQ(s.focusedRow(), 0);

  // A held Select: down, repeats, release.
  s.scene.press(Qt::Key_Return);
  // The last argument marks the press as an auto-repeat, which is how a held key reaches the
  // scene.
  s.scene.press(Qt::Key_Return, Qt::NoModifier, true);
  s.scene.press(Qt::Key_Return, Qt::NoModifier, true);
  s.scene.release(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return s.scene.root()->property("menus").toInt() == 1; }));
  host.menu()->dismiss();
  s.scene.settle();
  // Checked after the menu is gone and the scene has settled, so a play caused by the release
  // would have shown up by now.
  EXPECT_TRUE(launches.empty());
  s.scene.tap(Qt::Key_Return);
  EXPECT_EQ(launches.size(), 1u);

  s.scene.tap(Qt::Key_Down);
  s.scene.tap(Qt::Key_Down);
  EXPECT_EQ(s.focusedRow(), 2);
  // The repeat at the end of the list must not carry the focus out of the panel or back to the
  // first row.
  s.scene.press(Qt::Key_Down);
  s.scene.press(Qt::Key_Down, Qt::NoModifier, true);
  s.scene.release(Qt::Key_Down);
  EXPECT_EQ(s.focusedRow(), 2);
  s.scene.tap(Qt::Key_Return);  // the last row has no stream
  EXPECT_EQ(launches.size(), 1u);
  s.scene.tap(Qt::Key_Left);
  EXPECT_EQ(s.scene.focused()->objectName(), "play");
}

// Down on the picker while the season's rows do not exist yet reaches the
// first row once they do, after the frame, unless the focus moved meanwhile.
TEST_F(EpisodeStrip, TvDownBeforeTheRowsExistReachesTheFirstRowAfterTheFrame) {
  test::TvModeOverride tv(true);
  // Season 1 has no episodes, which gives a list without rows while the panel itself is ready.
  make({.seasons = {{"show", seasonsOf({{1, 0}, {2, 4}})}}});
  auto& m = open({.episodesChannelId = "show", .seriesId = "series", .tv = true});
  ASSERT_TRUE(processEventsUntil([&] { return m.status() == EpisodeStripModel::Status::ready; }));
  TvPanelScene s(m, host);
  ASSERT_TRUE(s.scene.root()) << s.scene.error().toStdString();
  m.selectSeason(1);
  s.scene.settle();
  QQuickItem* list = s.scene.find("tvEpisodeList");
  ASSERT_EQ(list->property("count").toInt(), 0);
  QQuickItem* picker = s.scene.find("tvSeasonPicker");
  picker->forceActiveFocus();
  // The rows arrive before the next frame (no events run between).
  s.scene.press(Qt::Key_Down);
  s.scene.release(Qt::Key_Down);
  // The switch to season 2 supplies four rows after Down was pressed but before the deferred focus
  // move runs, so that move finds row 0.
  m.selectSeason(2);
  ASSERT_TRUE(processEventsUntil([&] { return s.focusedRow() == 0; }));

  // Moved elsewhere before the frame: the focus stays there.
  m.selectSeason(1);
  s.scene.settle();
  picker->forceActiveFocus();
  s.scene.tap(Qt::Key_Down);
  s.scene.find("play")->forceActiveFocus();
  // The rows arrive again, but the focus has left the picker, so the pending move has to give way.
  m.selectSeason(2);
  s.scene.settle();
  EXPECT_EQ(s.scene.focused()->objectName(), "play");
}

// A playlist's rows without numbers: the TV panel labels them by their place
// in the season shown, the phone cards read E00.
TEST_F(EpisodeStrip, UnnumberedPlaylistRowsAreLabelledByTheirPlaceOnTv) {
  EpisodesBySeason items;
  for (int e = 1; e <= 3; ++e) {
    Channel c;
    c.id = "u" + std::to_string(e);
    c.name = "Item " + std::to_string(e);
    c.streamUrl = "http://m.test/" + c.id;
    // The items carry no season or episode number; only the map key says season 2.
    items[2].push_back(c);
  }
  make({});
  for (const bool tv : {true, false}) {
    auto& m = open({.seriesId = "series", .items = shared(items), .tv = tv});
    ASSERT_TRUE(processEventsUntil([&] { return m.rowCount() == 3; })) << tv;
    // On TV the label uses the key and the row's place, so row 0 is S02 · E01 and row 2 is S02 ·
    // E03. Elsewhere it reads the item's own missing numbers, so every row is S01 · E00.
    EXPECT_EQ(role(0, EpisodeStripModel::LabelRole).toString(), tv ? "S02 · E01" : "S01 · E00");
    EXPECT_EQ(role(2, EpisodeStripModel::LabelRole).toString(), tv ? "S02 · E03" : "S01 · E00");
  }
}

// The TV playlist panel: S01E03 at 50 % is the target and Select sends its
// position; a season picked in the header moves the focus to its target.
TEST_F(EpisodeStrip, TvPlaylistPanelPicksAndPlays) {
  test::TvModeOverride tv(true);
  EpisodesBySeason items;
  for (int s : {1, 2}) {
    for (int e = 1; e <= 4; ++e) {
      Channel c;
      c.id = "p" + std::to_string(s) + "-" + std::to_string(e);
      c.name = "Item " + std::to_string(e);
      c.streamUrl = "http://m.test/" + c.id;
      c.seasonNumber = s;
      c.episodeNumber = e;
      items[s].push_back(c);
    }
  }
  // In season 1 two watched items put the half-played third one, row 2, as the target. In season 2
  // only the first is watched, so its target is row 1.
  make({.batch = {{"p1-1", {.manuallyWatched = true}},
                  {"p1-2", {.manuallyWatched = true}},
                  {"p1-3", {.progressSeconds = 1200, .durationSeconds = 2400}},
                  {"p2-1", {.manuallyWatched = true}}}});
  auto& m = open({.seriesId = "series", .items = shared(items), .tv = true});
  TvPanelScene s(m, host);
  ASSERT_TRUE(s.scene.root()) << s.scene.error().toStdString();
  s.scene.frame();
  EXPECT_EQ(m.season(), 1);
  EXPECT_EQ(m.targetIndex(), 2);
  QQuickItem* list = s.scene.find("tvEpisodeList");
  // Focusing the list hands the focus on to the target row, not to the first one.
  list->forceActiveFocus();
  s.scene.settle();
  EXPECT_EQ(s.focusedRow(), 2);
  s.scene.tap(Qt::Key_Return);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].resumeSeconds, 1200);

  QQuickItem* picker = s.scene.find("tvSeasonPicker");
  picker->forceActiveFocus();
  s.scene.tap(Qt::Key_Return);  // opens the seasons
  s.scene.tap(Qt::Key_Down);
  s.scene.tap(Qt::Key_Return);  // season 2
  // The focus moves only once the new season's rows are built, hence the wait. Row 1 is the first
  // unwatched episode of season 2.
  ASSERT_TRUE(processEventsUntil([&] { return s.focusedRow() == 1; }));
  EXPECT_EQ(m.season(), 2);
  EXPECT_EQ(chosen, 2);
}

}  // namespace
}  // namespace ombrix
