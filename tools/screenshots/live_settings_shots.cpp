/*
 * Renders the live settings page and the channel management page over a real database in a
 * temporary directory. Private in-memory preferences are set up first, then a container is built
 * whose overrides fix the profile, source and categories, and the database is seeded through it.
 * For each mode one settings model and two management models are made, one left browsing and one
 * put into reordering, and they serve all sizes of that mode. Asynchronous steps are waited for by
 * pumping the event loop until a condition holds.
 */
#include "live_settings_shots.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include "app/qml_modules.h"
#include "app/settings/channel_management_model.h"
#include "app/settings/live_settings_model.h"
#include "base/async/async.h"
#include "core/preferences/token_storage.h"
#include "data/local/app_database.h"
#include "providers/boot_sync_cells.h"
#include "providers/category_management_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "runtime/platform/platform_utils.h"
#include "support/app_database_override.h"

namespace ombrix {

namespace {

// Runs the event loop until `done` holds (at most 20 s).
template <typename F>
void liveShotSettle(F done) {
  // Polls instead of blocking, because the work waited for needs this thread's event loop to
  // advance. At the time limit it returns just as it does on success.
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  // A few more passes for work queued by the very step that made the condition true.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Fills the database and returns when the write has finished. The coroutine writes its end into a
// local flag through a pointer, so this function has to wait for it before that flag goes out of
// scope.
void liveShotSeed(AppDatabase& db) {
  bool done = false;
  // The lambda takes the database and flag as parameters, not captures: parameters are kept in the
  // coroutine's frame, while captures would die with the temporary lambda at the end of this
  // statement.
  detach(
      [](AppDatabase& db, bool* into) -> QCoro::Task<void> {
        auto seeding = db.batch([](db::Connection& c) {
          c.execute(
              "INSERT INTO local_categories (id, source_id, name, type, display_order) VALUES "
              "('news', 's1', 'News', 'live', 0), ('sport', 's1', 'Sport', 'live', 1)");
          const char* names[] = {"BBC News",  "CNN International", "France 24", "Al Jazeera",
                                 "Euronews",  "Sky News",          "DW News",   "NHK World",
                                 "Bloomberg", "CNBC Europe",       "TRT World", "RT Doc"};
          // Numbered placeholders let one value fill several columns: ?1 is both the id and the
          // source's reference, and ?2 gives the raw name, the cleaned name and, in lower case,
          // the search name.
          db::Statement channel = c.prepare(
              "INSERT INTO local_channels (id, source_id, source_local_ref, type, raw_name, "
              "cleaned_name, search_name, quality, source_order, added_at, user_rename, "
              "is_hidden) VALUES (?1, 's1', ?1, 'live', ?2, ?2, lower(?2), 'HD', ?3, 0, ?4, ?5)");
          for (int i = 0; i < 12; ++i) {
            const std::string id = "n" + std::to_string(i);
            channel.bindText(1, id).bindText(2, names[i]).bindInt(3, i);
            // Row n2 is the renamed channel of the pictures. The other rows bind null explicitly,
            // so the prepared statement can't carry this name over to n3.
            if (i == 2) {
              channel.bindText(4, "France 24 English");
            } else {
              channel.bindNull(4);
            }
            // Hides one channel only, n4, "Euronews".
            channel.bindInt(5, i == 4 ? 1 : 0);
            channel.run();
            // Every channel is linked to "news"; "sport" stays without channels. The link is
            // written after its channel, so both ids it names already exist.
            c.execute(
                "INSERT INTO local_channel_categories (category_id, channel_id) VALUES "
                "('news', ?)",
                std::vector<db::SqlValue>{id});
          }
          return 0;
        });
        co_await std::move(seeding);
        *into = true;
      }(db, &done),
      "live settings shots");
  liveShotSettle([&] { return done; });
}

}  // namespace

bool shootLiveSettingsScreens(const ShootFile& shoot) {
  // Storage of its own: the pages show each mode's defaults, not a choice an
  // earlier shot stored (the live tab's shots leave the layout on "list").
  TokenStorage::configure({std::make_shared<InMemoryKeyValueStore>(),
                           std::make_shared<InMemorySecureStorage>(), nullptr});
  // Declared before the container, so it is destroyed after it: the database file lies in this
  // directory and must not vanish while the container is alive.
  QTemporaryDir dir;
  Source panel{.id = "s1", .name = "Panel", .isActive = true};
  panel.sourceType = SourceKind::xtream;
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(test::appDatabaseIn(std::filesystem::path(dir.path().toStdString()) / "db"));
  overrides.push_back(currentProfileProvider.overrideWithData(Profile{.id = "p1", .name = "Main"}));
  overrides.push_back(catalogueReadyForUseProvider.overrideWithValue(true));
  overrides.push_back(sourcesProvider.overrideWithData(
      ProfileScopedList<Source>(std::nullopt, std::vector<Source>{panel})));
  overrides.push_back(hasMultipleSourcesProvider.overrideWithValue(false));
  // Replaces the sync of channel state with one that finishes at once with an empty outcome.
  overrides.push_back(channelUserStateSyncProvider.overrideWith(
      [](state::Ref&) -> QCoro::Task<ChannelUserStateSyncOutcome> { co_return {}; }));
  // The ids and the source match the rows written by the seeding; with other ids the management
  // page would look for channels the database doesn't hold.
  overrides.push_back(managementLiveCategoriesProvider.overrideWithData(
      std::vector{ManagementCategory{"news", "s1", "News", "live", {"news"}, {"s1"}},
                  ManagementCategory{"sport", "s1", "Sport", "live", {"sport"}, {"s1"}}}));
  state::ProviderContainer container(std::move(overrides));
  std::shared_ptr<AppDatabase> db = container.read(appDatabaseProvider);
  liveShotSeed(*db);

  const QString settings =
      moduleQmlUrl(QStringLiteral("Ombrix.Settings"), QStringLiteral("SettingsScreen.qml"))
          .toString();
  const QString channels =
      moduleQmlUrl(QStringLiteral("Ombrix.Settings"), QStringLiteral("ChannelManagementScreen.qml"))
          .toString();
  bool ok = true;
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    const QString mode = tv ? QStringLiteral("tv-") : QString();
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    LiveSettingsModel live(LiveSettingsServices{&container, {}}, tv);
    // Two models, because reordering is a state of the model: one switched to and fro would need
    // to reload between the pictures.
    ChannelManagementModel browsing(ChannelManagementServices{&container, nullptr, {}}, tv);
    ChannelManagementModel reordering(ChannelManagementServices{&container, nullptr, {}}, tv);
    // Both lists have to be loaded before either is used; the switch to reordering below acts on a
    // ready list.
    liveShotSettle([&] {
      return browsing.listView() == ChannelManagementModel::ListView::ListReady &&
             reordering.listView() == ChannelManagementModel::ListView::ListReady;
    });
    reordering.toggleReorder();
    // Waits once more, since the switch may load the list again, and the move below needs rows to
    // act on.
    liveShotSettle(
        [&] { return reordering.listView() == ChannelManagementModel::ListView::ListReady; });
    // Moves the first row down one place, so the picture shows an order already changed.
    reordering.moveDown(0);
    for (const auto& [width, height] : sizes) {
      const QString size = QString("%1x%2").arg(width).arg(height);
      const QVariantMap entry{{"args", QVariantMap{{"category", QStringLiteral("live")}}}};
      // The mode stands after "settings-" here but in front for the management pages:
      // "settings-tv-live-1920x1080" beside "tv-channel-management-1920x1080".
      ok &= shoot(settings, {{"entry", entry}, {"liveModel", QVariant::fromValue(&live)}}, width,
                  height, "settings-" + mode + "live-" + size, nullptr);
      ok &= shoot(channels, {{"injected", QVariant::fromValue(&browsing)}}, width, height,
                  mode + "channel-management-" + size, nullptr);
      ok &= shoot(channels, {{"injected", QVariant::fromValue(&reordering)}}, width, height,
                  mode + "channel-management-reorder-" + size, nullptr);
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  bool disposed = false;
  // Disposal is asynchronous, so it is started here and waited for below. The models of both modes
  // are gone by now, and the container and the flag are locals that must outlast the coroutine.
  detach(
      [](state::ProviderContainer& c, bool* into) -> QCoro::Task<void> {
        co_await c.dispose();
        *into = true;
      }(container, &disposed),
      "live settings shots");
  liveShotSettle([&] { return disposed; });
  return ok;
}

}  // namespace ombrix
