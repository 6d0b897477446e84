// A live channel of the stand-in panel shifted back in libmpv: the player's
// rewind opens the archive, the panel refuses the date form, the epoch form
// plays from the skip, and "Back to live" reopens the live stream.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "base/async/async.h"
#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_timeshift.h"
#include "demo_panel.h"
#include "support/test_support.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// Runs a real player screen, without video or audio output, against a panel that rejects
// date-style archive starts. The screen gets its player, credentials and source through callbacks,
// and the test drives it by spinning the Qt event loop until a condition holds. The steps depend
// on each other: live playback must start and timeshift become available before the rewind, and
// the archive must play before the return to live. Afterwards the panel's recorded requests show
// which URL forms were tried, and the collected log lines are searched for the password.
TEST(PanelTimeshiftRun, RewindPlaysTheEpochArchiveAfterTheDateFormIsRefused) {
  tools::XtreamPanelOptions options = smallDemoPanel();
  options.username = "ts user";
  options.password = "s3cr&t";
  options.refuseDateStarts = true;
  tools::XtreamPanel panel(options);
  const tools::PanelLiveStream stream = panel.catalogue().live(0);
  ASSERT_GT(stream.archiveDays, 0);

  // The programme airing now began on a whole minute, three minutes ago.
  const int64_t now = DateTime::systemNow().secondsSinceEpoch();
  // Integer division drops the seconds: a now of 1000 gives 960 - 180 = 780. The programme is thus
  // 180 to 239 seconds old, which leaves room for a ten-second rewind.
  const int64_t start = now / 60 * 60 - 180;
  Channel channel;
  channel.id = "panel-" + std::to_string(stream.id);
  channel.sourceId = "s1";
  channel.name = stream.name;
  channel.type = "live";
  // The space and the ampersand in the credentials must be percent-encoded here, while the panel
  // options and XtreamCredentials take them raw.
  channel.streamUrl =
      panel.baseUrl() + "/live/ts%20user/s3cr%26t/" + std::to_string(stream.id) + ".ts";
  channel.xtreamId = stream.id;
  channel.tvArchive = true;
  EpgProgram programme;
  programme.title = "Now";
  programme.startTime = DateTime::fromSecondsSinceEpoch(start);
  programme.endTime = DateTime::fromSecondsSinceEpoch(start + 3600);
  channel.epg = ChannelEpg{programme, {}, {}};

  Source source;
  source.id = "s1";
  source.sourceType = SourceKind::xtream;
  source.catchupUrlMode = "default";
  std::vector<std::string> logs;
  PersistentPlayerPresentation presentation;
  PlayerScreenServices services;
  services.presentation = &presentation;
  services.createPlayer = [] {
    return std::shared_ptr<UnifiedPlayer>(
        createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "warn"}));
  };
  // The callbacks hold references to logs, panel and source, so these must outlive the
  // presentation; they are declared before it and destroyed after it.
  services.log = [&](const std::string& line) { logs.push_back(line); };
  services.xtreamCredentials = [&](std::string) -> QCoro::Task<std::optional<XtreamCredentials>> {
    std::optional<XtreamCredentials> credentials =
        XtreamCredentials{panel.baseUrl() + "/", "ts user", "s3cr&t", ""};
    co_return credentials;
  };
  services.live.findSource = [&](std::string) -> QCoro::Task<std::optional<Source>> {
    std::optional<Source> found = source;
    co_return found;
  };
  PlayerScreen screen;
  screen.isLive = true;
  screen.liveChannels = std::vector<Channel>{channel};
  screen.streamUrl = channel.streamUrl;
  screen.channelId = channel.id;
  screen.sourceId = "s1";
  screen.title = channel.name;
  await(presentation.open([&]() -> std::unique_ptr<QObject> {
    auto state = std::make_unique<PlayerScreenState>(screen, services);
    state->start();
    return state;
  }));
  auto* s = qobject_cast<PlayerScreenState*>(presentation.player());
  ASSERT_NE(s, nullptr);
  PlayerTimeshift* t = s->timeshift();
  ASSERT_TRUE(processEventsUntil([&] { return s->hasStartedPlayback(); }, 20s));
  ASSERT_TRUE(processEventsUntil([&] { return t->isTimeshiftCapable(); }, 5s));

  // Taken before the rewind, because the effective position changes once the archive opens.
  const int64_t wanted = t->effectiveTimeshiftPositionMs() - 10000;
  detach(t->liveRewind(10s), "test");
  ASSERT_TRUE(processEventsUntil(
      [&] {
        // Being active is not enough, as that alone does not show which form is in use; the mode
        // proves that the epoch form took over.
        return t->active() && t->catchupUrlMode() == std::optional<std::string>("xtream_epoch");
      },
      20s));
  // The engine starts at the skip: its first positions lie past it.
  const int64_t skip = wanted - t->segmentOffsetMs();
  // The player's position counts from the start of the archive segment. With wanted at 210000 and
  // a segment offset of 180000, skip is 30000, so playback must pass 30500 yet still be below
  // 38000 at the check that follows.
  ASSERT_TRUE(processEventsUntil(
      [&] { return s->isPlaying() && s->position() > std::chrono::milliseconds(skip + 500); },
      20s));
  EXPECT_LT(s->position(), std::chrono::milliseconds(skip + 8000));
  EXPECT_NEAR(double(t->effectiveTimeshiftPositionMs()), double(wanted), 8000.0);

  std::vector<RecordedRequest> archive;
  for (const RecordedRequest& r : panel.server().requests()) {
    if (r.path.starts_with("/timeshift/")) archive.push_back(r);
  }
  ASSERT_GE(archive.size(), 2u);
  const int64_t segmentStart = start + t->segmentOffsetMs() / 1000;
  const std::string tail = std::to_string(stream.id) + ".ts";
  // Only the date form has a colon, between day and hour; the credentials, minutes, epoch and
  // stream id contain none.
  EXPECT_NE(archive.front().path.find(":"), std::string::npos) << "the date form first";
  // The duration runs from the segment start to the programme's end, rounded up to whole minutes:
  // an offset of 200 s leaves 3400 s, and (3400 + 59) / 60 gives 57. The recorded path is compared
  // in decoded form.
  EXPECT_EQ(archive.back().path, "/timeshift/ts user/s3cr&t/" +
                                     std::to_string((start + 3600 - segmentStart + 59) / 60) + "/" +
                                     std::to_string(segmentStart) + "/" + tail);
  // Covers the refused requests as well as the one that played.
  for (const RecordedRequest& r : archive) {
    EXPECT_EQ(r.header("User-Agent"), "TiviMate/5.1.0");
    EXPECT_EQ(r.header("Referer"), "");
  }

  t->backToLive();
  ASSERT_TRUE(processEventsUntil([&] { return !t->active() && s->isPlaying(); }, 20s));
  EXPECT_EQ(s->activeStreamUrl(), channel.streamUrl);
  for (const std::string& line : logs) {
    // Searches for the part before the ampersand, which reads the same raw or percent-encoded, so
    // either spelling in a log line is caught.
    EXPECT_EQ(line.find("s3cr"), std::string::npos) << line;
  }
  await(presentation.close());
}

}  // namespace
}  // namespace ombrix::test
