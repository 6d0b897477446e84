/*
 * Shortens a synopsis to whole sentences that fit a box, and works out how many lines a box holds.
 * fitCompleteSentences() walks the sentence ends that the two patterns find and asks a
 * SynopsisMeasure about each growing prefix of the text. The Qt measure scales lines by the same
 * factor in lineHeight() and measure(), so both speak of the same line.
 */
#include "app/details/synopsis_fit.h"

#include <cmath>

#include <QRegularExpression>
#include <QTextLayout>

namespace ombrix {

namespace {

constexpr double kTopGap = 16;

// Ideographic and full-width marks end a sentence by themselves. The others need white space and
// then a capital, a caseless letter or a digit, or the end of the text, so "3.5" and "wait...
// then" hold no sentence end.
const QRegularExpression& sentenceEnd() {
  static const QRegularExpression pattern(
      QStringLiteral("[\u3002\uFF01\uFF1F]+[\"'\u00BB\u201D\u2019)\\]]*|"
                     "[.!?\u2026\u061F]+[\"'\u00BB\u201D\u2019)\\]]*"
                     "(?=\\s+[\u00AB\u201C\"'\u00BF\u00A1(]*[\\p{Lu}\\p{Lt}\\p{Lo}\\p{N}]|$)"),
      QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

// Matched against the text up to a candidate end, so $ is that end. In "Dr. No returns." the stop
// after "Dr" is passed over and the one after "returns" counts.
const QRegularExpression& abbreviation() {
  static const QRegularExpression pattern(
      QStringLiteral("(?:^|\\s)(?:\\p{Lu}|Mme|Mlle|Dr|Pr|Mr|Mrs|Ms|St)\\.$"),
      QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

}  // namespace

double TextLayoutSynopsisMeasure::lineHeight() const {
  QTextLayout layout(QStringLiteral("X"), font_);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  return line.isValid() ? line.height() * factor_ : 0;
}

SynopsisMeasure::Size TextLayoutSynopsisMeasure::measure(const QString& text, int maxLines,
                                                         double maxWidth) const {
  QTextLayout layout(text, font_);
  layout.beginLayout();
  Size size;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(maxWidth);
    ++size.lines;
    size.height += line.height() * factor_;
  }
  layout.endLayout();
  // More lines than allowed show as cut: the count tells the caller.
  (void)maxLines;
  return size;
}

QString fitCompleteSentences(const QString& text, const SynopsisMeasure& measure, int maxLines,
                             double maxHeight, double maxWidth) {
  auto fits = [&](const QString& candidate) {
    const SynopsisMeasure::Size size = measure.measure(candidate, maxLines, maxWidth);
    return size.lines <= maxLines && size.height <= maxHeight;
  };
  if (fits(text)) return text;
  QString best;
  QRegularExpressionMatchIterator it = sentenceEnd().globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    const QString candidate = text.left(match.capturedEnd());
    if (abbreviation().match(candidate).hasMatch()) continue;
    // A longer prefix needs at least as much room, so the first misfit ends the search.
    if (!fits(candidate)) break;
    best = candidate;
  }
  return best.isEmpty() ? text : best;
}

int synopsisLines(double maxHeight, double lineHeight) {
  if (lineHeight <= 0) return 0;
  const double available = maxHeight - kTopGap;
  // With 100 of height and lines of 28, 84 is left and 3 lines fit; with 99 it is 83 and 2 lines.
  if (available <= 0) return 0;
  return static_cast<int>(std::floor(available / lineHeight));
}

}  // namespace ombrix
