/*
 * Checks the fonts shipped with the application against what Qt resolves at run time.
 * loadBundledFonts must run before a font is looked up, so the tests that measure or match fonts
 * call it themselves and do not depend on their order. The icon constants are compared with the
 * code point table in the source tree and with the glyphs of the icon font. The last test counts
 * font requests over the whole process.
 */
#include "runtime/theme/bundled_fonts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRawFont>
#include <set>

#include "runtime/theme/lucide_icons.h"
#include "runtime/theme/text_theme.h"
#include "runtime/theme/theme_data.h"

namespace ombrix {
namespace {

TEST(BundledFonts, EveryFamilyResolvesToItself) {
  const QStringList loaded = loadBundledFonts();
  struct Case {
    QString family;
    int weight;
  };
  const Case cases[] = {
      {fonts::text, 400},          {fonts::text, 500},          {fonts::text, 600},
      {fonts::text, 700},          {fonts::textTabular, 400},   {fonts::textTabular, 600},
      {fonts::playerDisplay, 600}, {fonts::playerDisplay, 700}, {fonts::playerBody, 400},
      {fonts::playerBody, 500},    {fonts::icons, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family.toStdString() + " " + std::to_string(c.weight));
    EXPECT_TRUE(loaded.contains(c.family));
    QFont font(c.family);
    font.setWeight(static_cast<QFont::Weight>(c.weight));
    // QFontInfo describes the font Qt really picked, not the one asked for. A missing family or
    // weight would be silently replaced by a near match, and shows up here as a different name or
    // weight.
    const QFontInfo chosen(font);
    EXPECT_EQ(chosen.family(), c.family);
    EXPECT_EQ(chosen.weight(), c.weight);
  }
  // A second call registers nothing twice.
  EXPECT_EQ(loadBundledFonts(), loaded);
}

TEST(BundledFonts, LucideNamesGiveTheCodePointsViewsUse) {
  loadBundledFonts();
  QFile file(QStringLiteral(OMBRIX_SOURCE_DIR "/assets/icons/lucide/codepoints.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // A file that does not parse gives an empty object, and a missing name reads as 0 below, so
  // either case fails the comparison instead of being skipped.
  const QJsonObject codepoints = QJsonDocument::fromJson(file.readAll()).object();
  const std::pair<const char*, char32_t> cases[] = {
      {"arrow-left", lucide::arrowLeft},
      {"x", lucide::x},
      {"menu", lucide::menu},
      {"check", lucide::check},
      {"chevron-down", lucide::chevronDown},
      {"chevron-left", lucide::chevronLeft},
      {"chevron-right", lucide::chevronRight},
      {"house", lucide::house},
      {"clapperboard", lucide::clapperboard},
      {"gallery-vertical-end", lucide::galleryVerticalEnd},
      {"tv", lucide::tv},
      {"bookmark", lucide::bookmark},
      {"search", lucide::search},
      {"calendar-days", lucide::calendarDays},
      {"settings", lucide::settings},
      {"panel-left-close", lucide::panelLeftClose},
      {"panel-left-open", lucide::panelLeftOpen},
      {"info", lucide::info},
      {"eye", lucide::eye},
      {"eye-off", lucide::eyeOff},
      {"circle-alert", lucide::circleAlert},
      {"wifi-off", lucide::wifiOff},
      {"lock-keyhole", lucide::lockKeyhole},
      {"triangle-alert", lucide::triangleAlert},
  };
  // Two fixed values tie the constants to known numbers; the loop below would still pass if the
  // table and the constants moved together.
  EXPECT_EQ(lucide::house, 0xE0F5u);
  EXPECT_EQ(lucide::check, 0xE06Cu);
  // A raw font stands for one physical font without fallback, so supportsCharacter cannot be
  // satisfied by a glyph from another family.
  const QRawFont icons = QRawFont::fromFont(QFont(fonts::icons));
  for (const auto& [name, codePoint] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(codepoints.value(QLatin1String(name)).toInt(), static_cast<int>(codePoint));
    EXPECT_TRUE(icons.supportsCharacter(static_cast<uint>(codePoint)));
  }
}

TEST(BundledFonts, TabularStyleGivesEveryDigitOneAdvance) {
  loadBundledFonts();
  const TextStyles styles = TextTheme::build(false, Qt::white, 1.48);
  for (const TextStyle& style : {styles.bodyMedium, styles.displaySmall, styles.labelSmall}) {
    const QFontMetricsF tabular(TextTheme::tabular(style).qfont());
    const QFontMetricsF proportional(style.qfont());
    // Sets keep distinct values, so their size is the number of different digit widths: 1 means
    // that all ten digits advance equally.
    std::set<qreal> tabularAdvances, proportionalAdvances;
    for (QChar digit : QStringLiteral("0123456789")) {
      tabularAdvances.insert(tabular.horizontalAdvance(digit));
      proportionalAdvances.insert(proportional.horizontalAdvance(digit));
    }
    EXPECT_EQ(tabularAdvances.size(), 1u);
    // Shows that the plain font has uneven digits; with a font whose digits were already equal,
    // the tabular check would prove nothing.
    EXPECT_GT(proportionalAdvances.size(), 1u);
    // Letters keep their own widths.
    EXPECT_EQ(tabular.horizontalAdvance(QStringLiteral("Ombrix")),
              proportional.horizontalAdvance(QStringLiteral("Ombrix")));
  }
}

TEST(BundledFonts, PlaybackFontsArePreparedOnce) {
  // The counter is shared by the process, so an earlier test may already have raised it. Expecting
  // a total of 2 after the loop, not an increase of 2, keeps the test independent of order.
  const int before = TextTheme::playbackFontRequests();
  for (int i = 0; i < 5; ++i) {
    ThemeBuilder::dark(VisualThemeId::iris);
    ThemeBuilder::light(VisualThemeId::iris);
    TextTheme::preparePlaybackFonts();
  }
  // Two families, requested by the first call of the process only.
  EXPECT_EQ(TextTheme::playbackFontRequests(), 2);
  EXPECT_LE(before, 2);
}

}  // namespace
}  // namespace ombrix
