/*
 * Turns rating values and names into the display strings and star fills of the community views,
 * using the application's language, not the system's. The methods are static and keep no state, so
 * view models call them without an instance.
 */
#include "app/details/ombrix_point_style.h"

#include <QLocale>
#include <QQmlEngine>
#include <QTextBoundaryFinder>

#include "core/ratings/ombrix_point.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

OmbrixPointStyle* OmbrixPointStyle::create(QQmlEngine*, QJSEngine*) {
  return new OmbrixPointStyle();
}

QString OmbrixPointStyle::glyph(char32_t codePoint) { return lucide::glyph(codePoint); }

QVariantList OmbrixPointStyle::starFills(double value) {
  QVariantList out;
  for (const OmbrixStarFill fill : reviewStarFills(value)) out << static_cast<int>(fill);
  return out;
}

QString OmbrixPointStyle::oneDecimal(double value) {
  return QLocale(AppLocalizations::instance().localeName()).toString(value, 'f', 1);
}

QString OmbrixPointStyle::starsLabel(double value) {
  if (value == 0) return AppLocalizations::instance().opNoRatings();
  return oneDecimal(value) + QStringLiteral(" / 5");
}

QString OmbrixPointStyle::ratingCaption(int value) {
  const AppLocalizations& l = AppLocalizations::instance();
  const QString labels[] = {l.opRating1(), l.opRating2(), l.opRating3(), l.opRating4(),
                            l.opRating5()};
  // Checked before the index below: 3 reads labels[2] and ends in "3/5", while 0 gets the plain
  // question.
  if (value < 1 || value > 5) return l.opRateTitle();
  return labels[value - 1] + QStringLiteral(" · ") + QString::number(value) + QStringLiteral("/5");
}

QString OmbrixPointStyle::initialOf(const QString& name) {
  if (name.isEmpty()) return {};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
  const qsizetype end = finder.toNextBoundary();
  // A grapheme may span several UTF-16 units, as an emoji does, so the cut is at the boundary; one
  // unit is the fallback when none is found.
  return name.left(end > 0 ? end : 1).toUpper();
}

}  // namespace ombrix
