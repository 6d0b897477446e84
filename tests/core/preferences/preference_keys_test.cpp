/*
 * Pins down how single preferences are encoded, read back and defaulted. Most tests plant raw
 * strings with configure(), call a typed TokenStorage getter, and compare the result; the writer
 * checks go the other way and look at the raw string through stored(). Typed readers and raw
 * storage are compared separately because a reader may correct a bad value without rewriting it.
 * The last test needs no storage, as it only counts the constant key lists.
 */
#include "token_storage_fixture.h"

#include "core/preferences/preference_keys.h"

using namespace ombrix;
using namespace ombrix::test;

using PreferenceKeys = TokenStorageTest;

// Each reader deals with bad input in its own way, so the three are driven from one table: two
// accept a fixed set of numbers and otherwise return a default, while the card scale is clamped to
// a range.
TEST_F(PreferenceKeys, NumericReadersFallBackOnValuesOutsideTheirSet) {
  struct Case {
    std::string key;
    std::optional<std::string> stored;
    double expected;
  };
  // Worked rows: "93" is not an accepted percentage, so the reader gives 0 and does not move to
  // the nearby 95; "95.0" is refused because the text has to be a plain integer. A seek of "15"
  // becomes 10. For the card scale, "2.00" is cut to 1.3 and "0.10" raised to 0.5, while "big", an
  // empty string and "nan" all count as unreadable and give 1.0.
  const std::vector<Case> cases = {
      {"next_episode_trigger_percent", "93", 0},
      {"next_episode_trigger_percent", "95", 95},
      {"next_episode_trigger_percent", std::nullopt, 0},
      {"next_episode_trigger_percent", "95.0", 0},
      {"arrow_seek_seconds", "15", 10},
      {"arrow_seek_seconds", std::nullopt, 10},
      {"arrow_seek_seconds", "60", 60},
      {"card_scale", "2.00", 1.3},
      {"card_scale", "0.10", 0.5},
      {"card_scale", "0.85", 0.85},
      {"card_scale", "big", 1.0},
      {"card_scale", "", 1.0},
      {"card_scale", "nan", 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " = " + c.stored.value_or("(none)"));
    // A case without a value gets an empty map, so the key is truly absent and not merely empty.
    // Reconfiguring in each round also keeps one case's stored value out of the next.
    configure(c.stored ? std::map<std::string, std::string>{{c.key, *c.stored}}
                       : std::map<std::string, std::string>{});
    double read = 0;
    if (c.key == "card_scale")
      read = await(TokenStorage::getCardScale());
    else if (c.key == "arrow_seek_seconds")
      read = await(TokenStorage::getArrowSeekSeconds());
    else
      read = await(TokenStorage::getNextEpisodeTriggerPercent());
    EXPECT_DOUBLE_EQ(read, c.expected);
  }
}

TEST_F(PreferenceKeys, WritersStoreTheEncodedForm) {
  // The writer applies the accepted set too: 93 is stored as "0", whereas 97 passes unchanged.
  await(TokenStorage::saveNextEpisodeTriggerPercent(93));
  EXPECT_EQ(stored("next_episode_trigger_percent"), "0");
  await(TokenStorage::saveNextEpisodeTriggerPercent(97));
  EXPECT_EQ(stored("next_episode_trigger_percent"), "97");
  // Two decimals are always written here, so 1.5 becomes "1.50". It lies above the reader's upper
  // limit of 1.3, which is applied on reading.
  await(TokenStorage::saveCardScale(1.5));  // no clamp when writing
  EXPECT_EQ(stored("card_scale"), "1.50");
  await(TokenStorage::saveInterfaceScale(1.1));
  EXPECT_EQ(stored("interface_scale"), "1.10");
  // The cached value is available without awaiting anything, so saving has to update it along with
  // the store.
  EXPECT_DOUBLE_EQ(TokenStorage::cachedInterfaceScale().value(), 1.1);
}

TEST_F(PreferenceKeys, BooleanReadersHaveTheirOwnDefaults) {
  struct Case {
    std::string stored;
    bool floatingNavbar, allowMultiScreen, autoSourceSwitch;
  };
  // "yes" and the empty string tell the readers apart. "yes" is false where only "true" counts as
  // on, and true where only "false" counts as off. The floating navbar differs from the source
  // switch in the last row alone: an empty value gives its default of true.
  const std::vector<Case> cases = {{"true", true, true, true},
                                   {"false", false, false, false},
                                   {"yes", false, true, false},
                                   {"", true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.stored + "'");
    configure({{"floating_navbar", c.stored},
               {"allow_multi_screen", c.stored},
               {"auto_source_switch", c.stored},
               {"live_auto_merge", c.stored},
               {"voice_search_auto_start", c.stored}});
    EXPECT_EQ(await(TokenStorage::getFloatingNavbar()), c.floatingNavbar);
    EXPECT_EQ(await(TokenStorage::getAllowMultiScreen()), c.allowMultiScreen);
    // Live merge and voice search share the multi-screen column because they follow the same rule:
    // on unless the value is "false".
    EXPECT_EQ(await(TokenStorage::getLiveAutoMerge()), c.allowMultiScreen);
    EXPECT_EQ(await(TokenStorage::getVoiceSearchAutoStart()), c.allowMultiScreen);
    EXPECT_EQ(await(TokenStorage::getAutoSourceSwitch()), c.autoSourceSwitch);
  }
  // With nothing stored, the defaults themselves show through.
  configure({});
  EXPECT_TRUE(await(TokenStorage::getFloatingNavbar()));
  EXPECT_EQ(await(TokenStorage::getDefaultAudioLanguage()), "auto");
  EXPECT_EQ(await(TokenStorage::getPlaybackEngine(PlaybackContentType::live)),
            PlaybackEngine::exoPlayer);
  // The engine is kept per content type, with the type as the key's suffix, so saving one for
  // replay leaves the live choice alone.
  await(TokenStorage::savePlaybackEngine(PlaybackContentType::replay, PlaybackEngine::mpv));
  EXPECT_EQ(stored("playback_engine_replay"), "mpv");
  EXPECT_EQ(await(TokenStorage::getPlaybackEngine(PlaybackContentType::replay)),
            PlaybackEngine::mpv);
}

TEST_F(PreferenceKeys, LiveQualitySplitsAtTheFirstBarOnly) {
  // "1080p|src|x" gives quality "1080p" and source "src|x": later bars belong to the source. With
  // no bar the whole text is the quality and the source is empty, and an empty value counts as no
  // preference.
  configure(
      {{"live_quality_g1", "1080p|src|x"}, {"live_quality_g2", "720p"}, {"live_quality_g3", ""}});
  EXPECT_EQ(await(TokenStorage::getLiveQualityPreference("g1")),
            (LiveQualityPreference{"1080p", "src|x"}));
  EXPECT_EQ(await(TokenStorage::getLiveQualityPreference("g2")),
            (LiveQualityPreference{"720p", ""}));
  EXPECT_EQ(await(TokenStorage::getLiveQualityPreference("g3")), std::nullopt);
  await(TokenStorage::saveLiveQualityPreference("g4", "4K", "s9"));
  EXPECT_EQ(stored("live_quality_g4"), "4K|s9");
}

TEST_F(PreferenceKeys, LiveBufferLevelFallsBackToTheOnDemandLevelAndKeepsIt) {
  configure({{"buffer_level", "high"}});
  // This getter also writes. After the first live read the on-demand level is copied to the live
  // key, so later live reads find a value of their own.
  EXPECT_EQ(await(TokenStorage::getBufferLevelFor(true)), "high");
  EXPECT_EQ(stored("live_buffer_level"), "high");
}

TEST_F(PreferenceKeys, TrackPreferencesFallBackToTheOlderSingleLanguageKeys) {
  // The old subtitle key uses "no" to mean subtitles off, not a language, and the old audio key
  // may hold a three-letter code in capitals: "FRE" is read as "fr".
  configure({{"preferred_subtitle_lang", "no"}, {"preferred_audio_lang", "FRE"}});
  auto subtitles = await(TokenStorage::getSubtitlePreference());
  ASSERT_TRUE(subtitles);
  EXPECT_TRUE(subtitles->disabled);
  EXPECT_EQ(await(TokenStorage::getSubtitlePreference("live")),
            std::nullopt);  // scoped: no fallback
  EXPECT_EQ(await(TokenStorage::getAudioPreference())->language, "fr");

  TrackPreference english;
  english.language = "en";
  english.titleTokens = {"sdh"};
  // Saving under the "live" scope also updates the unscoped preference and the old single-language
  // key, so all three reads below must agree.
  await(TokenStorage::saveSubtitlePreference(english, "live"));
  EXPECT_EQ(stored("preferred_subtitle_lang"), "en");
  EXPECT_EQ(await(TokenStorage::getSubtitlePreference("live")), english);
  EXPECT_EQ(await(TokenStorage::getSubtitlePreference()), english);
  // "[1]" is valid JSON but not an object, so it has to be treated as no preference and must not
  // raise an error.
  configure({{"preferred_audio_pref_v2", "[1]"}});
  EXPECT_EQ(await(TokenStorage::getAudioPreference()), std::nullopt);
}

TEST_F(PreferenceKeys, KeysThatRemoveOnEmptyAndListsThatKeepTen) {
  await(TokenStorage::saveLastWatchedQualityForTmdb(603, "movie", "1080p"));
  EXPECT_EQ(stored("last_quality_movie_603"), "1080p");
  // An empty quality deletes the entry, so stored() finds no key at all, not an empty string.
  await(TokenStorage::saveLastWatchedQualityForTmdb(603, "movie", ""));
  EXPECT_FALSE(stored("last_quality_movie_603"));

  std::vector<std::string> terms;
  // Twelve terms go in and ten remain with "t0" still in front, so trimming must not take entries
  // from the start.
  for (int i = 0; i < 12; ++i) terms.push_back("t" + std::to_string(i));
  await(TokenStorage::saveRecentSearches("vod", terms));
  auto kept = await(TokenStorage::getRecentSearches("vod"));
  EXPECT_EQ(kept.size(), 10u);
  EXPECT_EQ(kept.front(), "t0");
  // Damaged JSON yields an empty list, so one bad entry cannot make the search history throw.
  await(store->set("recent_searches_live", "{broken"));
  EXPECT_TRUE(await(TokenStorage::getRecentSearches("live")).empty());
}

TEST_F(PreferenceKeys, TypedSectionKeysAreScopedOnlyForMoviesAndSeries) {
  TokenStorage::selectPreferenceProfile("p1");
  // The same call picks a profile key or a bare key depending on the type it is given, even though
  // a profile is active for both.
  await(TokenStorage::saveCatalogueSections("movie", "a,b"));
  await(TokenStorage::saveCatalogueSections("live", "c"));
  EXPECT_EQ(stored("profile_pref.p1.catalogue_section_order_movie"), "a,b");
  EXPECT_EQ(stored("catalogue_section_order_live"), "c");
}

TEST_F(PreferenceKeys, LegacyMenuIsSeededIntoTheClaimantUntilTheFirstServerMerge) {
  TokenStorage::selectPreferenceProfile("p1");
  // Reading the menu back shows that the seed landed under p1, which became the claimant; the
  // later call for p2 must store nothing.
  await(TokenStorage::seedLegacyMenu("p1", R"({"items":[]})"));
  EXPECT_EQ(await(TokenStorage::getMenuCustomization()), R"({"items":[]})");
  await(TokenStorage::seedLegacyMenu("p2", "x"));  // not the claimant
  EXPECT_FALSE(stored("profile_pref.p2.menu_customization"));
}

TEST(PreferenceKeyLists, HoldTheExpectedKeys) {
  namespace k = preference_keys;
  // Building sets removes duplicates, so a key listed twice would lower the size and fail the
  // count.
  std::set<std::string_view> scoped(k::kProfileScoped.begin(), k::kProfileScoped.end());
  std::set<std::string_view> exported(k::kExported.begin(), k::kExported.end());
  EXPECT_EQ(scoped.size(), 42u);
  EXPECT_EQ(exported.size(), 42u);
  int both = 0;
  // With 42 keys in each list and 30 shared, 12 exported keys are global and 12 scoped keys are
  // never exported. Adding or moving a key means updating these numbers.
  for (auto key : exported) both += scoped.count(key);
  EXPECT_EQ(both, 30);
  for (auto key : {"card_scale", "menu_customization", "live_channel_name_rules"})
    EXPECT_FALSE(exported.count(key)) << key;
}
