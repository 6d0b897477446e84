/*
 * Checks the English texts through typed calls: locale lookup, plural choice, inserted parameters,
 * counts and dates. One test then walks the Qt meta-object, so that messages no other test names
 * are read or called as well. Most tests use their own instance from english(), while the last one
 * works on the shared singleton, which must still be English when it ends.
 */
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <QtQml/qqml.h>
#include <QMetaMethod>
#include <QMetaObject>

#include "l10n/source_content_count_format.h"

namespace ombrix {
namespace {

// Each call hands the caller a new instance to own, so tests do not share a locale.
std::unique_ptr<AppLocalizations> english() { return lookupAppLocalizations({"en", ""}); }

TEST(AppLocalizations, LookupIgnoresTheCountryAndRejectsUnservedLanguages) {
  EXPECT_EQ(lookupAppLocalizations({"en", "US"})->localeName(), "en");
  // A POSIX locale name is accepted too: its country and encoding play no part in the choice.
  EXPECT_EQ(lookupAppLocalizations(AppLocale::parse("en_GB.UTF-8"))->localeName(), "en");
  EXPECT_TRUE(MessageCatalogue::isSupported({"en", "AU"}));
  EXPECT_FALSE(MessageCatalogue::isSupported({"it", ""}));
  EXPECT_FALSE(MessageCatalogue::isSupported({"zh", "CN"}));
  try {
    lookupAppLocalizations({"it", ""});
    // FAIL records the failure and returns from the test instead of throwing, so the catch below
    // cannot swallow it.
    FAIL() << "lookup of an unserved language succeeded";
  } catch (const LocalizationError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with(
        "AppLocalizations.delegate failed to load unsupported locale \"it\". This is likely an "
        "issue with the localizations generation tool."))
        << e.what();
  }
}

TEST(AppLocalizations, FixedMessagesAreTheEnglishTexts) {
  const auto l10n = english();
  EXPECT_EQ(l10n->settingsSearchHelp(),
            QString::fromUtf8("Try another word, such as “subtitles” or “episodes”."));
  EXPECT_EQ(l10n->childAge(), "Child's age");
  // These authors are compared with each other instead of a literal, so changing just one of a
  // pair fails here.
  EXPECT_EQ(l10n->syncStageQuote4Author(), l10n->syncStageQuote2Author());
  EXPECT_EQ(l10n->syncStageQuote10Author(), l10n->syncStageQuote6Author());
  EXPECT_EQ(l10n->syncStageQuote9Author(), l10n->syncStageQuote7Author());
}

TEST(AppLocalizations, PluralsChooseByCount) {
  const auto l10n = english();
  EXPECT_EQ(l10n->refreshEveryDays(1), "Every day");
  // English has a singular for 1 only, so 0 takes the plural form, as do 11 and 22.
  for (int n : {0, 2, 5, 11, 22, 365})
    EXPECT_EQ(l10n->refreshEveryDays(n), QString("Every %1 days").arg(n));
  EXPECT_EQ(l10n->rpRatingCount(1), "1 rating");
  EXPECT_EQ(l10n->rpRatingCount(0), "0 ratings");
}

TEST(AppLocalizations, ParametersAreInsertedAsPlainDigitsAndUnchangedText) {
  const auto l10n = english();
  // ICU would by default group English digits as 1,200; the messages must keep them ungrouped.
  EXPECT_EQ(l10n->settingsExportedCount(1200), "1200 setting(s) exported");
  EXPECT_EQ(l10n->seasonEpisodeCount(12345), "12345 episodes");
  EXPECT_EQ(l10n->refreshEveryDays(-3), "Every -3 days");
  EXPECT_EQ(l10n->nMoviesStat(1000, 2, 3), "1000 movies, 2 series, 3 live");
  // Apostrophes, braces and # have a meaning in ICU patterns. Inside an argument they are plain
  // text and must come out unchanged.
  EXPECT_EQ(l10n->removeSourceFromProfileConfirm("It's {odd} #1"),
            "Remove \"It's {odd} #1\" from this profile? The source will remain available on "
            "other profiles.");
  EXPECT_EQ(l10n->syncStepIndicator(3), "Step 3/4");
  EXPECT_EQ(l10n->percentWatched(42), "42% watched");
}

TEST(AppLocalizations, SourceContentCountIsPlainDigits) {
  const auto l10n = english();
  // Without a total only the count is shown. A total of 0 is still a total, giving "0 / 0" below.
  EXPECT_EQ(formatSourceContentCount(*l10n, 128, std::nullopt), "128");
  EXPECT_EQ(formatSourceContentCount(*l10n, 128, 130), "128 / 130");
  EXPECT_EQ(formatSourceContentCount(*l10n, 0, 0), "0 / 0");
  EXPECT_EQ(formatSourceContentCount(*l10n, 1234567, 7654321), "1234567 / 7654321");
}

TEST(AppLocalizations, DatesAreWrittenByTheLocale) {
  const auto l10n = english();
  // The value is midnight UTC, so converting it to a zone further west would print February 29.
  EXPECT_EQ(l10n->catalogue().formatDate(DateTime::utc(2024, 3, 1), DateStyle::longDate),
            "March 1, 2024");
}

// Every message with parameters is a valid ICU pattern and formats; QML sees
// fixed messages as properties and the others as invokables.
TEST(AppLocalizations, EveryMessageFormatsThroughTheMetaObject) {
  const auto l10n = english();
  const QMetaObject* meta = l10n->metaObject();
  int properties = 0;
  // Starting at the offset leaves out the inherited objectName, which is empty by default and
  // would fail the check.
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QString value = meta->property(i).read(l10n.get()).toString();
    EXPECT_FALSE(value.isEmpty()) << meta->property(i).name();
    ++properties;
  }
  // A lower bound, so that the loop cannot pass by finding few or no properties.
  EXPECT_GT(properties, 1000);
  int invokables = 0;
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    // Signals and slots are listed among the methods too; localeChanged, for one, returns no text
    // to check.
    if (method.methodType() != QMetaMethod::Method) continue;
    QVariantList args;
    for (int p = 0; p < method.parameterCount(); ++p) {
      args << (method.parameterType(p) == QMetaType::LongLong ? QVariant(qint64(7))
                                                              : QVariant(QStringLiteral("x")));
    }
    QString result;
    std::vector<QGenericArgument> generic;
    // A generic argument holds only pointers to the type name and the data, so args must stay
    // alive and unchanged until the invoke is done.
    for (auto& a : args) generic.emplace_back(a.typeName(), a.constData());
    // Fills up with empty arguments to the ten that invoke takes; the empty ones count as not
    // given.
    generic.resize(10);
    ASSERT_NO_THROW(method.invoke(l10n.get(), Qt::DirectConnection, Q_RETURN_ARG(QString, result),
                                  generic[0], generic[1], generic[2], generic[3], generic[4],
                                  generic[5], generic[6], generic[7], generic[8], generic[9]))
        << method.name().toStdString();
    // An invoke that finds no match returns false without throwing and leaves the result empty, so
    // this check catches that as well.
    EXPECT_FALSE(result.isEmpty()) << method.name().toStdString();
    ++invokables;
  }
  EXPECT_GT(invokables, 100);
}

TEST(AppLocalizations, SingletonFollowsTheApplicationLocale) {
  auto& l10n = AppLocalizations::instance();
  int changes = 0;
  QObject::connect(&l10n, &AppLocalizations::localeChanged, [&] { ++changes; });
  l10n.setLocale({"en", "US"});
  EXPECT_EQ(changes, 0);  // still the English catalogue
  // A refused locale must leave the current one in place, as the next line confirms.
  EXPECT_THROW(l10n.setLocale({"xx", ""}), LocalizationError);
  EXPECT_EQ(l10n.localeName(), "en");
  // The factory returns the shared object itself, so a locale set from C++ is the one its callers
  // see.
  EXPECT_EQ(AppLocalizations::create(nullptr, nullptr), &l10n);
}

}  // namespace
}  // namespace ombrix
