#pragma once

// The profile's own order of the channels of its live categories, as the
// backend keeps it: the records exchanged with it, the stable channel
// references they carry, and the local reads and writes of the order sync
// (the upload queue in local_app_meta, the effective order, the incoming
// step's transaction).

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "data/local/tables/local_channels.h"

namespace ombrix {

class AppDatabase;

namespace db {
class Connection;
}

inline constexpr std::size_t kMaxChannelOrderRefsPerCategory = 2000;
inline constexpr std::size_t kMaxChannelOrderCategories = 100;
inline constexpr std::size_t kMaxChannelOrderRefsInAll = 20000;
// Rows of one insert into the incoming step's scratch table.
inline constexpr std::size_t kRemoteOrderInsertChunk = 400;

inline constexpr const char* kTooManyChannelsInCategory =
    "Too many channels to sync in one category";
inline constexpr const char* kTooManyChannelOrders = "Too many channel orders to sync";

// The order of one category: stable references, first = top.
struct ChannelOrder {
  std::string sourceId;
  std::string categoryId;
  std::vector<std::string> channelRefs;

  // {"source_id", "category_id", "channel_refs"} in this order.
  nlohmann::ordered_json toJson() const;
  // Throws FormatException unless both ids are strings and "channel_refs"
  // is a list of strings.
  static ChannelOrder fromJson(const nlohmann::json& json);

  friend bool operator==(const ChannelOrder&, const ChannelOrder&) = default;
};

// The lowercase hex SHA-256 of the UTF-8 bytes of a channel's
// `source_local_ref`: the same on every device for the same source.
std::string stableChannelRef(std::string_view sourceLocalRef);

// "live_order_sync_enabled_<profile>" and "pending_live_order_<profile>_<category>".
std::string channelOrderSyncFlagKey(const std::string& profileId);
std::string pendingChannelOrderPrefix(const std::string& profileId);

// One ordered link of a live category.
struct EffectiveOrderRow {
  std::string channelId;
  std::string categoryId;
  int64_t userOrder = 0;
  friend bool operator==(const EffectiveOrderRow&, const EffectiveOrderRow&) = default;
};

// Every ordered link of the live categories, by category, then channel.
QCoro::Task<std::vector<EffectiveOrderRow>> readEffectiveChannelOrder(AppDatabase& database);

// The order-sync flag of a profile ("1" enabled; no row or "0" disabled).
QCoro::Task<bool> readChannelOrderSyncEnabled(AppDatabase& database, std::string profileId);
QCoro::Task<void> storeChannelOrderSyncEnabled(AppDatabase& database, std::string profileId,
                                               bool enabled);
// Drops every queued upload of the profile (exact prefix, id bound).
QCoro::Task<void> dropPendingChannelOrders(AppDatabase& database, std::string profileId);
// Writes one pending row per order, in one transaction, a newer value of a
// category replacing the queued one.
QCoro::Task<void> queuePendingChannelOrders(AppDatabase& database, std::string profileId,
                                            std::vector<ChannelOrder> orders);

// The rows of a reorder of `categoryIds` (the members of one selection, in
// any number of sources): one per member, carrying the member's own source
// and the references of the member's own channels among `channels`, in
// their order and without repeats. A member unknown locally takes
// `fallbackSourceId` and that source's channels. Throws StateError
// kTooManyChannelsInCategory when any member would carry more than 2000.
QCoro::Task<std::vector<ChannelOrder>> buildReorderChannelOrders(
    AppDatabase& database, std::vector<std::string> categoryIds, std::vector<LocalChannel> channels,
    std::string fallbackSourceId);

// Every current live order, grouped by category (in the order of the
// categories' first rows; a group takes the source of its first row).
// Throws StateError kTooManyChannelOrders above 100 groups or 20000
// references in all.
QCoro::Task<std::vector<ChannelOrder>> readCurrentChannelOrders(AppDatabase& database);

// What one incoming step wrote: the orders applied and the size of every
// insert into the scratch table, in order.
struct RemoteOrderApplication {
  int ordersApplied = 0;
  std::vector<std::size_t> insertSizes;
};

// Replaces, on the writer inside the caller's transaction, the order of
// every live category that is not `pending` with `orders`: every such
// category loses its order, then each order of a live category of the same
// source gives the positions of its references to the matching channels
// (unmatched references leave gaps; unmentioned channels stay NULL).
RemoteOrderApplication applyRemoteChannelOrdersOn(db::Connection& connection,
                                                  const std::vector<ChannelOrder>& orders,
                                                  const std::set<std::string>& pending);

}  // namespace ombrix
