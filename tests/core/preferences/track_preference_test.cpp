/*
 * Exercises track choice from raw text to selection: language codes and titles are normalised, a
 * preference is scored against subtitle or audio tracks, and the highest score wins. It then
 * checks the JSON form in which a preference is stored and read back. The last test goes through
 * token storage, where a choice saved for a scope wins over the default built from settings and
 * the device language. The tracks and preferences come from small builder functions, so a case
 * shows just the id, language and title that matter to it.
 */
#include "token_storage_fixture.h"

#include "core/preferences/playback_track_preferences.h"
#include "core/preferences/track_preference.h"

using namespace ombrix;
using namespace ombrix::test;

namespace {

// Takes language before title, while the struct is initialised with title before language. Both
// are optional strings, so swapping them would still compile and quietly break the scores below.
UnifiedSubtitleTrack sub(std::string id, std::optional<std::string> language,
                         std::optional<std::string> title) {
  return UnifiedSubtitleTrack{std::move(id), std::move(title), std::move(language), false};
}

UnifiedAudioTrack audio(std::string id, std::optional<std::string> language,
                        std::optional<std::string> title) {
  return UnifiedAudioTrack{std::move(id), std::move(title), std::move(language), false};
}

// Tokens are stored as given, without going through tokenizeTitle, so callers must pass them in
// lower case to match a track's tokens. Fields not set here keep their defaults, which the
// comparisons with operator== rely on.
TrackPreference preference(std::optional<std::string> language,
                           std::vector<std::string> tokens = {}, bool forced = false) {
  TrackPreference p;
  p.language = std::move(language);
  p.titleTokens = std::move(tokens);
  p.forced = forced;
  return p;
}

}  // namespace

TEST(TrackPreference, NormalizesLanguageCodes) {
  // Codes are trimmed and lower-cased, cut at the first "-" or "_", and three-letter codes are
  // mapped to two letters where a mapping exists: "NOB" becomes "no", while "fil" and "xyz" stay.
  // Values meaning no particular language become nullopt. "-en" is the odd one: the part before
  // the dash is empty, and the result is an empty string, not nullopt.
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
      {" EN ", "en"},        {"eng", "en"},         {"pt-BR", "pt"},
      {"zh_hant", "zh"},     {"fil", "fil"},        {"english", "english"},
      {"und", std::nullopt}, {"mul", std::nullopt}, {"Undetermined", std::nullopt},
      {"", std::nullopt},    {"  ", std::nullopt},  {std::nullopt, std::nullopt},
      {"-en", ""},           {"NOB", "no"},         {"bul", "bg"},
      {"fr", "fr"},          {"xyz", "xyz"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(normalizeLanguage(input), expected) << input.value_or("(none)");
  }
}

TEST(TrackPreference, TokenizesTitles) {
  using Tokens = std::vector<std::string>;
  // Accents are folded and repeats dropped, and a channel layout survives as one token. "Audio
  // Track 1" leaves nothing, since generic words and a lone digit say nothing about the content.
  // Cyrillic letters give no token, and "7.1.2" keeps "7.1" and loses the rest.
  const std::vector<std::pair<std::optional<std::string>, Tokens>> cases = {
      {"English [Forced]", {"english", "forced"}},
      {"Français SDH", {"francais", "sdh"}},
      {"FRANÇAIS", {"francais"}},
      {"Dolby Digital 5.1", {"dolby", "digital", "5.1"}},
      {"Audio Track 1", {}},
      {"English English", {"english"}},
      {"Русский Commentary", {"commentary"}},
      {"Español (Latinoamérica)", {"espanol", "latinoamerica"}},
      {"DTS-HD 7.1.2", {"dts", "hd", "7.1"}},
      {std::nullopt, {}},
  };
  for (const auto& [title, expected] : cases) {
    EXPECT_EQ(tokenizeTitle(title), expected) << title.value_or("(none)");
  }
  // The match is on whole tokens from a word list, not on a substring, so "enforced" does not
  // count as forced.
  EXPECT_TRUE(hasForcedToken({"english", "forces"}));
  EXPECT_FALSE(hasForcedToken({"enforced"}));
}

TEST(TrackPreference, ScoresAndChoosesSubtitles) {
  const auto english = preference("en");
  const std::vector<UnifiedSubtitleTrack> tracks = {
      sub("auto", "en", "English"), sub("3", "eng", "English"), sub("4", "en", "English Forced")};
  // "eng" is normalised before the comparison, so it earns the full 100 for a language match.
  EXPECT_EQ(english.scoreSubtitle(tracks[1]), 100);
  // A forced track is rejected outright by a preference that is not forced, even though the
  // language matches.
  EXPECT_EQ(english.scoreSubtitle(tracks[2]), -1);
  // The entry with id "auto" comes first and has the same language, so it would win the tie if it
  // were not skipped as a pseudo track.
  EXPECT_EQ(english.findBestSubtitle(tracks)->id, "3");

  // The automatic default on a French device wants forced French subtitles.
  const auto automatic = PlaybackTrackPreferences::subtitleDefault("auto", "fr");
  // 100 for the language plus 2 for being forced. A forced track without a language still scores
  // the 2, so it serves as a fallback, but a French track without a forced word is rejected.
  EXPECT_EQ(automatic.scoreSubtitle(sub("1", "fr", "Forced")), 102);
  EXPECT_EQ(automatic.scoreSubtitle(sub("2", std::nullopt, "Forced")), 2);
  EXPECT_EQ(automatic.scoreSubtitle(sub("3", "fr", "Français")), -1);
  // The weaker track is listed first on purpose: 102 must beat 2 whatever the position.
  EXPECT_EQ(
      automatic.findBestSubtitle({sub("2", std::nullopt, "Forced"), sub("1", "fr", "Forced")})->id,
      "1");
  EXPECT_FALSE(automatic.findBestSubtitle({sub("3", "fr", "Français"), sub("5", "de", "Deutsch")}));

  // Shared title tokens add 5 each; equal scores keep the earlier track.
  const auto commentary = preference("en", {"commentary"});
  EXPECT_EQ(commentary.scoreSubtitle(sub("1", "en", "English Commentary")), 105);
  EXPECT_EQ(commentary
                .findBestSubtitle({sub("1", "en", "English"), sub("2", "en", "English Commentary")})
                ->id,
            "2");
  // Both score 100, so a later track has to score strictly higher to replace the current best.
  EXPECT_EQ(english.findBestSubtitle({sub("7", "en", "A"), sub("8", "en", "B")})->id, "7");

  // Nothing to go on, or nothing wanted: no choice.
  EXPECT_FALSE(TrackPreference().findBestSubtitle({sub("1", "en", "English")}));
  EXPECT_FALSE(TrackPreference::disabledPreference().findBestSubtitle({sub("1", "en", "English")}));
  EXPECT_FALSE(TrackPreference::disabledPreference().findBestAudio({audio("1", "en", "English")}));
  EXPECT_EQ(PlaybackTrackPreferences::subtitleDefault("off", "fr"),
            TrackPreference::disabledPreference());
}

TEST(TrackPreference, ScoresAudioWithoutForcedTokens) {
  // "auto" resolves to the device language passed as the second argument. An explicit setting such
  // as "ENG" below ignores that argument and is normalised.
  const auto french = PlaybackTrackPreferences::audioDefault("auto", "fr");
  EXPECT_EQ(french.language, "fr");
  // The entry with id "no" is listed first with an exact "fr", so picking it would show that the
  // pseudo track was not skipped.
  const std::vector<UnifiedAudioTrack> tracks = {
      audio("no", "fr", std::nullopt), audio("1", "eng", "English"),
      audio("2", "fre", "Français Forced"), audio("3", "fr", "Français")};
  EXPECT_EQ(french.scoreAudio(tracks[1]), -1);
  // Unlike for subtitles, a forced word in an audio title does not reject the track. Tracks "2"
  // and "3" therefore tie at 100 and the earlier one is chosen.
  EXPECT_EQ(french.scoreAudio(tracks[2]), 100);
  EXPECT_EQ(french.findBestAudio(tracks)->id, "2");
  EXPECT_FALSE(PlaybackTrackPreferences::audioDefault("off", "fr").findBestAudio(tracks));
  EXPECT_EQ(PlaybackTrackPreferences::audioDefault("ENG", "fr").language, "en");
}

TEST(TrackPreference, StoredFormRoundTripsAndRejectsWrongKinds) {
  // With no "titleTokens" member the tokens are derived from the title.
  auto read = TrackPreference::fromJsonString(R"({"language":"ENG","title":"English SDH"})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->language, "en");
  EXPECT_EQ(read->titleTokens, (std::vector<std::string>{"english", "sdh"}));
  EXPECT_FALSE(read->forced);

  // Given tokens take precedence over the title, so "x" yields nothing, and the number among them
  // is skipped. The forced flag is inferred from the tokens, 5.9 is cut to 5, and a "disabled"
  // that is text instead of a boolean counts as false.
  const auto forced = TrackPreference::fromJsonString(
      R"({"title":"x","titleTokens":["forced",3],"channelCount":5.9,"disabled":"true"})");
  ASSERT_TRUE(forced);
  EXPECT_TRUE(forced->forced);
  EXPECT_FALSE(forced->disabled);
  EXPECT_EQ(forced->titleTokens, (std::vector<std::string>{"forced"}));
  EXPECT_EQ(forced->channelCount, 5);

  // A wrong kind in one of these members discards the whole preference instead of just that
  // member. Failure is reported as nullopt, not by an exception.
  for (const char* bad : {R"({"language":3})", R"([1])", R"({"title":true})",
                          R"({"titleTokens":"a"})", R"({"channelCount":"6"})", "not json", ""}) {
    EXPECT_EQ(TrackPreference::fromJsonString(std::string_view(bad)), std::nullopt) << bad;
  }
  EXPECT_EQ(TrackPreference::fromJsonString(std::nullopt), std::nullopt);

  EXPECT_EQ(TrackPreference::disabledPreference().toJsonString(), R"({"disabled":true})");
  TrackPreference full = preference("en", {"english", "forced"}, true);
  full.title = "English Forced";
  full.channelCount = 6;
  full.codec = "aac";
  // The exact text is compared, so the order of members and the omission of unset ones such as
  // "disabled" are part of the stored format.
  EXPECT_EQ(full.toJsonString(),
            R"({"forced":true,"language":"en","title":"English Forced",)"
            R"("titleTokens":["english","forced"],"channelCount":6,"codec":"aac"})");
  EXPECT_EQ(TrackPreference::fromJsonString(full.toJsonString()), full);
  EXPECT_EQ(TrackPreference().toJsonString(), "{}");

  // The forced flag is taken from the title for subtitles. For audio the same word leaves it
  // false, in line with the scoring above.
  const auto fromTrack =
      TrackPreference::fromSubtitleTrack(sub("1", "FRE", "Français Forcé Forced"));
  EXPECT_EQ(fromTrack.language, "fr");
  EXPECT_TRUE(fromTrack.forced);
  EXPECT_FALSE(TrackPreference::fromAudioTrack(audio("1", "en", "Forced")).forced);
}

TEST(TrackPreference, DeviceLanguageReplacesWithdrawnCodes) {
  EXPECT_EQ(replaceWithdrawnLanguageCode("iw"), "he");
  EXPECT_EQ(replaceWithdrawnLanguageCode("in"), "id");
  EXPECT_EQ(replaceWithdrawnLanguageCode("fr"), "fr");
  // The value depends on the machine running the test, so it can only be checked for being
  // present.
  EXPECT_FALSE(deviceLanguageCode().empty());
}

using PlaybackTrackPreferencesTest = TokenStorageTest;

TEST_F(PlaybackTrackPreferencesTest, ScopedChoiceElseDefaultFromSettings) {
  // The device language comes from a callback, fixed here to French so that the defaults do not
  // depend on the host.
  const PlaybackTrackPreferences lookups([] { return std::string("fr"); });
  auto chosen = preference("de", {"commentary"});
  await(TokenStorage::saveSubtitlePreference(chosen, "abc"));
  await(TokenStorage::saveAudioPreference(chosen, "abc"));

  EXPECT_EQ(await(lookups.subtitles("abc")), chosen);
  EXPECT_EQ(await(lookups.audio("abc")), chosen);
  // Another scope, or none, gets the default even though unscoped keys exist.
  const auto automatic = PlaybackTrackPreferences::subtitleDefault("auto", "fr");
  EXPECT_EQ(await(lookups.subtitles("other")), automatic);
  EXPECT_EQ(await(lookups.subtitles(std::nullopt)), automatic);
  EXPECT_EQ(await(lookups.subtitles("")), automatic);
  EXPECT_EQ(await(lookups.audio(std::nullopt)).language, "fr");

  // The same lookup object sees the changed settings, so defaults must be read at lookup time and
  // not kept from construction.
  await(TokenStorage::saveDefaultSubtitleLanguage("off"));
  await(TokenStorage::saveDefaultAudioLanguage("es"));
  EXPECT_TRUE(await(lookups.subtitles("other")).disabled);
  EXPECT_EQ(await(lookups.audio("other")).language, "es");

  // Unreadable stored text counts as no saved choice.
  await(TokenStorage::setPref("preferred_subtitle_pref_v2.bad", "{broken"));
  EXPECT_TRUE(await(lookups.subtitles("bad")).disabled);
}
