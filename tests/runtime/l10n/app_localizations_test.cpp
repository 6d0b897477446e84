/*
 * Checks the message catalogues: which locale gets which catalogue, and what the messages say in
 * each language. Most tests look up a catalogue of their own and compare exact texts, above all
 * plural forms, since the same count takes different forms from one language to the next. Others
 * walk every catalogue, by message id or through Qt's meta-object, so that new messages are
 * covered without being listed here. A few use the shared AppLocalizations::instance(), whose
 * setLocale() also changes Qt's own texts and the layout direction of the whole process. Those
 * tests end in English, which the last test relies on.
 */
#include "runtime/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include <QtQml/qqml.h>
#include <unicode/plurrule.h>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QMetaObject>

#include "runtime/focus/directional_navigation.h"
#include "runtime/l10n/app_locale_resolution.h"

#include "runtime/l10n/source_content_count_format.h"

namespace ombrix {
namespace {

std::unique_ptr<AppLocalizations> english() { return lookupAppLocalizations({"en", ""}); }

TEST(AppLocalizations, LookupIgnoresTheCountryAndRejectsUnservedLanguages) {
  EXPECT_EQ(lookupAppLocalizations({"en", "US"})->localeName(), "en");
  // The encoding after the dot, as a system locale name carries it, does not get in the way of the
  // lookup.
  EXPECT_EQ(lookupAppLocalizations(AppLocale::parse("en_GB.UTF-8"))->localeName(), "en");
  EXPECT_TRUE(MessageCatalogue::isSupported({"en", "AU"}));
  EXPECT_FALSE(MessageCatalogue::isSupported({"it", ""}));
  EXPECT_FALSE(MessageCatalogue::isSupported({"zh", "CN"}));
  // Caught by hand because the wording is checked too, from its beginning; what follows that
  // beginning is left open.
  try {
    lookupAppLocalizations({"it", ""});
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
  // Pairs of quotes by the same person. The names are separate messages, so nothing but this check
  // keeps them equal.
  EXPECT_EQ(l10n->syncStageQuote4Author(), l10n->syncStageQuote2Author());
  EXPECT_EQ(l10n->syncStageQuote10Author(), l10n->syncStageQuote6Author());
  EXPECT_EQ(l10n->syncStageQuote9Author(), l10n->syncStageQuote7Author());
}

TEST(AppLocalizations, PluralsChooseByCount) {
  const auto l10n = english();
  // The form for one has no number in it, so a count of 1 must not come out as "Every 1 days".
  EXPECT_EQ(l10n->refreshEveryDays(1), "Every day");
  // In English every whole number but 1 takes the other form, including 0 and numbers that end in
  // 1 or 2, such as 11 and 22.
  for (int n : {0, 2, 5, 11, 22, 365})
    EXPECT_EQ(l10n->refreshEveryDays(n), QString("Every %1 days").arg(n));
  EXPECT_EQ(l10n->rpRatingCount(1), "1 rating");
  EXPECT_EQ(l10n->rpRatingCount(0), "0 ratings");
}

TEST(AppLocalizations, ParametersAreInsertedAsPlainDigitsAndUnchangedText) {
  const auto l10n = english();
  EXPECT_EQ(l10n->settingsExportedCount(1200), "1200 settings exported");
  EXPECT_EQ(l10n->seasonEpisodeCount(12345), "12345 episodes");
  // A negative count keeps its plain minus sign and takes the other form.
  EXPECT_EQ(l10n->refreshEveryDays(-3), "Every -3 days");
  EXPECT_EQ(l10n->nMoviesStat(1000, 2, 3), "1000 movies, 2 series, 3 live");
  // Apostrophes, braces and `#` have a meaning in ICU message patterns. A name that contains them
  // must come out as typed, so inserted text is not read as a pattern again.
  EXPECT_EQ(l10n->removeSourceFromProfileConfirm("It's {odd} #1"),
            "Remove \"It's {odd} #1\" from this profile? The source will remain available on "
            "other profiles.");
  // The total of 4 is part of the message; the step is its one parameter.
  EXPECT_EQ(l10n->syncStepIndicator(3), "Step 3/4");
  EXPECT_EQ(l10n->percentWatched(42), "42% watched");
}

TEST(AppLocalizations, SourceContentCountIsPlainDigits) {
  const auto l10n = english();
  // An unknown total leaves a single number, while a known total of 0 is still written: "0 / 0".
  EXPECT_EQ(formatSourceContentCount(*l10n, 128, std::nullopt), "128");
  EXPECT_EQ(formatSourceContentCount(*l10n, 128, 130), "128 / 130");
  EXPECT_EQ(formatSourceContentCount(*l10n, 0, 0), "0 / 0");
  EXPECT_EQ(formatSourceContentCount(*l10n, 1234567, 7654321), "1234567 / 7654321");
}

TEST(AppLocalizations, DatesAreWrittenByTheLocale) {
  const auto l10n = english();
  EXPECT_EQ(l10n->catalogue().formatDate(DateTime::utc(2024, 3, 1), DateStyle::longDate),
            "March 1, 2024");
}

// Every catalogue the build holds.
std::vector<std::unique_ptr<AppLocalizations>> everyCatalogue() {
  std::vector<std::unique_ptr<AppLocalizations>> out;
  // Driven by the table itself, so a catalogue added to it is covered by each test that uses this
  // list.
  for (int t = 0; t < kMessageTableCount; ++t)
    out.push_back(lookupAppLocalizations(AppLocale::parse(kMessageTables[t].localeName)));
  return out;
}

TEST(AppLocalizations, LookupServesEverySupportedLocale) {
  for (const AppLocale& locale : supportedAppLocales()) {
    EXPECT_TRUE(MessageCatalogue::isSupported(locale)) << locale.name();
    // A supported locale gets a catalogue of exactly its own name. Were one missing, the lookup
    // could fall back to the language and still succeed, so the name is compared and not just the
    // success.
    EXPECT_EQ(lookupAppLocalizations(locale)->localeName().toStdString(), locale.name());
  }
  struct Case {
    AppLocale locale;
    const char* localeName;
  };
  // Regions without a catalogue fall back to their language. Portuguese is the case to watch: BR
  // has its own, while PT and no region share the plain one.
  const Case cases[] = {{{"pt", "BR"}, "pt_BR"}, {{"pt", ""}, "pt"},   {{"pt", "PT"}, "pt"},
                        {{"de", "AT"}, "de"},    {{"de", "CH"}, "de"}, {{"fr", "CA"}, "fr"},
                        {{"es", "MX"}, "es"}};
  for (const Case& c : cases)
    EXPECT_EQ(lookupAppLocalizations(c.locale)->localeName(), c.localeName) << c.locale.name();
  for (const char* language : {"it", "zh", "nl"})
    EXPECT_FALSE(MessageCatalogue::isSupported({language, ""})) << language;
}

TEST(AppLocalizations, EveryKeyAnswersATextInEveryLanguage) {
  for (const auto& l10n : everyCatalogue()) {
    // Ids run from 0 without gaps and index the keys and the texts alike, so kMessageKeys[id]
    // names the message that failed.
    for (int id = 0; id < kMessageCount; ++id)
      EXPECT_FALSE(l10n->catalogue().text(id).isEmpty())
          << l10n->localeName().toStdString() << " " << kMessageKeys[id];
  }
}

// Brazilian Portuguese answers the keys of its list with its own texts and
// every other key exactly as Portuguese.
TEST(AppLocalizations, BrazilianPortugueseInheritsWhatItDoesNotWordItself) {
  // One key per line; blank lines are skipped.
  std::ifstream list(std::string(OMBRIX_SOURCE_DIR) + "/src/runtime/l10n/pt_BR_keys.txt");
  std::set<std::string> own;
  for (std::string key; std::getline(list, key);)
    if (!key.empty()) own.insert(key);
  // A file that cannot be opened leaves the set empty, and without this check each key would then
  // be compared as an inherited one. The number has to change together with the list.
  ASSERT_EQ(own.size(), 304u);
  const auto pt = lookupAppLocalizations({"pt", ""});
  const auto ptBr = lookupAppLocalizations({"pt", "BR"});
  for (int id = 0; id < kMessageCount; ++id) {
    if (own.contains(kMessageKeys[id])) {
      // A listed key whose text equals the Portuguese one fails as well: such a key belongs off
      // the list, where it is inherited.
      EXPECT_NE(ptBr->catalogue().text(id), pt->catalogue().text(id)) << kMessageKeys[id];
    } else {
      EXPECT_EQ(ptBr->catalogue().text(id), pt->catalogue().text(id)) << kMessageKeys[id];
    }
  }
}

// Every message with parameters formats in every language for these counts
// and texts: the texts appear unchanged and the digits are ASCII digits.
// QML sees fixed messages as properties and the others as invokables.
TEST(AppLocalizations, EveryMessageFormatsInEveryLanguage) {
  // Chosen to reach the different plural categories. In Arabic 0, 1, 2, 5, 11 and 1000000 fall
  // into zero, one, two, few, many and other; in French, Spanish and Portuguese 1000000 is many.
  const qint64 counts[] = {0, 1, 2, 5, 11, 22, 103, 1000000};
  // Quotes, braces and markup would show text that is read as a pattern, escaped or stripped. The
  // empty text checks that a message without its name still formats.
  const QString texts[] = {QString(), QStringLiteral("My \"TV\""), QStringLiteral("{x}"),
                           QStringLiteral("<b>x</b>")};
  for (const auto& l10n : everyCatalogue()) {
    const std::string locale = l10n->localeName().toStdString();
    const QMetaObject* meta = l10n->metaObject();
    int properties = 0;
    // Starts at the class's own properties; those inherited from QObject, such as objectName, may
    // be empty.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
      EXPECT_FALSE(meta->property(i).read(l10n.get()).toString().isEmpty())
          << locale << " " << meta->property(i).name();
      ++properties;
    }
    // Keeps the loop from passing for lack of anything to check, as it would if messages were no
    // longer exposed as properties.
    EXPECT_GT(properties, 1000);
    int invokables = 0;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
      const QMetaMethod method = meta->method(i);
      // Leaves out signals and slots, which have no text to return.
      if (method.methodType() != QMetaMethod::Method) continue;
      ++invokables;
      for (const qint64 count : counts) {
        for (const QString& text : texts) {
          std::vector<QVariant> values;
          bool takesText = false;
          for (int p = 0; p < method.parameterCount(); ++p) {
            // Parameters are treated as one of two kinds: a 64-bit integer gets the count,
            // anything else gets the text. All parameters of a kind get the same value.
            const bool integer = method.parameterType(p) == QMetaType::LongLong;
            takesText |= !integer;
            values.push_back(integer ? QVariant(count) : QVariant(text));
          }
          std::vector<QGenericArgument> generic;
          // Each argument holds bare pointers into its QVariant, so `values` must be complete
          // before this and stay untouched until the call is over.
          for (auto& v : values) generic.emplace_back(v.typeName(), v.constData());
          // invoke() takes ten arguments. The added empty ones mark the end of the list, so a
          // method with two parameters is called with two.
          generic.resize(10);
          QString result;
          const std::string what = locale + " " + method.name().toStdString() + " " +
                                   std::to_string(count) + " " + text.toStdString();
          // A message that throws is recorded with its language, name and values, and the loop
          // goes on, so one run lists every failure.
          try {
            // The call has to be direct: a queued one could not return a value.
            method.invoke(l10n.get(), Qt::DirectConnection, Q_RETURN_ARG(QString, result),
                          generic[0], generic[1], generic[2], generic[3], generic[4], generic[5],
                          generic[6], generic[7], generic[8], generic[9]);
          } catch (const std::exception& e) {
            ADD_FAILURE() << what << ": " << e.what();
            continue;
          }
          if (takesText && !text.isEmpty()) {
            EXPECT_TRUE(result.contains(text)) << what;
          }
          // With empty text a message made of little but its parameter may rightly be empty, so
          // only the other combinations must give something.
          if (!takesText || !text.isEmpty()) {
            EXPECT_FALSE(result.isEmpty()) << what;
          }
          // (The one message that writes its number in the locale's format aside.)
          if (method.name() == "percentWatched") continue;
          // isDigit() is true for the decimal digits of any script, so code points above 127
          // single out those such as Arabic ٤.
          for (const QChar c : result)
            EXPECT_FALSE(c.isDigit() && c.unicode() > 127) << what << ": " << result.toStdString();
        }
      }
    }
    EXPECT_GT(invokables, 100);
  }
}

// The forms of the two episode counts by language and count (Polish with
// its own few and many forms for both: "2 odcinki", "5 odcinków"). French and
// Portuguese (Brazilian too) count 0 with the one form, which writes the
// count: an empty season reads "0 épisode", never "1 épisode". Spanish,
// French and Portuguese put 1,000,000 in the many category, which these
// messages leave to their other form; Polish has a many form of its own.
TEST(AppLocalizations, PluralFormsFollowEachLanguage) {
  struct Case {
    AppLocale locale;
    qint64 count;
    const char* episodes;     // seasonEpisodeCount
    const char* newEpisodes;  // newEpisodesAvailable
  };
  // Pairs of counts show where the rules turn. Polish 12 ends in 2 like 22 but takes the many
  // form. Arabic goes by the last two digits, so 103 reads like 3 and 100 does not, and its texts
  // for 0, 1 and 2 write no digit at all. Turkish keeps the noun unchanged after any number here.
  const Case cases[] = {
      {{"en", ""}, 0, "0 episodes", "0 new episodes"},
      {{"en", ""}, 1, "1 episode", "1 new episode"},
      {{"en", ""}, 1000000, "1000000 episodes", "1000000 new episodes"},
      {{"de", ""}, 0, "0 Folgen", "0 neue Folgen"},
      {{"de", ""}, 1, "1 Folge", "1 neue Folge"},
      {{"de", ""}, 22, "22 Folgen", "22 neue Folgen"},
      {{"es", ""}, 0, "0 episodios", "0 episodios nuevos"},
      {{"es", ""}, 1, "1 episodio", "1 episodio nuevo"},
      {{"es", ""}, 1000000, "1000000 episodios", "1000000 episodios nuevos"},
      {{"fr", ""}, 0, "0 épisode", "0 nouvel épisode"},
      {{"fr", ""}, 1, "1 épisode", "1 nouvel épisode"},
      {{"fr", ""}, 2, "2 épisodes", "2 nouveaux épisodes"},
      {{"fr", ""}, 1000000, "1000000 épisodes", "1000000 nouveaux épisodes"},
      {{"pt", ""}, 0, "0 episódio", "0 episódio novo"},
      {{"pt", ""}, 1, "1 episódio", "1 episódio novo"},
      {{"pt", ""}, 11, "11 episódios", "11 episódios novos"},
      {{"pt", ""}, 2000000, "2000000 episódios", "2000000 episódios novos"},
      {{"pt", "BR"}, 0, "0 episódio", "0 episódio novo"},
      {{"pt", "BR"}, 5, "5 episódios", "5 episódios novos"},
      {{"pl", ""}, 0, "0 odcinków", "0 nowych odcinków"},
      {{"pl", ""}, 1, "1 odcinek", "1 nowy odcinek"},
      {{"pl", ""}, 2, "2 odcinki", "2 nowe odcinki"},
      {{"pl", ""}, 5, "5 odcinków", "5 nowych odcinków"},
      {{"pl", ""}, 12, "12 odcinków", "12 nowych odcinków"},
      {{"pl", ""}, 22, "22 odcinki", "22 nowe odcinki"},
      {{"pl", ""}, 1000000, "1000000 odcinków", "1000000 nowych odcinków"},
      {{"tr", ""}, 1, "1 bölüm", "1 yeni bölüm"},
      {{"tr", ""}, 5, "5 bölüm", "5 yeni bölüm"},
      {{"bg", ""}, 0, "0 епизода", "0 нови епизода"},
      {{"bg", ""}, 1, "1 епизод", "1 нов епизод"},
      {{"ar", ""}, 0, "لا توجد حلقات", "لا توجد حلقات جديدة"},
      {{"ar", ""}, 1, "حلقة واحدة", "حلقة جديدة"},
      {{"ar", ""}, 2, "حلقتان", "حلقتان جديدتان"},
      {{"ar", ""}, 5, "5 حلقات", "5 حلقات جديدة"},
      {{"ar", ""}, 11, "11 حلقة", "11 حلقة جديدة"},
      {{"ar", ""}, 22, "22 حلقة", "22 حلقة جديدة"},
      {{"ar", ""}, 100, "100 حلقة", "100 حلقة جديدة"},
      {{"ar", ""}, 103, "103 حلقات", "103 حلقات جديدة"},
      {{"ar", ""}, 1000000, "1000000 حلقة", "1000000 حلقة جديدة"},
  };
  for (const Case& c : cases) {
    const auto l10n = lookupAppLocalizations(c.locale);
    // Both messages get the same count, since each has forms of its own: the adjective for "new"
    // changes along with the noun.
    EXPECT_EQ(l10n->seasonEpisodeCount(c.count), QString::fromUtf8(c.episodes))
        << c.locale.name() << " " << c.count;
    EXPECT_EQ(l10n->newEpisodesAvailable(c.count), QString::fromUtf8(c.newEpisodes))
        << c.locale.name() << " " << c.count;
  }
}

// Every text that counts something takes the count's plural form: one list
// item is "1 item", never "1 items", in English as in the languages with
// more forms (Polish "2 pozycje", "5 pozycji"; Arabic's dual and its few and
// many forms).
TEST(AppLocalizations, CountsTakeTheirPluralFormInEveryLanguage) {
  using Count = std::function<QString(const AppLocalizations&, qint64)>;
  struct Case {
    // Used only to name the message in a failure; the call itself is in `text`.
    const char* key;
    // Wraps each message in one signature, so that messages of different shapes fit one table.
    // nMoviesStat, for one, takes three counts and is given the same number for each.
    Count text;
    AppLocale locale;
    qint64 count;
    const char* expected;
  };
  // The messages that are checked in several languages get a name; the others are written in their
  // rows.
  const Count items = [](const AppLocalizations& l, qint64 n) { return l.nItems(n); };
  const Count listed = [](const AppLocalizations& l, qint64 n) { return l.nItemsCount(n); };
  const Count channels = [](const AppLocalizations& l, qint64 n) { return l.nChannels(n); };
  // Most rows use 1, the count at which a text without plural forms would read wrongly ("1 items",
  // "1 days"). The French 0 and the Polish 3, 5 and 22 are there for the languages where "one or
  // not one" is not enough.
  const Case cases[] = {
      {"nItems", items, {"en", ""}, 1, "1 item"},
      {"nItems", items, {"en", ""}, 0, "0 items"},
      {"nItems", items, {"de", ""}, 1, "1 Titel"},
      {"nItems", items, {"fr", ""}, 0, "0 élément"},
      {"nItems", items, {"fr", ""}, 2, "2 éléments"},
      {"nItems", items, {"pl", ""}, 1, "1 pozycja"},
      {"nItems", items, {"pl", ""}, 3, "3 pozycje"},
      {"nItems", items, {"pl", ""}, 5, "5 pozycji"},
      {"nItems", items, {"pl", ""}, 22, "22 pozycje"},
      {"nItems", items, {"ar", ""}, 1, "عنصر واحد"},
      {"nItems", items, {"ar", ""}, 2, "عنصران"},
      {"nItems", items, {"ar", ""}, 5, "5 عناصر"},
      {"nItems", items, {"ar", ""}, 11, "11 عنصرًا"},
      {"nItems", items, {"ar", ""}, 100, "100 عنصر"},
      {"nItemsCount", listed, {"en", ""}, 1, "1 item"},
      {"nItemsCount", listed, {"es", ""}, 1, "1 elemento"},
      {"nItemsCount", listed, {"pt", "BR"}, 1, "1 item"},
      {"nCategoriesHidden",
       [](const AppLocalizations& l, qint64 n) { return l.nCategoriesHidden(n); },
       {"bg", ""},
       1,
       "1 скрита категория"},
      {"nChannels", channels, {"en", ""}, 1, "1 channel"},
      {"nChannels", channels, {"pl", ""}, 12, "12 kanałów"},
      {"nChannels", channels, {"ar", ""}, 2, "قناتان"},
      {"days",
       [](const AppLocalizations& l, qint64 n) { return l.days(n); },
       {"en", ""},
       1,
       "1 day"},
      {"days",
       [](const AppLocalizations& l, qint64 n) { return l.days(n); },
       {"de", ""},
       1,
       "1 Tag"},
      {"sourceShareDays",
       [](const AppLocalizations& l, qint64 n) { return l.sourceShareDays(n); },
       {"en", ""},
       1,
       "1 day"},
      {"catchupDays",
       [](const AppLocalizations& l, qint64 n) { return l.catchupDays(n); },
       {"en", ""},
       1,
       "1 day of replay"},
      {"nQualities",
       [](const AppLocalizations& l, qint64 n) { return l.nQualities(n); },
       {"en", ""},
       1,
       "1 quality"},
      {"nResults",
       [](const AppLocalizations& l, qint64 n) { return l.nResults(n); },
       {"en", ""},
       1,
       "1 result"},
      {"resultsCount",
       [](const AppLocalizations& l, qint64 n) { return l.resultsCount(n); },
       {"en", ""},
       1,
       "1 result"},
      {"discoverResultsCount",
       [](const AppLocalizations& l, qint64 n) { return l.discoverResultsCount(n); },
       {"en", ""},
       1,
       "1 pick"},
      {"smartSearchRemaining",
       [](const AppLocalizations& l, qint64 n) { return l.smartSearchRemaining(n); },
       {"en", ""},
       1,
       "1 AI search left today"},
      {"smartSearchRemaining",
       [](const AppLocalizations& l, qint64 n) { return l.smartSearchRemaining(n); },
       {"es", ""},
       1,
       "Te queda 1 búsqueda con IA hoy"},
      {"settingsExportedCount",
       [](const AppLocalizations& l, qint64 n) { return l.settingsExportedCount(n); },
       {"en", ""},
       1,
       "1 setting exported"},
      {"settingsImportedCount",
       [](const AppLocalizations& l, qint64 n) { return l.settingsImportedCount(n); },
       {"de", ""},
       2,
       "2 Einstellungen importiert"},
      {"nCategoriesHidden",
       [](const AppLocalizations& l, qint64 n) { return l.nCategoriesHidden(n); },
       {"en", ""},
       1,
       "1 category hidden"},
      {"itemsWatched",
       [](const AppLocalizations& l, qint64 n) { return l.itemsWatched(n); },
       {"en", ""},
       1,
       "1 item watched"},
      {"episodesWatched",
       [](const AppLocalizations& l, qint64 n) { return l.episodesWatched(n); },
       {"en", ""},
       1,
       "1 episode"},
      {"seekForwardSeconds",
       [](const AppLocalizations& l, qint64 n) { return l.seekForwardSeconds(n); },
       {"en", ""},
       1,
       "Forward 1 second"},
      {"seekBackwardSeconds",
       [](const AppLocalizations& l, qint64 n) { return l.seekBackwardSeconds(n); },
       {"de", ""},
       1,
       "1 Sekunde zurück"},
      {"nMoviesStat",
       [](const AppLocalizations& l, qint64 n) { return l.nMoviesStat(n, n, n); },
       {"en", ""},
       1,
       "1 movie, 1 series, 1 live"},
      {"nMoviesStat",
       [](const AppLocalizations& l, qint64 n) { return l.nMoviesStat(n, n, n); },
       {"es", ""},
       1,
       "1 película, 1 serie, 1 en directo"},
      {"ageYears",
       [](const AppLocalizations& l, qint64 n) { return l.ageYears(n); },
       {"ar", ""},
       5,
       "5 سنوات"},
  };
  for (const Case& c : cases) {
    const auto l10n = lookupAppLocalizations(c.locale);
    // Compared as std::string, so that a failure prints readable text, accents and Arabic
    // included.
    EXPECT_EQ(c.text(*l10n, c.count).toStdString(), c.expected)
        << c.key << " " << c.locale.name() << " " << c.count;
  }
}

// The texts Qt draws itself (its dialogs' buttons) follow the interface
// language, and go back to Qt's English with English.
TEST(AppLocalizations, QtsOwnTextsFollowTheLanguage) {
  // The shared instance is used because this is an effect on the whole application, which looking
  // up a catalogue does not have.
  AppLocalizations::instance().setLocale({"de", ""});
  // "QPlatformTheme" is the context under which Qt translates its standard buttons, and "Cancel"
  // is its English source text.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Abbrechen");
  AppLocalizations::instance().setLocale({"fr", ""});
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Annuler");
  // Without a translation translate() returns the source text, so this fails if the French one is
  // still installed. It also leaves the shared instance in English for the tests that follow.
  AppLocalizations::instance().setLocale({"en", ""});
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancel");
}

// Integers are plain ASCII digits without grouping, a minus sign first, in
// every language; totals that are part of a text stay in it.
TEST(AppLocalizations, NumbersArePlainDigitsInEveryLanguage) {
  for (const auto& l10n : everyCatalogue()) {
    const std::string locale = l10n->localeName().toStdString();
    // Seven digits would show a grouping separator, whichever sign a language uses for it.
    EXPECT_EQ(l10n->sourceContentComparison(1234567, 7654321), "1234567 / 7654321") << locale;
    EXPECT_EQ(formatSourceContentCount(*l10n, 0, 0), "0 / 0") << locale;
    // The parameter and the fixed total are joined by a slash and must stay in this order in every
    // language, Arabic included.
    EXPECT_TRUE(l10n->syncStepIndicator(3).endsWith("3/4")) << locale;
    EXPECT_TRUE(l10n->profileWizardTitle(2).contains("2/3")) << locale;
    EXPECT_TRUE(l10n->refreshEveryDays(-3).contains("-3")) << locale;
    // U+200E is the invisible left-to-right mark. Number formatting for Arabic can put it before a
    // minus sign, where contains("-3") alone would not notice it.
    EXPECT_FALSE(l10n->refreshEveryDays(-3).contains(QChar(0x200E))) << locale;
  }
}

// The plural categories of whole numbers that the catalogues' texts are
// written for, as the locale data gives them.
TEST(AppLocalizations, LocaleDataGivesThePluralCategoriesOfEachLanguage) {
  struct Case {
    const char* locale;
    std::vector<std::pair<qint64, const char*>> categories;
  };
  // Rows to note: the many of Spanish, French and Portuguese belongs to whole millions, so 1000001
  // is other again. Polish 22 is few, but 12 and 112 are many. Arabic 103 is few and 111 many, by
  // the last two digits. When a test of the texts fails together with this one, the cause is
  // likely the locale data and not the wording.
  const Case cases[] = {
      {"en", {{0, "other"}, {1, "one"}, {2, "other"}, {1000000, "other"}}},
      {"de", {{0, "other"}, {1, "one"}, {5, "other"}, {1000000, "other"}}},
      {"bg", {{0, "other"}, {1, "one"}, {11, "other"}, {1000000, "other"}}},
      {"tr", {{0, "other"}, {1, "one"}, {22, "other"}, {1000000, "other"}}},
      {"es",
       {{0, "other"},
        {1, "one"},
        {2, "other"},
        {1000000, "many"},
        {3000000, "many"},
        {1000001, "other"}}},
      {"fr", {{0, "one"}, {1, "one"}, {2, "other"}, {1000000, "many"}, {1000001, "other"}}},
      {"pt", {{0, "one"}, {1, "one"}, {2, "other"}, {2000000, "many"}, {1000001, "other"}}},
      {"pt_BR", {{0, "one"}, {1, "one"}, {2, "other"}, {1000000, "many"}}},
      {"pl",
       {{0, "many"},
        {1, "one"},
        {2, "few"},
        {5, "many"},
        {11, "many"},
        {12, "many"},
        {22, "few"},
        {25, "many"},
        {101, "many"},
        {112, "many"}}},
      {"ar",
       {{0, "zero"},
        {1, "one"},
        {2, "two"},
        {5, "few"},
        {11, "many"},
        {100, "other"},
        {102, "other"},
        {103, "few"},
        {111, "many"}}},
  };
  for (const Case& c : cases) {
    // ICU functions do nothing when they are handed a status that already holds a failure, so each
    // round starts with a fresh one.
    UErrorCode status = U_ZERO_ERROR;
    // forLocale() returns an object that the caller must delete.
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(c.locale), status));
    ASSERT_TRUE(U_SUCCESS(status)) << c.locale;
    for (const auto& [n, category] : c.categories) {
      std::string got;
      // The rules are asked with a double, which holds each of these whole numbers exactly.
      rules->select(static_cast<double>(n)).toUTF8String(got);
      EXPECT_EQ(got, category) << c.locale << " " << n;
    }
  }
}

// The forms these languages write in their own way: Polish and Arabic day
// counts, the number first in Turkish, the episode letter of each script,
// rating counts (Polish, Bulgarian and Arabic choose a form; Turkish keeps
// one), Polish retries without a unit letter, the Arabic millisecond word.
TEST(AppLocalizations, LanguagesKeepTheirOwnForms) {
  struct Case {
    const char* locale;
    // A closure over the whole call, because these messages differ in their parameters and some,
    // such as the quotes' authors, have none.
    std::function<QString(const AppLocalizations&)> message;
    const char* expected;
  };
  using L = const AppLocalizations&;
  const Case cases[] = {
      {"pl", [](L l) { return l.refreshEveryDays(1); }, "Codziennie"},
      {"pl", [](L l) { return l.refreshEveryDays(5); }, "Co 5 dni"},
      {"pl", [](L l) { return l.refreshEveryDays(22); }, "Co 22 dni"},
      {"ar", [](L l) { return l.refreshEveryDays(1); }, "يوميًا"},
      {"ar", [](L l) { return l.refreshEveryDays(2); }, "كل يومين"},
      {"ar", [](L l) { return l.refreshEveryDays(5); }, "كل 5 أيام"},
      {"ar", [](L l) { return l.refreshEveryDays(11); }, "كل 11 يومًا"},
      {"ar", [](L l) { return l.refreshEveryDays(100); }, "كل 100 يوم"},
      {"ar", [](L l) { return l.episodeNumberShort(5); }, "ح5"},
      {"bg", [](L l) { return l.episodeNumberShort(5); }, "\u04155"},
      {"tr", [](L l) { return l.episodeNumberShort(5); }, "B5"},
      {"pl", [](L l) { return l.episodeNumberShort(5); }, "E5"},
      {"tr", [](L l) { return l.positionNumber(12); }, "12. Pozisyon"},
      {"tr", [](L l) { return l.season(3); }, "3. Sezon"},
      {"pl", [](L l) { return l.rpRatingCount(1); }, "1 ocena"},
      {"pl", [](L l) { return l.rpRatingCount(2); }, "2 oceny"},
      {"pl", [](L l) { return l.rpRatingCount(5); }, "5 ocen"},
      {"pl", [](L l) { return l.rpRatingCount(12); }, "12 ocen"},
      {"pl", [](L l) { return l.rpRatingCount(24); }, "24 oceny"},
      {"bg", [](L l) { return l.rpRatingCount(1); }, "1 оценка"},
      {"bg", [](L l) { return l.rpRatingCount(3); }, "3 оценки"},
      {"ar", [](L l) { return l.rpRatingCount(7); }, "7 تقييمات"},
      {"ar", [](L l) { return l.rpRatingCount(1); }, "تقييم واحد"},
      {"tr", [](L l) { return l.rpRatingCount(1); }, "1 oy"},
      {"tr", [](L l) { return l.rpRatingCount(40); }, "40 oy"},
      {"pl", [](L l) { return l.retryInSeconds(5); }, "Ponowna próba za 5…"},
      {"ar", [](L l) { return l.doctorDuration(250); }, "250 مللي ثانية"},
      {"bg", [](L l) { return l.doctorDuration(250); }, "250 ms"},
      {"ar", [](L l) { return l.sourceShareDays(1); }, "يوم واحد"},
      {"ar", [](L l) { return l.sourceShareDays(30); }, "30 يومًا"},
      {"pl", [](L l) { return l.ageYears(1); }, "1 l."},
      {"ar", [](L l) { return l.ageYears(17); }, "17 سنة"},
      {"ar", [](L l) { return l.percentWatched(42); }, "تمت مشاهدة ٤٢٪"},
      {"ar", [](L l) { return l.syncStageQuote5Author(); }, "لويس لوميير"},
      {"bg", [](L l) { return l.syncStageQuote7Author(); }, "Алфред Хичкок"},
      {"pl", [](L l) { return l.syncStageQuote7Author(); }, "Alfreda Hitchcocka"},
      {"pl", [](L l) { return l.syncStageQuote5Author(); }, "Louis Lumière"},
      {"tr", [](L l) { return l.syncStageQuote11Author(); }, "Samuel Fuller"},
  };
  for (const Case& c : cases) {
    // Parsed from its name, so that one string serves both the lookup and the failure message.
    const auto l10n = lookupAppLocalizations(AppLocale::parse(c.locale));
    EXPECT_EQ(c.message(*l10n), QString::fromUtf8(c.expected)) << c.locale << " " << c.expected;
  }
  // Counts stay plain ASCII digits, Arabic included.
  EXPECT_TRUE(lookupAppLocalizations({"ar", ""})->itemsWatched(12345).contains("12345"));
}

// The arrows between the steps of a path point the reading way: rightwards
// in left-to-right languages, leftwards in Arabic.
TEST(AppLocalizations, PathArrowsPointTheReadingWay) {
  const QChar rightwards(0x2192), leftwards(0x2190);
  for (const auto& l10n : everyCatalogue()) {
    const bool rtl = l10n->catalogue().rightToLeft();
    // Arabic is the one catalogue that reads from right to left. Another such language would have
    // to be added here.
    EXPECT_EQ(rtl, l10n->localeName() == "ar") << l10n->localeName().toStdString();
    // Two messages that describe a path through menus and so contain arrows.
    for (const QString& text : {l10n->tvLoginScanQR(), l10n->sourceShareCodeHelp()}) {
      EXPECT_TRUE(text.contains(rtl ? leftwards : rightwards)) << text.toStdString();
      // Checked as well, because a text with several arrows could have one of them turned the
      // wrong way.
      EXPECT_FALSE(text.contains(rtl ? rightwards : leftwards)) << text.toStdString();
    }
  }
}

// The application's layout direction follows the catalogue in force, there
// and back, and the next-navigation key with it.
TEST(AppLocalizations, ArabicTurnsTheLayoutRightToLeft) {
  // The direction belongs to the whole application, so the test works on the shared instance and
  // reads the result from QGuiApplication.
  auto& l10n = AppLocalizations::instance();
  l10n.setLocale({"ar", ""});
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
  // In a right-to-left layout the next item lies to the left, so the key that moves forward
  // changes sides.
  EXPECT_EQ(nextNavigationKey(QGuiApplication::layoutDirection()), "ArrowLeft");
  // Leaves Arabic for a language other than English, so the way back does not depend on returning
  // to the default.
  l10n.setLocale({"bg", ""});
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
  // There is no catalogue for Egypt; the lookup falls back to Arabic, and the direction must come
  // with it.
  l10n.setLocale({"ar", "EG"});
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
  // Also puts the direction back for the tests that run after this one in the same process.
  l10n.setLocale({"en", ""});
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(nextNavigationKey(QGuiApplication::layoutDirection()), "ArrowRight");
}

TEST(AppLocalizations, SingletonFollowsTheApplicationLocale) {
  auto& l10n = AppLocalizations::instance();
  int changes = 0;
  // Counts the signals, so that a change of locale that leaves the catalogue as it was can be told
  // from a real one.
  QObject::connect(&l10n, &AppLocalizations::localeChanged, [&] { ++changes; });
  // en-US is served by the English catalogue already in force, so nothing needs to be redrawn and
  // no signal is sent. This assumes that the instance is in English when the test begins.
  l10n.setLocale({"en", "US"});
  EXPECT_EQ(changes, 0);  // still the English catalogue
  // An unserved language throws and leaves the catalogue in force as it was, which the next line
  // checks.
  EXPECT_THROW(l10n.setLocale({"xx", ""}), LocalizationError);
  EXPECT_EQ(l10n.localeName(), "en");
  // create() is the factory function that QML calls for a singleton. It must hand out the same
  // object that C++ uses, or a change of language made in C++ would not reach the interface.
  EXPECT_EQ(AppLocalizations::create(nullptr, nullptr), &l10n);
}

}  // namespace
}  // namespace ombrix
