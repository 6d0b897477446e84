#include <gtest/gtest.h>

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
  const Case cases[] = {
      {AppLocale{"pt", "BR"}, "pt-BR"}, {AppLocale{"pt", "PT"}, "pt"}, {AppLocale{"pt", ""}, "pt"},
      {AppLocale{"de", "AT"}, "de"},    {AppLocale{"ja", "JP"}, "en"}, {std::nullopt, "en"},
      {AppLocale{"fr", "CA"}, "fr"},    {AppLocale{"tr", "TR"}, "tr"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(appLocaleTag(resolveAppLocale(c.device)), c.expected)
        << (c.device ? c.device->name() : "none");
}

TEST(AppLocaleResolution, RegionalSupportedLocalesNeedTheSameRegion) {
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
  for (const char* tag : {"pt_BR", "EN", "zz", ""})
    EXPECT_EQ(supportedLocaleForTag(tag), std::nullopt) << tag;
}

class AppLocaleStore : public ::testing::Test {
 protected:
  void SetUp() override {
    TokenStorage::resetForTesting();
    store = std::make_shared<InMemoryKeyValueStore>(
        std::map<std::string, std::string>{{"app_locale", "pt-BR"}});
    TokenStorage::configure({store, std::make_shared<InMemorySecureStorage>(), nullptr});
  }
  void TearDown() override { TokenStorage::resetForTesting(); }
  std::shared_ptr<InMemoryKeyValueStore> store;
};

TEST_F(AppLocaleStore, LoadsTheSavedLanguageAndSavesChoices) {
  EXPECT_EQ(test::await(loadAppLocale()), (AppLocale{"pt", "BR"}));

  state::ProviderContainer container({appLocaleProvider.overrideWith([] {
    return std::make_shared<AppLocaleNotifier>(AppLocale{"pt", "BR"});
  })});
  auto& notifier = container.read(appLocaleProvider.notifier());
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
