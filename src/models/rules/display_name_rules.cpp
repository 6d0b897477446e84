#include "models/rules/display_name_rules.h"

#include <QRegularExpression>
#include <QString>

#include "base/text/ascii_text.h"
#include "base/text/ecma_regex.h"
#include "base/text/ecma_space.h"
#include "base/text/substring.h"
#include "base/text/text_memo.h"
#include "base/time/date_time.h"
#include "models/rules/display_name_scanner.h"

namespace ombrix {

namespace {

// The tag words of quality, dynamic range, codec and release language.
#define OMBRIX_NAME_TAG_WORDS                                                                \
  "FHD|UHD|2160p|1080p|720p|480p|4K|HD|SD|HQ|LQ|DV|HDR10\\+|HDR10|HDR|SDR|HEVC|X\\.?26[45]|" \
  "H\\.?26[45]|AV1|MULTI|VOSTFR|VOST|VFF|VF|VO|TRUEFRENCH"

const QRegularExpression& leadingPipeTagsRegex() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("^(\\|[^|]*\\|\\s*)+"));
  return re;
}

const QRegularExpression& pipeResidueRegex() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("^[A-Z0-9+]{1,6}\\|\\s*"), true);
  return re;
}

const QRegularExpression& dashPrefixRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("^[A-Z0-9][-A-Z0-9]{0,9}\\s+-\\s+"));
  return re;
}

const QRegularExpression& bracketTagRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("\\s*[\\[\\{(]\\s*[^)\\]\\}]*\\b(?:" OMBRIX_NAME_TAG_WORDS
                               ")\\b[^)\\]\\}]*[\\]\\})]"),
                true);
  return re;
}

const QRegularExpression& bareYearBeforeTagsRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("\\s+\\b(19\\d{2}|20\\d{2})\\b(?=(?:\\s+\\b(?:" OMBRIX_NAME_TAG_WORDS
                               ")\\b\\+?)+\\s*$)"),
                true);
  return re;
}

const QRegularExpression& trailingTagRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("(?:\\s+\\b(?:" OMBRIX_NAME_TAG_WORDS ")\\b\\+?)+\\s*$"), true);
  return re;
}

const QRegularExpression& trailingSingleLetterParenRegex() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("\\s+\\([A-Z]\\)$"));
  return re;
}

const QRegularExpression& liveQualityRunRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("\\b((?:FHD|UHD|2160p|1080p|720p|480p|4K|HD|SD|HQ|LQ)\\+?"
                               "(?:\\s+(?:HDR10\\+|HDR10|HDR|DV|SDR))?)\\s*$"),
                true);
  return re;
}

#undef OMBRIX_NAME_TAG_WORDS

// Appends `text` to `out` with its ASCII letters in upper case.
void appendUpperAscii(std::string& out, std::string_view text) {
  const size_t from = out.size();
  out.append(text);
  for (size_t i = from; i < out.size(); ++i) out[i] = asciiUpper(out[i]);
}

// The first "(19xx)" or "(20xx)".
std::optional<int64_t> yearInParentheses(std::string_view name) {
  for (size_t i = 0; i + 5 < name.size(); ++i) {
    if (name[i] == '(' && name[i + 5] == ')' && display_names::isYearToken(name.substr(i + 1, 4))) {
      const std::string_view y = name.substr(i + 1, 4);
      return (y[0] - '0') * 1000 + (y[1] - '0') * 100 + (y[2] - '0') * 10 + (y[3] - '0');
    }
  }
  return std::nullopt;
}

bool hasYearDigits(std::string_view name) {
  for (size_t i = 0; i + 3 < name.size(); ++i) {
    if (display_names::isYearToken(name.substr(i, 4))) return true;
  }
  return false;
}

// A "[", "{" or "(" in `text` (a loop: find_first_of looks each byte up in the set).
bool hasOpeningBracket(std::string_view text) {
  for (const char c : text) {
    if (c == '[' || c == '{' || c == '(') return true;
  }
  return false;
}

// `text` starts with (ends with) `upperWord` in any case of its ASCII letters.
bool startsWithAsciiUpper(std::string_view text, std::string_view upperWord) {
  return text.size() >= upperWord.size() &&
         equalsAsciiUpper(text.substr(0, upperWord.size()), upperWord);
}
bool endsWithAsciiUpper(std::string_view text, std::string_view upperWord) {
  return text.size() >= upperWord.size() &&
         equalsAsciiUpper(text.substr(text.size() - upperWord.size()), upperWord);
}

// The dynamic-range formats a text names, any case, as bits in the order
// they are looked for: "DOLBY VIS" or the word "DV", "HDR10+", "HDR10",
// "HDR", the word "SDR".
constexpr unsigned kDolbyVision = 1u << 0;
constexpr unsigned kHdr10Plus = 1u << 1;
constexpr unsigned kHdr10 = 1u << 2;
constexpr unsigned kHdr = 1u << 3;
constexpr unsigned kSdr = 1u << 4;

unsigned formatsIn(std::string_view text) {
  unsigned formats = 0;
  const size_t n = text.size();
  auto wordAt = [&](size_t at, size_t size) {
    return (at == 0 || !isAsciiWordChar(text[at - 1])) &&
           (at + size == n || !isAsciiWordChar(text[at + size]));
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    // The upper case of a letter; no other byte gives D, H or S.
    const auto c = static_cast<char>(text[i] & ~0x20);
    if (c != 'D' && c != 'H' && c != 'S') continue;
    if (c == 'D') {
      const std::string_view at = text.substr(i);
      if (startsWithAsciiUpper(at, "DOLBY VIS") ||
          (asciiUpper(text[i + 1]) == 'V' && wordAt(i, 2))) {
        formats |= kDolbyVision;
      }
    } else if (c == 'H') {
      const std::string_view at = text.substr(i);
      if (startsWithAsciiUpper(at, "HDR")) {
        formats |= kHdr;
        if (at.substr(3).starts_with("10")) {
          formats |= kHdr10;
          if (at.substr(5).starts_with('+')) formats |= kHdr10Plus;
        }
      }
    } else if (c == 'S') {
      if (startsWithAsciiUpper(text.substr(i), "SDR") && wordAt(i, 3)) formats |= kSdr;
    }
  }
  return formats;
}

// The quality a group title gives a name that has none: "4K", "HEVC", "SD"
// (a film group in SD) or none.
std::string_view groupQuality(std::string_view groupTitle) {
  std::string group;
  appendUpperAscii(group, groupTitle);
  if (group.find("4K") != std::string::npos) return "4K";
  if (group.find("HEVC") != std::string::npos || group.find("X265") != std::string::npos) {
    return "HEVC";
  }
  if (group.find("SD") != std::string::npos &&
      hasAnySubstring(group, {"FILM", "WEBRIP", "HDCAM"})) {
    return "SD";
  }
  return {};
}

}  // namespace

bool plausibleReleaseYear(int year) { return year <= DateTime::systemNow().year() + 1; }

void removeLeadingPipeTags(QString& text) { text.remove(leadingPipeTagsRegex()); }

std::string cleanDisplayName(std::string_view name) {
  std::string scratch;
  return std::string(cleanDisplayName(name, scratch));
}

std::string_view cleanDisplayName(std::string_view name, std::string& scratch) {
  if (display_names::hasNonAsciiSpace(name)) {
    scratch = display_names::cleanDisplayNameByPatterns(name);
    return scratch;
  }
  using namespace display_names;
  // Every step narrows a view of `name`; only removing bracket groups and
  // writing a bare year as "(year)" build a new text, in `scratch`.
  std::string_view view = name;
  if (!view.empty() && view[0] == '|') view = stripPipeTags(view);
  view = trimAsciiSpace(view);
  if (view.find('|') != std::string_view::npos) view = stripPipeResidue(view);
  view = stripDashPrefix(view);
  if (hasOpeningBracket(view)) view = removeBracketTags(view, scratch);
  size_t run = trailingTagRunStart(view);
  if (const auto year = bareYearBeforeTags(view, run); year && plausibleReleaseYear(year->year)) {
    // The tag run that follows is cut below; only "(year)" needs writing.
    std::string rewritten;
    rewritten.reserve(year->spaceStart + 7 + view.size() - run);
    rewritten.append(view.substr(0, year->spaceStart));
    rewritten.append(" (");
    rewritten.append(std::to_string(year->year));
    rewritten.push_back(')');
    rewritten.append(view.substr(run));
    scratch = std::move(rewritten);
    view = scratch;
    run = trailingTagRunStart(view);
  }
  if (run != std::string::npos) view = view.substr(0, run);
  if (!view.empty() && view.back() == ')') view = stripTrailingSingleLetterParen(view);
  return trimAsciiSpace(view);
}

std::string display_names::cleanDisplayNameByPatterns(std::string_view name) {
  QString s = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  if (s.startsWith(u'|')) s.remove(leadingPipeTagsRegex());
  s = ecmaTrim(s);
  if (s.indexOf(u'|') >= 0) s.remove(pipeResidueRegex());
  if (s.contains(u'-')) s.remove(dashPrefixRegex());
  if (s.contains(u'[') || s.contains(u'{') || s.contains(u'(')) s.remove(bracketTagRegex());

  // A plausible year followed only by tag words becomes "(year)"; others stay as written.
  QString rewritten;
  qsizetype last = 0;
  auto years = bareYearBeforeTagsRegex().globalMatch(s);
  while (years.hasNext()) {
    const auto match = years.next();
    rewritten += QStringView(s).mid(last, match.capturedStart() - last);
    const int year = match.captured(1).toInt();
    if (plausibleReleaseYear(year)) {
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

  s.remove(trailingTagRegex());
  if (s.endsWith(u')')) s.remove(trailingSingleLetterParenRegex());
  return ecmaTrim(s).toStdString();
}

std::string_view extractQuality(std::string_view name) {
  size_t i = 0;
  while (i < name.size()) {
    if (!isAsciiWordChar(name[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < name.size() && isAsciiWordChar(name[j])) ++j;
    const std::string_view word = name.substr(i, j - i);
    i = j;
    // Every quality word ends in D, Q, K or P (any case): most words are no
    // candidate by their last byte alone.
    const char last = asciiUpper(word.back());
    if (last != 'D' && last != 'Q' && last != 'K' && last != 'P') continue;
    switch (word.size()) {  // a word spells at most one of the quality words
      case 2:
        if (equalsAsciiUpper(word, "HD") || equalsAsciiUpper(word, "HQ")) return "720p";
        if (equalsAsciiUpper(word, "SD") || equalsAsciiUpper(word, "LQ")) return "SD";
        if (equalsAsciiUpper(word, "4K")) return "4K";
        break;
      case 3:
        if (equalsAsciiUpper(word, "FHD")) return "1080p";
        if (equalsAsciiUpper(word, "UHD")) return "4K";
        break;
      case 4:
        if (equalsAsciiUpper(word, "720P")) return "720p";
        break;
      case 5:
        if (equalsAsciiUpper(word, "1080P")) return "1080p";
        if (equalsAsciiUpper(word, "2160P")) return "4K";
        break;
      default:
        break;
    }
  }
  return {};
}

std::string_view extractQualityWithFormat(std::string_view name, std::string_view groupTitle) {
  std::string_view q = extractQuality(name);
  // What a group title says is read once per title.
  struct GroupReading {
    unsigned formats = 0;
    std::string_view quality;  // the group's own quality, for a name without one
  };
  thread_local TextMemo<GroupReading> groups;
  const GroupReading& group = groups.get(groupTitle, [](std::string_view title) {
    return GroupReading{formatsIn(title), groupQuality(title)};
  });
  // The formats of the name and the group title read as one text joined by a
  // space: only "DOLBY VIS" can span the join.
  unsigned formats = formatsIn(name) | group.formats;
  if (endsWithAsciiUpper(name, "DOLBY") && startsWithAsciiUpper(groupTitle, "VIS")) {
    formats |= kDolbyVision;
  }
  // Formats in the order they are looked for; a label is "<quality> <format>".
  size_t format = 0;  // none
  for (size_t bit = 0; bit < 5; ++bit) {
    if (formats & (1u << bit)) {
      format = bit + 1;
      break;
    }
  }

  if (q.empty()) {
    if (group.quality != "4K") return group.quality;
    q = group.quality;
  }
  if (q.empty() || format == 0) return q;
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

std::string extractLiveQualityTag(std::string_view name) {
  QString s = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  if (s.startsWith(u'|')) s.remove(leadingPipeTagsRegex());
  s.remove(pipeResidueRegex());
  s = ecmaTrim(s);
  const auto match = liveQualityRunRegex().match(s);
  if (!match.hasMatch()) return {};
  QString tag = match.captured(1).toUpper();
  collapseEcmaWhiteSpace(tag);
  return ecmaTrim(tag).toStdString();
}

std::optional<int64_t> extractYearFromName(std::string_view name) {
  if (auto year = yearInParentheses(name)) return year;
  if (!hasYearDigits(name)) return std::nullopt;
  if (!display_names::hasNonAsciiSpace(name)) {
    using namespace display_names;
    std::string_view view = name;
    if (!view.empty() && view[0] == '|') view = stripPipeTags(view);
    view = stripPipeResidue(trimAsciiSpace(view));
    const std::string s = removeBracketTags(view);
    const auto year = bareYearBeforeTags(s, trailingTagRunStart(s));
    if (!year || !plausibleReleaseYear(year->year)) return std::nullopt;
    return year->year;
  }
  return display_names::extractYearByPatterns(name);
}

std::optional<int64_t> display_names::extractYearByPatterns(std::string_view name) {
  if (auto year = yearInParentheses(name)) return year;
  QString s = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  if (s.startsWith(u'|')) s.remove(leadingPipeTagsRegex());
  s = ecmaTrim(s);
  s.remove(pipeResidueRegex());
  s.remove(bracketTagRegex());
  const auto match = bareYearBeforeTagsRegex().match(s);
  if (!match.hasMatch()) return std::nullopt;
  const int year = match.captured(1).toInt();
  if (!plausibleReleaseYear(year)) return std::nullopt;
  return year;
}

}  // namespace ombrix
