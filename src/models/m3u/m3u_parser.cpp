#include "models/m3u/m3u_parser.h"

#include <QRegularExpression>
#include <QString>
#include <charconv>

#include "base/text/ascii_text.h"
#include "base/text/ecma_regex.h"
#include "base/text/ecma_space.h"
#include "base/text/substring.h"
#include "base/text/text_memo.h"
#include "base/text/utf8_lenient.h"
#include "models/rules/display_name_scanner.h"

namespace ombrix {

namespace {

const QRegularExpression& seriesRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("^(.+?)\\s*S(\\d{1,2})\\s*E(\\d+)"), true);
  return re;
}

// "S<1-2 digits><spaces>E<digit>" after at least one character, any case.
bool hasEpisodeMarker(std::string_view name) {
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] != 'S' && name[i] != 's') continue;
    for (size_t digits = 1; digits <= 2; ++digits) {
      size_t j = i + 1;
      size_t k = 0;
      while (k < digits && j < name.size() && isAsciiDigit(name[j])) ++j, ++k;
      if (k != digits) break;
      while (size_t w = ecmaSpaceAt(name, j)) j += w;
      if (j + 1 < name.size() && (name[j] == 'E' || name[j] == 'e') && isAsciiDigit(name[j + 1])) {
        return true;
      }
    }
  }
  return false;
}

// A whole decimal number, or 0 when it does not fit.
int64_t parseCount(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

int64_t parseCount(const QString& digits) { return parseCount(digits.toStdString()); }

// The series pattern read directly on names where it needs no Unicode: the
// only white space is ASCII, no line break ends "." early, no "\u017F" (which
// matches "s" in any case) and the text is well-formed UTF-8 (so that the
// pattern's decoding would give back the same bytes). Says false when the
// name is not such a name; else `info` holds the match, or stays empty.
bool scanSeriesInfo(std::string_view name, SeriesInfo& info) {
  if (!isAsciiOnly(name)) {
    if (display_names::hasNonAsciiSpace(name) || name.find("\xC5\xBF") != std::string_view::npos ||
        !isWellFormedUtf8(name)) {
      return false;
    }
  }
  for (const char c : name) {
    if (c == '\n' || c == '\r') return false;
  }
  const size_t n = name.size();
  // "^(.+?)": the shortest non-empty head after which the rest matches.
  for (size_t p = 1; p < n; ++p) {
    size_t j = p;
    while (j < n && isAsciiSpace(name[j])) ++j;
    if (j >= n || (name[j] != 'S' && name[j] != 's')) continue;
    const size_t season = ++j;
    while (j < n && j - season < 3 && isAsciiDigit(name[j])) ++j;
    // One or two digits: a third digit can follow neither as space nor as "E".
    const size_t seasonDigits = j - season;
    if (seasonDigits == 0 || seasonDigits > 2) continue;
    while (j < n && isAsciiSpace(name[j])) ++j;
    if (j + 1 >= n || (name[j] != 'E' && name[j] != 'e') || !isAsciiDigit(name[j + 1])) continue;
    const size_t episode = ++j;
    while (j < n && isAsciiDigit(name[j])) ++j;
    info.seriesName = std::string(display_names::trimAsciiSpace(name.substr(0, p)));
    info.season = parseCount(name.substr(season, seasonDigits));
    info.episode = parseCount(name.substr(episode, j - episode));
    return true;
  }
  return true;
}

}  // namespace

CatalogueContentType M3uParser::detectType(std::string_view groupTitle, std::string_view name) {
  // The group's words are looked up once per group title.
  enum class GroupKind { other, series, movie };
  thread_local TextMemo<GroupKind> groups;
  const GroupKind kind = groups.get(groupTitle, [](std::string_view groupTitle) {
    std::string group;
    if (isAsciiOnly(groupTitle)) {
      group = asciiLowered(groupTitle);
    } else {
      group = QString::fromUtf8(groupTitle.data(), static_cast<qsizetype>(groupTitle.size()))
                  .toLower()
                  .toStdString();
    }
    if (hasAnySubstring(group, {"series", "serie", "s\xC3\xA9ries", "tv show", "shows"})) {
      return GroupKind::series;
    }
    if (hasAnySubstring(group, {"movie", "movies", "film", "films", "vod", "cinema"})) {
      return GroupKind::movie;
    }
    return GroupKind::other;
  });
  if (kind == GroupKind::series || hasEpisodeMarker(name)) return CatalogueContentType::series;
  if (kind == GroupKind::movie) return CatalogueContentType::movie;
  return CatalogueContentType::live;
}

SeriesInfo M3uParser::parseSeriesInfo(std::string_view name) {
  if (SeriesInfo info; scanSeriesInfo(name, info)) return info;
  return _seriesInfoByPattern(name);
}

SeriesInfo M3uParser::_seriesInfoByPattern(std::string_view name) {
  const QString s = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  const auto match = seriesRegex().match(s);
  if (!match.hasMatch()) return {};
  return SeriesInfo{ecmaTrim(match.captured(1)).toStdString(), parseCount(match.captured(2)),
                    parseCount(match.captured(3))};
}

}  // namespace ombrix
