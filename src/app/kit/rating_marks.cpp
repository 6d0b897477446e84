/*
 * Gives each rating provider its mark and prepares rating entries for the views. brandOf holds the
 * table as plain C++ constants, and brand turns the matching row into a map that QML can read. The
 * two group functions share one filter and differ only in its flag, so an entry lands in exactly
 * one of them. Nothing is kept between calls, so they may come in any order.
 */
#include "app/kit/rating_marks.h"

#include <algorithm>

#include <QStringList>

namespace ombrix {

namespace {

struct Brand {
  const char* name;
  const char* shortText;
  QRgb background;
  QRgb foreground;
  double letterSpacing;
  const char* asset;
  QRgb iconColor;
};

constexpr QRgb kWhite = 0xFFFFFFFF;

// The match is exact and case-sensitive: "tmdb" finds its row, while "TMDB" falls through to the
// neutral mark, the one row with a null asset.
Brand brandOf(const QString& provider) {
  if (provider == QLatin1String("tmdb")) {
    return {"TMDB", "TMDB", 0xFF01B4E4, kWhite, -0.4, "rating_tmdb", kWhite};
  }
  if (provider == QLatin1String("trakt")) {
    return {"Trakt", "T", 0xFFED1C24, kWhite, 0, "rating_trakt", kWhite};
  }
  if (provider == QLatin1String("imdb")) {
    return {"IMDb", "IMDb", 0xFFF5C518, 0xFF111111, -0.5, "rating_imdb", 0xFF111111};
  }
  if (provider == QLatin1String("letterboxd")) {
    return {"Letterboxd", "LB", 0xFF00C030, kWhite, 0, "rating_letterboxd", kWhite};
  }
  if (provider == QLatin1String("metascore")) {
    return {"Metacritic", "M", 0xFF66CC33, kWhite, 0, "rating_metascore", kWhite};
  }
  if (provider == QLatin1String("rotten_tomatoes") ||
      provider == QLatin1String("rotten_tomatoes_audience")) {
    return {"Rotten Tomatoes", "RT", 0xFFFA320A, kWhite, 0, "rating_rotten_tomatoes", kWhite};
  }
  if (provider == QLatin1String("myanimelist")) {
    return {"MyAnimeList", "MAL", 0xFF2E51A2, kWhite, 0, "rating_myanimelist", kWhite};
  }
  return {"Rating provider", "?", 0xFF64748B, kWhite, 0, nullptr, kWhite};
}

// An entry without a "kind" reads as an empty string and so counts as an audience rating instead
// of being lost.
QVariantList byKind(const QVariantList& ratings, bool critics) {
  QVariantList out;
  for (const QVariant& r : ratings) {
    const bool isCritics = r.toMap().value(QStringLiteral("kind")).toString() == "critics";
    if (isCritics == critics) out << r;
  }
  return out;
}

}  // namespace

// The QML engine takes ownership of the singleton object it gets from this factory.
RatingMarks* RatingMarks::create(QQmlEngine*, QJSEngine*) { return new RatingMarks(); }

QVariantMap RatingMarks::brand(const QString& provider) {
  const Brand b = brandOf(provider);
  return {{QStringLiteral("name"), QString::fromUtf8(b.name)},
          {QStringLiteral("shortText"), QString::fromUtf8(b.shortText)},
          {QStringLiteral("background"), QColor::fromRgba(b.background)},
          {QStringLiteral("foreground"), QColor::fromRgba(b.foreground)},
          {QStringLiteral("letterSpacing"), b.letterSpacing},
          {QStringLiteral("asset"),
           b.asset ? QStringLiteral(":/ombrix/images/%1.svg").arg(QString::fromUtf8(b.asset))
                   : QString()},
          {QStringLiteral("iconColor"), QColor::fromRgba(b.iconColor)}};
}

double RatingMarks::letterSize(const QString& shortText, double size) {
  const qsizetype n = shortText.size();
  // In a mark of 50, "LB" gets 24, "MAL" 17 and "TMDB" 13.5.
  return size * (n <= 2 ? 0.48 : n == 3 ? 0.34 : 0.27);
}

QVariantList RatingMarks::audience(const QVariantList& ratings) { return byKind(ratings, false); }

QVariantList RatingMarks::critics(const QVariantList& ratings) { return byKind(ratings, true); }

double RatingMarks::panelWidth(double screenWidth) {
  // A 360 wide screen gives 328 and a 400 wide one 340; below 32 the lower bound stops a negative
  // width.
  return std::clamp(screenWidth - 32, 0.0, 340.0);
}

QString RatingMarks::stripLabel(const QVariantList& ratings) {
  QStringList parts;
  for (const QVariant& r : ratings) {
    const QVariantMap m = r.toMap();
    parts << m.value(QStringLiteral("label")).toString() + QLatin1Char(' ') +
                 m.value(QStringLiteral("displayScore")).toString();
  }
  return parts.join(QStringLiteral(", "));
}

}  // namespace ombrix
