// The settings search page: its model over the cells (availability, hits,
// the advanced playback subtitle, the route a hit opens) and its real QML
// scene (typing filters, no match shows the empty block, the clear button
// brings the list back).
#include <gtest/gtest.h>

#include <QQmlEngine>

#include "app/settings/settings_search_model.h"
#include "core/api/email_preferences.h"
#include "providers/account_cells.h"
#include "providers/download_cells.h"
#include "providers/source_status_cells.h"
#include "providers/update_cells.h"
#include "support/qml_engine.h"
#include "support/quick_scene.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

class SettingsSearchPage : public ::testing::Test {
 protected:
  // The first flag drives both the active source and the downloads, so the two go on and off
  // together. The email preferences are present in either case.
  std::unique_ptr<state::ProviderContainer> cells(bool iptv, bool updater) {
    return std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        hasActiveIptvSourceProvider.overrideWithValue(iptv),
        downloadsAvailableProvider.overrideWithValue(iptv),
        updaterEnabledProvider.overrideWithData(updater),
        emailPreferencesProvider.overrideWithData(
            std::optional<EmailPreferences>(EmailPreferences{true, false, true})),
    });
  }
  // The ids in the order of the hits, so that ranking can be checked as well as presence.
  static QStringList ids(const SettingsSearchModel& model) {
    QStringList out;
    for (const QVariant& hit : model.hits()) out << hit.toMap().value("id").toString();
    return out;
  }
};

TEST_F(SettingsSearchPage, TheModelFollowsTheCellsTheQueryAndOpensAHit) {
  auto container = cells(true, true);
  std::vector<std::string> pushes;
  SettingsSearchModel model(SettingsSearchServices{
      container.get(), [&](const std::string& location) { pushes.push_back(location); }});
  // The compact layout is set before the start, so the first full list already counts the entry
  // that depends on it.
  model.setCompactLayout(true);
  model.start();
  ASSERT_TRUE(test::processEventsUntil([&] { return model.hits().size() == 65; }))
      << model.hits().size();
  EXPECT_TRUE(model.availability().emailPreferencesVisible);
  // Leaving the compact layout takes the list from 65 to 64 without a wait: the floating-navbar
  // entry goes at once.
  model.setCompactLayout(false);
  EXPECT_EQ(model.hits().size(), 64);
  EXPECT_FALSE(ids(model).contains("floating-navbar"));

  model.setQuery("buffer");
  ASSERT_GE(model.hits().size(), 2);
  // Only the first two hits are pinned; further matches for the word may follow them.
  EXPECT_EQ(ids(model).mid(0, 2), (QStringList{"vod-buffer", "live-buffer"}));
  EXPECT_EQ(model.hits()[0].toMap().value("subtitle").toString(),
            "Playback and subtitles › Advanced player settings");
  EXPECT_EQ(model.hits()[1].toMap().value("subtitle").toString(), "Live TV");
  // The number is a place in the filtered hits, not in the full list: 1 is the live buffer here.
  // The route carries the entry's id, so the page can find the row.
  model.open(1);
  EXPECT_EQ(pushes, std::vector<std::string>{"/settings/live?setting=live-buffer"});

  model.setQuery("zzzz");
  EXPECT_TRUE(model.empty());
  model.clear();
  EXPECT_EQ(model.hits().size(), 64);
  // A place beyond the last hit is ignored, so the count of pushes stays at the one made above.
  model.open(99);
  EXPECT_EQ(pushes.size(), 1u);
}

TEST_F(SettingsSearchPage, WithoutSourcesOrUpdaterThoseEntriesAreGone) {
  auto container = cells(false, false);
  // The callback that opens a route is left empty because nothing is opened in this test.
  SettingsSearchModel model(SettingsSearchServices{container.get(), {}});
  model.start();
  // The cells answer asynchronously, so the count is polled. 62 is two fewer than the 64 of the
  // wide layout above, in line with the two ids checked below.
  ASSERT_TRUE(test::processEventsUntil([&] { return model.hits().size() == 62; }))
      << model.hits().size();
  EXPECT_FALSE(ids(model).contains("downloads"));
  EXPECT_FALSE(ids(model).contains("updates"));
}

TEST_F(SettingsSearchPage, TypingFiltersAndAnEmptyResultShowsTheHelp) {
  test::QmlEngine engine;
  // The model gets neither a container nor a callback here; the scene needs just the entries and
  // the query, and the account-email hit at the end shows that the list is filled all the same.
  SettingsSearchModel model(SettingsSearchServices{});
  model.start();
  test::QuickScene scene(engine,
                         ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Settings"),
                                              QStringLiteral("SettingsSearchScreen.qml")),
                         1280, 800, {{"model", QVariant::fromValue(&model)}});
  ASSERT_TRUE(scene.root()) << scene.error().toStdString();
  scene.settle();
  // The field has the focus as soon as the page opens, which is why the typing below needs no
  // click first.
  EXPECT_EQ(scene.focusedName(), "settingsSearchField-input");
  EXPECT_FALSE(scene.find("settingsSearchClear")->isVisible());
  scene.type("zzzz");
  scene.settle();
  EXPECT_EQ(model.query(), "zzzz");
  EXPECT_TRUE(scene.find("settingsSearchEmpty")->isVisible());
  EXPECT_FALSE(scene.find("settingsSearchResults")->isVisible());
  // The clear button appears with the query. Clicking it must empty the model's query, which in
  // turn hides the empty block and brings the hits back.
  scene.click(scene.find("settingsSearchClear"));
  scene.settle();
  EXPECT_EQ(model.query(), "");
  EXPECT_FALSE(scene.find("settingsSearchEmpty")->isVisible());
  EXPECT_TRUE(scene.find("settingsHit-account-email"));
}

}  // namespace
}  // namespace ombrix
