/*
 * Turns raw playlist names and group titles into display titles, content types, quality labels,
 * years and season and episode numbers. Titles and years have two routes: names with plain ASCII
 * spacing go through scanners that narrow a string view, and names with other Unicode spaces go
 * through the regular expressions defined first. The two routes take their steps in the same
 * order, because most patterns are anchored and can match only once the text before or after them
 * is gone. Type and quality detection work on bytes and keep per-thread scratch state between
 * calls, so threads do not share it.
 */
#include "core/sources/m3u/m3u_parser.h"

#include <QRegularExpression>
#include <QString>
#include <charconv>

#include "core/sources/m3u/m3u_name_scanner.h"
#include "core/text/ecma_regex.h"
#include "core/text/ecma_space.h"
#include "core/time/date_time.h"

namespace ombrix {

namespace {

// The tag words of quality, dynamic range, codec and release language.
#define OMBRIX_M3U_TAG_WORDS                                                                 \
  "FHD|UHD|2160p|1080p|720p|480p|4K|HD|SD|HQ|LQ|DV|HDR10\\+|HDR10|HDR|SDR|HEVC|X\\.?26[45]|" \
  "H\\.?26[45]|AV1|MULTI|VOSTFR|VOST|VFF|VF|VO|TRUEFRENCH"

// Matches a whole run of leading "|...|" groups with the spaces after them, so "|FR| |HD| Film"
// becomes "Film". The function-local static is compiled on the first call only, as in the
// accessors below.
const QRegularExpression& pipeTagRegex() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("^(\\|[^|]*\\|\\s*)+"));
  return re;
}

// Matches what is left of a tag with no opening pipe: one to six letters, digits or plus signs,
// then a pipe. "FR| Film" becomes "Film".
const QRegularExpression& pipeResidueRegex() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("^[A-Z0-9+]{1,6}\\|\\s*"), true);
  return re;
}

// White space is required on both sides of the dash, so "FR - Film" loses its prefix while a
// hyphenated title such as "X-RAY" is kept.
const QRegularExpression& dashPrefixRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("^[A-Z0-9][-A-Z0-9]{0,9}\\s+-\\s+"));
  return re;
}

// Takes out a whole bracket group, with the space before it, when a tag word stands in it: "Film
// [FR HD]" becomes "Film", while "(2019)" stays because it holds no tag word. The opening and
// closing brackets need not be of the same kind.
const QRegularExpression& bracketTagRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("\\s*[\\[\\{(]\\s*[^)\\]\\}]*\\b(?:" OMBRIX_M3U_TAG_WORDS
                               ")\\b[^)\\]\\}]*[\\]\\})]"),
                true);
  return re;
}

// The lookahead demands at least one tag word and nothing but tag words up to the end, without
// consuming them. In "Film 2019 FHD" only " 2019" is matched; "Film 2019" does not match, so a
// year that may be part of the title is left alone.
const QRegularExpression& bareYearBeforeTagsRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("\\s+\\b(19\\d{2}|20\\d{2})\\b(?=(?:\\s+\\b(?:" OMBRIX_M3U_TAG_WORDS
                               ")\\b\\+?)+\\s*$)"),
                true);
  return re;
}

// Each tag needs white space before it, so a name consisting only of "HD" is not emptied.
const QRegularExpression& trailingTagRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("(?:\\s+\\b(?:" OMBRIX_M3U_TAG_WORDS ")\\b\\+?)+\\s*$"), true);
  return re;
}

// Anchored to the very end, so it can match only after trailing tags have been removed: "Film (F)
// HD" must first become "Film (F)".
const QRegularExpression& trailingSingleLetterParenRegex() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("\\s+\\([A-Z]\\)$"));
  return re;
}

// The lazy first group stops at the earliest marker and needs at least one character, so a name
// starting with "S01E02" does not match there. "Show S01 E02" gives "Show", "01" and "02".
const QRegularExpression& seriesRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("^(.+?)\\s*S(\\d{1,2})\\s*E(\\d+)"), true);
  return re;
}

// Captures one quality word and at most one dynamic range word, at the end of the name: "News HD
// FHD" gives "FHD", since "HD" is not followed by the end.
const QRegularExpression& liveQualityRunRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("\\b((?:FHD|UHD|2160p|1080p|720p|480p|4K|HD|SD|HQ|LQ)\\+?"
                               "(?:\\s+(?:HDR10\\+|HDR10|HDR|DV|SDR))?)\\s*$"),
                true);
  return re;
}

const QRegularExpression& whiteSpaceRunRegex() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("\\s+"));
  return re;
}

#undef OMBRIX_M3U_TAG_WORDS

QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Bytes of non-ASCII UTF-8 characters are not word bytes, so an accented letter acts as a word
// boundary.
bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Changes only a to z, whatever the locale, so multi-byte UTF-8 sequences pass through intact.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Appends the upper-cased ASCII letters of `text` to `out`.
void appendUpperAscii(std::string& out, std::string_view text) {
  const size_t from = out.size();
  out.append(text);
  for (size_t i = from; i < out.size(); ++i) out[i] = upper(out[i]);
}

// Only `token` is folded; `upperWord` must already be in upper case.
bool equalsUpper(std::string_view token, std::string_view upperWord) {
  if (token.size() != upperWord.size()) return false;
  for (size_t i = 0; i < token.size(); ++i) {
    if (upper(token[i]) != upperWord[i]) return false;
  }
  return true;
}

// Accepts 1900 to 2099 by shape alone; whether the year is plausible is decided separately.
bool isYearToken(std::string_view token) {
  return token.size() == 4 && isDigit(token[2]) && isDigit(token[3]) &&
         ((token[0] == '1' && token[1] == '9') || (token[0] == '2' && token[1] == '0'));
}

// "S<1-2 digits><spaces>E<digit>" after at least one character, any case.
bool hasEpisodeMarker(std::string_view name) {
  // Starts at 1 so that at least one character stands before the S, as the series pattern also
  // requires.
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] != 'S' && name[i] != 's') continue;
    // Tries one season digit, then two. In "Show S01 E02" the one-digit try stops at "1", which is
    // not an E; the two-digit try skips the space and finds "E0".
    for (size_t digits = 1; digits <= 2; ++digits) {
      size_t j = i + 1;
      size_t k = 0;
      while (k < digits && j < name.size() && isDigit(name[j])) ++j, ++k;
      if (k != digits) break;
      while (size_t w = ecmaSpaceAt(name, j)) j += w;
      if (j + 1 < name.size() && (name[j] == 'E' || name[j] == 'e') && isDigit(name[j + 1])) {
        return true;
      }
    }
  }
  return false;
}

// The first "(19xx)" or "(20xx)".
std::optional<int64_t> yearInParentheses(std::string_view name) {
  for (size_t i = 0; i + 5 < name.size(); ++i) {
    if (name[i] == '(' && name[i + 5] == ')' && isYearToken(name.substr(i + 1, 4))) {
      return std::stoi(std::string(name.substr(i + 1, 4)));
    }
  }
  return std::nullopt;
}

// A cheap filter ahead of the costlier year search: it also accepts digits inside a longer number,
// so true means only that a year is possible.
bool hasYearDigits(std::string_view name) {
  for (size_t i = 0; i + 3 < name.size(); ++i) {
    if (isYearToken(name.substr(i, 4))) return true;
  }
  return false;
}

// Looks for substrings, not whole words, so a short word also matches inside a longer one.
bool containsAny(std::string_view text, std::initializer_list<std::string_view> words) {
  for (const auto w : words) {
    if (text.find(w) != std::string_view::npos) return true;
  }
  return false;
}

// True when `word` stands in `text` between non-word characters.
bool hasWord(std::string_view text, std::string_view word) {
  size_t from = 0;
  while ((from = text.find(word, from)) != std::string_view::npos) {
    const bool before = from == 0 || !isWordByte(text[from - 1]);
    const size_t after = from + word.size();
    if (before && (after == text.size() || !isWordByte(text[after]))) return true;
    // Moves on by one byte after a rejected hit: in "ADV DV" the match at 1 fails because of the
    // "A" before it, and the one at 4 is accepted.
    ++from;
  }
  return false;
}

// A whole decimal number, or 0 when it does not fit.
int64_t parseCount(const QString& digits) {
  const std::string text = digits.toStdString();
  int64_t value = 0;
  // The episode pattern sets no limit on the number of digits, so a value beyond the 64-bit range
  // can occur; it gives 0, as does empty text.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

}  // namespace

// Allows next year too, for titles announced ahead of release; the limit moves with the system
// clock.
bool M3uParser::plausibleReleaseYear(int year) { return year <= DateTime::systemNow().year() + 1; }

std::string M3uParser::cleanDisplayName(std::string_view name) {
  std::string scratch;
  // The view may point into the local `scratch`, so it has to be copied before returning.
  return std::string(cleanDisplayName(name, scratch));
}

// The result points into either `name` or `scratch`: it is valid only while both live and
// `scratch` is not written again, for example by the next call with the same buffer.
std::string_view M3uParser::cleanDisplayName(std::string_view name, std::string& scratch) {
  if (m3u_names::hasNonAsciiSpace(name)) {
    scratch = m3u_names::cleanDisplayNameByPatterns(name);
    return scratch;
  }
  using namespace m3u_names;
  // Every step narrows a view of `name`; only removing bracket groups and
  // writing a bare year as "(year)" build a new text, in `scratch`.
  std::string_view view = name;
  if (!view.empty() && view[0] == '|') view = stripPipeTags(view);
  view = trimAsciiSpace(view);
  if (view.find('|') != std::string_view::npos) view = stripPipeResidue(view);
  view = stripDashPrefix(view);
  if (view.find_first_of("[{(") != std::string_view::npos) view = removeBracketTags(view, scratch);
  const size_t run = trailingTagRunStart(view);
  if (const auto year = bareYearBeforeTags(view, run); year && plausibleReleaseYear(year->year)) {
    // The tag run that follows is cut below; only "(year)" needs writing.
    std::string rewritten;
    // The 7 is the length of " (2019)"; the rest is the text before the year and the tag run after
    // it.
    rewritten.reserve(year->spaceStart + 7 + view.size() - run);
    rewritten.append(view.substr(0, year->spaceStart));
    rewritten.append(" (");
    rewritten.append(std::to_string(year->year));
    rewritten.push_back(')');
    rewritten.append(view.substr(run));
    // The text is built apart and then moved in, because `view` may already point into `scratch`
    // after bracket removal; writing there directly would overwrite the text being read.
    scratch = std::move(rewritten);
    view = scratch;
  }
  // Searched again because writing the year in parentheses shifts the position of the tags.
  if (const size_t tags = trailingTagRunStart(view); tags != std::string::npos) {
    view = view.substr(0, tags);
  }
  if (!view.empty() && view.back() == ')') view = stripTrailingSingleLetterParen(view);
  return trimAsciiSpace(view);
}

// The regular expression route for the same cleaning. The character checks skip a pattern when its
// required character is absent.
std::string m3u_names::cleanDisplayNameByPatterns(std::string_view name) {
  QString s = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  if (s.startsWith(u'|')) s.remove(pipeTagRegex());
  s = ecmaTrim(s);
  if (s.indexOf(u'|') >= 0) s.remove(pipeResidueRegex());
  if (s.contains(u'-')) s.remove(dashPrefixRegex());
  if (s.contains(u'[') || s.contains(u'{') || s.contains(u'(')) s.remove(bracketTagRegex());

  // A plausible year followed only by tag words becomes "(year)"; others stay as written.
  QString rewritten;
  // `last` is the end of the text already copied. A match includes white space and four digits, so
  // its end is above zero and `last` stays 0 only when nothing matched.
  qsizetype last = 0;
  auto years = bareYearBeforeTagsRegex().globalMatch(s);
  while (years.hasNext()) {
    const auto match = years.next();
    rewritten += QStringView(s).mid(last, match.capturedStart() - last);
    const int year = match.captured(1).toInt();
    if (M3uParser::plausibleReleaseYear(year)) {
      rewritten += QStringLiteral(" (") + match.captured(1) + u')';
    } else {
      rewritten += match.captured(0);
    }
    last = match.capturedEnd();
  }
  if (last > 0) {
    rewritten += QStringView(s).mid(last);
    s = rewritten;
  }

  // Has to follow the year step, whose pattern needs the tags still in place: "Film 2019 HD"
  // becomes "Film (2019) HD", then "Film (2019)".
  s.remove(trailingTagRegex());
  if (s.endsWith(u')')) s.remove(trailingSingleLetterParenRegex());
  return ecmaTrim(s).toStdString();
}

CatalogueContentType M3uParser::detectType(std::string_view groupTitle, std::string_view name) {
  // Playlists list their entries in long runs of one group: the group's
  // words are looked up once per run.
  enum class GroupKind { other, series, movie };
  thread_local std::string lastGroup;
  thread_local GroupKind lastKind = GroupKind::other;
  thread_local bool known = false;
  if (!known || groupTitle != lastGroup) {
    bool ascii = true;
    for (const char c : groupTitle) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    std::string group;
    if (ascii) {
      group.assign(groupTitle);
      for (char& c : group) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      }
    } else {
      // Non-ASCII titles need Unicode lowering, so that "SÉRIES" matches the lower-case UTF-8 form
      // listed below.
      group = fromUtf8(groupTitle).toLower().toStdString();
    }
    // Series words are tested before movie words, so a group such as "VOD Series" counts as
    // series.
    if (containsAny(group, {"series", "serie", "s\xC3\xA9ries", "tv show", "shows"})) {
      lastKind = GroupKind::series;
    } else if (containsAny(group, {"movie", "movies", "film", "films", "vod", "cinema"})) {
      lastKind = GroupKind::movie;
    } else {
      lastKind = GroupKind::other;
    }
    lastGroup.assign(groupTitle);
    known = true;
  }
  // An episode marker in the name outweighs a movie group: "Show S01E02" under "VOD" is a series.
  if (lastKind == GroupKind::series || hasEpisodeMarker(name)) return CatalogueContentType::series;
  if (lastKind == GroupKind::movie) return CatalogueContentType::movie;
  return CatalogueContentType::live;
}

// The first quality word from the left decides: "Film HD 4K" gives "720p". Words are compared
// whole, so "HDTV" gives nothing, while "HD+" counts as "HD". The views returned point to string
// literals and stay valid.
std::string_view M3uParser::extractQuality(std::string_view name) {
  size_t i = 0;
  while (i < name.size()) {
    if (!isWordByte(name[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < name.size() && isWordByte(name[j])) ++j;
    const std::string_view word = name.substr(i, j - i);
    if (equalsUpper(word, "FHD") || equalsUpper(word, "1080P")) return "1080p";
    if (equalsUpper(word, "UHD") || equalsUpper(word, "2160P") || equalsUpper(word, "4K"))
      return "4K";
    if (equalsUpper(word, "HD") || equalsUpper(word, "720P") || equalsUpper(word, "HQ"))
      return "720p";
    if (equalsUpper(word, "SD") || equalsUpper(word, "LQ")) return "SD";
    i = j;
  }
  return {};
}

std::string_view M3uParser::extractQualityWithFormat(std::string_view name,
                                                     std::string_view groupTitle) {
  std::string_view q = extractQuality(name);
  // Scratch texts reused across calls: this runs once per playlist entry.
  thread_local std::string all;
  thread_local std::string group;
  all.clear();
  appendUpperAscii(all, name);
  // The space keeps the end of the name and the start of the group title from joining into a false
  // match.
  all.push_back(' ');
  appendUpperAscii(all, groupTitle);

  // Formats in the order they are looked for; a label is "<quality> <format>".
  size_t format = 0;  // none
  // The longer names are tested first, since a search for "HDR" would also hit "HDR10+". "DV" must
  // be a whole word because it occurs inside words such as "ADVENTURE".
  if (all.find("DOLBY VIS") != std::string::npos || hasWord(all, "DV")) {
    format = 1;
  } else if (all.find("HDR10+") != std::string::npos) {
    format = 2;
  } else if (all.find("HDR10") != std::string::npos) {
    format = 3;
  } else if (all.find("HDR") != std::string::npos) {
    format = 4;
  } else if (hasWord(all, "SDR")) {
    format = 5;
  }

  // The group title is used only when the name has no quality word. "4K" still goes on to receive
  // a format, so a group "4K HDR" gives "4K HDR", whereas "HEVC" and "SD" are returned at once
  // without one.
  if (q.empty()) {
    group.clear();
    appendUpperAscii(group, groupTitle);
    if (group.find("4K") != std::string::npos) {
      q = "4K";
    } else if (group.find("HEVC") != std::string::npos || group.find("X265") != std::string::npos) {
      return "HEVC";
    } else if (group.find("SD") != std::string::npos &&
               containsAny(group, {"FILM", "WEBRIP", "HDCAM"})) {
      return "SD";
    }
  }
  if (q.empty() || format == 0) return q;
  // Column 0 is the bare quality and columns 1 to 5 follow the `format` numbers set above; the two
  // orders must change together.
  static constexpr std::string_view kLabels[][6] = {
      {"1080p", "1080p DV", "1080p HDR10+", "1080p HDR10", "1080p HDR", "1080p SDR"},
      {"4K", "4K DV", "4K HDR10+", "4K HDR10", "4K HDR", "4K SDR"},
      {"720p", "720p DV", "720p HDR10+", "720p HDR10", "720p HDR", "720p SDR"},
      {"SD", "SD DV", "SD HDR10+", "SD HDR10", "SD HDR", "SD SDR"}};
  for (const auto& labels : kLabels) {
    if (labels[0] == q) return labels[format];
  }
  return q;
}

// Keeps the wording of the name instead of mapping it to a resolution: "News fhd  hdr10" gives
// "FHD HDR10", not "1080p HDR10". Empty when the name does not end in a quality.
std::string M3uParser::extractLiveQualityTag(std::string_view name) {
  QString s = fromUtf8(name);
  if (s.startsWith(u'|')) s.remove(pipeTagRegex());
  s.remove(pipeResidueRegex());
  s = ecmaTrim(s);
  const auto match = liveQualityRunRegex().match(s);
  if (!match.hasMatch()) return {};
  QString tag = match.captured(1).toUpper();
  tag.replace(whiteSpaceRunRegex(), QStringLiteral(" "));
  return ecmaTrim(tag).toStdString();
}

std::optional<int64_t> M3uParser::extractYearFromName(std::string_view name) {
  // A year in parentheses is returned as written, without the plausibility check that a bare year
  // has to pass.
  if (auto year = yearInParentheses(name)) return year;
  if (!hasYearDigits(name)) return std::nullopt;
  if (!m3u_names::hasNonAsciiSpace(name)) {
    using namespace m3u_names;
    std::string_view view = name;
    if (!view.empty() && view[0] == '|') view = stripPipeTags(view);
    view = stripPipeResidue(trimAsciiSpace(view));
    // This string owns the text that the two scans below read; only the year number leaves the
    // block.
    const std::string s = removeBracketTags(view);
    const auto year = bareYearBeforeTags(s, trailingTagRunStart(s));
    if (!year || !plausibleReleaseYear(year->year)) return std::nullopt;
    return year->year;
  }
  return m3u_names::extractYearByPatterns(name);
}

std::optional<int64_t> m3u_names::extractYearByPatterns(std::string_view name) {
  // Checked here as well, so that this function gives a full answer when called on its own.
  if (auto year = yearInParentheses(name)) return year;
  QString s = fromUtf8(name);
  if (s.startsWith(u'|')) s.remove(pipeTagRegex());
  s = ecmaTrim(s);
  s.remove(pipeResidueRegex());
  s.remove(bracketTagRegex());
  const auto match = bareYearBeforeTagsRegex().match(s);
  if (!match.hasMatch()) return std::nullopt;
  const int year = match.captured(1).toInt();
  if (!M3uParser::plausibleReleaseYear(year)) return std::nullopt;
  return year;
}

// Without a marker the result is a default SeriesInfo. The title is trimmed but keeps its tags:
// "|FR| Show S01E02" gives "|FR| Show", season 1, episode 2.
SeriesInfo M3uParser::parseSeriesInfo(std::string_view name) {
  const QString s = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  const auto match = seriesRegex().match(s);
  if (!match.hasMatch()) return {};
  return SeriesInfo{ecmaTrim(match.captured(1)).toStdString(), parseCount(match.captured(2)),
                    parseCount(match.captured(3))};
}

}  // namespace ombrix
