#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "base/async/clock.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/playback_request.h"
#include "core/player/player_screen_state.h"
#include "models/channel.h"
#include "runtime/l10n/app_localizations.h"
#include "support/fake_unified_player.h"
#include "support/player_screen_open.h"
#include "support/test_support.h"

namespace ombrix::test {

// A player of each content kind on its own presentation, fake engine and
// clock, for what the desktop does around playback (screen-saver lock,
// media controls): a film, an episode between two others, or a list of
// three live channels.
struct DesktopPlayer {
  enum class Kind { film, episode, channel };

  FakeClock clock;
  std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
  PersistentPlayerPresentation presentation;
  std::shared_ptr<FakeUnifiedPlayer> engine = std::make_shared<FakeUnifiedPlayer>(journal);
  // What the catalogue knows of a film or an episode played (its poster).
  std::optional<Channel> details;

  DesktopPlayer() { AppLocalizations::instance().setLocale({"en", ""}); }
  // The final report of a disposed screen runs after the current event.
  ~DesktopPlayer() {
    presentation.discard();
    QCoreApplication::processEvents();
  }

  static Channel liveChannel(int n) {
    Channel c;
    c.id = "ch-" + std::to_string(n);
    c.sourceId = "s1";
    c.name = "Channel " + std::to_string(n);
    c.type = "live";
    c.streamUrl = "http://127.0.0.1:9/live/" + std::to_string(n) + ".ts";
    c.logoUrl = "http://127.0.0.1:9/logos/" + std::to_string(n) + ".png";
    return c;
  }

  static PlayerScreen screenOf(Kind kind) {
    RouteExtraMap request{{"streamUrl", std::string("http://127.0.0.1:9/movie/1.mkv")},
                          {"title", std::string("Film")},
                          {"channelId", std::string("film-1")}};
    if (kind == Kind::episode) {
      auto episode = [](int n) {
        return RouteExtraMap{
            {"streamUrl", "http://127.0.0.1:9/series/e" + std::to_string(n) + ".mkv"},
            {"title", "Episode " + std::to_string(n)},
            {"channelId", "e" + std::to_string(n)},
            {"episodeId", "e" + std::to_string(n)},
            {"episodeSeason", int64_t{1}},
            {"episodeNumber", int64_t{n}}};
      };
      auto link = [&](int n) {
        return std::make_shared<const PlaybackRequest>(PlaybackRequest(episode(n)));
      };
      request = episode(2);
      request["previousEpisode"] = PlaybackRequestLink(link(1));
      request["nextEpisode"] = PlaybackRequestLink(link(3));
    }
    if (kind == Kind::channel) {
      const std::vector<Channel> list{liveChannel(0), liveChannel(1), liveChannel(2)};
      request = RouteExtraMap{
          {"streamUrl", list[0].streamUrl}, {"title", list[0].name}, {"channelId", list[0].id},
          {"sourceId", std::string("s1")},  {"isLive", true},        {"liveChannels", list},
          {"liveInitialIndex", int64_t{0}}};
    }
    return PlayerScreen::fromRequest(PlaybackRequest(request));
  }

  // Opens `kind` on an engine of its own (the screen before disposes its
  // one) and waits for the engine's first open.
  PlayerScreenState* open(Kind kind) {
    engine = std::make_shared<FakeUnifiedPlayer>(journal);
    PlayerScreenServices s;
    s.clock = &clock;
    s.presentation = &presentation;
    s.createPlayer = [this] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    s.showMessage = [](const QString&, Millis) {};
    s.series.pauseMetadata = [this](PauseMetadataKey) -> QCoro::Task<std::optional<Channel>> {
      co_return std::optional<Channel>(details);
    };
    PlayerScreenState* state = openPlayerScreen(presentation, screenOf(kind), s);
    EXPECT_TRUE(
        processEventsUntil([&] { return !engine->opens.empty(); }, std::chrono::seconds(10)));
    settle();
    return state;
  }
  PlayerScreenState* state() const {
    return qobject_cast<PlayerScreenState*>(presentation.player());
  }
  // The engine reports playing (or paused) at `position`.
  void plays(bool playing = true, Duration position = std::chrono::seconds(5)) {
    emit engine->durationChanged(std::chrono::minutes(90));
    emit engine->positionChanged(position);
    emit engine->playingChanged(playing);
    settle();
  }
  // Lets queued resumptions run (work that waits on other work).
  void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
};

}  // namespace ombrix::test
