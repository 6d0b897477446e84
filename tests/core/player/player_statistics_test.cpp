// The playback statistics panel: the formatting of its rows (a table), the
// panel over a fake engine on the injected clock (the options entry, the
// 700 ms refresh, a refresh dropped by closing), and the rows a real libmpv
// gives for HDR and SDR clips served over loopback.
#include <gtest/gtest.h>

#include <regex>

#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_panels.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_statistics.h"
#include "fixtures/test_http_server.h"
#include "runtime/l10n/app_localizations.h"
#include "support/fake_unified_player.h"
#include "support/test_media.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// One pass is not enough for a chain of coroutines, where a resumed step can post the next event.
// Eight passes let such chains run out without waiting on real time.
void statsSettle() {
  for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
}

// Gives the value of the first row with this label, and nullopt when no row has it, so a test can
// tell a row that was left out from one with an empty value. Labels are translated text, which is
// why the tests fix the locale to English before they look rows up.
std::optional<std::string> statsValue(const std::vector<PlaybackStatsRow>& rows,
                                      const QString& label) {
  for (const auto& row : rows)
    if (row.label == label) return row.value.toStdString();
  return std::nullopt;
}

TEST(PlaybackStatsFormatting, BitratesSumToMegabitsAndNothingGivesNoRow) {
  // The two rates are added in bits per second and divided by a million: 4500000 + 128000 =
  // 4628000, shown as 4.6 Mb/s. A missing or unreadable side counts as nothing, so 128000 alone
  // gives 0.1 Mb/s. A sum that is not above zero gives no value, which leaves the row out instead
  // of showing 0.0.
  struct Case {
    std::optional<std::string> video, audio, expected;
  } cases[] = {
      {"4500000", "128000", "4.6 Mb/s"},
      {"4500000.000000", "128000.000000", "4.6 Mb/s"},  // libmpv's text of a real number
      {"4500000", std::nullopt, "4.5 Mb/s"},
      {std::nullopt, "128000", "0.1 Mb/s"},
      {"0", "0", std::nullopt},
      {"fast", "", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
      {"-5", "0", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatStatsBitrate(c.video, c.audio), c.expected)
        << c.video.value_or("none") << " + " << c.audio.value_or("none");
  }
}

TEST(PlaybackStatsFormatting, RowsInOrderWithUnknownValuesLeftOut) {
  AppLocalizations::instance().setLocale({"en", ""});
  PlaybackStatsReading r;
  r.sourceName = "Demo panel";
  r.fileFormat = "matroska,webm";
  r.diagnostics.width = 1920;
  r.diagnostics.height = 1080;
  r.diagnostics.videoCodec = "h264";
  r.diagnostics.estimatedFps = 23.976;
  // Both drop counters go into one row: 3 + 2 gives the 5 expected below.
  r.diagnostics.droppedFrames = 3;
  r.diagnostics.decoderDroppedFrames = 2;
  r.diagnostics.primaries = "bt.2020";
  r.diagnostics.gamma = "pq";
  r.diagnostics.colorMatrix = "bt.2020-ncl";
  r.diagnostics.colorLevels = "limited";
  r.diagnostics.cacheDurationSeconds = 12.34;
  r.diagnostics.hwdec = "no";
  r.audioCodec = "aac";
  // The layout name wins over the count when both are known, so the row reads "stereo" and not
  // "2".
  r.audioParams = {.channels = std::string("stereo"), .channelCount = 2, .sampleRate = 48000};
  r.videoBitrate = "4500000";
  r.audioBitrate = "128000";
  r.deviceLabel = "Linux 6.1.0";
  // Plain string pairs let one comparison check the labels, the values and their order, and print
  // readably when it fails.
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& row : buildPlaybackStatsRows(r))
    got.emplace_back(row.label.toStdString(), row.value.toStdString());
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Source", "Demo panel"},
      {"Container", "matroska,webm"},
      {"Resolution", "1920x1080"},
      {"Video codec", "h264"},
      {"FPS", "23.98"},
      {"Frames dropped", "5"},
      {"HDR", "Yes (pq)"},
      {"Color space", "bt.2020-ncl"},
      {"Color range", "limited"},
      {"Audio codec", "aac"},
      {"Channels", "stereo"},
      {"Sample rate", "48.0 kHz"},
      {"Bitrate", "4.6 Mb/s"},
      {"Buffer", "12.3 s"},
      {"DNS", "System"},
      {"Decoder", "no"},
      {"Device", "Linux 6.1.0"},
  };
  EXPECT_EQ(got, expected);

  // Nothing known: the dropped frames and HDR rows stay, with the DNS row.
  const auto empty = buildPlaybackStatsRows({});
  // These three rows have a meaning without any reading: no drops counted is 0, unknown colour
  // data is "Not Available", and no DNS choice is "System".
  ASSERT_EQ(empty.size(), 3u);
  EXPECT_EQ(statsValue(empty, "Frames dropped"), "0");
  EXPECT_EQ(statsValue(empty, "HDR"), "Not Available");
}

TEST(PlaybackStatsFormatting, HdrResolutionChannelsAndDeviceCases) {
  AppLocalizations::instance().setLocale({"en", ""});
  // Either sign is enough for "Yes": bt.2020 primaries, or a PQ or HLG transfer under one of its
  // names. The brackets hold the transfer as read, or "?" when just the primaries are known. "No"
  // needs at least one known value that points to SDR; two missing or empty values give "Not
  // Available".
  struct Hdr {
    std::optional<std::string> primaries, gamma, expected;
  } hdr[] = {
      {"bt.2020", "pq", "Yes (pq)"},
      {"bt.2020", std::nullopt, "Yes (?)"},
      {"bt.709", "smpte2084", "Yes (smpte2084)"},
      {"bt.709", "arib-std-b67", "Yes (arib-std-b67)"},
      {"bt.709", "hlg", "Yes (hlg)"},
      {"bt.709", "bt.1886", "No"},
      {std::nullopt, "srgb", "No"},
      {std::nullopt, std::nullopt, "Not Available"},
      {"", "", "Not Available"},
  };
  for (const auto& c : hdr) {
    PlaybackStatsReading r;
    r.diagnostics.primaries = c.primaries;
    r.diagnostics.gamma = c.gamma;
    EXPECT_EQ(statsValue(buildPlaybackStatsRows(r), "HDR"), c.expected)
        << c.primaries.value_or("none") << " / " << c.gamma.value_or("none");
  }

  // Without video parameters the media information's size serves; zero or
  // half a size gives no row.
  PlaybackStatsReading r;
  r.videoWidth = 640;
  r.videoHeight = 360;
  EXPECT_EQ(statsValue(buildPlaybackStatsRows(r), "Resolution"), "640x360");
  // Each dimension falls back on its own: the width now comes from the video parameters while the
  // height is still the media information's 360.
  r.diagnostics.width = 1280;
  EXPECT_EQ(statsValue(buildPlaybackStatsRows(r), "Resolution"), "1280x360");
  // Starts from an empty reading again, so the 1280 set above cannot complete the half size.
  r = {};
  r.videoWidth = 640;
  EXPECT_EQ(statsValue(buildPlaybackStatsRows(r), "Resolution"), std::nullopt);
  // Zero stands for unknown in both fields, so neither row may appear as "0".
  r.diagnostics.estimatedFps = 0;
  r.audioParams.sampleRate = 0;
  EXPECT_EQ(statsValue(buildPlaybackStatsRows(r), "FPS"), std::nullopt);
  EXPECT_EQ(statsValue(buildPlaybackStatsRows(r), "Sample rate"), std::nullopt);
  // With no layout name the bare channel count is shown.
  r.audioParams.channelCount = 6;
  EXPECT_EQ(statsValue(buildPlaybackStatsRows(r), "Channels"), "6");
  r.audioParams.sampleRate = 44100;
  EXPECT_EQ(statsValue(buildPlaybackStatsRows(r), "Sample rate"), "44.1 kHz");

  // An empty first part drops out together with its separator, so the label does not begin with a
  // dot.
  EXPECT_EQ(statsDeviceLabel("", "Linux", "6.1.0-13-amd64"), "Linux 6.1.0-13-amd64");
  EXPECT_EQ(statsDeviceLabel("Desk", "Linux", "6.1"), "Desk · Linux 6.1");
}

// Opens a player screen through the presentation over the fake engine and clock. Time moves when a
// test advances the clock, and pending work runs when it calls statsSettle(), so a test needs both
// to see a periodic refresh.
class PlayerStatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override { AppLocalizations::instance().setLocale({"en", ""}); }

  PlayerScreenState* open(RouteExtraMap extra = {}) {
    RouteExtraMap request{{"streamUrl", std::string("http://127.0.0.1:9/f.mkv")},
                          {"title", std::string("Film")},
                          {"channelId", std::string("film-1")}};
    // Entries in extra replace the defaults of the same key, so a test passes just what differs.
    for (auto& [key, value] : extra) request[key] = value;
    const PlayerScreen screen = PlayerScreen::fromRequest(PlaybackRequest(request));
    PlayerScreenServices s;
    s.clock = &clock;
    s.presentation = &presentation;
    s.createPlayer = [this] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    // Reads historyIdentity when it is called, not when the screen opens. A test can therefore set
    // another identity before each open() on the same fixture.
    s.nativePlayerIdentity = [this](std::string) -> QCoro::Task<nlohmann::json> {
      nlohmann::json identity = historyIdentity;
      co_return identity;
    };
    // Knows a single id; any other gives nullopt, which is how an unknown source is played out.
    s.sourceName = [](std::string id) -> QCoro::Task<std::optional<std::string>> {
      co_return id == "src-1" ? std::optional<std::string>("Demo panel") : std::nullopt;
    };
    // The presentation calls this factory and becomes the owner of the state; tests hold a plain
    // pointer that is valid until they close the presentation.
    test::await(presentation.open([s, screen]() -> std::unique_ptr<QObject> {
      auto state = std::make_unique<PlayerScreenState>(screen, s);
      state->start();
      return state;
    }));
    statsSettle();
    // The cast gives null if no player screen came up, so callers assert on the result before
    // using it.
    return qobject_cast<PlayerScreenState*>(presentation.player());
  }
  // The statistics entry of the options panel, chosen.
  void chooseStatisticsEntry(PlayerScreenState& state, bool expectChecked) {
    state.controls()->openPlayerOptions();
    statsSettle();
    PlayerOptionsModel& options = *state.panels()->options();
    int entry = -1;
    for (int i = 0; i < options.rowCount(); ++i)
      if (options.data(options.index(i), PlayerOptionsModel::IdRole) == "statistics") entry = i;
    ASSERT_GE(entry, 0);
    EXPECT_EQ(options.data(options.index(entry), PlayerOptionsModel::LabelRole), "Statistics");
    EXPECT_EQ(options.data(options.index(entry), PlayerOptionsModel::CheckedRole).toBool(),
              expectChecked);
    state.panels()->activateOption(entry);
    statsSettle();
  }
  std::optional<std::string> row(PlayerScreenState& state, const char* label) {
    return statsValue(state.statistics()->rows()->rows(), label);
  }

  // The state keeps raw pointers to the clock and the presentation. The clock stands before the
  // presentation so that it is destroyed after it.
  FakeClock clock;
  PersistentPlayerPresentation presentation;
  std::shared_ptr<test::FakeUnifiedPlayer> engine = std::make_shared<test::FakeUnifiedPlayer>();
  nlohmann::json historyIdentity = {{"source_id", "src-1"}};
};

TEST_F(PlayerStatisticsTest, TheSourceRowNamesTheAddonElseTheHistorysSourceElseNothing) {
  // An add-on name from the route wins even when the history also names a source. Without it the
  // history's source_id is looked up; an id that is not found, or an identity without one, leaves
  // the row out.
  struct Case {
    RouteExtraMap extra;
    nlohmann::json identity;
    std::optional<std::string> source;
  } cases[] = {
      {{{"stremioStream", true}, {"stremioAddonName", std::string("Torrent Add-on")}},
       {{"source_id", "src-1"}},
       "Torrent Add-on"},
      {{}, {{"source_id", "src-1"}}, "Demo panel"},
      {{}, {{"source_id", "src-unknown"}}, std::nullopt},
      {{}, {{"tmdb_id", 603}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identity.dump());
    historyIdentity = c.identity;
    PlayerScreenState* state = open(c.extra);
    ASSERT_TRUE(state);
    state->statistics()->toggle();
    statsSettle();
    EXPECT_EQ(row(*state, "Source"), c.source);
    // Ends this state so that the next case opens a new one with its own identity.
    test::await(presentation.close());
  }
}

TEST_F(PlayerStatisticsTest, TheOptionsEntryTogglesThePanelThatRefreshesEvery700ms) {
  PlayerScreenState* state = open();
  ASSERT_TRUE(state);
  PlayerStatistics& stats = *state->statistics();
  engine->values = {{"video-codec", "h264"},
                    {"video-bitrate", "4500000"},
                    {"audio-bitrate", "128000"},
                    {"estimated-vf-fps", "23.976"}};
  // Must be set before the panel opens: with the reads held, the first refresh cannot finish and
  // the loading state can be observed.
  engine->holdGets = true;
  chooseStatisticsEntry(*state, false);
  ASSERT_TRUE(stats.shown());
  EXPECT_TRUE(state->controls()->visible());
  // A spinner until the first reading completes.
  EXPECT_TRUE(stats.loading());
  engine->holdGets = false;
  // A refresh may ask for its properties one after another, so a single release could free just
  // the first read. Releasing and settling in turn carries the refresh through to its end.
  for (int i = 0; i < 20; ++i) {
    engine->releaseGets();
    statsSettle();
  }
  ASSERT_FALSE(stats.loading());
  EXPECT_EQ(stats.sourceName(), "Demo panel");
  EXPECT_EQ(row(*state, "Source"), "Demo panel");
  EXPECT_EQ(row(*state, "Bitrate"), "4.6 Mb/s");
  EXPECT_EQ(row(*state, "FPS"), "23.98");
  EXPECT_TRUE(row(*state, "Device").value_or("").starts_with("Linux "));

  // The next tick, 700 ms on, reads the engine again.
  engine->values["video-bitrate"] = "0";
  engine->values["audio-bitrate"] = "0";
  // One millisecond short of the period the old rows must still stand; the next millisecond
  // completes it.
  clock.advance(699ms);
  statsSettle();
  EXPECT_EQ(row(*state, "Bitrate"), "4.6 Mb/s");
  clock.advance(1ms);
  statsSettle();
  EXPECT_EQ(row(*state, "Bitrate"), std::nullopt);

  // The entry is checked while shown; choosing it again hides the panel.
  chooseStatisticsEntry(*state, true);
  EXPECT_FALSE(stats.shown());
  engine->values["video-codec"] = "hevc";
  // Three whole periods pass. Were the timer still running while the panel is hidden, the codec
  // would now read "hevc".
  clock.advance(2100ms);
  statsSettle();
  EXPECT_EQ(row(*state, "Video codec"), "h264") << "no refresh while hidden";
  test::await(presentation.close());
}

TEST_F(PlayerStatisticsTest, EveryRefreshNamesTheSameDevice) {
  PlayerScreenState* state = open();
  ASSERT_TRUE(state);
  PlayerStatistics& stats = *state->statistics();
  stats.toggle();
  statsSettle();
  // Awaiting refresh() directly gives a completed reading without moving the clock.
  test::await(stats.refresh());
  const std::optional<std::string> device = row(*state, "Device");
  ASSERT_TRUE(device.value_or("").starts_with("Linux ")) << device.value_or("(none)");
  // The second reading comes from the kept label.
  test::await(stats.refresh());
  EXPECT_EQ(row(*state, "Device"), device);
  test::await(presentation.close());
}

TEST_F(PlayerStatisticsTest, ClosingThePanelDropsTheRefreshThatWaitsAndReopeningShowsOldRows) {
  PlayerScreenState* state = open();
  ASSERT_TRUE(state);
  PlayerStatistics& stats = *state->statistics();
  engine->values = {{"video-codec", "h264"}};
  stats.toggle();
  statsSettle();
  ASSERT_EQ(row(*state, "Video codec"), "h264");

  // A tick whose engine reads wait; the panel closes meanwhile.
  engine->values["video-codec"] = "hevc";
  engine->holdGets = true;
  // Starts the periodic refresh, whose engine reads now stay unanswered.
  clock.advance(700ms);
  statsSettle();
  stats.toggle();
  EXPECT_FALSE(stats.shown());
  // The held reads are answered after the panel has closed. They carry "hevc", so a result that
  // was still applied would show in the row below.
  engine->holdGets = false;
  for (int i = 0; i < 20; ++i) {
    engine->releaseGets();
    statsSettle();
  }
  EXPECT_EQ(row(*state, "Video codec"), "h264") << "the late reading is dropped";

  // Reopened: the held rows show at once (no spinner), the refresh renews them.
  engine->holdGets = true;
  stats.toggle();
  EXPECT_FALSE(stats.loading());
  engine->holdGets = false;
  for (int i = 0; i < 20; ++i) {
    engine->releaseGets();
    statsSettle();
  }
  EXPECT_EQ(row(*state, "Video codec"), "hevc");

  // A switch to another copy empties the rows and names its source.
  stats.onVariantSwitched("Second panel");
  EXPECT_TRUE(stats.loading());
  clock.advance(700ms);
  statsSettle();
  EXPECT_EQ(row(*state, "Source"), "Second panel");
  test::await(presentation.close());
}

// ---- Real libmpv ----

std::vector<PlaybackStatsRow> statsOfRealClip(const std::filesystem::path& file) {
  test::TestHttpServer server;
  server.on("GET", "/movie/clip.mkv", [file](const test::RecordedRequest&) {
    test::Reply reply = test::Reply::bytes(test::BodySource::file(file), "video/x-matroska");
    // Lets the player ask for parts of the file, as it may do to reach an index or to seek.
    reply.ranges = true;
    return reply;
  });
  PersistentPlayerPresentation presentation;
  PlayerScreenServices services;
  services.presentation = &presentation;
  // No window and no sound device are needed: the rows come from the player's properties.
  services.createPlayer = [] {
    return std::shared_ptr<UnifiedPlayer>(
        createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "warn"}));
  };
  RouteExtraMap request{{"streamUrl", server.url("/movie/clip.mkv")}};
  const PlayerScreen film = PlayerScreen::fromRequest(PlaybackRequest(request));
  test::await(presentation.open([&]() -> std::unique_ptr<QObject> {
    auto state = std::make_unique<PlayerScreenState>(film, services);
    state->start();
    return state;
  }));
  auto* state = qobject_cast<PlayerScreenState*>(presentation.player());
  std::vector<PlaybackStatsRow> rows;
  // Empty rows make the caller's expectations fail by name instead of crashing on a null state.
  if (!state) return rows;
  state->statistics()->toggle();
  // Rows read after the video and the sound started.
  const bool complete = test::processEventsUntil(
      [&] {
        // Each poll asks for a new reading itself instead of waiting for the periodic one. The
        // rows are copied out every time, so after a timeout the last reading is still returned
        // and shows what was missing.
        test::await(state->statistics()->refresh());
        rows = state->statistics()->rows()->rows();
        return statsValue(rows, "FPS") && statsValue(rows, "Sample rate") &&
               statsValue(rows, "Bitrate") && statsValue(rows, "Container");
      },
      20s);
  EXPECT_TRUE(complete);
  test::await(presentation.close());
  return rows;
}

TEST(PlayerStatisticsOnLibmpv, HdrAndSdrClipsReadTheirColourRateAndSound) {
  AppLocalizations::instance().setLocale({"en", ""});
  // The measured bitrate varies from run to run, so just its form is checked.
  const std::regex megabits(R"(\d+\.\d Mb/s)");
  {
    const auto rows = statsOfRealClip(test::TestMedia::instance().hdrClip());
    EXPECT_EQ(statsValue(rows, "HDR"), "Yes (pq)");
    // A find() result of 0 means the text begins with "hevc"; libmpv may put a longer description
    // after the name.
    EXPECT_EQ(statsValue(rows, "Video codec").value_or("").find("hevc"), 0u)
        << statsValue(rows, "Video codec").value_or("none");
    EXPECT_EQ(statsValue(rows, "Resolution"), "320x240");
    EXPECT_EQ(statsValue(rows, "Sample rate"), "48.0 kHz");
    EXPECT_TRUE(std::regex_match(statsValue(rows, "Bitrate").value_or(""), megabits));
  }
  {
    const auto rows = statsOfRealClip(test::TestMedia::instance().sdrClip23976());
    EXPECT_EQ(statsValue(rows, "HDR"), "No");
    EXPECT_EQ(statsValue(rows, "FPS"), "23.98");
    EXPECT_EQ(statsValue(rows, "Sample rate"), "48.0 kHz");
    EXPECT_EQ(statsValue(rows, "Frames dropped"), "0");
    EXPECT_EQ(statsValue(rows, "Audio codec"), "aac");
    EXPECT_TRUE(std::regex_match(statsValue(rows, "Bitrate").value_or(""), megabits));
  }
}

}  // namespace
}  // namespace ombrix
