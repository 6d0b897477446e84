// The settings categories, the settings catalogue in English and French,
// and the ranking of the settings search.
#include <gtest/gtest.h>

#include <set>

#include "app/settings/settings_catalogue.h"
#include "app/settings/settings_categories.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

constexpr SettingsAvailability kEverything{true, true, true, true, true};

class SettingsCatalogue : public ::testing::Test {
 protected:
  void TearDown() override { AppLocalizations::instance().setLocale({"en", ""}); }
  static std::vector<std::string> idsOf(const std::vector<SettingsEntry>& entries) {
    std::vector<std::string> ids;
    ids.reserve(entries.size());
    for (const auto& e : entries) ids.push_back(e.id);
    return ids;
  }
  static int indexOf(const std::vector<SettingsEntry>& entries, const std::string& id) {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].id == id) return int(i);
    return -1;
  }
  const AppLocalizations& l10n = AppLocalizations::instance();
};

TEST_F(SettingsCatalogue, NineCategoriesInOverviewOrderWithTheirRoutes) {
  const auto categories = settingsCategories(l10n);
  std::vector<std::pair<std::string, std::string>> got;
  got.reserve(categories.size());
  for (const auto& c : categories) got.emplace_back(c.id, c.route);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"account", "/settings/account"},    {"sources", "/settings/sources"},
      {"playback", "/settings/playback"},  {"live", "/settings/live"},
      {"appearance", "/settings/display"}, {"notifications", "/settings/notifications"},
      {"storage", "/settings/data"},       {"services", "/settings/services"},
      {"help", "/settings/about"}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(categories[6].title, "Data and storage");
  EXPECT_EQ(categories[8].summary, "Help, diagnostics, updates, and version");
  // The overview's three groups name every category once.
  std::vector<std::string> grouped;
  for (const auto& group : settingsOverviewGroups())
    for (auto id : group) grouped.emplace_back(id);
  EXPECT_EQ(grouped.size(), 9u);
  for (size_t i = 0; i < grouped.size(); ++i) EXPECT_EQ(grouped[i], expected[i].first);
}

TEST_F(SettingsCatalogue, PageTitlesStorageKeysAndMargins) {
  EXPECT_EQ(settingsPageTitle(l10n, std::nullopt), "Settings");
  EXPECT_EQ(settingsPageTitle(l10n, SettingsCategory::data), "Data and storage");
  EXPECT_EQ(settingsPageTitle(l10n, SettingsCategory::services), "External services");
  EXPECT_EQ(settingsPageStorageKey(std::nullopt), "settings-overview");
  EXPECT_EQ(settingsPageStorageKey(SettingsCategory::advancedPlayback),
            "settings-advancedPlayback");
  EXPECT_EQ(settingsCategoryNamed("about"), SettingsCategory::about);
  EXPECT_EQ(settingsCategoryNamed(""), std::nullopt);
  EXPECT_EQ(settingsCategoryNamed("storage"), std::nullopt);
  for (const auto& [width, margin] : std::vector<std::pair<double, double>>{
           {500, 0}, {840, 0}, {841, 0.5}, {1240, 200}, {1280, 220}}) {
    EXPECT_DOUBLE_EQ(settingsSideMargin(width), margin) << width;
  }
  // The toolbar grows by the title's growth under a larger text scale.
  EXPECT_DOUBLE_EQ(settingsToolbarHeight(32, 1.25, 1.0), 56);
  EXPECT_DOUBLE_EQ(settingsToolbarHeight(28.8, 1.0, 0.9), 56);
  EXPECT_DOUBLE_EQ(settingsToolbarHeight(48, 1.25, 1.5), 56 + 16 * 1.25);
  EXPECT_DOUBLE_EQ(settingsToolbarHeight(0, 0, 2.0), 56 + 22);
}

TEST_F(SettingsCatalogue, EveryConditionTrueGives65DistinctEntriesWithTheirRoutes) {
  const auto entries = settingsEntries(l10n, kEverything);
  ASSERT_EQ(entries.size(), 65u);
  const auto ids = idsOf(entries);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 65u);
  EXPECT_EQ(ids.front(), "account-email");
  EXPECT_EQ(ids.back(), "version");
  const auto route = [&](const std::string& id) { return entries[indexOf(entries, id)].route; };
  EXPECT_EQ(route("source-refresh"),
            "/settings/sources?setting=source-refresh&sourceAction=refresh-schedule");
  EXPECT_EQ(route("guide-setup"), route("source-epg"));
  EXPECT_EQ(route("guide-setup"), "/settings/sources?setting=source-epg&sourceAction=edit-epg");
  EXPECT_EQ(route("vod-buffer"), "/settings/playback/advanced?setting=vod-buffer");
  EXPECT_EQ(route("hidden-categories"), "/settings/sources?setting=hidden-categories");
  EXPECT_EQ(route("visual-theme"), "/settings/appearance?setting=visual-theme");
  EXPECT_EQ(route("downloads"), "/settings/data?setting=downloads");
  const SettingsEntry& add = entries[indexOf(entries, "add-source")];
  EXPECT_EQ(add.title, "Add · Sources");
  EXPECT_EQ(add.categoryTitle, "Sources and extensions");
  EXPECT_EQ(entries[indexOf(entries, "categories-series")].title, "Manage Series Categories");
  EXPECT_EQ(entries[indexOf(entries, "attributions")].aliases.size(), 6);
}

TEST_F(SettingsCatalogue, ConditionalEntriesLeaveAndTheLaterOnesMoveUp) {
  const auto all = settingsEntries(l10n, kEverything);
  struct Case {
    const char* id;
    SettingsAvailability availability;
  };
  SettingsAvailability wide = kEverything;
  wide.compactLayout = false;
  SettingsAvailability noUpdater = kEverything;
  noUpdater.updaterEnabled = false;
  SettingsAvailability noEmail = kEverything;
  noEmail.emailPreferencesVisible = false;
  SettingsAvailability nothingToDownload = kEverything;
  nothingToDownload.hasActiveIptvSource = false;
  nothingToDownload.downloadsAvailable = false;
  for (const Case& c : {Case{"floating-navbar", wide}, Case{"updates", noUpdater},
                        Case{"email-preferences", noEmail}, Case{"downloads", nothingToDownload}}) {
    const auto entries = settingsEntries(l10n, c.availability);
    EXPECT_EQ(entries.size(), 64u) << c.id;
    EXPECT_EQ(indexOf(entries, c.id), -1) << c.id;
    const int gone = indexOf(all, c.id);
    EXPECT_EQ(entries[gone].id, all[gone + 1].id) << c.id;
  }
  // Either condition keeps the downloads.
  SettingsAvailability onlyAddons = nothingToDownload;
  onlyAddons.downloadsAvailable = true;
  EXPECT_NE(indexOf(settingsEntries(l10n, onlyAddons), "downloads"), -1);
  const auto hits = rankSettings(settingsEntries(l10n, noUpdater), "version");
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].order, 63);
}

TEST_F(SettingsCatalogue, SearchRanksTitlesFirstAndIgnoresCaseAndAccents) {
  const auto entries = settingsEntries(l10n, kEverything);
  struct Case {
    const char* query;
    std::vector<std::pair<std::string, int>> first;  // leading ids and ranks
  };
  const std::vector<Case> cases{
      {"theme", {{"visual-theme", 0}, {"appearance-theme", 3}}},
      {"THÈME", {{"visual-theme", 0}, {"appearance-theme", 3}}},
      {"  Theme ", {{"visual-theme", 0}, {"appearance-theme", 3}}},
      {"buffer", {{"vod-buffer", 2}, {"live-buffer", 2}}},
      {"buffer live", {{"live-buffer", 2}}},
      {"link", {{"link-device", 1}}},
      {"forced", {{"default-subtitle-language", 3}}},
      {"guide", {{"source-epg", 2}, {"guide-setup", 2}}},
  };
  for (const Case& c : cases) {
    const auto hits = rankSettings(entries, c.query);
    ASSERT_GE(hits.size(), c.first.size()) << c.query;
    for (size_t i = 0; i < c.first.size(); ++i) {
      EXPECT_EQ(hits[i].entry->id, c.first[i].first) << c.query << " #" << i;
      EXPECT_EQ(hits[i].rank, c.first[i].second) << c.query << " #" << i;
    }
    for (size_t i = 1; i < hits.size(); ++i) {
      EXPECT_TRUE(hits[i - 1].rank < hits[i].rank ||
                  (hits[i - 1].rank == hits[i].rank && hits[i - 1].order < hits[i].order))
          << c.query;
    }
  }
  EXPECT_TRUE(rankSettings(entries, "zzzz").empty());
  EXPECT_TRUE(searchSettings(entries, "theme zzzz").empty());
  for (const char* blank : {"", "   ", "\t"}) EXPECT_EQ(searchSettings(entries, blank), entries);
}

TEST_F(SettingsCatalogue, TheCatalogueFollowsTheLanguage) {
  AppLocalizations::instance().setLocale({"fr", ""});
  const auto entries = settingsEntries(l10n, kEverything);
  ASSERT_EQ(entries.size(), 65u);
  EXPECT_EQ(entries[indexOf(entries, "visual-theme")].title, "Thème");
  const auto hits = rankSettings(entries, "theme");
  ASSERT_GE(hits.size(), 2u);
  EXPECT_EQ(hits[0].entry->id, "visual-theme");
  EXPECT_EQ(hits[0].rank, 0);
  EXPECT_EQ(hits[1].entry->id, "appearance-theme");
}

}  // namespace
}  // namespace ombrix
