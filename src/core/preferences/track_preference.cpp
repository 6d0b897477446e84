/*
 * Remembers a chosen audio or subtitle track as a preference and finds the closest match in
 * another list of tracks. Language codes are normalised and titles cut into tokens on both sides,
 * so scoring compares like with like. An equal language gives 100 points and each shared title
 * token 5, while a conflicting language rules the track out. The highest score above zero wins.
 * Preferences are also written to and read from JSON, where the string reader turns unusable text
 * into no preference.
 */
#include "core/preferences/track_preference.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "base/errors/errors.h"

namespace ombrix {

namespace {

// Tracks with these ids are passed over by findBest whatever they would score.
constexpr const char* kNoTrackIds[] = {"auto", "no"};

bool isPseudoTrack(const std::string& id) {
  return std::find(std::begin(kNoTrackIds), std::end(kNoTrackIds), id) != std::end(kNoTrackIds);
}

// The base letter of the accented letters titles commonly carry; 0 for any
// other code point.
char baseLetter(char32_t c) {
  // Lists lower-case letters only, so the caller has to lower-case the code point first.
  switch (c) {
    case U'à':
    case U'á':
    case U'â':
    case U'ä':
    case U'ã':
    case U'å':
      return 'a';
    case U'ç':
      return 'c';
    case U'è':
    case U'é':
    case U'ê':
    case U'ë':
      return 'e';
    case U'ì':
    case U'í':
    case U'î':
    case U'ï':
      return 'i';
    case U'ò':
    case U'ó':
    case U'ô':
    case U'ö':
    case U'õ':
      return 'o';
    case U'ù':
    case U'ú':
    case U'û':
    case U'ü':
      return 'u';
    case U'ñ':
      return 'n';
    case U'ý':
    case U'ÿ':
      return 'y';
    default:
      return 0;
  }
}

// Lower-cases ASCII and the accented Latin-1 capitals, strips the accents
// above and replaces every other non-ASCII code point by a space (none of
// them can be part of a token).
std::string foldForTokens(std::string_view text) {
  // Each code point or broken byte adds one output byte, so the result is never longer than the
  // input.
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(std::tolower(b)));
      ++i;
      continue;
    }
    // Decode one UTF-8 sequence; a broken one counts as one unknown byte.
    char32_t cp = 0;
    size_t len = 0;
    // The lead byte gives the length and the first bits. For é (C3 A9) that is length 2 and 0x03;
    // the next byte adds 0x29, which makes 0xE9. A stray continuation byte matches no case and
    // leaves the length at 0.
    if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      len = 4;
    }
    // The length is checked before the loop, which therefore never reads past the end of the text.
    bool ok = len > 0 && i + len <= text.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto cb = static_cast<unsigned char>(text[i + k]);
      if ((cb & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cb & 0x3F);
    }
    if (!ok) {
      out.push_back(' ');
      // Moves on by one byte only, so a valid character right after a broken lead byte is still
      // read.
      ++i;
      continue;
    }
    // Latin-1 capitals À..Þ (but ×) lower-case by adding 0x20.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) cp += 0x20;
    // Its lower-case form lies in Latin-1 but the capital does not, so adding 0x20 cannot cover
    // it.
    if (cp == 0x178) cp = 0xFF;  // Ÿ
    const char base = baseLetter(cp);
    // The space splits the word: "Bjørn" becomes "bj rn" and later yields the tokens "bj" and
    // "rn".
    out.push_back(base ? base : ' ');
    i += len;
  }
  return out;
}

bool isTokenChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Words too general to tell tracks apart. "forced" must stay out of this list, because
// hasForcedToken looks for it among the remaining tokens.
const std::vector<std::string>& stopWords() {
  static const std::vector<std::string> words = {
      "audio", "subtitle", "subtitles", "sub", "subs", "track", "language",
      "lang",  "default",  "auto",      "the", "and",  "for",   "of"};
  return words;
}

// Gives 0 when either side has no language, so the title can still decide, and -1 when the two
// differ. Both codes must already be normalised, or "eng" and "en" would conflict.
int scoreLanguageBase(const std::optional<std::string>& preferred,
                      const std::optional<std::string>& trackLanguage) {
  if (!preferred) return 0;
  if (!trackLanguage) return 0;
  return *preferred == *trackLanguage ? 100 : -1;
}

// Preferred "commentary" and "5.1" against a track with "english" and "5.1" gives 5. Language
// outweighs the title until 20 tokens are shared.
int scoreTitleOverlapTokens(const std::vector<std::string>& preferred,
                            const std::vector<std::string>& track) {
  if (preferred.empty() || track.empty()) return 0;
  int score = 0;
  for (const auto& token : preferred) {
    if (std::find(track.begin(), track.end(), token) != track.end()) score += 5;
  }
  return score;
}

template <typename Track, typename Score>
std::optional<Track> findBest(const std::vector<Track>& tracks, Score score) {
  std::optional<Track> best;
  // Starting at 0 means a track that scores 0 or -1 is not chosen, so the result can be empty.
  int bestScore = 0;
  for (const auto& track : tracks) {
    if (isPseudoTrack(track.id)) continue;
    const int s = score(track);
    // The strict comparison lets the earlier track win a tie.
    if (s > bestScore) {
      bestScore = s;
      best = track;
    }
  }
  return best;
}

// A missing field and a null one both mean no value; any other type than text throws, which
// fromJsonString turns into no preference.
std::optional<std::string> optionalText(const nlohmann::json& json, const char* name) {
  auto it = json.find(name);
  if (it == json.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw TypeError(std::string("\"") + name + "\" is not a text");
  return it->get<std::string>();
}

}  // namespace

// A disabled preference scores every track -1, so the searches find nothing.
TrackPreference TrackPreference::disabledPreference() {
  TrackPreference p;
  p.disabled = true;
  return p;
}

TrackPreference TrackPreference::fromAudioTrack(const UnifiedAudioTrack& track) {
  TrackPreference p;
  p.language = normalizeLanguage(track.language);
  p.title = track.title;
  p.titleTokens = tokenizeTitle(track.title);
  return p;
}

TrackPreference TrackPreference::fromSubtitleTrack(const UnifiedSubtitleTrack& track) {
  TrackPreference p;
  p.language = normalizeLanguage(track.language);
  p.title = track.title;
  p.titleTokens = tokenizeTitle(track.title);
  // Reads the tokens, so they have to be filled in first.
  p.forced = hasForcedToken(p.titleTokens);
  return p;
}

TrackPreference TrackPreference::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) throw TypeError("a track preference is not an object");
  TrackPreference p;
  auto isTrue = [&](const char* name) {
    auto it = json.find(name);
    // Anything but a JSON true counts as false, even the text "true".
    return it != json.end() && it->is_boolean() && it->get<bool>();
  };
  p.disabled = isTrue("disabled");
  p.forced = isTrue("forced");
  p.language = normalizeLanguage(optionalText(json, "language"));
  p.title = optionalText(json, "title");
  p.codec = optionalText(json, "codec");
  if (auto it = json.find("titleTokens"); it != json.end() && !it->is_null()) {
    if (!it->is_array()) throw TypeError("\"titleTokens\" is not a list");
    for (const auto& token : *it) {
      // Entries that are not text are skipped instead of failing the whole preference.
      if (token.is_string()) p.titleTokens.push_back(token.get<std::string>());
    }
  }
  // Without usable stored tokens, they are made again from the title.
  if (p.titleTokens.empty() && p.title) p.titleTokens = tokenizeTitle(p.title);
  if (auto it = json.find("channelCount"); it != json.end() && !it->is_null()) {
    if (!it->is_number()) throw TypeError("\"channelCount\" is not a number");
    const double value = it->get<double>();
    // Checked before the cast, since converting a double outside the range of int is undefined. A
    // value such as 5.9 passes and is cut to 5.
    if (!std::isfinite(value) || std::abs(value) > 1e9) {
      throw TypeError("\"channelCount\" is out of range");
    }
    p.channelCount = static_cast<int>(std::trunc(value));
  }
  // Can only switch the flag on: a stored false gives way to a "forced" token.
  if (hasForcedToken(p.titleTokens)) p.forced = true;
  return p;
}

// Writes only what is set, so an empty preference becomes {}. fromJson reads the missing fields
// back as unset.
nlohmann::ordered_json TrackPreference::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  if (disabled) json["disabled"] = true;
  if (forced) json["forced"] = true;
  if (language) json["language"] = *language;
  if (title) json["title"] = *title;
  if (!titleTokens.empty()) json["titleTokens"] = titleTokens;
  if (channelCount) json["channelCount"] = *channelCount;
  if (codec) json["codec"] = *codec;
  return json;
}

std::optional<TrackPreference> TrackPreference::fromJsonString(
    std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  // With exceptions off, malformed text comes back as a discarded value, which the next test
  // catches.
  auto json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  try {
    return fromJson(json);
  } catch (const TypeError&) {
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

std::string TrackPreference::toJsonString() const { return toJson().dump(); }

int TrackPreference::scoreSubtitle(const UnifiedSubtitleTrack& track) const {
  if (disabled) return -1;
  const auto tokens = tokenizeTitle(track.title);
  // Works both ways: a forced track never matches an ordinary preference, nor an ordinary track a
  // forced one.
  if (hasForcedToken(tokens) != forced) return -1;
  const int base = scoreLanguageBase(language, normalizeLanguage(track.language));
  if (base < 0) return -1;
  // For a forced preference, an equal language and the one shared token "forced" give 100 + 5 + 2
  // = 107. The extra 2 also lifts a match without language or shared tokens above zero, so
  // findBest can pick it.
  return base + scoreTitleOverlapTokens(titleTokens, tokens) + (forced ? 2 : 0);
}

// The forced flag plays no part here. An English preference with "surround" and "5.1" scores an
// English "Surround 7.1" track 105.
int TrackPreference::scoreAudio(const UnifiedAudioTrack& track) const {
  if (disabled) return -1;
  const int base = scoreLanguageBase(language, normalizeLanguage(track.language));
  if (base < 0) return -1;
  return base + scoreTitleOverlapTokens(titleTokens, tokenizeTitle(track.title));
}

std::optional<UnifiedAudioTrack> TrackPreference::findBestAudio(
    const std::vector<UnifiedAudioTrack>& tracks) const {
  return findBest(tracks, [this](const UnifiedAudioTrack& t) { return scoreAudio(t); });
}

std::optional<UnifiedSubtitleTrack> TrackPreference::findBestSubtitle(
    const std::vector<UnifiedSubtitleTrack>& tracks) const {
  return findBest(tracks, [this](const UnifiedSubtitleTrack& t) { return scoreSubtitle(t); });
}

// " ENG " and "en-US" both become "en". A three-letter code missing from the table is returned as
// it is, so it still equals itself.
std::optional<std::string> normalizeLanguage(std::optional<std::string_view> code) {
  static const std::unordered_map<std::string, std::string> kThreeToTwo = {
      {"eng", "en"}, {"fre", "fr"}, {"fra", "fr"}, {"spa", "es"}, {"ger", "de"}, {"deu", "de"},
      {"ita", "it"}, {"por", "pt"}, {"rus", "ru"}, {"jpn", "ja"}, {"kor", "ko"}, {"chi", "zh"},
      {"zho", "zh"}, {"ara", "ar"}, {"dut", "nl"}, {"nld", "nl"}, {"pol", "pl"}, {"tur", "tr"},
      {"swe", "sv"}, {"dan", "da"}, {"nor", "no"}, {"nob", "no"}, {"nno", "no"}, {"fin", "fi"},
      {"cze", "cs"}, {"ces", "cs"}, {"gre", "el"}, {"ell", "el"}, {"heb", "he"}, {"hin", "hi"},
      {"tha", "th"}, {"vie", "vi"}, {"ind", "id"}, {"ron", "ro"}, {"rum", "ro"}, {"hun", "hu"},
      {"ukr", "uk"}, {"bul", "bg"}, {"cat", "ca"},
  };
  if (!code) return std::nullopt;
  const std::string_view whitespace = " \t\r\n\f\v";
  const auto first = code->find_first_not_of(whitespace);
  if (first == std::string_view::npos) return std::nullopt;
  const auto last = code->find_last_not_of(whitespace);
  std::string c(code->substr(first, last - first + 1));
  std::transform(c.begin(), c.end(), c.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  // These codes name no single language, so they count as unknown and score 0 instead of
  // conflicting with the preference.
  if (c == "und" || c == "undetermined" || c == "mul") return std::nullopt;
  // Cut before the length test, so that "eng-US" is looked up as "eng".
  if (auto cut = c.find_first_of("-_"); cut != std::string::npos) c.resize(cut);
  if (c.size() == 3) {
    if (auto it = kThreeToTwo.find(c); it != kThreeToTwo.end()) return it->second;
  }
  return c;
}

// Returns the distinct tokens in order of first appearance: "English 5.1 (Forced) Track" gives
// "english", "5.1" and "forced".
std::vector<std::string> tokenizeTitle(std::optional<std::string_view> title) {
  std::vector<std::string> tokens;
  if (!title) return tokens;
  const std::string folded = foldForTokens(*title);
  const auto& stops = stopWords();
  size_t i = 0;
  while (i < folded.size()) {
    if (!isTokenChar(folded[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < folded.size() && isTokenChar(folded[end])) ++end;
    // An optional ".<digits>" belongs to the token ("5.1").
    if (end + 1 < folded.size() && folded[end] == '.' && isDigit(folded[end + 1])) {
      // The dot is taken only with a digit after it, so "Dolby." gives "dolby" while "Vol.2" stays
      // one token.
      end += 1;
      while (end < folded.size() && isDigit(folded[end])) ++end;
    }
    std::string token = folded.substr(i, end - i);
    i = end;
    // Tested after the decimal part was added, so "5.1" stays while a lone "5" is dropped.
    if (token.size() < 2) continue;
    if (std::find(stops.begin(), stops.end(), token) != stops.end()) continue;
    // Keeps a word repeated in the title from earning its 5 points twice.
    if (std::find(tokens.begin(), tokens.end(), token) != tokens.end()) continue;
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// Compares whole lower-case tokens, as tokenizeTitle makes them, so "reinforced" does not count.
bool hasForcedToken(const std::vector<std::string>& tokens) {
  for (const auto& token : tokens) {
    if (token == "forced" || token == "force" || token == "forces") return true;
  }
  return false;
}

}  // namespace ombrix
