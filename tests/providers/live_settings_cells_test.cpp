/*
 * Checks that the live settings and channel name rules are kept under keys scoped by profile,
 * follow a profile switch, and hold when the switch comes in the middle of a write. The fixture
 * puts a store with delayed writes under TokenStorage, selects p1 and only then builds the
 * container. Tests store raw texts or call a notifier's set(), then read the cells again, after an
 * invalidation where the change bypassed them. The last test covers selection keys and the live
 * tab's selection and channel state.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include "core/live/live_channel_selection_key.h"
#include "core/preferences/token_storage.h"
#include "providers/live_browse_cells.h"
#include "providers/live_channel_name_rules_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/live_tv_cells.h"
#include "providers/refresh_groups.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

// Writes land after a turn of the event loop, so a test can act while one
// is in flight.
class DeferredWritesStore final : public KeyValueStore {
 public:
  std::optional<std::string> get(const std::string& key) const override { return inner_.get(key); }
  std::vector<std::string> keys() const override { return inner_.keys(); }
  // Key and value are taken by value, so they live in the coroutine across the sleep. Until the
  // timer fires, get() still returns the old value.
  QCoro::Task<void> set(std::string key, std::string value) override {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_await inner_.set(std::move(key), std::move(value));
  }
  QCoro::Task<void> remove(std::string key) override {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    co_await inner_.remove(std::move(key));
  }
  QCoro::Task<void> reload() override { co_return; }

 private:
  InMemoryKeyValueStore inner_;
};

class LiveSettingsCells : public ::testing::Test {
 protected:
  // The store is configured and p1 selected before the container exists, so no cell can load under
  // another profile.
  LiveSettingsCells() {
    prefs = std::make_shared<DeferredWritesStore>();
    TokenStorage::configure({prefs, std::make_shared<InMemorySecureStorage>(), nullptr});
    TokenStorage::selectPreferenceProfile("p1");
    container = std::make_unique<state::ProviderContainer>();
  }
  // Both statics outlive a test. Without the resets the next one would start with this one's store
  // and name rules.
  ~LiveSettingsCells() override {
    await(container->dispose());
    TokenStorage::resetForTesting();
    LiveChannelNameRules::setCurrent(nullptr);
  }
  // Writes the raw text straight to the profile's key, past the cells, which must be invalidated
  // to see it. No value removes the key, which is a different case from storing an empty text.
  void store(const std::string& profile, const std::string& key,
             const std::optional<std::string>& value) {
    const std::string scoped = TokenStorage::profilePrefKey(profile, key);
    if (value) {
      await(prefs->set(scoped, *value));
    } else {
      await(prefs->remove(scoped));
    }
  }
  // Selecting a profile changes which keys are used but does not reload a cell; invalidating the
  // group makes the cells read again.
  void switchTo(const std::string& profile) {
    TokenStorage::selectPreferenceProfile(profile);
    container->invalidateGroup(syncedPreferencesRefreshGroup);
  }
  LiveChannelNameRules rules() {
    return await(container->read(liveChannelNameRulesProvider.future()));
  }

  std::shared_ptr<DeferredWritesStore> prefs;
  std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(LiveSettingsCells, StoredTextsReadAsTheirSettings) {
  using Mode = std::optional<LiveDisplayMode>;
  // One text goes to all three keys and each reads it by its own rule. Merging is on unless the
  // text is "false", separate channels need exactly "true", so "TRUE" leaves them off, and the
  // mode falls back to epg for a text that names no mode. An absent or empty text gives no mode at
  // all.
  struct Case {
    std::optional<std::string> text;
    bool merge;
    bool separate;
    Mode mode;
  } cases[] = {
      {std::nullopt, true, false, std::nullopt},    {"", true, false, std::nullopt},
      {"true", true, true, LiveDisplayMode::epg},   {"false", false, false, LiveDisplayMode::epg},
      {"TRUE", true, false, LiveDisplayMode::epg},  {"list", true, false, LiveDisplayMode::list},
      {"grid", true, false, LiveDisplayMode::grid}, {"epg", true, false, LiveDisplayMode::epg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("(absent)"));
    for (const char* key : {"live_auto_merge", "live_show_separate_channels", "live_display_mode"})
      store("p1", key, c.text);
    container->invalidateGroup(syncedPreferencesRefreshGroup);
    EXPECT_EQ(await(container->read(liveAutoMergeProvider.future())), c.merge);
    EXPECT_EQ(await(container->read(separateLiveChannelsProvider.future())), c.separate);
    EXPECT_EQ(await(container->read(liveDisplayModeProvider.future())), c.mode);
  }
}

TEST_F(LiveSettingsCells, EachCellFollowsTheActiveProfile) {
  // The settings are moved off their defaults under p1, so the defaults read for p2 cannot be
  // mistaken for values left over from p1.
  await(container->read(liveAutoMergeProvider.notifier()).set(false));
  await(container->read(separateLiveChannelsProvider.notifier()).set(true));
  await(container->read(liveDisplayModeProvider.notifier()).set(LiveDisplayMode::grid));
  await(container->read(liveChannelNameRulesProvider.notifier()).set({"FR:"}, {}));
  EXPECT_EQ(prefs->get(TokenStorage::profilePrefKey("p1", "live_display_mode")), "grid");
  switchTo("p2");
  EXPECT_TRUE(await(container->read(liveAutoMergeProvider.future())));
  EXPECT_FALSE(await(container->read(separateLiveChannelsProvider.future())));
  EXPECT_EQ(await(container->read(liveDisplayModeProvider.future())), std::nullopt);
  EXPECT_TRUE(rules().prefixes().empty());
  // The key without a profile mirrors the active profile's rules. It is checked after rules(),
  // whose await lets the cell finish loading p2; as p2 has none, the mirror must be gone and not
  // still hold "FR:".
  EXPECT_EQ(prefs->get("live_channel_name_rules"), std::nullopt) << "p2 has none to mirror";
  switchTo("p1");
  EXPECT_FALSE(await(container->read(liveAutoMergeProvider.future())));
  EXPECT_EQ(await(container->read(liveDisplayModeProvider.future())), LiveDisplayMode::grid);
  EXPECT_EQ(rules().prefixes(), (std::vector<std::string>{"FR:"}));
  EXPECT_EQ(LiveChannelNameRules::current()->prefixes(), (std::vector<std::string>{"FR:"}));
}

TEST_F(LiveSettingsCells, NameRulesAreStoredMirroredAndMadeCurrent) {
  rules();
  await(container->read(liveChannelNameRulesProvider.notifier()).set({"FR:", "FR:TF"}, {"HD"}));
  const std::string text = R"({"prefixes":["FR:","FR:TF"],"suffixes":["HD"]})";
  EXPECT_EQ(prefs->get(TokenStorage::profilePrefKey("p1", "live_channel_name_rules")), text);
  EXPECT_EQ(prefs->get("live_channel_name_rules"), text);
  // The longer of the two matching prefixes is taken: "FR:TF1 HD" loses "FR:TF" and then the
  // suffix "HD" with its space, which leaves "1". Cutting just "FR:" would leave "TF1".
  EXPECT_EQ(LiveChannelNameRules::current()->clean("FR:TF1 HD"), "1");
  // Prefixes match without regard to case, and the space left behind is trimmed.
  EXPECT_EQ(rules().clean("fr: News"), "News");

  // Another shape, or empty texts, read as no rules and without the empties.
  for (const char* stored : {R"([1,2])", R"({"prefixes":"FR:"})", R"({"prefixes":["", "X"]})"}) {
    SCOPED_TRACE(stored);
    store("p1", "live_channel_name_rules", std::string(stored));
    container->invalidate(liveChannelNameRulesProvider);
    // The third text is the one with a usable prefix. The first is an array and the second has a
    // string where a list belongs, so both give no rules; the third loses its empty entry and
    // keeps "X".
    const bool onlyX = std::string(stored).find('X') != std::string::npos;
    EXPECT_EQ(rules().prefixes(),
              onlyX ? std::vector<std::string>{"X"} : std::vector<std::string>{});
  }
}

TEST_F(LiveSettingsCells, AProfileSwitchDuringASetChangesNeitherStaticNorCell) {
  await(container->read(liveChannelNameRulesProvider.notifier()).set({"A:"}, {}));
  // The task is held, not awaited, so the write for p1 is still under way when the profile
  // changes. Once it ends, "B:" must not have become current, nor show in the cell or the mirror.
  auto setting = container->read(liveChannelNameRulesProvider.notifier()).set({"B:"}, {});
  // This is not switchTo(): without an invalidation the cell is not read anew, so a change seen
  // below could come only from set() itself.
  TokenStorage::selectPreferenceProfile("p2");
  await(std::move(setting));
  EXPECT_EQ(LiveChannelNameRules::current()->prefixes(), (std::vector<std::string>{"A:"}));
  EXPECT_EQ(rules().prefixes(), (std::vector<std::string>{"A:"}));
  EXPECT_EQ(prefs->get("live_channel_name_rules"), R"({"prefixes":["A:"],"suffixes":[]})")
      << "the mirror keeps the last profile's rules";
}

TEST_F(LiveSettingsCells, SelectionKeysAndTheLiveTabSelection) {
  Channel a;
  a.id = "a";
  a.sourceId = "s1";
  Channel b;
  b.id = "b";
  b.sourceId = "s1";
  const std::vector<Channel> two{a, b};
  // An empty category id counts as none, so the key is built from the source and channel id of
  // each channel. A real id wins over the list, and with neither there is no key.
  EXPECT_EQ(liveChannelSelectionKey(std::string(""), &two),
            std::optional<std::string>(R"([["s1","a"],["s1","b"]])"));
  EXPECT_EQ(liveChannelSelectionKey(std::string("42"), &two),
            std::optional<std::string>("category:42"));
  EXPECT_EQ(liveChannelSelectionKey(std::nullopt, nullptr), std::nullopt);

  EXPECT_EQ(container->read(liveBrowseProvider).selectedCategoryId, std::nullopt);
  auto& browse = container->read(liveBrowseProvider.notifier());
  EXPECT_EQ(browse.setCategory(LiveBrowseNotifier::kLiveFavorites).selectedCategoryId,
            std::optional<std::string>("__live_favorites__"));
  // An absent id has to clear the selection, not leave the favourites chosen.
  browse.setCategory(std::nullopt);
  EXPECT_EQ(container->read(liveBrowseProvider).selectedCategoryId, std::nullopt);

  int told = 0;
  auto listening = container->listen(liveTvStateProvider, [&](const auto&) { ++told; });
  container->read(liveTvStateProvider.notifier()).set(LiveTvState{two, std::string("news")});
  // One call comes from set() and one from updateIndex(), which tells listeners again although the
  // channels are unchanged. Starting to listen adds no call of its own, or the count would be 3.
  container->read(liveTvStateProvider.notifier()).updateIndex(1);
  EXPECT_EQ(told, 2) << "the same list told again";
  EXPECT_EQ(container->read(liveTvStateProvider).categoryId, std::optional<std::string>("news"));
}

}  // namespace
}  // namespace ombrix
