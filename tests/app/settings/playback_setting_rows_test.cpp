// The playback rows against a real preference store and the stand-in
// backend's "/settings": the two switches the backend keeps, with refusals
// and overlapping changes, and the rows kept on the device.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/settings/playback_preference_rows.h"
#include "app/settings/server_setting_toggles.h"
#include "backend/routes.h"
#include "core/preferences/token_storage.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/backend_fixture.h"
#include "support/signal_count.h"

namespace ombrix::test {
namespace {

constexpr const char* kRowsProfile = "5b1c8e0a-0000-4000-8000-0000000000d7";

// The container is ready after SetUp, but each test makes its own rows, because a row reads the
// backend and the local store when it starts. Scripts and preferences therefore come before the
// row. Rows take the container by reference and are locals, so they are gone before TearDown
// disposes of it.
class PlaybackRows : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    owner = signUp("rows@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", kRowsProfile}, {"name", "Rows"}}, 1000);
    TokenStorage::selectPreferenceProfile(kRowsProfile);
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(standinClientOverride());
    overrides.push_back(
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{kRowsProfile, "Rows"};
        }));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  void TearDown() override {
    await(container->dispose());
    BackendTest::TearDown();
  }

  // Reads the raw preference by its key, so a test can tell a key that is absent (nullopt) from
  // one holding "false" or "0".
  std::optional<std::string> stored(const std::string& key) {
    return await(TokenStorage::getPref(key));
  }
  // A source counts as active unless inactive_sources names it. addSources(1, 2) inserts S0, S1
  // and S2 and marks the last two.
  void addSources(int active, int inactive = 0) {
    for (int i = 0; i < active + inactive; ++i) {
      const std::string id = standin::insertSource(
          backend->db(), owner,
          {{"name", "S" + std::to_string(i)}, {"url", "http://m/" + std::to_string(i)}});
      if (i >= active)
        backend->db().run("INSERT INTO inactive_sources (source_id) VALUES (?)", {id});
    }
  }
  // Later matches overwrite earlier ones, so the body of the newest PATCH is returned. With no
  // such call the result is a null JSON value, which equals none of the expected objects.
  nlohmann::json lastPatch() {
    nlohmann::json body;
    for (const auto& call : backend->calls()) {
      if (call.method == "PATCH" && call.path == "/settings")
        body = nlohmann::json::parse(call.body);
    }
    return body;
  }

  std::string owner;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(PlaybackRows, AMissingServerValueAllowsSimultaneousPlaybackAndARefusalRevertsIt) {
  // The local copy starts at the opposite of the expected result, so the "true" below can only
  // come from the read. The backend has no row for this setting, and a missing value counts as
  // allowed.
  await(TokenStorage::saveAllowMultiScreen(false));
  MultiScreenToggle row(*container);
  QSignalSpy settled(&row, &MultiScreenToggle::settled);
  // Holds the total number of signals expected so far, not the number still to come. It is raised
  // before each wait, so a signal that arrived before the wait began still counts.
  int settledSeen = 0;
  ASSERT_TRUE(waitForCount(settled, ++settledSeen));
  EXPECT_TRUE(row.loaded());
  EXPECT_TRUE(row.value());
  EXPECT_EQ(stored("allow_multi_screen"), "true");

  backend->script("PATCH", "/settings", {.status = 500});
  row.toggle(false);
  EXPECT_FALSE(row.value());
  ASSERT_TRUE(waitForCount(settled, ++settledSeen));
  EXPECT_TRUE(row.value());
  EXPECT_EQ(stored("allow_multi_screen"), "true");
  // This setting belongs to the account, so the body carries no profile_id, unlike the automatic
  // source switch further down.
  EXPECT_EQ(lastPatch(), (nlohmann::json{{"allow_multi_screen", false}}));

  // Accepted: the backend holds it, the account-wide view answers it.
  backend->clearScripts();
  row.toggle(false);
  ASSERT_TRUE(waitForCount(settled, ++settledSeen));
  EXPECT_FALSE(row.value());
  EXPECT_EQ(stored("allow_multi_screen"), "false");
  // A newly made row has to load the value again, which shows that the refusal and the accepted
  // change left more behind than the first row's own state.
  MultiScreenToggle again(*container);
  QSignalSpy againSettled(&again, &MultiScreenToggle::settled);
  int againSettledSeen = 0;
  ASSERT_TRUE(waitForCount(againSettled, ++againSettledSeen));
  EXPECT_FALSE(again.value());
}

TEST_F(PlaybackRows, OverlappingChangesSettleOnWhatTheBackendConfirmed) {
  MultiScreenToggle row(*container);
  QSignalSpy settled(&row, &MultiScreenToggle::settled);
  int settledSeen = 0;
  ASSERT_TRUE(waitForCount(settled, ++settledSeen));
  ASSERT_TRUE(row.value());

  // The first change is held and then refused; the second one is accepted
  // meanwhile. The late refusal must not turn the switch to the opposite of
  // what the backend holds.
  backend->script("PATCH", "/settings",
                  {.status = 503, .delay = std::chrono::milliseconds(600), .times = 1});
  row.toggle(false);
  // The scripted refusal serves one request only. Waiting until the first PATCH has arrived makes
  // sure it takes that refusal, so the second change gets the normal answer.
  ASSERT_TRUE(processEventsUntil([&] { return backend->count("PATCH", "/settings") == 1; }));
  row.toggle(true);
  // Three signals are due: the first read and one for each of the two changes. The refusal is held
  // for 600 ms, so it normally comes last, after the second change was accepted.
  ASSERT_TRUE(processEventsUntil([&] { return settled.count() >= 3; }, std::chrono::seconds(10)));
  EXPECT_TRUE(row.value());
  EXPECT_EQ(stored("allow_multi_screen"), "true");

  // Both refused: back to the last confirmed value (on).
  backend->script("PATCH", "/settings", {.status = 500});
  row.toggle(false);
  row.toggle(true);
  row.toggle(false);
  // Three more changes bring the total from 3 to 6. Checking earlier could catch a value shown for
  // a change that is still unanswered.
  ASSERT_TRUE(processEventsUntil([&] { return settled.count() >= 6; }, std::chrono::seconds(10)));
  // The last value the backend accepted was the toggle to on above. The three refused changes must
  // return to that, whatever order their answers come in.
  EXPECT_TRUE(row.value());
  EXPECT_EQ(stored("allow_multi_screen"), "true");
}

TEST_F(PlaybackRows, TheAutoSwitchRowFollowsSimultaneousPlaybackAndTheActiveSources) {
  // storedOn is what the backend holds, while value is what the switch shows; they differ whenever
  // the row is inert. target marks a row that was asked for directly, which keeps it visible where
  // it would otherwise be hidden. A null subtitle is not checked.
  struct Case {
    const char* name;
    std::optional<bool> allowMulti;  // on the backend; none: never set
    int active;
    int inactive;
    bool storedOn;
    bool target;
    bool shown;
    bool interactive;
    bool value;
    const char* subtitle;
  };
  // Simultaneous playback wins over the sources: three active ones do not help while it is
  // allowed, and an unset value counts as allowed. With it off, the third case has three sources
  // but only one active, so the row is visible but inert; the fourth reaches the two it needs.
  const Case cases[] = {
      {"allowed", std::nullopt, 3, 0, true, false, false, false, false,
       "Turn off simultaneous playback to use this option."},
      {"allowed, as target", true, 3, 0, true, true, true, false, false,
       "Turn off simultaneous playback to use this option."},
      {"one active source", false, 1, 2, true, false, true, false, false,
       "Requires at least two active sources"},
      {"two active sources", false, 2, 0, true, false, true, true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one backend, so sources and settings of the previous one are removed first.
    // Otherwise its sources would add to the active count, and a row for simultaneous playback
    // would hide the "never set" case.
    backend->db().run("DELETE FROM sources");
    backend->db().run("DELETE FROM account_wide_settings");
    if (c.allowMulti) {
      backend->db().run(
          "INSERT INTO account_wide_settings (user_id, allow_multi_screen) VALUES (?, ?)",
          {owner, *c.allowMulti ? 1 : 0});
    }
    backend->db().run("DELETE FROM account_settings");
    if (c.storedOn) {
      backend->db().run(
          "INSERT INTO account_settings (user_id, profile_id, auto_source_switch) VALUES (?, ?, 1)",
          {owner, kRowsProfile});
    }
    addSources(c.active, c.inactive);
    AutoSourceSwitchToggle row(*container, c.target);
    QSignalSpy settled(&row, &AutoSourceSwitchToggle::settled);
    int settledSeen = 0;
    ASSERT_TRUE(waitForCount(settled, ++settledSeen));
    EXPECT_EQ(row.shown(), c.shown);
    EXPECT_EQ(row.interactive(), c.interactive);
    EXPECT_EQ(row.shownValue(), c.value);
    EXPECT_EQ(row.activeSourceCount(), c.active);
    // The local copy follows the backend even when the switch is shown off. With one active source
    // it holds "true" while shownValue() is false, so the choice is not lost when a second source
    // is added.
    EXPECT_EQ(stored("auto_source_switch"), c.storedOn ? "true" : "false");
    if (c.subtitle) {
      EXPECT_EQ(row.subtitle(), c.subtitle);
    }
    // An inert switch sends nothing.
    const size_t patches = backend->count("PATCH", "/settings");
    row.toggle(!row.shownValue());
    if (!c.interactive) {
      EXPECT_EQ(backend->count("PATCH", "/settings"), patches);
    }
    if (c.interactive) {
      ASSERT_TRUE(waitForCount(settled, ++settledSeen));
      // The switch is kept per profile, so the profile's id goes with the change. Only the last
      // case gets here; its switch was shown on, so the toggle sends false.
      EXPECT_EQ(lastPatch(),
                (nlohmann::json{{"auto_source_switch", false}, {"profile_id", kRowsProfile}}));
      EXPECT_FALSE(row.shownValue());
      EXPECT_EQ(stored("auto_source_switch"), "false");
    }
  }
}

TEST_F(PlaybackRows, AnUnreachableBackendKeepsTheLocalValues) {
  // Simultaneous playback is off locally, and that alone makes the row visible below: with the
  // read failing, the local copies are all it has to go on.
  await(TokenStorage::saveAllowMultiScreen(false));
  await(TokenStorage::saveAutoSourceSwitch(true));
  backend->script("GET", "/settings", {.drop = true});
  AutoSourceSwitchToggle row(*container, false);
  QSignalSpy settled(&row, &AutoSourceSwitchToggle::settled);
  int settledSeen = 0;
  ASSERT_TRUE(waitForCount(settled, ++settledSeen));
  EXPECT_TRUE(row.shown());
  EXPECT_FALSE(row.interactive());  // no source counted
  // The stored choice survives although the switch cannot be used: without a source count it is
  // inert, but its saved value is not overwritten.
  EXPECT_TRUE(row.storedValue());
  EXPECT_EQ(row.subtitle(), "Requires at least two active sources");
}

// Runs what the stored reads and writes queued.
void settleRows() {
  // Choosing returns before the write is done. These passes let local reads and writes finish, and
  // they are too short a wait for anything that goes over the network.
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

TEST_F(PlaybackRows, DeviceRowsStoreTheirChoices) {
  using S = PlaybackChoiceRow::Setting;
  {
    PlaybackChoiceRow trigger(S::NextEpisodeTrigger);
    trigger.load();
    ASSERT_TRUE(processEventsUntil([&] { return trigger.loaded(); }));
    EXPECT_EQ(trigger.displayText(), "Disabled");
    EXPECT_EQ(trigger.labels().join(","), "Disabled,90%,95%,96%,97%,98%,99%");
    // Indexes follow the labels above: 0 is "Disabled" and 2 is "95%", stored as the bare number
    // "95".
    trigger.choose(2);
    settleRows();
    EXPECT_EQ(stored("next_episode_trigger_percent"), "95");
    // The store itself refuses other numbers.
    await(TokenStorage::saveNextEpisodeTriggerPercent(80));
    // 80 is not among the offered percentages, so the store writes 0 instead, replacing the 95
    // chosen before.
    EXPECT_EQ(stored("next_episode_trigger_percent"), "0");
  }
  {
    await(TokenStorage::savePreferredQuality(std::string("720p")));
    PlaybackChoiceRow quality(S::DefaultQuality);
    quality.load();
    ASSERT_TRUE(processEventsUntil([&] { return quality.loaded(); }));
    EXPECT_EQ(quality.displayText(), "720p");
    quality.choose(0);  // "Auto"
    settleRows();
    // "Auto" is stored as no value at all: choosing it removes the key that held "720p".
    EXPECT_EQ(stored("preferred_quality"), std::nullopt);
    EXPECT_EQ(quality.displayText(), "Auto");
  }
  {
    await(TokenStorage::saveDefaultSubtitleLanguage("pt-BR"));
    PlaybackChoiceRow subtitles(S::SubtitleLanguage);
    subtitles.load();
    ASSERT_TRUE(processEventsUntil([&] { return subtitles.loaded(); }));
    const QStringList labels = subtitles.labels();
    // Two fixed entries, 47 languages and one extra. "pt-BR" is not in the language list, so it is
    // added at the end under its own code. That makes 50 labels and a current index of 49, and the
    // stored choice stays visible.
    ASSERT_EQ(labels.size(), 2 + 47 + 1);
    EXPECT_EQ(labels[0], "Auto");
    EXPECT_EQ(labels[1], "Off");
    EXPECT_EQ(labels.last(), "pt-BR");
    EXPECT_EQ(subtitles.currentIndex(), labels.size() - 1);
    PlaybackChoiceRow audio(S::AudioLanguage);
    audio.load();
    ASSERT_TRUE(processEventsUntil([&] { return audio.loaded(); }));
    EXPECT_EQ(audio.labels().size(), 1 + 47);  // no "off", nothing extra
    // The entry is looked up by its label, so the test does not depend on the order of the
    // languages. What gets stored is the code, not the label.
    audio.choose(audio.labels().indexOf("Deutsch"));
    settleRows();
    EXPECT_EQ(stored("default_audio_language"), "de");
  }
  {
    PlaybackChoiceRow engine(S::EngineReplay);
    PlaybackChoiceRow backup(S::EngineBackup);
    engine.load();
    backup.load();
    ASSERT_TRUE(processEventsUntil([&] { return engine.loaded() && backup.loaded(); }));
    EXPECT_EQ(engine.displayText(), "ExoPlayer");
    engine.choose(1);
    backup.choose(1);
    settleRows();
    EXPECT_EQ(stored("playback_engine_replay"), "mpv");
    EXPECT_EQ(stored("playback_engine_fallback"), "true");
    EXPECT_EQ(backup.labels().join(","), "Disabled,ExoPlayer → MPV");
    // The picker and the row word the same choice differently: the list names the two engines,
    // while the closed row only says "Enabled".
    EXPECT_EQ(backup.displayText(), "Enabled");
  }
  {
    PlaybackSwitchRow mini;
    // The setting decides which preference is read, so it is given before load(). The row named
    // external below sets none and therefore shows that detection of external use is the default.
    mini.setSetting(PlaybackSwitchRow::Setting::MiniPlayer);
    mini.load();
    ASSERT_TRUE(processEventsUntil([&] { return mini.loaded(); }));
    EXPECT_FALSE(mini.value());
    mini.toggle(true);
    ASSERT_TRUE(processEventsUntil([&] { return mini.value(); }));
    EXPECT_EQ(stored("mini_player_enabled"), "true");
    PlaybackSwitchRow external;
    external.load();
    ASSERT_TRUE(processEventsUntil([&] { return external.loaded(); }));
    external.toggle(true);
    // The switch shows the new value before any event has run. The write behind it is still
    // queued, so the stored value is read only after settleRows().
    EXPECT_TRUE(external.value());
    settleRows();
    EXPECT_EQ(await(TokenStorage::getExternalUseDetection()), true);
  }
}

}  // namespace
}  // namespace ombrix::test
