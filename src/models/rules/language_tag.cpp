/*
 * Looks for a language mark with a strong pattern and then a weak French one, and turns the mark
 * into a sort rank and a label. The strings extractLanguageTag returns are the ones languageRank
 * compares, so a new mark without a rank there would sort last.
 */
#include "models/rules/language_tag.h"

#include <QRegularExpression>
#include <QString>

#include "base/text/ecma_regex.h"
#include "models/rules/display_name_rules.h"

namespace ombrix {

namespace {

const QRegularExpression& tagRegex() {
  // Only letters and digits next to a token rule it out, so "FILM_VF" matches although "_" would
  // count as a word character for \b; "VF2" does not match.
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("(?<![A-Za-z0-9])(TRUEFRENCH|VOSTFR|VOST|MULTI|VFF|VFQ|VFI|VF|VO)"
                               "(?![A-Za-z0-9])"),
                true);
  return re;
}

const QRegularExpression& weakFrenchRegex() {
  static const QRegularExpression re =
      ecmaRegex(QStringLiteral("(?<![A-Za-z0-9])(FR|FRENCH)(?![A-Za-z0-9])"), true);
  return re;
}

}  // namespace

std::optional<std::string> extractLanguageTag(std::string_view name) {
  if (name.empty()) return std::nullopt;
  QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  const auto strong = tagRegex().match(text);
  if (strong.hasMatch()) {
    const QString token = strong.captured(1).toUpper();
    if (token == u"VOSTFR" || token == u"VOST") return "VOSTFR";
    if (token == u"MULTI") return "MULTI";
    if (token == u"VO") return "VO";
    return "VF";  // TRUEFRENCH, VFF, VFQ, VFI, VF
  }
  // Done after the strong search, so "|VF| Film" still gives "VF", while the country prefix in
  // "|FR| Film" is gone before the weak search and gives none.
  removeLeadingPipeTags(text);
  if (weakFrenchRegex().match(text).hasMatch()) return "VF";
  return std::nullopt;
}

int languageRank(const std::optional<std::string>& tag) {
  if (!tag) return 4;
  if (*tag == "VF") return 0;
  if (*tag == "MULTI") return 1;
  if (*tag == "VOSTFR") return 2;
  if (*tag == "VO") return 3;
  return 4;
}

std::string enrichedQualityLabel(std::string_view quality, const std::optional<std::string>& tag) {
  if (quality.empty()) return "";
  if (!tag) return std::string(quality);
  return std::string(quality) + " \u00B7 " + *tag;
}

}  // namespace ombrix
