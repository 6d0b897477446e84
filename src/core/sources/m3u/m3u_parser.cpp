#include "core/sources/m3u/m3u_parser.h"

#include <QRegularExpression>
#include <QString>
#include <charconv>

#include "core/text/ecma_regex.h"
#include "core/time/date_time.h"

namespace ombrix {

namespace {

// The tag words of quality, dynamic range, codec and release language.
#define OMBRIX_M3U_TAG_WORDS                                                                 \
  "FHD|UHD|2160p|1080p|720p|480p|4K|HD|SD|HQ|LQ|DV|HDR10\\+|HDR10|HDR|SDR|HEVC|X\\.?26[45]|" \
  "H\\.?26[45]|AV1|MULTI|VOSTFR|VOST|VFF|VF|VO|TRUEFRENCH"

const QRegularExpression& pipeTagRegex() {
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
      ecmaRegex(QStringLiteral("\\s*[\\[\\{(]\\s*[^)\\]\\}]*\\b(?:" OMBRIX_M3U_TAG_WORDS
                               ")\\b[^)\\]\\}]*[\\]\\})]"),
                true);
  return re;
}

const QRegularExpression& bareYearBeforeTagsRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("\\s+\\b(19\\d{2}|20\\d{2})\\b(?=(?:\\s+\\b(?:" OMBRIX_M3U_TAG_WORDS
                               ")\\b\\+?)+\\s*$)"),
                true);
  return re;
}

const QRegularExpression& trailingTagRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("(?:\\s+\\b(?:" OMBRIX_M3U_TAG_WORDS ")\\b\\+?)+\\s*$"), true);
  return re;
}

const QRegularExpression& trailingSingleLetterParenRegex() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("\\s+\\([A-Z]\\)$"));
  return re;
}

const QRegularExpression& seriesRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("^(.+?)\\s*S(\\d{1,2})\\s*E(\\d+)"), true);
  return re;
}

#undef OMBRIX_M3U_TAG_WORDS

// A whole decimal number, or 0 when it does not fit.
int64_t parseCount(const QString& digits) {
  const std::string text = digits.toStdString();
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

}  // namespace

bool M3UParser::_plausibleReleaseYear(int year) { return year <= DateTime::systemNow().year() + 1; }

std::string M3UParser::cleanDisplayName(std::string_view name) {
  QString s = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  if (s.startsWith(u'|')) s.remove(pipeTagRegex());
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
    if (_plausibleReleaseYear(year)) {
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

SeriesInfo M3UParser::parseSeriesInfo(std::string_view name) {
  const QString s = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  const auto match = seriesRegex().match(s);
  if (!match.hasMatch()) return {};
  return SeriesInfo{ecmaTrim(match.captured(1)).toStdString(), parseCount(match.captured(2)),
                    parseCount(match.captured(3))};
}

}  // namespace ombrix
