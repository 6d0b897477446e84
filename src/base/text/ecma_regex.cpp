/*
 * Translates ECMAScript-style patterns into the PCRE syntax of QRegularExpression, replacing the
 * parts whose meaning differs, and trims or collapses white space by the same ECMAScript set. For
 * example, `\s+$` becomes the explicit space class, "+" and `\z`.
 */
#include "base/text/ecma_regex.h"

namespace ombrix {

namespace {

const QString kEcmaSpaceClass = QStringLiteral(
    "[\\t\\n\\v\\f\\r \\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
    "\\x{205F}\\x{3000}\\x{FEFF}]");

// "." stops at line terminators, as in ECMAScript.
const QString kEcmaDotClass = QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");

// Must list the same characters as kEcmaSpaceClass, or trimming and matching would disagree.
bool isEcmaSpace(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0xA0 || u == 0x1680 ||
         (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
         u == 0x3000 || u == 0xFEFF;
}

}  // namespace

QRegularExpression ecmaRegex(const QString& pattern, bool caseInsensitive) {
  QString translated;
  translated.reserve(pattern.size() + 64);
  bool inClass = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    // An escape is consumed as a pair, so `\.`, `\$` and `\]` stay literals and never reach the
    // branches below.
    if (c == u'\\' && i + 1 < pattern.size()) {
      const QChar next = pattern[i + 1];
      // Inside brackets `\s` is copied unchanged, because a bracketed class cannot be nested in
      // another.
      if (next == u's' && !inClass) {
        translated += kEcmaSpaceClass;
      } else {
        translated += c;
        translated += next;
      }
      ++i;
      continue;
    }
    if (inClass) {
      if (c == u']') inClass = false;
      translated += c;
    } else if (c == u'[') {
      inClass = true;
      translated += c;
      // A "]" right after "[" or "[^" is a literal in PCRE but closes an empty class in
      // ECMAScript; none of our patterns use that form.
    } else if (c == u'$') {
      translated += QStringLiteral("\\z");  // "$" never matches before a final line feed
    } else if (c == u'.') {
      translated += kEcmaDotClass;
    } else {
      translated += c;
    }
  }
  QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
  if (caseInsensitive) options |= QRegularExpression::CaseInsensitiveOption;
  QRegularExpression re(translated, options);
  re.optimize();
  return re;
}

QString ecmaTrim(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isEcmaSpace(text[begin])) ++begin;
  while (end > begin && isEcmaSpace(text[end - 1])) --end;
  // Text of white space alone leaves `begin` equal to `end` and gives an empty string.
  return text.mid(begin, end - begin);
}

void collapseEcmaWhiteSpace(QString& text) {
  // Compiled once and reused; runs at the ends also shrink to one space rather than vanish.
  static const QRegularExpression re = ecmaRegex(QStringLiteral("\\s+"));
  text.replace(re, QStringLiteral(" "));
}

}  // namespace ombrix
