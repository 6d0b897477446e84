// The platform management sheet and the strip's manage card over the real
// platform preferences: the merged list of the settings page, the index
// arithmetic of drags and steps, and how the strip follows the sheet.
#include "app/catalogue/platform_manage_sheet_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/catalogue/catalogue_rules.h"
#include "app/catalogue/platform_cards_slider_model.h"
#include "core/preferences/token_storage_fixture.h"
#include "core/startup/startup_cache.h"
#include "providers/platform_cells.h"
#include "providers/platform_preferences_cells.h"
#include "support/menu_profiles.h"

namespace ombrix {
namespace {

using test::await;
using SheetIds = std::vector<int64_t>;

// Keeps the order of the ids and gives each platform its own name: 8 becomes "P8", with the id
// again as the last field.
std::vector<PlatformProvider> sheetPlatforms(const SheetIds& ids) {
  std::vector<PlatformProvider> out;
  for (int64_t id : ids) out.push_back(PlatformProvider{id, "P" + std::to_string(id), "", {}, id});
  return out;
}

// Comparing bare ids checks order and content at once, and a failure prints short lists.
SheetIds sheetIdsOf(const std::vector<PlatformProvider>& items) {
  SheetIds out;
  for (const auto& p : items) out.push_back(p.id);
  return out;
}

TEST(PlatformManageSheetRules, FilmsThenSeriesEachPlatformOnce) {
  // Films keep their places and the series list adds what is new: 337 and 9 are appended, while 8
  // is already there.
  EXPECT_EQ(sheetIdsOf(mergePlatformLists(sheetPlatforms({8, 119}), sheetPlatforms({337, 8, 9}))),
            (SheetIds{8, 119, 337, 9}));
  // A repeat within one list is dropped too, and an empty film list is no special case.
  EXPECT_EQ(sheetIdsOf(mergePlatformLists({}, sheetPlatforms({5, 5}))), (SheetIds{5}));
}

TEST(PlatformManageSheetRules, FrenchAsksForFranceEveryOtherLanguageForTheUs) {
  struct Case {
    const char* language;
    const char* region;
  };
  // The empty language is included, since it must also end up with a region.
  for (const Case c : {Case{"fr", "FR"}, Case{"en", "US"}, Case{"pt", "US"}, Case{"es", "US"},
                       Case{"de", "US"}, Case{"ar", "US"}, Case{"", "US"}}) {
    EXPECT_EQ(catalogueRegion(c.language), c.region) << c.language;
  }
}

TEST(PlatformManageSheetRules, DragsAndStepsCountTheNewPlaceBeforeTheRemoval) {
  struct Case {
    int from, to, expected;
  };
  // The result is an insertion place counted while the item is still in the list. Dragging 0 to 2
  // must land behind item 2, hence 3; dragging 2 to 0 needs no such shift.
  for (const Case c : {Case{0, 2, 3}, Case{2, 0, 0}, Case{1, 2, 3}, Case{3, 1, 1}}) {
    EXPECT_EQ(platformDragTarget(c.from, c.to), c.expected) << c.from << "→" << c.to;
  }
  EXPECT_EQ(platformMoveUpTarget(3), 2);
  // From place 1, inserting before 2 would leave the item where it is, so one step down has to aim
  // at 3.
  EXPECT_EQ(platformMoveDownTarget(1), 3);
}

// One profile's preferences in a real store; the film platforms of the US
// are 8, 119 and 337.
class PlatformManageSheet : public test::TokenStorageTest {
 protected:
  void SetUp() override {
    TokenStorageTest::SetUp();
    StartupCache::setProfileId(test::kMenuP1);
    TokenStorage::selectPreferenceProfile(test::kMenuP1);
    std::vector<state::ProviderOverride> overrides;
    // The key must equal what the strip asks for: type "movie" and the region that "en" maps to.
    // With another key the override would not answer.
    overrides.push_back(platformProvidersProvider(PlatformListKey{"movie", "US"})
                            .overrideWithData(sheetPlatforms({8, 119, 337})));
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // Waits until the preferences are loaded, so models built afterwards start from them.
    await(container->read(platformPreferencesProvider.future()));
  }
  // The strip uses the container and goes first. Sheets are locals of the tests, so they are
  // already gone by now.
  void TearDown() override {
    slider.reset();
    await(container->dispose());
    container.reset();
    StartupCache::setProfileId(std::nullopt);
    TokenStorageTest::TearDown();
  }
  void openSlider() {
    CatalogueServices services;
    services.container = container.get();
    services.languageCode = "en";
    slider = std::make_unique<PlatformCardsSliderModel>(services, "movie");
  }
  SheetIds shownOnStrip() const { return sheetIdsOf(slider->shown()); }
  // Lets the detached preference changes run.
  void settle() {
    // A change may queue further events, so several rounds are run. The number is fixed, as there
    // is no single condition to wait for here.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<PlatformCardsSliderModel> slider;
};

TEST_F(PlatformManageSheet, MovesAndHidesThroughThePreferencesAndTheStripFollows) {
  openSlider();
  ASSERT_EQ(shownOnStrip(), (SheetIds{8, 119, 337}));
  // The sheet is given its platforms directly, in the same order as the strip's cell, so that both
  // start alike.
  auto owned =
      std::make_unique<PlatformManageSheetModel>(*container, sheetPlatforms({8, 119, 337}));
  PlatformManageSheetModel* sheet = owned.get();
  EXPECT_EQ(sheet->status(), PlatformManageSheetModel::Status::Ready);
  const QVariantList rows = sheet->rows();
  // The ends of the list decide which arrows work: the first row has no way up and the last no way
  // down.
  EXPECT_FALSE(rows.front().toMap()["canMoveUp"].toBool());
  EXPECT_TRUE(rows.front().toMap()["canMoveDown"].toBool());
  EXPECT_FALSE(rows.back().toMap()["canMoveDown"].toBool());

  // The step down from 0 aims at insertion place 2, which is before 337, and gives 119, 8, 337.
  sheet->moveDown(0);  // 8 one step down
  settle();
  EXPECT_EQ(sheet->ids(), (SheetIds{119, 8, 337}));
  EXPECT_EQ(shownOnStrip(), (SheetIds{119, 8, 337}));
  // An upward drag needs no shift: 337 is inserted at 0 and the other two keep their order.
  sheet->move(2, 0);  // 337 dragged to the top
  settle();
  EXPECT_EQ(sheet->ids(), (SheetIds{337, 119, 8}));
  sheet->toggle(1);  // hides 119: kept in the sheet, gone from the strip
  settle();
  EXPECT_EQ(sheet->ids(), (SheetIds{337, 119, 8}));
  EXPECT_TRUE(sheet->rows()[1].toMap()["hidden"].toBool());
  EXPECT_EQ(shownOnStrip(), (SheetIds{337, 8}));
  // The hidden ids are stored as text under this profile's key, apart from the order.
  EXPECT_EQ(stored("profile_pref." + test::kMenuP1 + ".platform_slider_hidden"), "119");

  sheet->reset();
  settle();
  // One reset undoes both kinds of change: the moves are gone and 119 is on the strip again.
  EXPECT_EQ(shownOnStrip(), (SheetIds{8, 119, 337}));
}

TEST_F(PlatformManageSheet, HidingTheSelectedPlatformClearsTheFilterAfterTheFrame) {
  openSlider();
  slider->setSelected(119);
  QSignalSpy selections(slider.get(), &PlatformCardsSliderModel::platformSelected);
  // Toggled on the preferences directly and awaited, so the moment between the change and the
  // strip's answer to it can be observed.
  await(container->read(platformPreferencesProvider.notifier()).toggle(119));
  EXPECT_EQ(selections.count(), 0) << "not before the frame";
  settle();
  ASSERT_EQ(selections.count(), 1);
  // The second argument is the selected state: false takes the choice back and does not name a new
  // platform.
  EXPECT_FALSE(selections.front().at(1).toBool());
}

TEST_F(PlatformManageSheet, WithEveryPlatformHiddenOnlyTheManageCardStands) {
  openSlider();
  auto& preferences = container->read(platformPreferencesProvider.notifier());
  // Each change is awaited before the next, so the three do not overlap.
  for (int64_t id : {8, 119, 337}) await(preferences.hide(id));
  // count() covers platforms and cards() also the manage card, so 0 and 1 belong together. Without
  // that card there would be no way back from the strip to the hidden platforms.
  EXPECT_EQ(slider->count(), 0);
  const QVariantList cards = slider->cards();
  ASSERT_EQ(cards.size(), 1);
  EXPECT_TRUE(cards.front().toMap()["manage"].toBool());
  // The sheet still lists them all.
  PlatformManageSheetModel sheet(*container, sheetPlatforms({8, 119, 337}));
  EXPECT_EQ(sheet.count(), 3);
}

TEST_F(PlatformManageSheet, ATypeWithoutPlatformsHasNoStrip) {
  CatalogueServices services;
  services.container = container.get();
  services.languageCode = "en";
  PlatformCardsSliderModel live(services, "live");
  // Not even the manage card is given here, unlike the case where all platforms are hidden.
  EXPECT_TRUE(live.cards().isEmpty());
}

}  // namespace
}  // namespace ombrix
