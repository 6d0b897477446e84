/*
 * Reduces a provider's category title to a plain name by cutting it into segments, cleaning them
 * in turn and returning the first that still says something. The patterns are built on first use
 * and shared by later calls; `cleanSegment` applies them in a fixed order that its results depend
 * on.
 */
#include "core/sources/category_name.h"

#include <QRegularExpression>
#include <QString>

#include "base/text/ecma_regex.h"
#include "models/rules/display_name_rules.h"

namespace ombrix {

namespace {

const QRegularExpression& segmentSeparatorRegex() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("[|\u2551]"));
  return re;
}

const QRegularExpression& nonNameCharRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("[^A-Za-z0-9 +/_\\-\u00C0-\u00FF]"));
  return re;
}

// Removes counters such as "12/24". The word boundaries keep "2024/25" whole, since its first
// number has four digits.
const QRegularExpression& slashCountRegex() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("\\b\\d{1,2}/\\d{1,2}\\b"));
  return re;
}

const QRegularExpression& qualityTokenRegex() {
  static const QRegularExpression re = ecmaRegex(
      QStringLiteral("\\b(?:FHD\\+?|UHD\\+?|HD-?SD|HD\\+?|SD|LQ|HQ|4K|2160P|1080P|720P|480P|"
                     "H\\.?265|H\\.?264|HEVC|X265|X264|VIP|RAW)\\b"),
      true);
  return re;
}

// Matches only at the end, so "TV Sports" keeps its first word. "LIVE TV" loses "TV" alone, and
// the "LIVE" left over is dropped later as a generic word.
const QRegularExpression& finalGenericWordRegex() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("\\b(?:TV|LIVE)\\b\\s*$"), true);
  return re;
}

const QRegularExpression& edgeSymbolRegex() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("^[+/_\\-\\s]+|[+/_\\-\\s]+$"));
  return re;
}

const QRegularExpression& langCodeRegex() {
  static const QRegularExpression re = ecmaRegex(QStringLiteral("^[a-z]{2}$"));
  return re;
}

// Other symbols become spaces first, so "(FHD)" is seen as a bare word. Quality words go before
// the final generic word: "Sport TV HD" must lose "HD" before "TV" stands at the end, giving
// "Sport".
QString cleanSegment(QString s) {
  s.replace(nonNameCharRegex(), QStringLiteral(" "));
  s.replace(slashCountRegex(), QStringLiteral(" "));
  s.replace(qualityTokenRegex(), QStringLiteral(" "));
  s.replace(finalGenericWordRegex(), QStringLiteral(" "));
  collapseEcmaWhiteSpace(s);
  s = ecmaTrim(s);
  s.remove(edgeSymbolRegex());
  return ecmaTrim(s);
}

}  // namespace

std::string _cleanSegment(std::string_view segment) {
  return cleanSegment(QString::fromUtf8(segment.data(), static_cast<qsizetype>(segment.size())))
      .toStdString();
}

// For "UK ║ TV ║ Kids 4K", "UK" is skipped as a two-letter code, "TV" cleans to nothing, and
// "Kids" is returned.
std::string cleanCategoryName(std::string_view name) {
  QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  removeLeadingPipeTags(text);
  static const QStringList generic = {QStringLiteral("tv"), QStringLiteral("live"),
                                      QStringLiteral("channels"), QStringLiteral("chaines"),
                                      QStringLiteral("cha\u00EEnes")};
  for (const QString& segment : text.split(segmentSeparatorRegex())) {
    const QString cleaned = cleanSegment(segment);
    if (cleaned.isEmpty()) continue;
    const QString lower = cleaned.toLower();
    // Compares the whole segment, so "Live Sports" stays. The code pattern accepts lower case
    // only, hence the match on `lower`.
    if (generic.contains(lower) || langCodeRegex().match(lower).hasMatch()) continue;
    return cleaned.toStdString();
  }
  return {};
}

}  // namespace ombrix
