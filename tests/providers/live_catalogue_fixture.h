/*
 * Builds a provider container in which the cells around the live catalogue return fixed data,
 * while the catalogue's own queries run on a database in a temporary directory. A test calls
 * open() first, writes rows through category(), channels() or items(), and reads cells with
 * load(), which keeps them subscribed until close(). The rows outlive the container: close()
 * leaves the directory alone, so the next open() finds the same data, and only freshDatabase()
 * starts empty.
 */
#pragma once

// Live categories and channels of three sources (s1, s2, s3) on real SQLite,
// with the live settings, hidden channels and custom order a test chooses,
// for the live catalogue and page cells.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "providers/catalogue_cells.h"
#include "providers/category_order_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/epg_refresh_cells.h"
#include "providers/favorites_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/stremio_live_cells.h"
#include "support/app_database_override.h"
#include "support/test_support.h"

namespace ombrix::test {

// The defaults describe three active sources with merging on, nothing hidden and no custom order,
// so a test sets just the fields it is about.
struct LiveCatalogueSettings {
  bool merge = true;
  bool separate = false;
  std::set<std::string> hiddenChannels;
  std::set<std::string> hiddenCategories;
  std::map<std::string, int64_t> order;
  std::vector<CategoryWithChannels> addons;
  bool userStateSyncFails = false;
  std::vector<Source> sources{Source{.id = "s1", .isActive = true},
                              Source{.id = "s2", .isActive = true},
                              Source{.id = "s3", .isActive = true}};
  // The current profile as it stands when read (a plain profile when unset).
  std::function<Profile()> profile;
  // Further overrides, and the container's clock (the system's when null).
  std::vector<state::ProviderOverride> overrides;
  Clock* clock = nullptr;
};

class LiveCatalogueFixture : public ::testing::Test {
 protected:
  void TearDown() override { close(); }

  void open(const LiveCatalogueSettings& settings = {}) {
    // The former container is closed before a new one opens the database in the same directory.
    close();
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(appDatabaseIn(dir->path()));
    // Only the function is captured, and by value: settings may be a temporary that ends with the
    // open() call, while the provider can run later. It is called anew each time the cell is
    // built.
    overrides.push_back(currentProfileProvider.overrideWith(
        [profile = settings.profile](state::Ref&) -> QCoro::Task<Profile> {
          if (profile) co_return profile();
          co_return Profile{"8c1d2e3f-4a5b-4c6d-8e7f-901a2b3c4d5e", "P"};
        }));
    overrides.push_back(sourcesProvider.overrideWithData(
        ProfileScopedList<Source>(std::nullopt, settings.sources)));
    overrides.push_back(hiddenCategoryLocalIdsProvider.overrideWithData(settings.hiddenCategories));
    overrides.push_back(hiddenChannelIdsProvider.overrideWithData(
        std::make_shared<const std::set<std::string>>(settings.hiddenChannels)));
    overrides.push_back(categoryOrderByNameProvider.overrideWithData(settings.order));
    overrides.push_back(sourcePriorityMapProvider.overrideWithData({}));
    if (settings.userStateSyncFails) {
      overrides.push_back(channelUserStateSyncProvider.overrideWith(
          [](state::Ref&) -> QCoro::Task<ChannelUserStateSyncOutcome> {
            // The co_return below is never reached, but it makes this lambda a coroutine, so the
            // exception travels in the returned task. Without it the throw would leave the
            // provider call itself.
            throw std::runtime_error("channel state unreachable");
            co_return ChannelUserStateSyncOutcome{};
          }));
    } else {
      overrides.push_back(channelUserStateSyncProvider.overrideWithData({}));
    }
    overrides.push_back(
        liveAutoMergeProvider.overrideWithValue(state::AsyncValue<bool>::data(settings.merge)));
    overrides.push_back(separateLiveChannelsProvider.overrideWithValue(
        state::AsyncValue<bool>::data(settings.separate)));
    overrides.push_back(stremioLiveCatalogueProvider.overrideWithData(settings.addons));
    // Because the first override of a cell is kept, these cannot displace the ones pushed above.
    // The profile, sources or hidden sets are changed through their own fields.
    overrides.insert(overrides.end(), settings.overrides.begin(), settings.overrides.end());
    // No favourites unless a test gives its own (the first override of a
    // cell is the one kept): the real list asks the backend.
    overrides.push_back(favoritesListOverride(FavoritesList{}));
    container = std::make_unique<state::ProviderContainer>(
        std::move(overrides), settings.clock ? *settings.clock : Clock::system());
  }
  void close() {
    // Subscriptions go before the container they listen to. Disposal is awaited so that its
    // asynchronous work is over before the directory is removed or another container opens it.
    // With no container open, the call does nothing more.
    subscriptions.clear();
    if (container) await(container->dispose());
    container.reset();
  }

  static int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  void category(const std::string& id, const std::string& source, const std::string& name,
                int order) {
    // The strings are captured by value, since the lambda is handed on to the database batch.
    run([=](db::Connection& c) {
      db::Statement s = c.prepare(
          "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES (?, ?, "
          "?, 'live', ?)");
      s.bindText(1, id).bindText(2, source).bindText(3, name).bindInt(4, order);
      s.run();
    });
  }
  // `count` live channels "<category>-<n>" in `category`, in live groups
  // `groupPrefix` + (first + n), each with a programme on air titled "Now".
  void channels(const std::string& category, const std::string& source, int count,
                const std::string& groupPrefix, int first = 0) {
    const int64_t now = nowSeconds();
    run([=, this](db::Connection& c) {
      // The numbered parameter ?1 serves as id, source_local_ref and tvg_id at once. That shared
      // value is what ties a channel to the programme inserted below and lets retitle() find it by
      // channel id.
      db::Statement ch = c.prepare(
          "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
          "cleaned_name, search_name, quality, source_order, added_at, live_group_key, tvg_id) "
          "VALUES (?1, ?2, ?1, 'live', ?3, ?4, lower(?4), 'HD', ?5, ?6, ?7, ?1)");
      db::Statement link =
          c.prepare("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)");
      db::Statement ep = c.prepare(
          "INSERT INTO local_epg_programs (id, source_id, tvg_id, title, start_time, end_time) "
          "VALUES (?1 || '-now', ?2, ?1, 'Now', ?3, ?4)");
      for (int i = 0; i < count; ++i) {
        // For example, category "b" with prefix "g" and first 61 gives channel "b-0" in group
        // "g61", with raw name "RAW g61" and cleaned name "g61". Two categories share a group when
        // prefix and number agree.
        const std::string id = category + "-" + std::to_string(i);
        const std::string group = groupPrefix + std::to_string(first + i);
        ch.bindText(1, id).bindText(2, source).bindText(3, "RAW " + group).bindText(4, group);
        // The counter runs on across calls, so channels of a later call sort after those of an
        // earlier one by source_order, and each is added one second after the channel before it.
        const int order = order_++;
        ch.bindInt(5, order).bindInt(6, now - 100 + order).bindText(7, group);
        ch.run();
        link.bindText(1, category).bindText(2, id);
        link.run();
        // On air from ten minutes before to ten minutes after the insert, so the programme stays
        // current while the test runs.
        ep.bindText(1, id).bindText(2, source).bindInt(3, now - 600).bindInt(4, now + 600);
        ep.run();
      }
    });
  }
  // `count` items of `type` ("movie", "series", "live") in a category of
  // s1 of their own, added `ageSeconds` ago plus n.
  void items(const std::string& prefix, const std::string& type, int count, int64_t ageSeconds) {
    const int64_t now = nowSeconds();
    run([=](db::Connection& c) {
      // An existing category row of the same id is left as it is.
      db::Statement cat = c.prepare(
          "INSERT OR IGNORE INTO local_categories (id, source_id, name, type, display_order) "
          "VALUES (?1, 's1', ?1, ?2, 0)");
      cat.bindText(1, prefix + "-cat").bindText(2, type);
      cat.run();
      db::Statement ch = c.prepare(
          "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
          "cleaned_name, search_name, quality, source_order, added_at) VALUES (?1, 's1', ?1, ?2, "
          "?1, ?1, ?1, 'HD', ?3, ?4)");
      db::Statement link =
          c.prepare("INSERT INTO local_channel_categories (category_id, channel_id) VALUES (?, ?)");
      for (int i = 0; i < count; ++i) {
        const std::string id = prefix + "-" + std::to_string(i);
        // Item 0 is the newest: with an age of 3600 seconds, item 2 was added 3602 seconds ago.
        // Order by date and order by source_order therefore both put item 0 first.
        ch.bindText(1, id).bindText(2, type).bindInt(3, i).bindInt(4, now - ageSeconds - i);
        ch.run();
        link.bindText(1, prefix + "-cat").bindText(2, id);
        link.run();
      }
    });
  }
  // Gives the programme on air of one channel a new title.
  void retitle(const std::string& channelId, const std::string& title) {
    run([=](db::Connection& c) {
      db::Statement s = c.prepare("UPDATE local_epg_programs SET title = ? WHERE tvg_id = ?");
      s.bindText(1, title).bindText(2, channelId);
      s.run();
    });
  }
  // Announces a refresh without touching any row; call retitle() before it when the refresh should
  // find something new.
  void guideRevision() { container->read(liveEpgRefreshProvider.notifier()).refresh(); }

  template <typename F>
  void run(F f) {
    std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
    // All four table names are passed on every write, whichever of them f touched.
    await(db->batch(
        [f](db::Connection& c) {
          f(c);
          return 0;
        },
        {"local_categories", "local_channels", "local_channel_categories", "local_epg_programs"}));
  }

  template <typename P>
  auto load(const P& provider) {
    // Subscribed before the read, and held until close(), so the cell stays in use between loading
    // it and later calls on its notifier.
    subscriptions.push_back(container->listen(provider, [](const auto&) {}));
    return await(container->read(provider.future()));
  }
  // Counts the changes a cell announces from now on.
  template <typename P>
  std::shared_ptr<int> countChanges(const P& provider) {
    // The counter is shared, since the listener lives on in subscriptions after this function has
    // returned.
    auto count = std::make_shared<int>(0);
    subscriptions.push_back(container->listen(provider, [count](const auto&) { ++*count; }));
    return count;
  }
  // Lets queued work (a guide refresh's hydration) finish.
  void settle() {
    std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
    // Each select has to go through the database after work queued earlier, and the event loop
    // then delivers what came back. This is a fixed number of rounds, not a wait for a condition;
    // a test expecting a change should use processEventsUntil.
    for (int i = 0; i < 3; ++i) await(db->select("SELECT 1", {}));
    QCoreApplication::processEvents();
  }

  // Starts again on an empty database (for the next case of a table).
  void freshDatabase() {
    // The container has to be closed first, because replacing dir removes the directory its
    // database lives in.
    close();
    dir = std::make_unique<TempDir>();
  }

  // Members are destroyed in reverse order, so the order here matters: subscriptions go first,
  // then the container, then the directory.
  std::unique_ptr<TempDir> dir = std::make_unique<TempDir>();
  std::unique_ptr<state::ProviderContainer> container;
  std::vector<state::ProviderSubscription> subscriptions;

 private:
  int order_ = 0;
};

inline std::vector<std::string> categoryIds(const std::vector<CategoryWithChannels>& list) {
  std::vector<std::string> ids;
  ids.reserve(list.size());
  for (const auto& c : list) ids.push_back(c.id);
  return ids;
}

}  // namespace ombrix::test
