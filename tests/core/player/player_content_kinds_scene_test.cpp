// The player layer in a real QML scene over a fake engine, for each content
// kind: the facets a kind does not have leave their layers out without a
// binding error, and the view around them still shows its controls and
// answers its keys.
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQmlError>
#include <QStringList>

#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_screen_state.h"
#include "runtime/l10n/app_localizations.h"
#include "support/fake_unified_player.h"
#include "support/player_layer_scene.h"
#include "support/quick_scene.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// One test takes a film, an episode, a single live channel and a live list through the same steps
// in a QML scene. The request built here is turned into a player screen, whose optional objects
// are checked first and whose QML layers are checked next. The fake engine reports nothing by
// itself, so duration and playback are signalled by hand before any key is pressed. QML warnings
// are gathered along the way and must be empty at the end. A name that matches no branch gives a
// plain film request.
PlaybackRequest kindRequest(const char* kind) {
  PlaybackRequest request(RouteExtraMap{{"streamUrl", std::string("http://127.0.0.1:9/item.mkv")},
                                        {"title", std::string("Coast Road")},
                                        {"channelId", std::string("item-1")}});
  const std::string name = kind;
  if (name == "live channel" || name == "live list") request.set("isLive", true);
  if (name == "live list") {
    std::vector<Channel> channels(2);
    for (size_t i = 0; i < channels.size(); ++i) {
      channels[i].id = "ch-" + std::to_string(i);
      channels[i].sourceId = "s1";
      channels[i].name = "Channel " + std::to_string(i);
      channels[i].type = "live";
      channels[i].streamUrl = "http://127.0.0.1:9/live/" + std::to_string(i) + ".ts";
    }
    request.set("liveChannels", std::move(channels));
  }
  if (name == "episode") {
    request.set("episodeId", std::string("ep-2"));
    // The episode fields are what set this request apart from the film's; with them the screen
    // gets its skip and next-episode objects.
    request.set("episodeSeason", int64_t{1});
    request.set("episodeNumber", int64_t{2});
  }
  return request;
}

TEST(PlayerContentKindsScene, EachKindShowsItsViewWithoutTheFacetsItLacks) {
  AppLocalizations::instance().setLocale({"en", ""});
  struct Case {
    const char* kind;
    bool live;
    bool episodes;
  } cases[] = {{"film", false, false},
               {"episode", false, true},
               {"live channel", true, false},
               {"live list", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    FakeClock clock;
    auto engine = std::make_shared<test::FakeUnifiedPlayer>();
    PersistentPlayerPresentation presentation;
    QQmlEngine qml;
    QStringList errors;
    // Connected before the scene is built, so binding errors raised while it loads are caught too,
    // not just those from later key presses.
    QObject::connect(&qml, &QQmlEngine::warnings, [&errors](const QList<QQmlError>& warnings) {
      for (const QQmlError& warning : warnings) errors << warning.toString();
    });
    test::PlayerLayerScene scene(qml, presentation);
    ASSERT_TRUE(scene.root()) << scene.error().toStdString();
    PlayerScreenServices services;
    services.clock = &clock;
    services.presentation = &presentation;
    services.createPlayer = [engine] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    PlayerScreenState* state = test::openPlayerScreen(
        presentation, PlayerScreen::fromRequest(kindRequest(c.kind)), services);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->timeshift() != nullptr, c.live);
    EXPECT_EQ(state->channelOverlays() != nullptr, c.live);
    EXPECT_EQ(state->skipSegmentControl() != nullptr, c.episodes);
    EXPECT_EQ(state->nextEpisodePopup() != nullptr, c.episodes);
    emit engine->durationChanged(10min);
    emit engine->playingChanged(true);
    scene.settle();

    // A key shows the controls, Back hides them; the layers of missing
    // facets stay hidden throughout.
    PlayerControls& controls = *state->controls();
    // Opening may already have shown the controls. Escape is sent only then, so the Tab below
    // starts from hidden controls for each kind.
    if (controls.visible()) scene.tap(Qt::Key_Escape);
    ASSERT_FALSE(controls.visible());
    scene.tap(Qt::Key_Tab);
    EXPECT_TRUE(controls.visible());
    QQuickItem* layer = scene.find("playerControls");
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->isVisible());
    // Each item must exist and be hidden; a missing item fails rather than passing as hidden. The
    // episode has the skip and next-episode objects but nothing to show in them yet, and the live
    // kinds carry no programme for the guide's seek bar.
    for (const char* name : {"playerSkipSegment", "playerSkipSegmentPill", "playerNextEpisodePopup",
                             "playerLiveEpgSeekBar"}) {
      QQuickItem* item = scene.find(name);
      ASSERT_TRUE(item) << name;
      EXPECT_FALSE(item->isVisible()) << name;
    }
    QQuickItem* overlays = scene.find("playerLiveChannelOverlays");
    ASSERT_TRUE(overlays);
    // The single live channel also has an overlays object, but without a channel list its layer
    // stays hidden.
    EXPECT_EQ(overlays->isVisible(), std::string(c.kind) == "live list");
    // Comparing the two flags as unequal asks for the ordinary seek bar on films and episodes and
    // for its absence on live kinds.
    EXPECT_TRUE(scene.find("playerSeekBar")->isVisible() != c.live);
    scene.tap(Qt::Key_Escape);
    EXPECT_FALSE(controls.visible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    // Drops the player while the clock, engine and scene it uses still exist; they go at the end
    // of this pass.
    presentation.discard();
  }
}

}  // namespace
}  // namespace ombrix
