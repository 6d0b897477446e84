// The streaming-platform slider's preferences over a real preference store:
// how the stored texts read, how the order and the hidden set apply to the
// backend's list, and what each change writes (and what it does not).
#include "providers/platform_preferences_cells.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/browse/platform_provider.h"
#include "providers/profile_preference_cells_fixture.h"
#include "support/menu_profiles.h"

namespace ombrix {
namespace {

using test::await;
using test::kMenuP1;
using PlatformIds = std::vector<int64_t>;

// The profile id is part of the key, so each profile has its own order and hidden set.
const std::string kPlatformOrderKey = "profile_pref." + test::kMenuP1 + ".platform_slider_order";
const std::string kPlatformHiddenKey = "profile_pref." + test::kMenuP1 + ".platform_slider_hidden";

// The name is made from the id, so 8 becomes "P8"; the tests compare ids alone.
std::vector<PlatformProvider> platformList(const PlatformIds& ids) {
  std::vector<PlatformProvider> out;
  for (int64_t id : ids) out.push_back(PlatformProvider{id, "P" + std::to_string(id), "", {}, 0});
  return out;
}

PlatformIds platformIdsOf(const std::vector<PlatformProvider>& items) {
  PlatformIds out;
  for (const auto& item : items) out.push_back(item.id);
  return out;
}

// The functions under test take this as the way to read an item's id.
int64_t idOfPlatform(const PlatformProvider& p) { return p.id; }

TEST(PlatformPreferencesApply, OrderAndHiddenApplyToTheBackendsList) {
  struct Case {
    const char* name;
    PlatformIds items;
    // The hidden ids come first and the order second, so {{119}, {337, 119}} hides 119 and puts
    // 337 before it.
    PlatformPreferences preferences;
    PlatformIds shown;
    PlatformIds all;
  };
  // Stored ids lead and the remaining items follow in the backend's order. In the third row 337,
  // 119 are taken first and 8 is appended, giving 337, 119, 8 for the full list; dropping the
  // hidden 119 leaves 337, 8 for the slider.
  const Case cases[] = {
      {"nothing stored: the backend's order", {8, 119, 337}, {}, {8, 119, 337}, {8, 119, 337}},
      {"stored order first", {8, 119, 337}, {{}, {337, 8}}, {337, 8, 119}, {337, 8, 119}},
      {"a hidden id only in the sheet",
       {8, 119, 337},
       {{119}, {337, 119}},
       {337, 8},
       {337, 119, 8}},
      {"ids the backend no longer sends are skipped", {8, 119}, {{}, {5, 119}}, {119, 8}, {119, 8}},
      {"no items", {}, {{8}, {8}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        platformIdsOf(applyPlatformPreferences(platformList(c.items), c.preferences, idOfPlatform)),
        c.shown);
    EXPECT_EQ(
        platformIdsOf(orderedAllPlatforms(platformList(c.items), c.preferences, idOfPlatform)),
        c.all);
  }
}

TEST(PlatformPreferencesApply, StoredTextsParseLeniently) {
  EXPECT_EQ(parsePlatformIds(std::string("8 , x, 12")), (PlatformIds{8, 12}));
  // Empty pieces are skipped but duplicates stay, so removing repeats is not the parser's job.
  EXPECT_EQ(parsePlatformIds(std::string("8,8,,3")), (PlatformIds{8, 8, 3}));
  EXPECT_EQ(parsePlatformIds(std::string("")), PlatformIds{});
  EXPECT_EQ(parsePlatformIds(std::nullopt), PlatformIds{});
  EXPECT_EQ(PlatformProvider{}.logoUrl(), "");
  const PlatformProvider withLogo{8, "N", "/n.png", {}, 0};
  EXPECT_TRUE(withLogo.logoUrl().ends_with("/t/p/w92/n.png"));
}

class PlatformPreferencesCells : public test::ProfilePreferenceCellsTest {
 protected:
  PlatformPreferences value() {
    return await(container->read(platformPreferencesProvider.future()));
  }
  PlatformPreferencesNotifier& notifier() {
    return container->read(platformPreferencesProvider.notifier());
  }
};

TEST_F(PlatformPreferencesCells, ChangesWriteOnlyTheirKey) {
  open({{kPlatformOrderKey, "1,5,2"}, {kPlatformHiddenKey, "7, 7,x"}});
  // The text "7, 7,x" reads as the one hidden id 7: x is dropped and the repeat collapses.
  EXPECT_EQ(value(), (PlatformPreferences{{7}, {1, 5, 2}}));

  // The given ids move to the front and the stored ids left out keep their places behind them, so
  // 1,5,2 becomes 5,1,2.
  await(notifier().setOrder({5}));
  EXPECT_EQ(stored(kPlatformOrderKey), "5,1,2");
  EXPECT_EQ(stored(kPlatformHiddenKey), "7, 7,x") << "the hidden text is not rewritten";

  await(notifier().reorder({10, 20, 30, 40}, 0, 4));
  // The target index counts slots before the item is taken out, so moving from 0 to 4 puts 10
  // after 40. The stored ids that are not in the given list follow unchanged.
  EXPECT_EQ(value().order, (PlatformIds{20, 30, 40, 10, 5, 1, 2}));
  await(notifier().reorder({10, 20, 30, 40}, 3, 0));
  EXPECT_EQ(value().order.front(), 40);

  const std::string orderBefore = *stored(kPlatformOrderKey);
  await(notifier().hide(7));
  EXPECT_EQ(stored(kPlatformHiddenKey), "7, 7,x") << "hiding a hidden id writes nothing";
  // Unlike the call before it, this is a real change, so the whole text is rewritten in tidy form.
  await(notifier().toggle(9));
  EXPECT_EQ(stored(kPlatformHiddenKey), "7,9");
  await(notifier().toggle(7));
  EXPECT_EQ(stored(kPlatformHiddenKey), "9");
  // 7 is already visible here, so the text stays as it was.
  await(notifier().show(7));
  EXPECT_EQ(stored(kPlatformHiddenKey), "9");
  EXPECT_EQ(stored(kPlatformOrderKey), orderBefore);

  await(notifier().reset());
  // Reset leaves empty texts under both keys, which parse to no ids.
  EXPECT_EQ(stored(kPlatformOrderKey), "");
  EXPECT_EQ(stored(kPlatformHiddenKey), "");
  EXPECT_EQ(value(), PlatformPreferences{});
}

}  // namespace
}  // namespace ombrix
