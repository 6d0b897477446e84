#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "app/home/home_section_reorder_sheet_model.h"
#include "app/home/home_tab_model.h"
#include "base/async/clock.h"
#include "core/preferences/token_storage_fixture.h"
#include "core/startup/startup_cache.h"
#include "providers/home_layout_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/home_feed_overrides.h"
#include "support/menu_profiles.h"
#include "support/test_support.h"

namespace ombrix::test {

// A home feed over fixed content cells and a real preference store (the
// layout cells are real): popular films and series with artwork, the
// rest empty unless a test gives its own, the add-on rails overridable.
class HomeTabTest : public TokenStorageTest {
 protected:
  using Content = HomeFeedContent;
  // Popular films and series and nothing else.
  static HomeFeedContent feed(int movies = 4, int series = 3) {
    return {.movies = homeFeedItems("m", "movie", movies),
            .series = homeFeedItems("s", "series", series)};
  }
  static state::AsyncValue<ScopedTitles> titles(const std::string& prefix, const std::string& type,
                                                int n) {
    return state::AsyncValue<ScopedTitles>::data(
        ScopedTitles{std::nullopt, homeFeedItems(prefix, type, n)});
  }

  void SetUp() override {
    TokenStorageTest::SetUp();
    AppLocalizations::instance().setLocale({"en", ""});
  }
  void TearDown() override {
    closeHome();
    StartupCache::setProfileId(std::nullopt);
    TokenStorageTest::TearDown();
  }
  void closeHome() {
    sheet.reset();
    tab.reset();
    // The sections the tab handed to deleteLater go with it: left over,
    // they would read this fixture's clock after it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (container) await(container->dispose());
    container.reset();
  }

  void openHome(const Content& content, std::map<std::string, std::string> stored = {},
                bool tv = false) {
    closeHome();
    configure(std::move(stored));
    StartupCache::setProfileId(kMenuP1);
    TokenStorage::selectPreferenceProfile(kMenuP1);
    std::vector<state::ProviderOverride> o;
    HomeFeedContent c = content;
    c.profileId = kMenuP1;
    appendHomeFeedOverrides(o, c);
    container = std::make_unique<state::ProviderContainer>(std::move(o), clock);
    HomeTabModel::Services s;
    s.sections.container = container.get();
    s.sections.clock = &clock;
    s.sections.push = [this](const std::string& route, const std::any&) {
      pushed.push_back(route);
    };
    s.sections.openLive = [this](const Channel& channel, const std::vector<Channel>& channels,
                                 std::string title) {
      lives.push_back({channel.id, channels.size(), std::move(title)});
    };
    s.sections.tv = tv;
    tab = std::make_unique<HomeTabModel>(std::move(s));
    sheet = std::make_unique<HomeSectionReorderSheetModel>(container.get(), tv);
    settleHome();
  }
  // Lets the cells' reads, the frame of the second phase and the writes finish.
  void settleHome() {
    for (int i = 0; i < 3; ++i) {
      clock.advance(std::chrono::milliseconds(20));
      (void)processEventsUntil([] { return false; }, std::chrono::milliseconds(30));
    }
  }
  std::vector<std::string> entryKeys() const {
    std::vector<std::string> out;
    for (const HomeFeedEntry& e : tab->plan().entries) out.push_back(e.key);
    return out;
  }
  int indexOf(const std::string& id) const {
    const std::vector<std::string> order = sheet->order();
    return static_cast<int>(std::find(order.begin(), order.end(), id) - order.begin());
  }

  FakeClock clock{DateTime::utc(2026, 3, 2, 20, 30)};
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<HomeTabModel> tab;
  std::unique_ptr<HomeSectionReorderSheetModel> sheet;
  std::vector<std::string> pushed;
  // What live TV was opened on: the channel, the length of its list, the
  // title.
  struct LiveOpening {
    std::string channelId;
    size_t channels = 0;
    std::string title;
  };
  std::vector<LiveOpening> lives;
};

}  // namespace ombrix::test
