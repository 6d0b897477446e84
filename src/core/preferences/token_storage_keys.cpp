// The typed accessors: one key each, with the key's default and validation.

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/preferences/preference_keys.h"
#include "core/preferences/token_storage.h"
#include "core/preferences/token_storage_state.h"

namespace ombrix {

namespace keys = preference_keys;
using namespace token_storage_detail;
using OptText = std::optional<std::string>;

namespace {

std::optional<double> parseNumber(const OptText& text) {
  if (!text) return std::nullopt;
  const auto first = text->find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::nullopt;
  // Cannot fail here, since the search above has already found a non-blank character. It is the
  // index of the last character to keep, hence the + 1 when the end pointer is formed.
  const auto last = text->find_last_not_of(" \t\r\n");
  double value = 0;
  const char* begin = text->data() + first;
  const char* end = text->data() + last + 1;
  // from_chars ignores the locale, so the decimal separator is a point on every system. It also
  // stops quietly at the first character it cannot use, which is why ptr is compared with end
  // below.
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // "nan" is valid input for from_chars and must be refused here: every comparison with NaN is
  // false, so std::clamp in getCardScale would pass it through unchanged.
  if (ec != std::errc() || ptr != end || std::isnan(value)) return std::nullopt;
  return value;
}

// Stricter than parseNumber: blanks are not trimmed, so " 90" is null, as are "95%" and "9.5" (ptr
// stops before end). A number too large for int sets ec and also gives null instead of wrapping.
std::optional<int> parseInt(const OptText& text) {
  if (!text) return std::nullopt;
  int value = 0;
  const char* end = text->data() + text->size();
  auto [ptr, ec] = std::from_chars(text->data(), end, value);
  if (ec != std::errc() || ptr != end || text->empty()) return std::nullopt;
  return value;
}

// Rounds to the two decimals that are stored, so 0.876 becomes "0.88" and 1 becomes "1.00". A
// scale read back can therefore differ slightly from the one saved. snprintf is bounded by the
// buffer, so an enormous value is cut short and not written past it.
std::string twoDecimals(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// These two readers define a flag's default. An empty optional equals no text, so a missing key is
// false in the first and true in the second. Only the exact lower-case word flips the result:
// "TRUE" still reads as false here, and "0" still reads as true below.
bool falseUnlessTrue(const OptText& v) { return v == "true"; }
bool trueUnlessFalse(const OptText& v) { return v != "false"; }

// With a profile id: that profile's value; without: the active profile's (or the bare key).
QCoro::Task<OptText> readFor(std::optional<std::string> profileId, std::string key) {
  if (profileId) co_return co_await TokenStorage::getProfilePref(*profileId, key);
  co_return co_await TokenStorage::getPref(key);
}

// The counterpart of readFor; both must pick the profile in the same way, or a saved value would
// not be found again. The parameters are values because a coroutine keeps them in its own frame,
// whereas a reference could dangle once the caller has moved on during a wait.
QCoro::Task<void> writeFor(std::optional<std::string> profileId, std::string key,
                           std::string value) {
  if (profileId)
    co_await TokenStorage::setProfilePref(*profileId, key, value);
  else
    co_await TokenStorage::setPref(key, value);
}

// Treats an empty text like none and deletes the key, so the matching getter reports null and does
// not hand an empty label or id to its caller.
QCoro::Task<void> saveOrRemove(std::string key, OptText value) {
  if (value && !value->empty())
    co_await TokenStorage::setPref(key, *value);
  else
    co_await TokenStorage::removePref(key);
}

// Each content type has its own key, so choosing an engine for movies leaves live, series and
// replay untouched. These texts name stored data: changing one makes the earlier choice
// unreachable.
std::string engineKey(PlaybackContentType type) {
  switch (type) {
    case PlaybackContentType::live:
      return "playback_engine_live";
    case PlaybackContentType::movie:
      return "playback_engine_movie";
    case PlaybackContentType::series:
      return "playback_engine_series";
    case PlaybackContentType::replay:
      return "playback_engine_replay";
  }
  // Reached only by a value outside the four enumerators, for instance one cast from an integer;
  // it then shares the live key.
  return "playback_engine_live";
}

// The keys of one kind of track preference: the JSON one (with ".<scope>",
// a scope's own) and the bare language kept beside it for older versions,
// where "no" (`noDisables`) turns the track off.
struct TrackPreferenceKeys {
  const char* json;
  const char* language;
  bool noDisables;
};
// With noDisables false, an audio language of "no" is an ordinary language code. Only the subtitle
// keys below read it as "track off".
constexpr TrackPreferenceKeys kAudioKeys{"preferred_audio_pref_v2", "preferred_audio_lang", false};
constexpr TrackPreferenceKeys kSubtitleKeys{"preferred_subtitle_pref_v2", "preferred_subtitle_lang",
                                            true};

// For audio and scope "abc" this gives "preferred_audio_pref_v2.abc". The scope must not be empty;
// both callers check that first and use the plain JSON key otherwise.
std::string scopedKey(const TrackPreferenceKeys& keys, const std::string& scope) {
  return std::string(keys.json) + "." + scope;
}

// A scope's own preference; without a scope the shared one, else one made
// from the bare language.
QCoro::Task<std::optional<TrackPreference>> readTrackPreference(TrackPreferenceKeys keys,
                                                                std::string scope) {
  // A scoped read ends here even when it finds nothing. It does not fall back to the shared
  // preference, so the caller can tell "no choice for this scope" from a general choice and must
  // ask again without a scope if it wants the latter.
  if (!scope.empty()) {
    auto text = co_await TokenStorage::getPref(scopedKey(keys, scope));
    co_return text ? TrackPreference::fromJsonString(*text) : std::nullopt;
  }
  auto text = co_await TokenStorage::getPref(keys.json);
  // Missing JSON and JSON that fromJsonString rejects are handled alike: both go on to the bare
  // language key, so a damaged entry does not hide a language that is still readable.
  if (auto p = text ? TrackPreference::fromJsonString(*text) : std::nullopt) co_return p;
  auto lang = co_await TokenStorage::getPref(keys.language);
  if (!lang || lang->empty()) co_return std::nullopt;
  // Only one field is filled from the bare key: "no" for subtitles sets disabled and leaves the
  // language empty, any other code is normalised into language. The result is not written back, so
  // this conversion repeats until a preference is saved.
  TrackPreference p;
  if (keys.noDisables && *lang == "no")
    p.disabled = true;
  else
    p.language = normalizeLanguage(*lang);
  co_return p;
}

// Saving for a scope also replaces the shared preference, so the latest choice in any scope
// becomes the general one, while other scopes keep their own entries. The writes are separate
// waits: if one fails, those before it remain stored and the later ones are not attempted.
QCoro::Task<void> saveTrackPreference(TrackPreferenceKeys keys, TrackPreference preference,
                                      std::string scope) {
  const auto json = preference.toJsonString();
  co_await TokenStorage::setPref(keys.json, json);
  if (!scope.empty()) co_await TokenStorage::setPref(scopedKey(keys, scope), json);
  // The bare key follows the JSON where it can. For subtitles, disabled wins over any language. A
  // preference with neither a language nor an applicable disabled state leaves the old bare
  // language in place; readTrackPreference consults that key only when the shared JSON gives
  // nothing.
  if (keys.noDisables && preference.disabled)
    co_await TokenStorage::setPref(keys.language, "no");
  else if (preference.language && !preference.language->empty())
    co_await TokenStorage::setPref(keys.language, *preference.language);
}
// Type and id are both in the key because the same number may be used for a film and for a series:
// "movie" and 12 give "last_quality_movie_12".
std::string _lastWatchedQualityKey(const std::string& type, int64_t tmdbId) {
  return "last_quality_" + type + "_" + std::to_string(tmdbId);
}
std::string _lastWatchedVariantKey(const std::string& type, int64_t tmdbId) {
  return "last_variant_" + type + "_" + std::to_string(tmdbId);
}
// The profile comes first here but second in the public accessors. Both are strings, so the
// compiler does not notice swapped arguments; a swap would simply read and write other keys.
std::string _allVersionsSourceKey(const std::string& profileId, const std::string& contentKey) {
  return "all_versions_" + profileId + "_" + contentKey;
}
std::string _recentSearchesKey(const std::string& scope) { return "recent_searches_" + scope; }
std::string _catalogueSectionsKey(const std::string& type) {
  return "catalogue_section_order_" + type;
}
std::string _hiddenCatalogueSectionsKey(const std::string& type) {
  return "hidden_catalogue_sections_" + type;
}
std::string _stremioCatalogOrderKey(const std::string& type) {
  return "stremio_catalog_order_" + type;
}
std::string _hiddenStremioCatalogsKey(const std::string& type) {
  return "hidden_stremio_catalogs_" + type;
}

// The accepted percentages. 0 is in the list and is also what any other value becomes on reading
// and on saving.
constexpr std::array kTriggerPercents = {0, 90, 95, 96, 97, 98, 99};
// 10 serves as the fallback in getArrowSeekSeconds, so it should stay in this list if the steps
// are changed.
constexpr std::array kArrowSeekSeconds = {10, 20, 30, 60};

// The list parameter is generic because each std::array length is a distinct type, and the two
// lists above differ in length.
bool isOneOf(int v, const auto& allowed) {
  return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

}  // namespace

// ---- appearance

QCoro::Task<OptText> TokenStorage::getThemeMode(std::optional<std::string> profileId) {
  // Returned as stored, with no check against known modes; null means that nothing was chosen, and
  // the caller decides what applies then.
  co_return co_await readFor(std::move(profileId), "theme_mode");
}
QCoro::Task<void> TokenStorage::saveThemeMode(std::string value,
                                              std::optional<std::string> profileId) {
  co_await writeFor(std::move(profileId), "theme_mode", std::move(value));
}
QCoro::Task<OptText> TokenStorage::getVisualTheme(std::optional<std::string> profileId) {
  co_return co_await readFor(std::move(profileId), "visual_theme");
}
QCoro::Task<void> TokenStorage::saveVisualTheme(std::string value,
                                                std::optional<std::string> profileId) {
  co_await writeFor(std::move(profileId), "visual_theme", std::move(value));
}
QCoro::Task<double> TokenStorage::getCardScale(std::optional<std::string> profileId) {
  auto scale = parseNumber(co_await readFor(std::move(profileId), "card_scale"));
  // Limits apply on reading, so any stored number ends up usable: "2.00" gives 1.3, "0.20" gives
  // 0.5, and missing or unreadable text gives 1.0.
  co_return scale ? std::clamp(*scale, 0.5, 1.3) : 1.0;
}
QCoro::Task<void> TokenStorage::saveCardScale(double scale, std::optional<std::string> profileId) {
  // The value is stored without clamping: 1.5 is kept as "1.50" and read back as 1.3. Widening the
  // range in getCardScale would thus bring such stored values into effect.
  co_await writeFor(std::move(profileId), "card_scale", twoDecimals(scale));
}
QCoro::Task<bool> TokenStorage::getFloatingNavbar(std::optional<std::string> profileId) {
  auto v = co_await readFor(std::move(profileId), "floating_navbar");
  // On by default for a missing or empty value, but not the same as trueUnlessFalse: any other
  // unknown text, such as "yes", reads as off here.
  co_return !v || v->empty() || *v == "true";
}
QCoro::Task<void> TokenStorage::saveFloatingNavbar(bool enabled,
                                                   std::optional<std::string> profileId) {
  co_await writeFor(std::move(profileId), "floating_navbar", boolText(enabled));
}
QCoro::Task<std::optional<double>> TokenStorage::getInterfaceScale() {
  // Unlike the card scale, this has neither a default nor a range. Null tells the caller that no
  // scale is set, and limiting the number is left to the caller.
  co_return parseNumber(co_await getPref("interface_scale"));
}
QCoro::Task<void> TokenStorage::saveInterfaceScale(double scale) {
  co_await setPref("interface_scale", twoDecimals(scale));
}
// For callers that cannot wait: it reads the store directly and synchronously under the bare key.
// Without an installed store it returns null, so it can be called before configure.
std::optional<double> TokenStorage::cachedInterfaceScale() {
  const auto& store = state().platform.store;
  if (!store) return std::nullopt;
  return parseNumber(store->get("interface_scale"));
}
// Goes to the store itself and not through getPref, so the language always sits under the bare
// key, whichever profile is active. saveAppLocale must use the same route.
QCoro::Task<OptText> TokenStorage::getAppLocale() { co_return sharedPrefs().get("app_locale"); }
// Null removes the choice. A store failure derived from std::exception is turned into false,
// unlike the other savers here, which let it reach the awaiting caller; the result therefore has
// to be checked.
QCoro::Task<bool> TokenStorage::saveAppLocale(OptText code) {
  try {
    if (code)
      co_await sharedPrefs().set("app_locale", *code);
    else
      co_await sharedPrefs().remove("app_locale");
    co_return true;
  } catch (const std::exception&) {
    co_return false;
  }
}

// ---- playback and tracks

QCoro::Task<std::optional<TrackPreference>> TokenStorage::getAudioPreference(std::string scope) {
  co_return co_await readTrackPreference(kAudioKeys, std::move(scope));
}

QCoro::Task<std::optional<TrackPreference>> TokenStorage::getSubtitlePreference(std::string scope) {
  co_return co_await readTrackPreference(kSubtitleKeys, std::move(scope));
}

QCoro::Task<void> TokenStorage::saveAudioPreference(TrackPreference preference, std::string scope) {
  co_await saveTrackPreference(kAudioKeys, std::move(preference), std::move(scope));
}

QCoro::Task<void> TokenStorage::saveSubtitlePreference(TrackPreference preference,
                                                       std::string scope) {
  co_await saveTrackPreference(kSubtitleKeys, std::move(preference), std::move(scope));
}

QCoro::Task<std::string> TokenStorage::getDefaultAudioLanguage() {
  // "auto" replaces only a missing value. A stored empty text is returned as it is.
  co_return (co_await getPref("default_audio_language")).value_or("auto");
}
QCoro::Task<void> TokenStorage::saveDefaultAudioLanguage(std::string code) {
  co_await setPref("default_audio_language", std::move(code));
}
QCoro::Task<std::string> TokenStorage::getDefaultSubtitleLanguage() {
  co_return (co_await getPref("default_subtitle_language")).value_or("auto");
}
QCoro::Task<void> TokenStorage::saveDefaultSubtitleLanguage(std::string code) {
  co_await setPref("default_subtitle_language", std::move(code));
}
QCoro::Task<OptText> TokenStorage::getPreferredQuality() {
  co_return co_await getPref("preferred_quality");
}
// Only null removes the key. An empty label is stored as an empty text, which is where this
// differs from saveOrRemove.
QCoro::Task<void> TokenStorage::savePreferredQuality(OptText label) {
  if (label)
    co_await setPref("preferred_quality", *label);
  else
    co_await removePref("preferred_quality");
}
QCoro::Task<OptText> TokenStorage::getBufferLevel() { co_return co_await getPref("buffer_level"); }
QCoro::Task<void> TokenStorage::saveBufferLevel(std::string name) {
  co_await setPref("buffer_level", std::move(name));
}
// A getter that may write. The first read without a live level copies the general one, after which
// the two are independent: with "high" stored generally, this stores and returns "high", and a
// later change of the general level to "low" leaves live at "high". With neither set it returns
// null and writes nothing. If the copy fails, the read fails too.
QCoro::Task<OptText> TokenStorage::getLiveBufferLevel() {
  if (auto live = co_await getPref("live_buffer_level")) co_return live;
  auto level = co_await getPref("buffer_level");
  if (level) co_await setPref("live_buffer_level", *level);
  co_return level;
}
QCoro::Task<void> TokenStorage::saveLiveBufferLevel(std::string name) {
  co_await setPref("live_buffer_level", std::move(name));
}
// Asking for live playback goes through getLiveBufferLevel and so can trigger its one-time copy;
// asking for other playback only reads.
QCoro::Task<OptText> TokenStorage::getBufferLevelFor(bool isLive) {
  if (isLive) co_return co_await getLiveBufferLevel();
  co_return co_await getBufferLevel();
}
QCoro::Task<OptText> TokenStorage::getSubtitleStyle() {
  co_return co_await getPref("subtitle_style_v1");
}
QCoro::Task<void> TokenStorage::saveSubtitleStyle(std::string text) {
  co_await setPref("subtitle_style_v1", std::move(text));
}
QCoro::Task<int> TokenStorage::getNextEpisodeTriggerPercent() {
  auto v = parseInt(co_await getPref("next_episode_trigger_percent"));
  // The list is checked again on reading because text can also reach this key through the general
  // setPref. "95" gives 95; "94", "abc" and a missing value give 0.
  co_return v&& isOneOf(*v, kTriggerPercents) ? *v : 0;
}
QCoro::Task<void> TokenStorage::saveNextEpisodeTriggerPercent(int percent) {
  // An unlisted percentage is stored as "0", not moved to the nearest step: 94 becomes 0, not 95.
  co_await setPref("next_episode_trigger_percent",
                   std::to_string(isOneOf(percent, kTriggerPercents) ? percent : 0));
}
QCoro::Task<int> TokenStorage::getArrowSeekSeconds() {
  auto v = parseInt(co_await getPref("arrow_seek_seconds"));
  // "30" gives 30, while "15", unreadable text and a missing value all give 10.
  co_return v&& isOneOf(*v, kArrowSeekSeconds) ? *v : 10;
}
QCoro::Task<bool> TokenStorage::getEpisodeSpoilerProtection() {
  co_return falseUnlessTrue(co_await getPref("episode_spoiler_protection"));
}
QCoro::Task<void> TokenStorage::saveEpisodeSpoilerProtection(bool enabled) {
  co_await setPref("episode_spoiler_protection", boolText(enabled));
}
QCoro::Task<PlaybackEngine> TokenStorage::getPlaybackEngine(PlaybackContentType contentType) {
  auto v = co_await getPref(engineKey(contentType));
  // Only the exact text "mpv" selects that engine, so a missing or unknown name falls back to
  // exoPlayer and reading cannot fail on it.
  co_return v == "mpv" ? PlaybackEngine::mpv : PlaybackEngine::exoPlayer;
}
QCoro::Task<void> TokenStorage::savePlaybackEngine(PlaybackContentType contentType,
                                                   PlaybackEngine engine) {
  co_await setPref(engineKey(contentType), engine == PlaybackEngine::mpv ? "mpv" : "exoPlayer");
}

// Each use defines a getter and a saver whose names are pasted from Name: LiveAutoMerge yields
// getLiveAutoMerge and saveLiveAutoMerge. Both must already be declared in the class. Sharing one
// key argument keeps the pair from drifting apart.
#define OMBRIX_FLAG(Name, key, reader)                                                     \
  QCoro::Task<bool> TokenStorage::get##Name() { co_return reader(co_await getPref(key)); } \
  QCoro::Task<void> TokenStorage::save##Name(bool enabled) {                               \
    co_await setPref(key, boolText(enabled));                                              \
  }
// The third argument is the default: falseUnlessTrue means off until switched on, trueUnlessFalse
// means on until switched off. Swapping it changes behaviour for everyone who has never saved that
// flag, since nothing is stored for them.
OMBRIX_FLAG(PlaybackFallback, "playback_engine_fallback", falseUnlessTrue)
OMBRIX_FLAG(AutoQualitySwitch, "auto_quality_switch", falseUnlessTrue)
OMBRIX_FLAG(AutoSourceSwitch, "auto_source_switch", falseUnlessTrue)
OMBRIX_FLAG(AllowMultiScreen, "allow_multi_screen", trueUnlessFalse)
OMBRIX_FLAG(MiniPlayerEnabled, "mini_player_enabled", falseUnlessTrue)
OMBRIX_FLAG(ExternalUseDetection, "external_use_detection", falseUnlessTrue)
OMBRIX_FLAG(SeparateLiveChannels, "live_show_separate_channels", falseUnlessTrue)
OMBRIX_FLAG(LiveAutoMerge, "live_auto_merge", trueUnlessFalse)
#undef OMBRIX_FLAG

QCoro::Task<OptText> TokenStorage::getLastWatchedQualityForTmdb(int64_t tmdbId,
                                                                std::string contentType) {
  co_return co_await getPref(_lastWatchedQualityKey(contentType, tmdbId));
}
QCoro::Task<void> TokenStorage::saveLastWatchedQualityForTmdb(int64_t tmdbId,
                                                              std::string contentType,
                                                              std::string label) {
  // An empty label deletes the remembered quality, because saveOrRemove treats it as none.
  co_await saveOrRemove(_lastWatchedQualityKey(contentType, tmdbId), std::move(label));
}
QCoro::Task<OptText> TokenStorage::getLastWatchedVariantForTmdb(int64_t tmdbId,
                                                                std::string contentType) {
  co_return co_await getPref(_lastWatchedVariantKey(contentType, tmdbId));
}
QCoro::Task<void> TokenStorage::saveLastWatchedVariantForTmdb(int64_t tmdbId,
                                                              std::string contentType,
                                                              std::string channelId) {
  co_await saveOrRemove(_lastWatchedVariantKey(contentType, tmdbId), std::move(channelId));
}
QCoro::Task<OptText> TokenStorage::getAllVersionsSourceForContent(std::string contentKey,
                                                                  std::string profileId) {
  co_return co_await getPref(_allVersionsSourceKey(profileId, contentKey));
}
QCoro::Task<void> TokenStorage::saveAllVersionsSourceForContent(std::string contentKey,
                                                                std::string profileId,
                                                                OptText sourceId) {
  // Null and empty both forget the remembered source. Note the argument order of the key builder,
  // profile first.
  co_await saveOrRemove(_allVersionsSourceKey(profileId, contentKey), std::move(sourceId));
}
QCoro::Task<OptText> TokenStorage::getDownloadLocation() {
  co_return co_await getPref("download_location");
}
QCoro::Task<void> TokenStorage::saveDownloadLocation(std::string path) {
  co_await setPref("download_location", std::move(path));
}

// ---- live TV

QCoro::Task<OptText> TokenStorage::getLiveDisplayMode() {
  co_return co_await getPref("live_display_mode");
}
QCoro::Task<void> TokenStorage::saveLiveDisplayMode(std::string name) {
  co_await setPref("live_display_mode", std::move(name));
}
QCoro::Task<OptText> TokenStorage::getLiveStreamFormat() {
  co_return co_await getPref("live_stream_format");
}
QCoro::Task<void> TokenStorage::saveLiveStreamFormat(std::string text) {
  co_await setPref("live_stream_format", std::move(text));
}
QCoro::Task<std::optional<LiveQualityPreference>> TokenStorage::getLiveQualityPreference(
    std::string groupKey) {
  // Splits at the first bar only: "1080p|src|7" gives quality "1080p" and source "src|7". Text
  // without a bar is taken as a quality with an empty source, and empty text counts as no
  // preference.
  auto v = co_await getPref("live_quality_" + groupKey);
  if (!v || v->empty()) co_return std::nullopt;
  const auto bar = v->find('|');
  if (bar == std::string::npos) co_return LiveQualityPreference{*v, ""};
  co_return LiveQualityPreference{v->substr(0, bar), v->substr(bar + 1)};
}
QCoro::Task<void> TokenStorage::saveLiveQualityPreference(std::string groupKey, std::string quality,
                                                          std::string sourceId) {
  // The bar is written even when the source is empty, as in "1080p|". Since reading splits at the
  // first bar, the quality itself must not contain one; the source id may.
  co_await setPref("live_quality_" + groupKey, quality + "|" + sourceId);
}

// ---- home, catalogue and menus (opaque texts of their screens)

#define OMBRIX_TEXT(Get, Save, key)                                             \
  QCoro::Task<OptText> TokenStorage::Get() { co_return co_await getPref(key); } \
  QCoro::Task<void> TokenStorage::Save(std::string text) { co_await setPref(key, std::move(text)); }
// These texts are neither parsed nor checked here, so the getter returns just what was saved,
// including an empty text, and null when the key is missing.
OMBRIX_TEXT(getHomeSections, saveHomeSections, "home_section_order")
OMBRIX_TEXT(getHiddenHomeSections, saveHiddenHomeSections, "hidden_home_sections")
OMBRIX_TEXT(getHomeCardStyles, saveHomeCardStyles, "home_section_card_styles_v1")
OMBRIX_TEXT(getHomeFeaturedSection, saveHomeFeaturedSection, "home_featured_section_v1")
OMBRIX_TEXT(getPlatformOrder, savePlatformOrder, "platform_slider_order")
OMBRIX_TEXT(getHiddenPlatforms, saveHiddenPlatforms, "platform_slider_hidden")
OMBRIX_TEXT(getMenuCustomization, saveMenuCustomization, "menu_customization")
#undef OMBRIX_TEXT

#define OMBRIX_TYPED_TEXT(Get, Save, builder)                                       \
  QCoro::Task<OptText> TokenStorage::Get(std::string contentType) {                 \
    co_return co_await getPref(builder(contentType));                               \
  }                                                                                 \
  QCoro::Task<void> TokenStorage::Save(std::string contentType, std::string text) { \
    co_await setPref(builder(contentType), std::move(text));                        \
  }
OMBRIX_TYPED_TEXT(getCatalogueSections, saveCatalogueSections, _catalogueSectionsKey)
OMBRIX_TYPED_TEXT(getHiddenCatalogueSections, saveHiddenCatalogueSections,
                  _hiddenCatalogueSectionsKey)
OMBRIX_TYPED_TEXT(getStremioCatalogOrder, saveStremioCatalogOrder, _stremioCatalogOrderKey)
OMBRIX_TYPED_TEXT(getHiddenStremioCatalogs, saveHiddenStremioCatalogs, _hiddenStremioCatalogsKey)
#undef OMBRIX_TYPED_TEXT

QCoro::Task<void> TokenStorage::seedLegacyMenu(std::string profileId, OptText legacyValue) {
  // Nothing to carry over, so the call ends before it touches the store.
  if (!legacyValue) co_return;
  // Both preparations are awaited before any check, so the marker, the claimant and the menu key
  // are read in the state those steps leave behind.
  co_await migrateIfNeeded();
  co_await initializeProfilePreferences(profileId);
  auto& store = sharedPrefs();
  // A set marker for this profile ends the call, so the old menu is not put in beside values that
  // arrived from the server.
  if (readBool(str(keys::kRemoteHydratedPrefix) + profileId) == true) co_return;
  // Only the one profile recorded as claimant receives the old menu. A missing record is an empty
  // optional, which differs from any id, so then no profile gets it.
  if (store.get(str(keys::kLegacyClaimant)) != profileId) co_return;
  const auto key = profilePrefKey(profileId, str(keys::kMenuCustomization));
  // Presence decides, not content: even an empty saved menu is kept. This also makes a repeated
  // call harmless, since the first one leaves the key in place.
  if (store.contains(key)) co_return;
  // Writes the full profile key straight to the store. This function does not call
  // recordPreferenceChange, so the seeded menu is not queued here as a change made by the user.
  co_await store.set(key, *legacyValue);
}

// ---- search

QCoro::Task<bool> TokenStorage::getVoiceSearchAutoStart() {
  // On unless "false" is stored, so it is active before any choice has been made.
  co_return trueUnlessFalse(co_await getPref("voice_search_auto_start"));
}
QCoro::Task<std::vector<std::string>> TokenStorage::getRecentSearches(std::string scope) {
  auto text = co_await getPref(_recentSearchesKey(scope));
  std::vector<std::string> out;
  if (!text || text->empty()) co_return out;
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // check turns into an empty list. Damaged history thus costs the user the list, not the search
  // screen.
  auto json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_array()) co_return out;
  // Entries that are not strings are skipped one by one: ["a",3,"b"] gives "a" and "b".
  for (const auto& item : json)
    if (item.is_string()) out.push_back(item.get<std::string>());
  co_return out;
}
QCoro::Task<void> TokenStorage::saveRecentSearches(std::string scope,
                                                   std::vector<std::string> terms) {
  // Keeps the first ten, so the caller must put the terms worth keeping at the front; of twelve,
  // the last two are dropped. The list replaces the stored one whole, with no merging or removal
  // of duplicates.
  if (terms.size() > 10) terms.resize(10);
  // dump throws on text that is not valid UTF-8. That happens before setPref is called, so the
  // awaiting call fails and the earlier list stays.
  co_await setPref(_recentSearchesKey(scope), nlohmann::json(terms).dump());
}
QCoro::Task<void> TokenStorage::clearRecentSearches(std::string scope) {
  co_await removePref(_recentSearchesKey(scope));
}

// ---- profiles, account and application

QCoro::Task<OptText> TokenStorage::getDefaultProfile() {
  co_return co_await getPref("default_profile_id");
}
QCoro::Task<void> TokenStorage::saveDefaultProfile(std::string id) {
  co_await setPref("default_profile_id", std::move(id));
}
// Deletes the key, so getDefaultProfile returns null afterwards and not an empty id.
QCoro::Task<void> TokenStorage::clearDefaultProfile() { co_await removePref("default_profile_id"); }
QCoro::Task<OptText> TokenStorage::getLastUsedProfile() {
  co_return co_await getPref("last_used_profile_id");
}
// Separate from the default profile: saving either leaves the other alone. Neither saver activates
// a profile; that is the job of selectPreferenceProfile.
QCoro::Task<void> TokenStorage::saveLastUsedProfile(std::string id) {
  co_await setPref("last_used_profile_id", std::move(id));
}
QCoro::Task<void> TokenStorage::clearLastUsedProfile() {
  co_await removePref("last_used_profile_id");
}
QCoro::Task<void> TokenStorage::clearLastRoute() { co_await removePref("last_route"); }

}  // namespace ombrix
