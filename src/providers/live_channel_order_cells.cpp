#include "providers/live_channel_order_cells.h"

#include <QDebug>
#include <QString>

#include <nlohmann/json.hpp>

#include "base/async/async_mutex.h"
#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/live/live_channel_order.h"
#include "core/profiles/profile_duplication.h"
#include "data/local/app_database.h"
#include "providers/api_cells.h"
#include "providers/boot_sync_cells.h"
#include "providers/channel_user_state_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/refresh_groups.h"
#include "runtime/logging/log_redaction.h"

namespace ombrix {

namespace {

QCoro::Task<nlohmann::json> getObject(BackendClient& client, std::string path, const char* what) {
  auto requesting = client.get(std::move(path));
  http::HttpResponse response = co_await requesting;
  auto decoding = BackendClient::json(std::move(response));
  nlohmann::json body = co_await decoding;
  if (!body.is_object()) throw FormatException(std::string("Invalid ") + what + " response");
  co_return body;
}

QCoro::Task<std::string> currentProfileId(const state::ContainerHandle& handle) {
  auto reading = handle.get().read(currentProfileProvider.future());
  const Profile profile = co_await std::move(reading);
  co_return profile.id;
}

std::vector<ChannelOrder> parseOrders(const nlohmann::json& body) {
  const auto orders = body.find("orders");
  std::vector<ChannelOrder> out;
  if (orders == body.end() || orders->is_null()) return out;
  if (!orders->is_array()) throw FormatException("Invalid channel orders response");
  out.reserve(orders->size());
  for (const auto& order : *orders) out.push_back(ChannelOrder::fromJson(order));
  return out;
}

QCoro::Task<bool> runSync(state::Ref& ref) {
  const bool ready = ref.watch(catalogueReadyForUseProvider);
  if (!ready) co_return false;
  auto userState = ref.watch(channelUserStateSyncProvider.future());
  auto profiling = ref.watch(currentProfileProvider.future());
  std::shared_ptr<LiveChannelOrderActions> actions = ref.read(liveChannelOrderActionsProvider);
  try {
    co_await std::move(userState);
  } catch (const std::exception&) {
    // The swap may still have happened; the order sync goes on regardless.
  }
  try {
    const Profile profile = co_await std::move(profiling);
    auto syncing = actions->sync(profile.id);
    co_await std::move(syncing);
  } catch (const std::exception& e) {
    qCWarning(lcChannels).noquote()
        << QString::fromStdString("[liveChannelOrderSync] " + redactLogText(e.what()));
    co_return false;
  }
  co_return true;
}

}  // namespace

AsyncMutex& liveChannelOrderSyncMutex() {
  static AsyncMutex mutex;
  return mutex;
}

QCoro::Task<void> LiveChannelOrderActions::sync(std::string profileId) {
  const state::ContainerHandle handle = handle_;
  auto work = [handle, profileId]() -> QCoro::Task<void> {
    auto first = currentProfileId(handle);
    if (co_await std::move(first) != profileId) co_return;
    std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
    std::shared_ptr<AppDatabase> db = handle.get().read(appDatabaseProvider);
    const std::string base = "/profiles/" + profileId;

    auto reading = getObject(*client, base + "/preferences", "profile preferences");
    const nlohmann::json preferences = co_await std::move(reading);
    const bool enabled = preferences.value("enabled", nlohmann::json()) == true;
    auto flagging = storeChannelOrderSyncEnabled(*db, profileId, enabled);
    co_await std::move(flagging);
    if (!enabled) {
      auto dropping = dropPendingChannelOrders(*db, profileId);
      co_await std::move(dropping);
      co_return;
    }
    auto flushing =
        flushPendingProfileChannelOrders(*db, *client, profileId, PendingOrderFailure::keepGoing);
    const std::set<std::string> pending = co_await std::move(flushing);
    auto fetching = getObject(*client, base + "/catalogue/channel-orders", "channel orders");
    const nlohmann::json body = co_await std::move(fetching);
    auto again = currentProfileId(handle);
    if (co_await std::move(again) != profileId) co_return;
    std::vector<ChannelOrder> orders = parseOrders(body);

    auto before = readEffectiveChannelOrder(*db);
    const std::vector<EffectiveOrderRow> old = co_await std::move(before);
    auto applying = db->batch(
        [orders = std::move(orders), pending](db::Connection& c) {
          return applyRemoteChannelOrdersOn(c, orders, pending).ordersApplied;
        },
        db::tables("local_channel_categories"));
    co_await std::move(applying);
    auto after = readEffectiveChannelOrder(*db);
    const std::vector<EffectiveOrderRow> now = co_await std::move(after);
    if (old != now && handle.isAlive()) handle.get().invalidateGroup(liveChannelRowsRefreshGroup);
  };
  auto protecting = liveChannelOrderSyncMutex().protect(std::move(work));
  co_await std::move(protecting);
}

QCoro::Task<void> LiveChannelOrderActions::queueReorder(std::vector<std::string> categoryIds,
                                                        std::vector<LocalChannel> channels,
                                                        std::string sourceId) {
  const state::ContainerHandle handle = handle_;
  auto work = [handle, categoryIds = std::move(categoryIds), channels = std::move(channels),
               sourceId]() mutable -> QCoro::Task<void> {
    auto profiling = currentProfileId(handle);
    const std::string profileId = co_await std::move(profiling);
    std::shared_ptr<AppDatabase> db = handle.get().read(appDatabaseProvider);
    std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
    auto checking = readChannelOrderSyncEnabled(*db, profileId);
    if (!co_await std::move(checking)) co_return;
    auto building =
        buildReorderChannelOrders(*db, std::move(categoryIds), std::move(channels), sourceId);
    std::vector<ChannelOrder> orders = co_await std::move(building);
    auto queueing = queuePendingChannelOrders(*db, profileId, std::move(orders));
    co_await std::move(queueing);
    auto flushing =
        flushPendingProfileChannelOrders(*db, *client, profileId, PendingOrderFailure::keepGoing);
    co_await std::move(flushing);
  };
  auto protecting = liveChannelOrderSyncMutex().protect(std::move(work));
  co_await std::move(protecting);
}

QCoro::Task<void> LiveChannelOrderActions::uploadCurrentChannelOrders(std::string profileId) {
  const state::ContainerHandle handle = handle_;
  auto work = [handle, profileId]() -> QCoro::Task<void> {
    std::shared_ptr<AppDatabase> db = handle.get().read(appDatabaseProvider);
    std::shared_ptr<BackendClient> client = handle.get().read(backendClientProvider);
    auto reading = readCurrentChannelOrders(*db);
    std::vector<ChannelOrder> orders = co_await std::move(reading);
    // The groups before an oversized one stay queued.
    std::vector<ChannelOrder> queued;
    std::optional<StateError> oversized;
    for (ChannelOrder& order : orders) {
      if (order.channelRefs.size() > kMaxChannelOrderRefsPerCategory) {
        oversized.emplace(kTooManyChannelsInCategory);
        break;
      }
      queued.push_back(std::move(order));
    }
    auto queueing = queuePendingChannelOrders(*db, profileId, std::move(queued));
    co_await std::move(queueing);
    if (oversized) throw *oversized;
    auto flagging = storeChannelOrderSyncEnabled(*db, profileId, true);
    co_await std::move(flagging);
    auto flushing =
        flushPendingProfileChannelOrders(*db, *client, profileId, PendingOrderFailure::keepGoing);
    co_await std::move(flushing);
  };
  auto protecting = liveChannelOrderSyncMutex().protect(std::move(work));
  co_await std::move(protecting);
}

QCoro::Task<void> LiveChannelOrderActions::clearEnabledCache(std::string profileId) {
  const state::ContainerHandle handle = handle_;
  auto work = [handle, profileId]() -> QCoro::Task<void> {
    std::shared_ptr<AppDatabase> db = handle.get().read(appDatabaseProvider);
    auto flagging = storeChannelOrderSyncEnabled(*db, profileId, false);
    co_await std::move(flagging);
    auto dropping = dropPendingChannelOrders(*db, profileId);
    co_await std::move(dropping);
  };
  auto protecting = liveChannelOrderSyncMutex().protect(std::move(work));
  co_await std::move(protecting);
}

const state::Provider<std::shared_ptr<LiveChannelOrderActions>> liveChannelOrderActionsProvider(
    [](state::Ref& ref) {
      return std::make_shared<LiveChannelOrderActions>(state::ContainerHandle::of(ref.container()));
    },
    state::ProviderOptions{}.named("liveChannelOrderActionsProvider"));

const state::FutureProvider<bool> liveChannelOrderSyncProvider(
    [](state::Ref& ref) { return runSync(ref); },
    state::ProviderOptions{}.named("liveChannelOrderSyncProvider"));

}  // namespace ombrix
