// The appearance page's controls, the language row and the legal links over
// the real cells and preference store: the value labels and reset rules,
// the language choice and its failure, the site language and the credited
// services.
#include "app/settings/appearance_settings_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/settings/app_language_setting_model.h"
#include "app/settings/legal_links.h"
#include "core/preferences/token_storage_fixture.h"
#include "providers/app_locale_cells.h"
#include "providers/appearance_cells.h"
#include "providers/interface_scale_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/no_profile_override.h"

namespace ombrix {
namespace {

using test::await;

TEST(AppearanceLabels, SizesAndResetsReadAsShown) {
  struct Case {
    double scale;
    const char* card;
    bool resettable;
  };
  // Only exactly 1.0 has nothing to reset. 0.95 and 1.05 check that values close to it on either
  // side still count as changed.
  for (const Case& c : {Case{0.5, "50%", true}, Case{1.3, "130%", true}, Case{1.0, "100%", false},
                        Case{0.95, "95%", true}, Case{1.05, "105%", true}}) {
    EXPECT_EQ(cardScaleLabel(c.scale).toStdString(), c.card) << c.scale;
    EXPECT_EQ(scaleResettable(c.scale), c.resettable) << c.scale;
  }
  EXPECT_EQ(interfaceScaleLabel(1.0, "en"), QStringLiteral("100%"));
  EXPECT_EQ(interfaceScaleLabel(0.85, "en"), QStringLiteral("85%"));
  // French puts a (narrow) no-break space before the sign; Arabic keeps
  // Latin digits.
  const QString french = interfaceScaleLabel(1.0, "fr");
  // Five characters are the three digits, one space and the sign. The kind of space is left open.
  EXPECT_TRUE(french.startsWith("100") && french.endsWith("%") && french.size() == 5)
      << french.toStdString();
  EXPECT_TRUE(interfaceScaleLabel(0.9, "ar").contains("90"));
  EXPECT_TRUE(interfaceScaleLabel(1.0, "de").contains("100"));
}

TEST(AppearanceLabels, TheContentStaysCentredAndAtMost840Wide) {
  // The margin is half of what exceeds 840: (1240 - 840) / 2 = 200. At 500 the same sum would be
  // negative, so it stops at 0.
  EXPECT_EQ(appearanceSideMargin(1240), 200);
  EXPECT_EQ(appearanceSideMargin(840), 0);
  EXPECT_EQ(appearanceSideMargin(500), 0);
}

// Runs the models on a real container over the base fixture's preference store, whose content
// tests read back through stored().
class AppearanceSettings : public test::TokenStorageTest {
 protected:
  void SetUp() override {
    TokenStorageTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
    // No backend here: no profile is found, at once.
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(test::noProfileOverride());
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
  }
  void TearDown() override {
    // The localizations are one shared instance, and tests here switch them to French or Brazilian
    // Portuguese. Going back to English keeps that from leaking into later tests.
    AppLocalizations::instance().setLocale({"en", ""});
    await(container->dispose());
    container.reset();
    TokenStorageTest::TearDown();
  }
  // Lets queued work such as a preference write finish. It checks no condition, so it suits only
  // work that needs a few rounds of the event loop.
  static void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(AppearanceSettings, ControlsShowTheirCellsAndChangeThemAtOnce) {
  AppearanceSettingsModel model(*container);
  // The interface scale loads asynchronously. It is awaited first, then settle() lets the model
  // hear of it before its loaded flag is checked.
  await(container->read(interfaceScaleProvider.future()));
  settle();
  EXPECT_EQ(model.cardScaleText(), "100%");
  EXPECT_FALSE(model.cardScaleResettable());
  EXPECT_TRUE(model.interfaceScaleLoaded());
  EXPECT_FALSE(model.interfaceScaleResettable());

  model.setCardScale(2.0);  // clamped by the notifier
  // The request for 2.0 ends at the upper limit of 1.3, which reads as 130%.
  EXPECT_EQ(model.cardScaleText(), "130%");
  EXPECT_TRUE(model.cardScaleResettable());
  model.resetCardScale();
  EXPECT_EQ(container->read(cardScaleProvider), 1.0);

  model.setInterfaceScale(0.95);
  EXPECT_EQ(model.interfaceScaleText(), "95%");
  EXPECT_TRUE(model.interfaceScaleResettable());
  // The label above has changed before the event loop ran; only the write to the store needs these
  // rounds.
  settle();
  EXPECT_EQ(stored("interface_scale"), "0.95");
  AppLocalizations::instance().setLocale({"fr", ""});
  // The text follows the language at the time of the call: the same 0.95 now has the French space
  // before the sign, so it no longer equals "95%".
  EXPECT_TRUE(model.interfaceScaleText().startsWith("95"));
  EXPECT_NE(model.interfaceScaleText(), "95%");

  model.setFloatingNavbar(false);
  EXPECT_FALSE(model.floatingNavbar());
  model.setColorMode(AppearanceSettingsModel::ColorMode::Light);
  // The model has its own ColorMode, so the choice is checked in the cell as ThemeMode and then
  // read back through the model.
  EXPECT_EQ(container->read(themeModeProvider), ThemeMode::light);
  EXPECT_EQ(model.colorMode(), AppearanceSettingsModel::ColorMode::Light);
}

// A preference store that refuses every write.
class RefusingStore final : public KeyValueStore {
 public:
  // Reads succeed and find nothing, so every preference looks unset and only saving fails.
  std::optional<std::string> get(const std::string&) const override { return std::nullopt; }
  std::vector<std::string> keys() const override { return {}; }
  QCoro::Task<void> set(std::string, std::string) override {
    throw std::runtime_error("disk full");
    // Never reached, but it makes the function a coroutine. The exception is then kept in the task
    // and thrown where it is awaited, as with a real failed write; without this line it would
    // leave the call itself.
    co_return;
  }
  QCoro::Task<void> remove(std::string) override {
    throw std::runtime_error("disk full");
    co_return;
  }
  QCoro::Task<void> reload() override { co_return; }
};

TEST_F(AppearanceSettings, ChoosingALanguageStoresItsTagAndSwitchesTheTexts) {
  AppLanguageSettingModel row(*container);
  auto following = followAppLocale(*container);
  // Nothing is stored yet, so the row follows the device: that is entry 0, and the languages come
  // after it.
  EXPECT_EQ(row.subtitle(), AppLocalizations::instance().deviceLanguage());
  EXPECT_EQ(row.selectedIndex(), 0);
  ASSERT_EQ(row.options().size(), 11);
  EXPECT_EQ(row.options()[9].toMap()["label"].toString(), QString::fromUtf8("Português (Brasil)"));

  ASSERT_TRUE(row.beginChoice());
  EXPECT_FALSE(row.beginChoice()) << "a second chooser while one is open";
  row.choose(9);
  settle();
  EXPECT_FALSE(row.busy());
  // The store keeps the tag with a hyphen, pt-BR, while the localizations name the same locale
  // with an underscore, pt_BR.
  EXPECT_EQ(stored("app_locale"), "pt-BR");
  EXPECT_EQ(row.subtitle(), QString::fromUtf8("Português (Brasil)"));
  EXPECT_EQ(AppLocalizations::instance().localeName(), "pt_BR");
  EXPECT_NE(AppLocalizations::instance().appLanguage(), QStringLiteral("App language"));

  // The current language again writes nothing.
  await(store->set("app_locale", "marker"));
  settle();
  ASSERT_TRUE(row.beginChoice());
  row.choose(9);
  settle();
  // The marker was put into the store without going through the row. Had the row saved its current
  // language again, pt-BR would have replaced it.
  EXPECT_EQ(stored("app_locale"), "marker");
  EXPECT_EQ(languageLabel(AppLocale{"pt", ""}, AppLocalizations::instance()),
            QString::fromUtf8("Português (Portugal)"));
  // A language without a known name is shown by its bare code instead of an empty label.
  EXPECT_EQ(languageLabel(AppLocale{"xx", ""}, AppLocalizations::instance()), "xx");
}

TEST_F(AppearanceSettings, AFailedLanguageSaveKeepsTheLanguageAndSaysSo) {
  // Only the preference store is swapped; the secure store stays the fixture's. This comes before
  // the row is made, so the row never works with the writable one.
  TokenStorage::configure({std::make_shared<RefusingStore>(), secure, nullptr});
  AppLanguageSettingModel row(*container);
  QSignalSpy failures(&row, &AppLanguageSettingModel::saveFailed);
  ASSERT_TRUE(row.beginChoice());
  row.choose(3);  // Deutsch
  settle();
  EXPECT_FALSE(row.busy());
  // The language is not applied when it could not be saved: the cell still holds no choice.
  EXPECT_EQ(container->read(appLocaleProvider), std::nullopt);
  ASSERT_EQ(failures.count(), 1);
  EXPECT_EQ(failures.front().front().toString(),
            "Something didn't work. Please try again. If it keeps failing, please report it.");
  // A dismissed chooser only clears the busy flag.
  ASSERT_TRUE(row.beginChoice());
  // beginChoice() marks the row busy and refuses while it is, so a dismissal has to release it or
  // the chooser could not open again.
  row.dismiss();
  EXPECT_FALSE(row.busy());
}

TEST(LegalLinks, FrenchGetsTheFrenchPagesEveryOtherLanguageTheEnglishOnes) {
  struct Case {
    const char* locale;
    const char* site;
  };
  // Only French has pages of its own. Brazilian and plain Portuguese both end up on the English
  // site, with or without a country.
  for (const Case& c : {Case{"fr", "fr"}, Case{"en", "en"}, Case{"pt_BR", "en"}, Case{"pt", "en"},
                        Case{"ar", "en"}}) {
    EXPECT_EQ(websiteLocale(c.locale), c.site) << c.locale;
  }
  EXPECT_TRUE(legalPageUrl("privacy", "fr").toString().endsWith("/fr/privacy"));
  EXPECT_TRUE(legalPageUrl("terms", "de").toString().endsWith("/en/terms"));
}

TEST(LegalLinks, TheAttributionsCreditSevenServicesInOrder) {
  // Starts in German so that the TMDB notice can be compared with the one read after the switch to
  // English below.
  AppLocalizations::instance().setLocale({"de", ""});
  std::vector<QUrl> opened;
  // Links go to this callback, which records them in order instead of opening a browser.
  LegalLinksModel links([&opened](const QUrl& url) { opened.push_back(url); });
  const QVariantList rows = links.attributionRows();
  std::vector<std::string> names;
  for (const QVariant& row : rows) names.push_back(row.toMap()["name"].toString().toStdString());
  EXPECT_EQ(names, (std::vector<std::string>{"TMDB", "IntroDB", "SkipDB", "Trakt", "SIMKL", "Seenr",
                                             "OpenSubtitles"}));
  EXPECT_TRUE(rows[0].toMap()["tmdb"].toBool());
  EXPECT_FALSE(rows[0].toMap()["notice"].toString().isEmpty());
  EXPECT_FALSE(rows[1].toMap()["notice"].toString().isEmpty());
  EXPECT_TRUE(rows[2].toMap()["notice"].toString().isEmpty());
  // The TMDB notice is the same English sentence in every language.
  const QString german = rows[0].toMap()["notice"].toString();
  AppLocalizations::instance().setLocale({"en", ""});
  EXPECT_EQ(links.attributionRows()[0].toMap()["notice"].toString(), german);
  // The index counts from 0 in the list of names above, so 3 is Trakt.
  links.openAttribution(3);
  links.openPrivacy();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].host(), "trakt.tv");
  EXPECT_TRUE(opened[1].path().endsWith("/en/privacy"));
}

}  // namespace
}  // namespace ombrix
