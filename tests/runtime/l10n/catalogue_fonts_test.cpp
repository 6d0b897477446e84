// Every character of the Arabic, Bulgarian, Polish and Turkish catalogues
// renders in the application's text families: the bundled fonts draw the
// Latin texts and the system's fallback font the Arabic and Cyrillic ones,
// so no glyph comes out as the missing-glyph box.
#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QStringList>
#include <QTextLayout>

#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/bundled_fonts.h"

namespace ombrix {
namespace {

// The texts a catalogue shows: every message as written (the patterns of
// the messages with parameters hold all their words) and what the locale
// data adds when it formats numbers and dates.
QStringList shownTexts(const AppLocalizations& l10n) {
  QStringList texts;
  for (int id = 0; id < kMessageCount; ++id) texts << l10n.catalogue().text(id);
  for (int percent : {0, 12, 34, 56, 78, 90, 100}) texts << l10n.percentWatched(percent);
  for (int month = 1; month <= 12; ++month) {
    texts << l10n.catalogue().formatDate(DateTime::utc(2026, month, 18), DateStyle::fullDate);
  }
  return texts;
}

// How many glyphs of `text` in `family` and its fallbacks are the
// missing-glyph box (glyph 0).
int missingGlyphs(const QString& text, const QString& family) {
  QFont font(family);
  font.setPixelSize(16);
  QTextLayout layout(text, font);
  layout.beginLayout();
  while (layout.createLine().isValid()) {
  }
  layout.endLayout();
  int missing = 0;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (const quint32 glyph : run.glyphIndexes()) missing += glyph == 0 ? 1 : 0;
  }
  return missing;
}

TEST(CatalogueFonts, TheTextFamiliesCoverEveryCharacterOfTheCatalogues) {
  const QStringList bundled = loadBundledFonts();
  const QString families[] = {fonts::text, fonts::playerDisplay, fonts::playerBody};
  for (const QString& family : families)
    ASSERT_TRUE(bundled.contains(family)) << family.toStdString();
  for (const char* language : {"ar", "bg", "pl", "tr", "en"}) {
    const auto l10n = lookupAppLocalizations({language, ""});
    const QStringList texts = shownTexts(*l10n);
    for (const QString& family : families) {
      for (const QString& text : texts) {
        EXPECT_EQ(missingGlyphs(text, family), 0)
            << language << " in " << family.toStdString() << ": " << text.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace ombrix
