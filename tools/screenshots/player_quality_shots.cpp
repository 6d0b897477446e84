// The player's quality picker and add-on stream sheet.
#include "player_quality_shots.h"

#include <QCoreApplication>

#include "base/async/async.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_addon_streams.h"
#include "core/player/player_panels.h"
#include "core/player/player_quality_switch.h"
#include "core/player/player_screen_state.h"
#include "support/fake_unified_player.h"

namespace ombrix {
namespace {

// Runs a number of event passes, not a fixed time: each lasts at most 10 ms and ends sooner when
// nothing is pending.
void pumpQualityShot(int rounds = 20) {
  for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QualityVariant shotVersion(std::string id, std::string quality, std::string source,
                           std::string sourceName) {
  QualityVariant v;
  v.channelId = std::move(id);
  v.quality = std::move(quality);
  v.sourceId = std::move(source);
  v.sourceName = std::move(sourceName);
  v.name = "The Coast Road";
  v.rawName = "The Coast Road (2019)";
  return v;
}

// Builds one add-on stream entry. All entries share the same add-on id and name, so the rows
// differ only in their stream data.
StremioStreamEntry shotStream(std::string url, std::string name, std::string title,
                              std::string description) {
  StremioStreamEntry e;
  e.addonEntryId = "inst-1";
  e.addonName = "Community Streams";
  e.stream.url = std::move(url);
  e.stream.name = std::move(name);
  e.stream.title = std::move(title);
  e.stream.description = std::move(description);
  // An entry without a URL is given an info hash instead, which makes it a torrent; the third
  // stream below takes this path.
  if (e.stream.url.empty()) e.stream.infoHash = "4f2a";
  return e;
}

}  // namespace

// Opens the film anew for each size and panel, drives a fake engine to a set position, opens the
// panel and takes the picture. Two sizes and three panels give six pictures, such as
// player-addon-streams-tv-500x900. A failed shot makes the result false but doesn't stop the
// others.
bool shootPlayerQuality(const ShootFile& shoot, const OpenStillFilm& openFilm) {
  const QString overPage =
      QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/PlayerOverPage.qml");
  // The first version has the id vod:603, the same as the channel opened below, so the list holds
  // the playing version and two others, one of them from the same source as the other.
  const std::vector<QualityVariant> versions = {
      shotVersion("vod:603", "720p", "s1", "Home IPTV"),
      shotVersion("vod:604", "4K HDR", "s2", "Cinema Plus"),
      shotVersion("vod:605", "1080p", "s2", "Cinema Plus")};
  // The three entries cover different layouts: one with a title, one with an empty title, and one
  // with neither title nor URL.
  const std::vector<StremioStreamEntry> streams = {
      shotStream("https://streams.example/coast-4k.mkv", "[CS] 4K", "The Coast Road",
                 "2160p HDR10 · Atmos · 18.2 GB"),
      shotStream("https://streams.example/coast-1080.mkv", "1080p WEB-DL", "", "WEB-DL · 4.1 GB"),
      shotStream("", "720p", "", "Cached torrent, needs a debrid service")};
  bool ok = true;
  enum class Shot { picker, sheet, sheetTv };
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    for (const auto& [shot, name] : {std::pair{Shot::picker, "player-quality-picker"},
                                     std::pair{Shot::sheet, "player-addon-streams"},
                                     std::pair{Shot::sheetTv, "player-addon-streams-tv"}}) {
      PersistentPlayerPresentation presentation;
      auto engine = std::make_shared<test::FakeUnifiedPlayer>();
      const bool tv = shot == Shot::sheetTv;
      openFilm(presentation, engine,
               {{"streamUrl", std::string("http://127.0.0.1:9/film.mkv")},
                {"title", std::string("The Coast Road")},
                {"channelId", std::string("vod:603")}},
               [&](PlayerScreenServices& services) {
                 // The id passed in is ignored and the same three versions are returned for any
                 // film, so no catalogue is needed.
                 services.quality.variants =
                     [versions](std::string) -> QCoro::Task<std::vector<QualityVariant>> {
                   co_return versions;
                 };
                 services.quality.tvMode = [tv] { return tv; };
               });
      auto* state = qobject_cast<PlayerScreenState*>(presentation.player());
      // The engine is a fake, so its signals are emitted by hand: a 90-minute film, 30 minutes in
      // and playing. The passes that follow let the player state take this in before a panel
      // opens.
      emit engine->durationChanged(std::chrono::seconds(5400));
      emit engine->positionChanged(std::chrono::seconds(1800));
      emit engine->playingChanged(true);
      pumpQualityShot();
      if (shot == Shot::picker) {
        // Detached, not awaited: the picture has to be taken while the panel is up, so this
        // function can't wait here for the task to end.
        detach(state->qualitySwitch()->showQualityPicker(), "screenshots");
      } else {
        detach(state->addonStreams()->showStremioQualitySheet(streams), "screenshots");
      }
      pumpQualityShot(40);
      ok &= shoot(overPage, {{"presentation", QVariant::fromValue(&presentation)}}, width, height,
                  QString("%1-%2x%3").arg(name).arg(width).arg(height), nullptr);
      // Both are closed whichever panel was opened. The passes after it let the closing and the
      // detached task run on before the presentation is discarded.
      state->addonStreams()->dismissSheet();
      state->panels()->close();
      pumpQualityShot();
      presentation.discard();
    }
  }
  return ok;
}

}  // namespace ombrix
