/*
 * Checks how the interface language is chosen: from the device's list of languages, from the
 * process environment, and from the saved preference. A device locale is taken from the front of
 * the list, then resolved to a supported locale, with English as the last resort. Because the
 * environment has to be in place when a process starts, one test runs this same program again as a
 * child and reads the line it prints. The fixture at the end puts in-memory stores behind the
 * static TokenStorage and checks that a choice reaches both the provider and the store.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "core/preferences/app_locale_preference.h"
#include "core/preferences/token_storage.h"
#include "providers/app_locale_cells.h"
#include "runtime/l10n/app_locale_resolution.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

TEST(AppLocaleResolution, DeviceLocalesMapToSupportedOnes) {
  struct Case {
    std::optional<AppLocale> device;
    std::string expected;
  };
  // A country without texts of its own falls back to its language, as de-AT does to de, while
  // pt-BR is supported by itself. An unsupported language and a missing device locale both give
  // English.
  const Case cases[] = {
      {AppLocale{"pt", "BR"}, "pt-BR"}, {AppLocale{"pt", "PT"}, "pt"}, {AppLocale{"pt", ""}, "pt"},
      {AppLocale{"de", "AT"}, "de"},    {AppLocale{"ja", "JP"}, "en"}, {std::nullopt, "en"},
      {AppLocale{"fr", "CA"}, "fr"},    {AppLocale{"tr", "TR"}, "tr"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(appLocaleTag(resolveAppLocale(c.device)), c.expected)
        << (c.device ? c.device->name() : "none");
}

// The device locale is the first of the interface languages in the user's
// order of preference.
TEST(AppLocaleResolution, TheDeviceLocaleIsTheFirstInterfaceLanguage) {
  EXPECT_EQ(deviceAppLocaleOf({"de-DE", "de", "en-US"}), (AppLocale{"de", "DE"}));
  EXPECT_EQ(deviceAppLocaleOf({"pt-BR"}), (AppLocale{"pt", "BR"}));
  // The script in the middle is skipped, and TW is still read as the region.
  EXPECT_EQ(deviceAppLocaleOf({"zh-Hant-TW"}), (AppLocale{"zh", "TW"}));
  // "C" names no language, so it counts as no locale at all, like the empty list.
  EXPECT_EQ(deviceAppLocaleOf({"C"}), std::nullopt);
  EXPECT_EQ(deviceAppLocaleOf({}), std::nullopt);
  EXPECT_EQ(appLocaleTag(resolveAppLocale(deviceAppLocaleOf({"fr-CA", "en"}))), "fr");
  // Only the first language is looked at: Japanese is not supported and gives English, although
  // German comes next.
  EXPECT_EQ(appLocaleTag(resolveAppLocale(deviceAppLocaleOf({"ja-JP", "de"}))), "en");
}

// Run as a process of its own (below): prints the language the device
// locale resolves to.
TEST(AppLocaleResolution, ReportsTheResolvedDeviceLocale) {
  // Skipped in an ordinary run; the parent test sets the variable for its child.
  if (qEnvironmentVariableIsEmpty("OMBRIX_REPORT_DEVICE_LOCALE")) GTEST_SKIP();
  std::printf("device-locale=%s\n", appLocaleTag(resolveAppLocale(deviceAppLocale())).c_str());
}

// `LANGUAGE` names the desktop's interface languages ahead of `LANG`, also
// on a system whose locale is "C" or unset (where Qt's system locale reads
// "C"): a German user gets German.
TEST(AppLocaleResolution, LanguageComesBeforeTheSystemLocale) {
  struct Case {
    const char* language;
    const char* lang;  // "": unset
    const char* expected;
  };
  const Case cases[] = {{"de:en", "", "de"},
                        {"pt_BR", "C", "pt-BR"},
                        {"de", "en_US.UTF-8", "de"},
                        {"", "fr_FR.UTF-8", "fr"}};
  for (const Case& c : cases) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These two outrank LANG, so values inherited from the machine running the test would decide
    // the result.
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    env.remove("LANG");
    if (*c.lang) env.insert("LANG", c.lang);
    // Set even when empty, as in the last row, which must then fall through to LANG.
    env.insert("LANGUAGE", c.language);
    env.insert("OMBRIX_REPORT_DEVICE_LOCALE", "1");
    // The child then needs no display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=AppLocaleResolution.ReportsTheResolvedDeviceLocale"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // The line break is part of what is looked for, so an expected "pt" would not be satisfied by
    // "pt-BR".
    EXPECT_TRUE(out.contains(QStringLiteral("device-locale=%1\n").arg(c.expected)))
        << c.language << " / " << c.lang << ": " << out.toStdString();
  }
}

TEST(AppLocaleResolution, RegionalSupportedLocalesNeedTheSameRegion) {
  // The region must agree even when just one side has it: plain pt does not match a pt-BR device
  // here.
  EXPECT_TRUE(localeMatchesDevice({"pt", "BR"}, {"pt", "BR"}));
  EXPECT_FALSE(localeMatchesDevice({"pt", "BR"}, {"pt", "PT"}));
  EXPECT_FALSE(localeMatchesDevice({"pt", ""}, {"pt", "BR"}));
  EXPECT_FALSE(localeMatchesDevice({"de", ""}, {"en", ""}));
  // Deprecated region codes are compared in their current form.
  EXPECT_TRUE(localeMatchesDevice({"de", "DE"}, {"de", "DD"}));
}

TEST(AppLocaleResolution, SavedTagsMustMatchExactly) {
  EXPECT_EQ(supportedLocaleForTag("pt-BR"), (AppLocale{"pt", "BR"}));
  EXPECT_EQ(supportedLocaleForTag("en"), (AppLocale{"en", ""}));
  // Nothing is normalised: an underscore, capitals, an unknown language and an empty tag all give
  // no locale.
  for (const char* tag : {"pt_BR", "EN", "zz", ""})
    EXPECT_EQ(supportedLocaleForTag(tag), std::nullopt) << tag;
}

class AppLocaleStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configuration is static and shared by every test in the process, so it is cleared before
    // and after each one.
    TokenStorage::resetForTesting();
    store = std::make_shared<InMemoryKeyValueStore>(
        std::map<std::string, std::string>{{"app_locale", "pt-BR"}});
    TokenStorage::configure({store, std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  void TearDown() override { TokenStorage::resetForTesting(); }
  // Kept so that a test can read what was written without going through TokenStorage.
  std::shared_ptr<InMemoryKeyValueStore> store;
};

TEST_F(AppLocaleStore, LoadsTheSavedLanguageAndSavesChoices) {
  EXPECT_EQ(test::await(loadAppLocale()), (AppLocale{"pt", "BR"}));

  // The override starts the notifier with the saved value directly, so setLocale() begins from a
  // known state.
  state::ProviderContainer container({appLocaleProvider.overrideWith([] {
    return std::make_shared<AppLocaleNotifier>(AppLocale{"pt", "BR"});
  })});
  auto& notifier = container.read(appLocaleProvider.notifier());
  // Awaited because the checks below read both the provider's state and the stored tag.
  test::await(notifier.setLocale(AppLocale{"de", ""}));
  EXPECT_EQ(container.read(appLocaleProvider), (AppLocale{"de", ""}));
  EXPECT_EQ(store->get("app_locale"), "de");
  // None follows the device and removes the preference.
  test::await(notifier.setLocale(std::nullopt));
  EXPECT_EQ(container.read(appLocaleProvider), std::nullopt);
  EXPECT_EQ(store->get("app_locale"), std::nullopt);
}

}  // namespace
}  // namespace ombrix
