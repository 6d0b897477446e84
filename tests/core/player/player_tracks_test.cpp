// Audio and subtitle picking in the player over a fake engine (and once
// over libmpv with the multi-track film of the test media): remembered
// choices once per stream, the panel's rows and choices, add-on subtitles
// and the subtitle packs button.
#include <gtest/gtest.h>

#include "core/player/mpv_player.h"
#include "core/player/persistent_player_presentation.h"
#include "core/player/player_controls.h"
#include "core/player/player_panels.h"
#include "core/player/player_screen_state.h"
#include "core/player/player_tracks.h"
#include "core/preferences/token_storage.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/file_secure_storage.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "support/fake_unified_player.h"
#include "support/test_media.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// Drains the event queue a fixed eight times, because a handled event can post another that a
// single pass might leave behind. It returns at once when nothing is queued, so it suits the fake
// engine; the libmpv test waits with processEventsUntil instead.
void tracksSettle() {
  for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
}

// Puts the pseudo tracks "auto" and "no" ahead of the given ones, so tracksOf({}, {}) still
// reports two entries per list and a real track starts at index 2. Panel rows count differently:
// their indexes skip these entries.
UnifiedTracks tracksOf(std::vector<UnifiedAudioTrack> audio,
                       std::vector<UnifiedSubtitleTrack> subtitles) {
  std::vector<UnifiedAudioTrack> a{{"auto"}, {"no"}};
  a.insert(a.end(), audio.begin(), audio.end());
  std::vector<UnifiedSubtitleTrack> s{{"auto"}, {"no"}};
  s.insert(s.end(), subtitles.begin(), subtitles.end());
  return {a, s};
}

// Opens a real PlayerScreenState through the presentation and plays the engine's part by emitting
// its signals. TokenStorage is static and outlives a test, hence the reset on both sides of each
// one.
class PlayerTracksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::instance().setLocale({"en", ""});
    TokenStorage::resetForTesting();
    TokenStorage::configure({prefs, std::make_shared<FileSecureStorage>(dir / "s.json"), nullptr});
  }
  void TearDown() override { TokenStorage::resetForTesting(); }

  // Opens a screen and returns a pointer that the presentation keeps ownership of, so it must not
  // be used after presentation.close(). A test that passes its own `make` also needs a streamUrl
  // its engine can play, since the default address is just a filler for the fake.
  PlayerScreenState* open(RouteExtraMap request = {},
                          std::function<std::shared_ptr<UnifiedPlayer>()> make = {}) {
    if (!request.count("streamUrl")) request["streamUrl"] = std::string("http://127.0.0.1:9/f.mkv");
    if (!request.count("title")) request["title"] = std::string("Film");
    const PlayerScreen screen = PlayerScreen::fromRequest(PlaybackRequest(request));
    PlayerScreenServices s;
    s.clock = &clock;
    s.presentation = &presentation;
    // The lambda reads `engine` when the player is created, not when the fixture is built, so a
    // test may replace the fake before calling open().
    s.createPlayer =
        make ? make : [this] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
    s.showMessage = [this](const QString& text, Millis) { messages.push_back(text); };
    // The request is taken by value, which keeps it alive in the coroutine frame. `fetched` is
    // read when the call comes, and that happens during open(), so a test has to fill it
    // beforehand.
    s.addonSubtitles =
        [this](PlaybackSubtitleRequest r) -> QCoro::Task<std::vector<StremioSubtitle>> {
      addonRequests.push_back(r);
      co_return fetched;
    };
    // Records the lookup so that a test can prove it was not made.
    s.nativePlayerIdentity = [this](std::string id) -> QCoro::Task<nlohmann::json> {
      identityRequests.push_back(id);
      co_return nlohmann::json{{"tmdb_id", 603}};
    };
    // The factory captures the services and the screen by copy and starts the state before handing
    // it over. The presentation receives a plain QObject, so the cast below recovers the type and
    // gives null on a mismatch, which the tests assert against.
    test::await(presentation.open([s, screen]() -> std::unique_ptr<QObject> {
      auto state = std::make_unique<PlayerScreenState>(screen, s);
      state->start();
      return state;
    }));
    tracksSettle();
    return qobject_cast<PlayerScreenState*>(presentation.player());
  }
  // Emits the signal as the engine would after reading a file, then lets the handlers run;
  // remembered choices are applied from here.
  void report(const UnifiedTracks& tracks) {
    emit engine->tracksChanged(tracks);
    tracksSettle();
  }
  // Fills in just the ids, leaving language and title at their defaults, so a row can be marked
  // from the id alone.
  void active(std::string audio, std::string subtitle) {
    UnifiedActiveTrack a;
    a.audio.id = std::move(audio);
    a.subtitle.id = std::move(subtitle);
    emit engine->activeTrackChanged(a);
    tracksSettle();
  }
  // Gives null when the open panel has another model. Tests fetch the pointer again after closing
  // a panel instead of keeping the old one.
  PlayerTracksPanel* openPanel(PlayerScreenState& state) {
    state.openAudioAndSubtitles();
    tracksSettle();
    return qobject_cast<PlayerTracksPanel*>(state.panels()->model());
  }
  static QStringList labels(PlayerChoiceRowsModel& rows) {
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i)
      out << rows.data(rows.index(i), PlayerChoiceRowsModel::LabelRole).toString();
    return out;
  }
  std::optional<TrackPreference> savedSubtitle(const std::string& scope) {
    return test::await(TokenStorage::getSubtitlePreference(scope));
  }

  test::TempDir dir;
  std::shared_ptr<KeyValueStore> prefs = std::make_shared<InMemoryKeyValueStore>();
  FakeClock clock;
  std::shared_ptr<test::FakeUnifiedPlayer> engine = std::make_shared<test::FakeUnifiedPlayer>();
  // Declared after the clock and the engine and therefore destroyed before them; the services of
  // an open screen hold a raw pointer to that clock.
  PersistentPlayerPresentation presentation;
  std::vector<QString> messages;
  std::vector<PlaybackSubtitleRequest> addonRequests;
  std::vector<StremioSubtitle> fetched;
  std::vector<std::string> identityRequests;
};

// The last field marks the default track, which "auto" audio resolves to. The tracks without a
// title are there to show the label falling back to the language code, and "deu" next to "de"
// mixes the long and short code forms.
const UnifiedAudioTrack kEnglish{"1", "English", "eng", true};
const UnifiedAudioTrack kGerman{"2", std::nullopt, "deu", false};
const UnifiedSubtitleTrack kFrench{"3", std::nullopt, "fre", false};
const UnifiedSubtitleTrack kGermanSubs{"4", "Deutsch", "de", false};

TEST_F(PlayerTracksTest, RememberedChoicesApplyOncePerStreamAndAUserPickStays) {
  // Both choices are stored before open() under "film-1", the channelId, which serves as the scope
  // when the request names none.
  test::await(
      TokenStorage::saveAudioPreference(TrackPreference::fromAudioTrack(kGerman), "film-1"));
  test::await(
      TokenStorage::saveSubtitlePreference(TrackPreference::fromSubtitleTrack(kFrench), "film-1"));
  PlayerScreenState* state = open({{"channelId", std::string("film-1")}});
  ASSERT_TRUE(state);
  // Only pseudo tracks: nothing applies yet.
  report(tracksOf({}, {}));
  EXPECT_TRUE(engine->audioSelections.empty());
  // The flag has to stay false here: had the empty report used up the single application, the real
  // tracks in the next one would be ignored.
  EXPECT_FALSE(state->tracks()->audioPreferenceApplied());

  report(tracksOf({kEnglish, kGerman}, {kFrench}));
  EXPECT_EQ(engine->audioSelections, (std::vector<std::string>{"2"}));
  EXPECT_EQ(engine->subtitleSelections, (std::vector<std::string>{"3"}));

  // The user picks English; a second report of the same stream keeps it.
  active("2", "3");
  PlayerTracksPanel* panel = openPanel(*state);
  ASSERT_TRUE(panel);
  // Row 0 is English, id "1", because the audio rows leave out "auto" and "no".
  panel->chooseAudio(0);
  tracksSettle();
  report(tracksOf({kEnglish, kGerman}, {kFrench}));
  EXPECT_EQ(engine->audioSelections, (std::vector<std::string>{"2", "1"}));
  // Still one entry: the second report did not send French again, just as it did not put German
  // back over the user's pick.
  EXPECT_EQ(engine->subtitleSelections, (std::vector<std::string>{"3"}));
  // The pick replaced the stored German, and the track's "eng" is saved in its short form "en".
  EXPECT_EQ(test::await(TokenStorage::getAudioPreference("film-1"))->language, "en");

  // Another stream of the same title: the choices apply again.
  state->panels()->close();
  tracksSettle();
  // Clears the marks that the choices were applied, as for a new stream. Without it the next
  // report would count as a repeat and select nothing, and the subtitle count below would stay at
  // 1 instead of reaching 2.
  state->tracks()->resetPreferenceFlags();
  report(tracksOf({kEnglish, kGerman}, {kFrench}));
  EXPECT_EQ(engine->audioSelections.back(), "1");
  EXPECT_EQ(engine->subtitleSelections.size(), 2u);
}

// Two different roads lead to "no": a stored language that neither French nor German satisfies,
// and a stored wish for no subtitles.
TEST_F(PlayerTracksTest, UnmatchedOrDisabledSubtitlePreferencesTurnSubtitlesOff) {
  struct Case {
    const char* scope;
    TrackPreference preference;
  };
  TrackPreference japanese;
  japanese.language = "ja";
  const Case cases[] = {{"film-ja", japanese}, {"film-off", TrackPreference::disabledPreference()}};
  for (const Case& c : cases) {
    test::await(TokenStorage::saveSubtitlePreference(c.preference, c.scope));
    // A new fake per case, set before open() so that the screen picks it up; its selection list
    // starts empty, which the exact comparison below relies on.
    engine = std::make_shared<test::FakeUnifiedPlayer>();
    PlayerScreenState* state = open({{"channelId", std::string(c.scope)}});
    ASSERT_TRUE(state);
    report(tracksOf({kEnglish}, {kFrench, kGermanSubs}));
    // Off is sent as an explicit selection, exactly once, so the engine is not left to choose a
    // subtitle itself.
    EXPECT_EQ(engine->subtitleSelections, (std::vector<std::string>{"no"})) << c.scope;
    test::await(presentation.close());
    tracksSettle();
  }
}

// The request carries both a channelId and a trackPreferenceScope, and the choice is stored under
// the scope, "title-9".
TEST_F(PlayerTracksTest, ThePanelListsRowsChoosesAndRemembersOffForTheScope) {
  PlayerScreenState* state = open(
      {{"channelId", std::string("film-9")}, {"trackPreferenceScope", std::string("title-9")}});
  ASSERT_TRUE(state);
  report(tracksOf({kEnglish, kGerman}, {kFrench, kGermanSubs}));
  // The engine chose itself: the default audio track, and an "auto"
  // subtitle with no default track marks no subtitle row.
  active("auto", "auto");
  PlayerTracksPanel* panel = openPanel(*state);
  ASSERT_TRUE(panel);
  EXPECT_EQ(state->panels()->title(), "Audio & Subtitles");
  EXPECT_EQ(labels(*panel->audioRows()), (QStringList{"English", "deu"}));
  // Subtitle rows begin with "Off", which shifts the tracks by one: French is row 1 and Deutsch
  // row 2. Audio rows have no such entry.
  EXPECT_EQ(labels(*panel->subtitleRows()), (QStringList{"Off", "fre", "Deutsch"}));
  EXPECT_EQ(panel->audioRows()->selectedRow(), 0);
  EXPECT_EQ(panel->subtitleRows()->selectedRow(), -1);
  EXPECT_EQ(panel->initialFocusList(), PlayerTracksPanel::FocusList::Audio);
  EXPECT_TRUE(panel->showSubtitlePacks());
  EXPECT_EQ(state->controls()->openPanelCount(), 1);

  panel->chooseSubtitle(2);
  // Checked without settling: the row is marked as part of the call, before the engine reports
  // anything back.
  EXPECT_EQ(panel->subtitleRows()->selectedRow(), 2);
  panel->chooseSubtitle(0);
  tracksSettle();
  EXPECT_EQ(panel->subtitleRows()->selectedRow(), 0);
  EXPECT_EQ(engine->subtitleSelections.back(), "no");
  const auto saved = savedSubtitle("title-9");
  ASSERT_TRUE(saved);
  // Turning subtitles off is remembered as a choice of its own, different from having nothing
  // stored, and carries no language.
  EXPECT_EQ(saved->toJsonString(), R"({"disabled":true})");
  EXPECT_TRUE(state->panels()->open()) << "a pick keeps the panel open";
  state->panels()->close();
  tracksSettle();
  EXPECT_EQ(state->controls()->openPanelCount(), 0);

  // Without audio rows the chosen subtitle row takes the focus.
  report(tracksOf({}, {kFrench}));
  active("auto", "3");
  panel = openPanel(*state);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->initialFocusList(), PlayerTracksPanel::FocusList::Subtitle);
  // French is the first track but row 1, since "Off" holds row 0.
  EXPECT_EQ(panel->initialFocusRow(), 1);
  state->panels()->close();
  tracksSettle();
}

TEST_F(PlayerTracksTest, AddonSubtitlesShowOnceAndLoadIntoTheEngine) {
  StremioSubtitle a{"https://subs.test/a.srt", "en", "1", "English A", "Addon"};
  // Shares its address with `a` but differs in language, id and title, so it shows that duplicates
  // are recognised by address.
  StremioSubtitle again{"https://subs.test/a.srt", "de", "2", "Other", "Addon"};
  StremioSubtitle ftp{"ftp://subs.test/b.srt", "en", "3", std::nullopt, "Addon"};
  StremioSubtitle noHost{"https:///c.srt", "en", "4", std::nullopt, "Addon"};
  StremioSubtitle b{"http://subs.test/b.srt", "fr", "5", std::nullopt, "Addon"};
  fetched = {again, ftp, noHost, b};
  PlayerScreenState* state = open({{"channelId", std::string("film-5")}});
  ASSERT_TRUE(state);
  ASSERT_EQ(addonRequests.size(), 1u);
  EXPECT_EQ(addonRequests[0].channelId, "film-5");
  // The first entry of an address wins, so `a` stays and `again` goes. The ftp address and the one
  // without a host are dropped, and the order of the rest is kept.
  EXPECT_EQ(PlayerTracks::mergeAddonSubtitles({a, again, ftp, noHost, b}),
            (std::vector<StremioSubtitle>{a, b}));
  AddonSubtitleTracksModel& addons = *state->tracks()->addonSubtitles();
  ASSERT_EQ(addons.count(), 2);  // "again" and "b"

  report(tracksOf({kEnglish}, {kFrench}));
  PlayerTracksPanel* panel = openPanel(*state);
  ASSERT_TRUE(panel);
  // Index 1 is `b`. It has no title of its own, so the engine is given the add-on's name, "Addon".
  addons.pick(1);
  tracksSettle();
  ASSERT_EQ(engine->externalSubtitles.size(), 1u);
  EXPECT_EQ(engine->externalSubtitles[0].uri, "http://subs.test/b.srt");
  EXPECT_EQ(engine->externalSubtitles[0].language, "fr");
  EXPECT_EQ(engine->externalSubtitles[0].title, "Addon");
  EXPECT_EQ(addons.selectedUrl(), "http://subs.test/b.srt");
  // An add-on subtitle is not among the panel's rows, so none is marked, not even "Off".
  EXPECT_EQ(panel->subtitleRows()->selectedRow(), -1);
  // The pick counts as the applied preference, so a later track report of this stream does not
  // replace it with a remembered one.
  EXPECT_TRUE(state->tracks()->subtitlePreferenceApplied());
  state->panels()->close();
  tracksSettle();
}

TEST_F(PlayerTracksTest, LiveContentOffersNoSubtitlePacksAndAsksNoAddon) {
  PlayerScreenState* state = open({{"channelId", std::string("live-1")}, {"isLive", true}});
  ASSERT_TRUE(state);
  EXPECT_TRUE(addonRequests.empty());
  report(tracksOf({kEnglish}, {}));
  PlayerTracksPanel* panel = openPanel(*state);
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->showSubtitlePacks());
  // Called directly although the button is hidden: the method itself must refuse live content
  // before it looks up an identity.
  panel->openSubtitlePacks();
  tracksSettle();
  EXPECT_TRUE(identityRequests.empty());
  state->panels()->close();
  tracksSettle();
}

TEST_F(PlayerTracksTest, TheMultiTrackFilmTakesTheRememberedTracksInLibmpv) {
  test::await(TokenStorage::saveAudioPreference(TrackPreference::fromAudioTrack(kGerman), "mkv"));
  test::await(
      TokenStorage::saveSubtitlePreference(TrackPreference::fromSubtitleTrack(kFrench), "mkv"));
  test::TestHttpServer media;
  media.file("/tracks.mkv", test::TestMedia::instance().multiTrackMkv(), "video/x-matroska");
  std::shared_ptr<UnifiedPlayer> mpv(
      createPlayer({.videoOutput = false, .audioOutput = false, .logLevel = "warn"}));
  std::optional<UnifiedActiveTrack> seen;
  // Connected before open(), so that the first track report cannot be missed.
  QObject::connect(mpv.get(), &UnifiedPlayer::activeTrackChanged,
                   [&](const UnifiedActiveTrack& a) { seen = a; });
  PlayerScreenState* state =
      open({{"channelId", std::string("mkv")}, {"streamUrl", media.url("/tracks.mkv")}},
           [mpv] { return mpv; });
  ASSERT_TRUE(state);
  // Both languages must hold in the same report, since audio and subtitle may switch one after the
  // other. On a timeout the message shows the last ids seen.
  ASSERT_TRUE(test::processEventsUntil(
      [&] { return seen && seen->audio.language == "deu" && seen->subtitle.language == "fre"; },
      20s))
      << (seen ? seen->audio.id + "/" + seen->subtitle.id : std::string("no report"));
  test::await(presentation.close());
  tracksSettle();
}

}  // namespace
}  // namespace ombrix
