#include <gtest/gtest.h>

#include <algorithm>

#include <QWindow>

#include "base/async/async.h"
#include "core/player/episode_playback_navigation.h"
#include "core/player/next_episode_popup_model.h"
#include "core/player/pause_info_overlay_model.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_engine_events.h"
#include "core/player/player_episode_catalog.h"
#include "core/player/player_episode_switch.h"
#include "core/player/player_input.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_panels.h"
#include "core/player/player_progress.h"
#include "core/player/player_rating_prompt.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_skip_segment_control.h"
#include "runtime/l10n/app_localizations.h"
#include "series_test_seasons.h"
#include "support/fake_unified_player.h"
#include "support/test_support.h"
#include "support/tv_mode_override.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::await;
using test::FakeUnifiedPlayer;
using test::processEventsUntil;

std::vector<EpisodeSeason> seriesSeasons(int seasons, int perSeason) {
  return test::testSeriesSeasons(seasons, perSeason, [](const std::string& id) {
    return "http://127.0.0.1:9/series/u/p/" + id + ".mkv";
  });
}

// One series player on a fake engine and clock; every series service is a
// recording stand-in.
struct SeriesScreen {
  FakeClock clock;
  PersistentPlayerPresentation presentation;
  std::shared_ptr<FakeUnifiedPlayer> engine = std::make_shared<FakeUnifiedPlayer>();
  std::vector<QString> messages;
  std::vector<std::pair<std::string, std::vector<json>>> marks;
  std::vector<WatchProgressReport> reports;
  int historyReads = 0;
  int seasonReads = 0;
  int triggerPercent = 0;
  std::optional<std::string> resolvedUrl;
  SkipSegments segments;
  std::set<std::string> watchedKeys;
  std::map<std::string, BatchProgressEntry> progress;
  bool spoilers = false;
  std::vector<EpisodeSeason> seasons = seriesSeasons(2, 3);
  std::vector<StremioStreamEntry> addonStreams;
  std::optional<size_t> pickerAnswer;
  int pickerShown = 0;
  json ratingState = json{{"prompt_seen", false}};
  std::vector<std::string> ratingReads;
  Millis ratingDelay{0};
  std::vector<RatingInvitation> invitations;

  // The final report of a disposed screen runs after the current event.
  ~SeriesScreen() {
    presentation.discard();
    QCoreApplication::processEvents();
  }

  PlayerScreenServices services() {
    PlayerScreenServices s;
    s.clock = &clock;
    s.presentation = &presentation;
    s.createPlayer = [this] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    s.showMessage = [this](const QString& text, Millis) { messages.push_back(text); };
    s.updateProgress = [this](WatchProgressReport r) -> QCoro::Task<void> {
      reports.push_back(std::move(r));
      co_return;
    };
    s.channelProgress = [this](std::string) -> QCoro::Task<ChannelProgress> {
      ++historyReads;
      co_return ChannelProgress{};
    };
    s.currentProfileId = []() -> QCoro::Task<std::optional<std::string>> {
      co_return std::string("p1");
    };
    PlayerSeriesServices& x = s.series;
    x.nextEpisodeTriggerPercent = [this]() -> QCoro::Task<int> { co_return triggerPercent; };
    x.resolveByChannelId = [this](std::string) -> QCoro::Task<std::optional<std::string>> {
      co_return std::optional<std::string>(resolvedUrl);
    };
    x.identity = [](std::string, std::optional<std::string>) -> QCoro::Task<json> {
      co_return json{{"tmdb_id", 1399}, {"content_type", "series"}, {"source_id", "src-1"}};
    };
    x.markEpisodesWatched = [this](std::string series, std::vector<json> e) -> QCoro::Task<void> {
      marks.emplace_back(std::move(series), std::move(e));
      co_return;
    };
    x.skipSegments = [this](SkipSegmentsKey) -> QCoro::Task<SkipSegments> {
      co_return SkipSegments(segments);
    };
    x.episodeSeasons = [this](std::string) -> QCoro::Task<std::vector<EpisodeSeason>> {
      ++seasonReads;
      co_return std::vector<EpisodeSeason>(seasons);
    };
    x.watchedEpisodeKeys = [this](std::string, bool) -> QCoro::Task<std::set<std::string>> {
      co_return std::set<std::string>(watchedKeys);
    };
    x.batchProgress = [this](std::vector<std::string> ids,
                             bool) -> QCoro::Task<std::map<std::string, BatchProgressEntry>> {
      std::map<std::string, BatchProgressEntry> out;
      for (const auto& id : ids) {
        if (auto it = progress.find(id); it != progress.end()) out.insert(*it);
      }
      co_return out;
    };
    x.spoilerProtection = [this]() -> QCoro::Task<bool> { co_return spoilers; };
    x.stremioEpisodeStreams = [this](std::string, int64_t,
                                     int64_t) -> QCoro::Task<std::vector<StremioStreamEntry>> {
      co_return std::vector<StremioStreamEntry>(addonStreams);
    };
    x.pickStremioStream =
        [this](std::vector<StremioStreamEntry>) -> QCoro::Task<std::optional<size_t>> {
      ++pickerShown;
      co_return pickerAnswer;
    };
    x.backendGet = [this](std::string path) -> QCoro::Task<json> {
      ratingReads.push_back(path);
      if (ratingDelay > Millis(0)) {
        auto waiting = clock.delay(ratingDelay);
        co_await std::move(waiting);
      }
      co_return json(ratingState);
    };
    x.showRatingPromptAfterExit = [this](RatingInvitation i, const std::string&) {
      invitations.push_back(std::move(i));
    };
    return s;
  }

  PlayerScreenState* open(const PlaybackRequest& request) {
    PlayerScreen screen = PlayerScreen::fromRequest(request);
    auto opening = presentation.open([this, screen]() -> std::unique_ptr<QObject> {
      auto state = std::make_unique<PlayerScreenState>(screen, services());
      state->start();
      return state;
    });
    await(std::move(opening));
    EXPECT_TRUE(processEventsUntil([&] { return !engine->opens.empty(); }, 5s));
    return state();
  }
  PlayerScreenState* state() const {
    return qobject_cast<PlayerScreenState*>(presentation.player());
  }
  // The first episode of the generated series, chained to the others.
  PlaybackRequest firstEpisode() const {
    return buildXtreamEpisodeExtra(seasons, 0, 0, "series-1");
  }
  void play(Duration duration, Duration position) {
    emit engine->durationChanged(duration);
    emit engine->playingChanged(true);
    emit engine->positionChanged(position);
  }
  bool opensReach(size_t n) {
    return processEventsUntil([&] { return engine->opens.size() >= n; }, 5s);
  }
  std::string playingEpisode() const { return state()->content().episodeId.value_or(""); }
  void tick(int times = 1) {
    for (int i = 0; i < times; ++i) {
      clock.advance(500ms);
      QCoreApplication::processEvents();
    }
  }
};

class SeriesPlayer : public ::testing::Test {
 protected:
  SeriesScreen screen;
};

// ---- The switch

TEST_F(SeriesPlayer, TheEndStartsTheNextEpisodeAtZeroWithoutTheHistory) {
  screen.open(screen.firstEpisode());
  screen.play(40min, 10min);
  screen.tick();  // the first episode restores from the history
  const int historyReads = screen.historyReads;
  emit screen.engine->positionChanged(39min + 59s);
  screen.tick();
  ASSERT_TRUE(screen.opensReach(2));
  EXPECT_EQ(screen.engine->opens[1].url, "http://127.0.0.1:9/series/u/p/e12.mkv");
  EXPECT_EQ(screen.playingEpisode(), "e12");
  EXPECT_TRUE(screen.state()->content().skipResumeRestore);
  screen.tick(4);
  EXPECT_EQ(screen.historyReads, historyReads);
  EXPECT_TRUE(screen.engine->seeks.empty());
  // The finished episode is marked watched under its series.
  ASSERT_EQ(screen.marks.size(), 1u);
  EXPECT_EQ(screen.marks[0].first, "series-1");
  EXPECT_EQ(screen.marks[0].second[0],
            (json{{"episode_id", "e11"}, {"season", 1}, {"episode_num", 1}}));
  EXPECT_EQ(screen.state()->episodeSwitch()->episodePositions().at("e11"), 0);
}

TEST_F(SeriesPlayer, ABrowserChoiceResumesWhereItWasLeftHereOrFromTheStart) {
  PlayerScreenState* state = screen.open(screen.firstEpisode());
  struct Case {
    Duration leftAt;
    std::optional<Duration> resumedAt;
  } cases[] = {{12min, 12min}, {4s, std::nullopt}};
  size_t opens = 1;
  for (const Case& c : cases) {
    // Leave e11 at the case's position for e12, then come back to e11.
    screen.play(40min, c.leftAt);
    auto& browser = *state->episodeBrowser();
    detach(browser.showEpisodeBrowser(), "test");
    ASSERT_TRUE(processEventsUntil(
        [&] { return browser.status() == PlayerEpisodeCatalog::Status::Loaded; }, 5s));
    browser.choose(1);
    ASSERT_TRUE(screen.opensReach(++opens));
    EXPECT_EQ(screen.playingEpisode(), "e12");
    screen.engine->seeks.clear();
    screen.play(40min, 1min);
    detach(browser.showEpisodeBrowser(), "test");
    ASSERT_TRUE(processEventsUntil(
        [&] { return browser.status() == PlayerEpisodeCatalog::Status::Loaded; }, 5s));
    browser.choose(0);
    ASSERT_TRUE(screen.opensReach(++opens));
    EXPECT_EQ(screen.playingEpisode(), "e11");
    emit screen.engine->durationChanged(40min);
    screen.tick(2);
    if (c.resumedAt) {
      ASSERT_FALSE(screen.engine->seeks.empty());
      EXPECT_EQ(screen.engine->seeks.back(), *c.resumedAt);
    } else {
      EXPECT_TRUE(screen.engine->seeks.empty());
    }
  }
  // Only the catalog of the request was used.
  EXPECT_EQ(screen.seasonReads, 0);
}

TEST_F(SeriesPlayer, NextAtNinetyFivePercentMarksTheEpisodeWatched) {
  PlayerScreenState* state = screen.open(screen.firstEpisode());
  screen.play(40min, 38min);
  state->playNextEpisode();
  ASSERT_TRUE(screen.opensReach(2));
  ASSERT_EQ(screen.marks.size(), 1u);
  // The completed save: the whole duration for an episode.
  ASSERT_FALSE(screen.reports.empty());
  EXPECT_EQ(screen.reports.back().progressSeconds, 2400);
  EXPECT_EQ(state->episodeSwitch()->episodePositions().at("e11"), 0);
  // Before 90 % it only saves the position.
  screen.play(40min, 10min);
  state->playNextEpisode();
  ASSERT_TRUE(screen.opensReach(3));
  EXPECT_EQ(screen.marks.size(), 1u);
  EXPECT_EQ(state->episodeSwitch()->episodePositions().at("e12"), 600);
}

TEST_F(SeriesPlayer, ASwitchThatFailsAfterItsCommitShowsTheVodPlaybackError) {
  PlayerScreenState* state = screen.open(screen.firstEpisode());
  screen.play(40min, 5min);
  screen.engine->failOpens = true;
  state->playNextEpisode();
  ASSERT_TRUE(processEventsUntil([&] { return state->terminalErrorShown(); }, 5s));
  EXPECT_EQ(*state->terminalErrorCode(), "vod-playback-error");
  EXPECT_EQ(screen.playingEpisode(), "e12");
  EXPECT_NE(state->terminalErrorMessage().indexOf("Error code: vod-playback-error"), -1);
}

// The next episode opened in place on a server that never answers: its
// open has 30 s of its own to show a picture, then the terminal error.
TEST_F(SeriesPlayer, ANextEpisodeThatShowsNoPictureEndsInTheErrorView) {
  PlayerScreenState* state = screen.open(screen.firstEpisode());
  screen.play(40min, 5min);
  state->playNextEpisode();
  ASSERT_TRUE(screen.opensReach(2));
  ASSERT_EQ(screen.playingEpisode(), "e12");
  emit screen.engine->playingChanged(false);  // the engine starts the new file
  screen.tick(int(PlayerEngineEvents::kVodOpeningDeadline / 500ms) - 1);
  EXPECT_FALSE(state->terminalErrorShown());
  screen.tick();
  ASSERT_TRUE(processEventsUntil([&] { return state->terminalErrorShown(); }, 5s));
  EXPECT_EQ(*state->terminalErrorCode(), "vod-open-timeout");
  EXPECT_EQ(screen.engine->opens.size(), 2u);
}

TEST_F(SeriesPlayer, ANextEpisodeWithoutAStreamKeepsTheOldOneAndIsNotRetriedByTheEnd) {
  // The next episode is known only by its id, and the catalogue has no URL.
  PlaybackRequest next(RouteExtraMap{{"title", std::string("Two")},
                                     {"channelId", std::string("ep-2")},
                                     {"streamUrl", std::string()}});
  PlaybackRequest first(RouteExtraMap{{"streamUrl", std::string("http://127.0.0.1:9/1.mkv")},
                                      {"title", std::string("One")},
                                      {"channelId", std::string("ep-1")}});
  first.setNextEpisode(std::make_shared<const PlaybackRequest>(next));
  PlayerScreenState* state = screen.open(first);
  screen.play(40min, 39min + 59s);
  screen.tick(20);
  EXPECT_EQ(screen.engine->opens.size(), 1u);
  EXPECT_EQ(state->content().channelId, "ep-1");
  EXPECT_TRUE(state->episodeSwitch()->automaticSwitchFailed());
  // "Next" tries again.
  screen.resolvedUrl = "http://127.0.0.1:9/2.mkv";
  state->playNextEpisode();
  ASSERT_TRUE(screen.opensReach(2));
  EXPECT_EQ(state->content().channelId, "ep-2");
}

// ---- The popup

TEST_F(SeriesPlayer, ThePopupOpensAtThePercentAndPlaysTheNextEpisodeTenSecondsLater) {
  screen.triggerPercent = 95;
  PlayerScreenState* state = screen.open(screen.firstEpisode());
  NextEpisodePopupModel& popup = *state->nextEpisodePopup();
  screen.tick();
  screen.play(40min, 37min + 59s);
  screen.tick();
  EXPECT_FALSE(popup.visible());
  emit screen.engine->positionChanged(38min);
  screen.tick();
  ASSERT_TRUE(popup.visible());
  EXPECT_EQ(popup.playingInText(), "Playing in 10...");
  for (int s = 0; s < 9; ++s) screen.clock.advance(1s);
  EXPECT_EQ(popup.countdown(), 1);
  EXPECT_EQ(screen.engine->opens.size(), 1u);
  screen.clock.advance(1s);
  ASSERT_TRUE(screen.opensReach(2));
  EXPECT_EQ(screen.playingEpisode(), "e12");
  EXPECT_EQ(screen.marks.size(), 1u);
  EXPECT_FALSE(popup.visible());
}

TEST_F(SeriesPlayer, PopupTriggerRules) {
  struct Case {
    const char* name;
    int percent;
    Duration duration;
    bool cancel;
    bool popup;
  } cases[] = {
      {"percent 0: no popup", 0, 40min, false, false},
      {"under 30 s: never", 95, 29s, false, false},
      {"cancelled: stays away", 95, 40min, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeriesScreen s;
    s.triggerPercent = c.percent;
    PlayerScreenState* state = s.open(s.firstEpisode());
    NextEpisodePopupModel& popup = *state->nextEpisodePopup();
    s.tick();
    s.play(c.duration, c.duration * 96 / 100);
    s.tick();
    if (c.cancel) {
      ASSERT_TRUE(popup.visible());
      popup.cancel();
      s.tick(4);
    }
    EXPECT_EQ(popup.visible(), c.popup);
    // The end still switches.
    emit s.engine->positionChanged(c.duration - 500ms);
    s.tick();
    EXPECT_TRUE(s.opensReach(2));
    EXPECT_EQ(s.playingEpisode(), "e12");
  }
}

TEST_F(SeriesPlayer, TheCountdownStandsStillWhileTheBrowserIsOpen) {
  screen.triggerPercent = 95;
  PlayerScreenState* state = screen.open(screen.firstEpisode());
  NextEpisodePopupModel& popup = *state->nextEpisodePopup();
  screen.tick();
  screen.play(40min, 38min);
  screen.tick();
  ASSERT_TRUE(popup.visible());
  screen.clock.advance(3s);
  EXPECT_EQ(popup.countdown(), 7);
  detach(state->episodeBrowser()->showEpisodeBrowser(), "test");
  ASSERT_TRUE(state->episodeBrowser()->isOpen());
  screen.clock.advance(5s);
  EXPECT_EQ(popup.countdown(), 7);
  state->panels()->close();
  ASSERT_TRUE(processEventsUntil([&] { return !state->episodeBrowser()->isOpen(); }, 5s));
  screen.clock.advance(1s);
  EXPECT_EQ(popup.countdown(), 6);
}

TEST_F(SeriesPlayer, TheBrowserIsNarrowOnlyOnASmallWindowOutsideTheTvLayout) {
  PlayerScreenState* state = screen.open(screen.firstEpisode());
  struct Case {
    bool tv;
    QSize window;
    double width;
  } cases[] = {{false, {800, 500}, 300}, {true, {800, 500}, 360}, {false, {1280, 800}, 360}};
  for (const Case& c : cases) {
    test::TvModeOverride tv(c.tv);
    QWindow window;
    window.resize(c.window);
    state->controls()->setWindow(&window);
    detach(state->episodeBrowser()->showEpisodeBrowser(), "test");
    ASSERT_TRUE(state->panels()->open());
    EXPECT_EQ(state->panels()->width(), c.width) << c.tv << " " << c.window.height();
    state->panels()->close();
    ASSERT_TRUE(processEventsUntil([&] { return !state->episodeBrowser()->isOpen(); }, 5s));
    state->controls()->setWindow(nullptr);
  }
}

// ---- Skip segments

TEST_F(SeriesPlayer, TheIntroOffersItsSkipFromItsStartUntilOneSecondBeforeItsEnd) {
  screen.segments.intro = SkipSegment{SkipSegmentType::intro, 10'000, 70'000};
  PlayerScreenState* state = screen.open(screen.firstEpisode());
  PlayerSkipSegmentControl& skip = *state->skipSegmentControl();
  ASSERT_TRUE(processEventsUntil([&] { return skip.segments().has_value(); }, 5s));
  struct Step {
    Duration at;
    bool active;
  } steps[] = {{9s, false}, {10s, true}, {68'999ms, true}, {69s, false}};
  for (const Step& step : steps) {
    screen.play(40min, step.at);
    screen.tick();
    EXPECT_EQ(skip.hasActiveSegment(), step.active) << step.at.count();
  }
  screen.play(40min, 30s);
  screen.tick();
  ASSERT_EQ(skip.label(), "Skip intro");
  skip.skip();
  ASSERT_TRUE(processEventsUntil([&] { return !screen.engine->seeks.empty(); }, 5s));
  EXPECT_EQ(screen.engine->seeks.back(), 70s);
  // Back dismisses it for this episode only.
  screen.play(40min, 20s);
  screen.tick();
  ASSERT_TRUE(skip.hasActiveSegment());
  state->back();
  EXPECT_FALSE(skip.hasActiveSegment());
  screen.play(40min, 25s);
  screen.tick();
  EXPECT_FALSE(skip.hasActiveSegment());
  EXPECT_FALSE(state->isClosing());
  state->playNextEpisode();
  ASSERT_TRUE(screen.opensReach(2));
  ASSERT_TRUE(processEventsUntil([&] { return skip.segments().has_value(); }, 5s));
  screen.play(40min, 20s);
  screen.tick();
  EXPECT_TRUE(skip.hasActiveSegment());
}

TEST_F(SeriesPlayer, TheOutroCuesThePopupOrItsSkipUnlessItRunsToTheEnd) {
  struct Case {
    const char* name;
    int64_t outroEndMs;
    int percent;
    bool skipShown;
    bool popup;
  } cases[] = {
      {"credits to the end", 2'399'000, 0, false, false},
      {"credits before the end", 2'300'000, 0, true, false},
      {"popup possible", 2'300'000, 95, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeriesScreen s;
    s.triggerPercent = c.percent;
    s.segments.outro = SkipSegment{SkipSegmentType::outro, 2'200'000, c.outroEndMs};
    PlayerScreenState* state = s.open(s.firstEpisode());
    ASSERT_TRUE(processEventsUntil(
        [&] { return state->skipSegmentControl()->segments().has_value(); }, 5s));
    s.play(40min, 2'250'000ms);
    s.tick();
    EXPECT_EQ(state->skipSegmentControl()->hasActiveSegment(), c.skipShown);
    EXPECT_EQ(state->nextEpisodePopup()->visible(), c.popup);
  }
}

// ---- The browser

TEST_F(SeriesPlayer, TheBrowserMasksUnwatchedEpisodesAndReadsTheSeasonsWhenTheRequestHasNoCatalog) {
  screen.spoilers = true;
  screen.watchedKeys = {"1:1"};
  PlaybackRequest bare(RouteExtraMap{{"streamUrl", std::string("http://127.0.0.1:9/e11.mkv")},
                                     {"title", std::string("Episode 1")},
                                     {"channelId", std::string("series-1")},
                                     {"episodeId", std::string("e11")},
                                     {"episodeSeason", int64_t{1}},
                                     {"episodeNumber", int64_t{1}}});
  PlayerScreenState* state = screen.open(bare);
  PlayerEpisodeCatalog& browser = *state->episodeBrowser();
  ASSERT_TRUE(browser.hasEpisodeBrowser());
  detach(browser.showEpisodeBrowser(), "test");
  ASSERT_TRUE(processEventsUntil(
      [&] { return browser.status() == PlayerEpisodeCatalog::Status::Loaded; }, 5s));
  EXPECT_EQ(screen.seasonReads, 1);
  EpisodeBrowserModel& rows = *browser.episodes();
  ASSERT_EQ(rows.rowCount(), 3);
  auto at = [&](int row, int role) { return rows.data(rows.index(row), role); };
  EXPECT_EQ(at(0, EpisodeBrowserModel::LabelRole).toString(), QString::fromUtf8("S01 · E01"));
  EXPECT_TRUE(at(0, EpisodeBrowserModel::PlayingRole).toBool());
  EXPECT_FALSE(at(0, EpisodeBrowserModel::MaskedRole).toBool());
  EXPECT_TRUE(at(1, EpisodeBrowserModel::MaskedRole).toBool());
  EXPECT_EQ(browser.seasonLabels(), (QStringList{"Season 1", "Season 2"}));
  EXPECT_EQ(browser.episodeCountText(), "3 episodes");
  browser.selectSeason(1);
  EXPECT_EQ(browser.season(), 2);
  // Choosing the playing episode only closes the panel.
  browser.selectSeason(0);
  browser.choose(0);
  EXPECT_FALSE(state->panels()->open());
  EXPECT_EQ(screen.engine->opens.size(), 1u);
  // The loaded catalog is kept for the next opening.
  detach(browser.showEpisodeBrowser(), "test");
  ASSERT_TRUE(processEventsUntil(
      [&] { return browser.status() == PlayerEpisodeCatalog::Status::Loaded; }, 5s));
  EXPECT_EQ(screen.seasonReads, 1);
}

TEST_F(SeriesPlayer, ALoadedCatalogReadsTheSameEpisodesEveryTime) {
  PlaybackRequest bare(RouteExtraMap{{"streamUrl", std::string("http://127.0.0.1:9/e11.mkv")},
                                     {"channelId", std::string("series-1")},
                                     {"episodeId", std::string("e11")},
                                     {"episodeSeason", int64_t{1}},
                                     {"episodeNumber", int64_t{1}}});
  PlayerEpisodeCatalog& browser = *screen.open(bare)->episodeBrowser();
  const EpisodeCatalogRef first = await(browser.loadEpisodeCatalog());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 6u);
  EXPECT_EQ(browser.episodeCatalog(), first);
  const EpisodeCatalogRef second = await(browser.loadEpisodeCatalog());
  EXPECT_EQ(second, first);
  EXPECT_EQ(screen.seasonReads, 1);
}

TEST_F(SeriesPlayer, AnM3uEpisodeCountsAsWatchedFromNinetyPercent) {
  std::map<int64_t, std::vector<Channel>> bySeason;
  for (int i = 1; i <= 3; ++i) {
    Channel item;
    item.id = "m3u-" + std::to_string(i);
    item.name = "Show S01E0" + std::to_string(i);
    item.type = "series";
    item.streamUrl = "http://127.0.0.1:9/" + item.id + ".ts";
    item.seasonNumber = 1;
    item.episodeNumber = i;
    bySeason[1].push_back(item);
  }
  const EpisodeCatalog catalog = buildChannelEpisodeCatalog(bySeason, "en", "show");
  screen.progress = {{"m3u-2", {549, 600, false}},
                     {"m3u-3", {534, 600, false}}};  // 91.5 % and 89 %
  PlaybackRequest request = catalog[0];
  request.setEpisodeCatalog(std::make_shared<const EpisodeCatalog>(catalog));
  PlayerScreenState* state = screen.open(request);
  PlayerEpisodeCatalog& browser = *state->episodeBrowser();
  detach(browser.showEpisodeBrowser(), "test");
  ASSERT_TRUE(processEventsUntil(
      [&] { return browser.status() == PlayerEpisodeCatalog::Status::Loaded; }, 5s));
  EpisodeBrowserModel& rows = *browser.episodes();
  ASSERT_EQ(rows.rowCount(), 3);
  EXPECT_TRUE(rows.data(rows.index(1), EpisodeBrowserModel::WatchedRole).toBool());
  EXPECT_FALSE(rows.data(rows.index(2), EpisodeBrowserModel::WatchedRole).toBool());
}

// ---- Add-on episodes and the slot

StremioStreamEntry addonStream(std::string addon, std::string url) {
  StremioStreamEntry e;
  e.addonName = std::move(addon);
  e.stream.url = std::move(url);
  return e;
}

TEST_F(SeriesPlayer, AnAddonEpisodeWithOneDirectStreamPlaysItAndSeveralAskThePicker) {
  struct Case {
    const char* name;
    std::vector<StremioStreamEntry> streams;
    std::optional<size_t> answer;
    int pickerShown;
    std::optional<std::string> opened;
  } cases[] = {
      {"one direct",
       {addonStream("A", "http://127.0.0.1:9/a.mkv")},
       std::nullopt,
       0,
       "http://127.0.0.1:9/a.mkv"},
      {"several, chosen",
       {addonStream("A", "http://127.0.0.1:9/a.mkv"), addonStream("B", "http://127.0.0.1:9/b.mkv")},
       1,
       1,
       "http://127.0.0.1:9/b.mkv"},
      {"several, dismissed",
       {addonStream("A", "http://127.0.0.1:9/a.mkv"), addonStream("B", "http://127.0.0.1:9/b.mkv")},
       std::nullopt,
       1,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeriesScreen s;
    s.addonStreams = c.streams;
    s.pickerAnswer = c.answer;
    PlaybackRequest next(RouteExtraMap{{"title", std::string("Two")},
                                       {"channelId", std::string("tmdb:1399")},
                                       {"episodeId", std::string("stremio:ep:tt0944947:1:2")},
                                       {"episodeSeason", int64_t{1}},
                                       {"episodeNumber", int64_t{2}}});
    PlaybackRequest first(RouteExtraMap{{"streamUrl", std::string("http://127.0.0.1:9/1.mkv")},
                                        {"title", std::string("One")},
                                        {"channelId", std::string("tmdb:1399")},
                                        {"episodeId", std::string("stremio:ep:tt0944947:1:1")},
                                        {"stremioStream", true}});
    first.setNextEpisode(std::make_shared<const PlaybackRequest>(next));
    PlayerScreenState* state = s.open(first);
    s.play(40min, 5min);
    auto switching = state->episodeSwitch()->navigateToNextEpisode(
        false, PlayerEpisodeSwitch::Trigger::nextControl);
    await(std::move(switching));
    EXPECT_EQ(s.pickerShown, c.pickerShown);
    if (c.opened) {
      ASSERT_TRUE(s.opensReach(2));
      EXPECT_EQ(s.engine->opens[1].url, *c.opened);
      EXPECT_TRUE(state->content().stremioStream);
    } else {
      EXPECT_EQ(s.engine->opens.size(), 1u);
      EXPECT_EQ(state->content().episodeId, "stremio:ep:tt0944947:1:1");
    }
  }
}

// ---- Rating prompt

TEST_F(SeriesPlayer, ARatingPromptNeedsAFinishedTitleAnUnseenInvitationAndAnAnswerInTime) {
  auto filmRequest = [] {
    return PlaybackRequest(RouteExtraMap{{"streamUrl", std::string("http://127.0.0.1:9/f.mkv")},
                                         {"title", std::string("Film")},
                                         {"channelId", std::string("film-1")}});
  };
  struct Case {
    const char* name;
    Duration position;
    json state;
    Millis delay;
    size_t reads;
    size_t invitations;
  } cases[] = {
      {"89 %", 89s, json{{"prompt_seen", false}}, Millis(0), 0, 0},
      {"90 %", 90s, json{{"prompt_seen", false}}, Millis(0), 1, 1},
      {"no prompt_seen", 95s, json::object(), Millis(0), 1, 0},
      {"rated", 95s, json{{"prompt_seen", false}, {"my_rating", 4}}, Millis(0), 1, 0},
      {"answer after 3 s", 95s, json{{"prompt_seen", false}}, Millis(3500), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeriesScreen s;
    s.ratingState = c.state;
    s.ratingDelay = c.delay;
    PlayerScreenState* state = s.open(filmRequest());
    s.play(100s, c.position);
    detach(state->lifecycle().exit(), "test");
    if (c.delay > Millis(0)) {
      EXPECT_TRUE(processEventsUntil([&] { return !s.ratingReads.empty(); }, 5s));
      s.clock.advance(3s);
    }
    ASSERT_TRUE(processEventsUntil([&] { return s.presentation.player() == nullptr; }, 5s));
    EXPECT_EQ(s.ratingReads.size(), c.reads);
    if (c.reads > 0) {
      EXPECT_EQ(s.ratingReads[0], "/profiles/p1/ombrixpoint/movie/1399");
    }
    EXPECT_EQ(s.invitations.size(), c.invitations);
  }
}

TEST_F(SeriesPlayer, OfASeriesOnlyTheLastUnwatchedEpisodeInvitesARating) {
  for (bool allWatched : {false, true}) {
    SCOPED_TRACE(allWatched);
    SeriesScreen s;
    s.seasons = seriesSeasons(1, 2);
    s.watchedKeys = allWatched ? std::set<std::string>{"1:1", "1:2"} : std::set<std::string>{"1:1"};
    PlaybackRequest last = buildXtreamEpisodeExtra(s.seasons, 0, 1, "series-1");
    PlayerScreenState* state = s.open(last);
    s.play(40min, 39min);
    detach(state->lifecycle().exit(), "test");
    ASSERT_TRUE(processEventsUntil([&] { return s.presentation.player() == nullptr; }, 5s));
    EXPECT_EQ(s.invitations.size(), allWatched ? 1u : 0u);
    if (allWatched) {
      EXPECT_EQ(s.invitations[0].type, "series");
    }
  }
}

// ---- Pause information

TEST_F(SeriesPlayer, PauseInformationAppearsFiveSecondsAfterAPauseWithHiddenControls) {
  PlayerScreenState* state = screen.open(screen.firstEpisode());
  PauseInfoOverlayModel& info = *state->pauseInfo();
  screen.play(40min, 5min);
  emit screen.engine->bufferingChanged(false);
  state->controls()->hideControls();
  emit screen.engine->playingChanged(false);
  screen.clock.advance(4s);
  EXPECT_FALSE(info.shown());
  // Resumed before 5 s: nothing; a new pause waits the full 5 s again.
  emit screen.engine->playingChanged(true);
  screen.clock.advance(2s);
  EXPECT_FALSE(info.shown());
  emit screen.engine->playingChanged(false);
  screen.clock.advance(4s);
  EXPECT_FALSE(info.shown());
  screen.clock.advance(1s);
  ASSERT_TRUE(info.shown());
  EXPECT_EQ(info.label(), QString::fromUtf8("You’re watching"));
  EXPECT_EQ(info.subtitle(), "Episode 1");
  // Live content never shows it.
  SeriesScreen live;
  PlayerScreenState* liveState =
      live.open(PlaybackRequest(RouteExtraMap{{"streamUrl", std::string("http://127.0.0.1:9/l.ts")},
                                              {"title", std::string("News")},
                                              {"channelId", std::string("live-1")},
                                              {"isLive", true}}));
  live.play(0s, 5min);
  liveState->controls()->hideControls();
  emit live.engine->playingChanged(false);
  live.clock.advance(6s);
  EXPECT_FALSE(liveState->pauseInfo()->shown());
}

}  // namespace
}  // namespace ombrix
