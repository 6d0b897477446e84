/*
 * Moves channel orders of live categories between the local database and an exchangeable form.
 * Locally an order is a user_order number on each link of a channel to a category; a ChannelOrder
 * instead lists hashed channel references, and the position in the list is the order.
 * buildReorderChannelOrders and readCurrentChannelOrders produce such lists, and
 * queuePendingChannelOrders stores them per profile in local_app_meta. applyRemoteChannelOrdersOn
 * goes the other way: it hashes the local channels to find the references again and leaves the
 * categories named as pending untouched.
 */
#include "core/live/live_channel_order.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "base/crypto/digest.h"
#include "base/errors/errors.h"
#include "data/local/app_database.h"

namespace ombrix {

namespace {

// An upsert, so writing a key again replaces its value instead of failing on the existing row.
constexpr const char* kPutMeta =
    "INSERT INTO local_app_meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET "
    "value = excluded.value";

// Joins `count` copies with commas: 2 and "(?, ?)" give "(?, ?), (?, ?)". Only markers enter the
// SQL this way; the values are bound.
std::string placeholders(std::size_t count, std::string_view one) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += one;
  }
  return out;
}

}  // namespace

// The ordered JSON type keeps the keys in the sequence they are set here.
nlohmann::ordered_json ChannelOrder::toJson() const {
  nlohmann::ordered_json out;
  out["source_id"] = sourceId;
  out["category_id"] = categoryId;
  out["channel_refs"] = channelRefs;
  return out;
}

// One bad member rejects the whole order: dropping a single reference would shift the position of
// all that follow it.
ChannelOrder ChannelOrder::fromJson(const nlohmann::json& json) {
  const auto invalid = [] { return FormatException("Invalid channel order"); };
  if (!json.is_object()) throw invalid();
  const auto source = json.find("source_id");
  const auto category = json.find("category_id");
  const auto refs = json.find("channel_refs");
  if (source == json.end() || !source->is_string() || category == json.end() ||
      !category->is_string() || refs == json.end() || !refs->is_array()) {
    throw invalid();
  }
  ChannelOrder order{source->get<std::string>(), category->get<std::string>(), {}};
  order.channelRefs.reserve(refs->size());
  for (const auto& ref : *refs) {
    if (!ref.is_string()) throw invalid();
    order.channelRefs.push_back(ref.get<std::string>());
  }
  return order;
}

// The hash depends on the reference text alone, not on a local channel id. Building and applying
// orders both go through here, which is what lets their references match.
std::string stableChannelRef(std::string_view sourceLocalRef) { return sha256Hex(sourceLocalRef); }

std::string channelOrderSyncFlagKey(const std::string& profileId) {
  return "live_order_sync_enabled_" + profileId;
}

std::string pendingChannelOrderPrefix(const std::string& profileId) {
  return "pending_live_order_" + profileId + "_";
}

// Sorted by ids and not by user_order, so the same stored orders give the same list.
QCoro::Task<std::vector<EffectiveOrderRow>> readEffectiveChannelOrder(AppDatabase& database) {
  auto selecting = database.select(
      "SELECT channel_id, category_id, user_order FROM local_channel_categories WHERE user_order "
      "IS NOT NULL AND category_id IN (SELECT id FROM local_categories WHERE type = 'live') "
      "ORDER BY category_id, channel_id");
  const db::ResultSet rows = co_await selecting;
  std::vector<EffectiveOrderRow> out;
  out.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out.push_back({rows[i][0].asText(), rows[i][1].asText(), rows[i][2].asInt()});
  }
  co_return out;
}

QCoro::Task<bool> readChannelOrderSyncEnabled(AppDatabase& database, std::string profileId) {
  auto selecting = database.select("SELECT value FROM local_app_meta WHERE key = ?",
                                   db::args(channelOrderSyncFlagKey(profileId)));
  const db::ResultSet rows = co_await selecting;
  // A missing row and any text but "1" read as disabled.
  co_return !rows.empty() && rows[0][0].optText() == std::string("1");
}

QCoro::Task<void> storeChannelOrderSyncEnabled(AppDatabase& database, std::string profileId,
                                               bool enabled) {
  auto writing =
      database.execute(kPutMeta, db::args(channelOrderSyncFlagKey(profileId), enabled ? "1" : "0"),
                       db::tables("local_app_meta"));
  co_await writing;
}

// The length test spares a key that is the bare prefix; only keys with something after it are
// deleted.
QCoro::Task<void> dropPendingChannelOrders(AppDatabase& database, std::string profileId) {
  // The id comes from the backend: an exact prefix, not a LIKE pattern.
  auto deleting = database.execute(
      "DELETE FROM local_app_meta WHERE substr(key, 1, length(?1)) = ?1 AND length(key) > "
      "length(?1)",
      db::args(pendingChannelOrderPrefix(profileId)), db::tables("local_app_meta"));
  co_await deleting;
}

QCoro::Task<void> queuePendingChannelOrders(AppDatabase& database, std::string profileId,
                                            std::vector<ChannelOrder> orders) {
  if (orders.empty()) co_return;
  const std::string prefix = pendingChannelOrderPrefix(profileId);
  auto writing = database.batch(
      [prefix, orders = std::move(orders)](db::Connection& c) {
        db::Statement put = c.prepare(kPutMeta);
        // The key holds the category id but not the source, so a later order for the same category
        // replaces the queued one.
        for (const ChannelOrder& order : orders) {
          put.bindText(1, prefix + order.categoryId).bindText(2, order.toJson().dump());
          put.run();
        }
        return 0;
      },
      db::tables("local_app_meta"));
  co_await writing;
}

// Builds one order per category id, in the sequence of `categoryIds`. `channels` must already be
// in the new order, since each category simply picks its own channels from it from front to back.
// A category without matching channels still gets an order, with no references.
QCoro::Task<std::vector<ChannelOrder>> buildReorderChannelOrders(
    AppDatabase& database, std::vector<std::string> categoryIds, std::vector<LocalChannel> channels,
    std::string fallbackSourceId) {
  struct Member {
    std::string sourceId;
    std::unordered_set<std::string> channelIds;
    bool known = false;
  };
  // The ids are copied into the lambda because the loop after the read needs them again. `members`
  // has one element per id at the same index.
  auto reading = database.read([categoryIds](db::Connection& c) {
    std::vector<Member> members(categoryIds.size());
    db::Statement category = c.prepare("SELECT source_id FROM local_categories WHERE id = ?");
    db::Statement links =
        c.prepare("SELECT channel_id FROM local_channel_categories WHERE category_id = ?");
    for (std::size_t i = 0; i < categoryIds.size(); ++i) {
      category.bindText(1, categoryIds[i]);
      if (category.step()) {
        // Copied into a string before the reset, after which SQLite's column text is no longer
        // valid.
        members[i].sourceId = std::string(category.columnText(0));
        members[i].known = true;
      }
      // SQLite refuses new bindings on a stepped statement until it is reset.
      category.reset();
      links.bindText(1, categoryIds[i]);
      while (links.step()) members[i].channelIds.emplace(links.columnText(0));
      links.reset();
    }
    return members;
  });
  const std::vector<Member> members = co_await reading;

  std::vector<ChannelOrder> orders;
  orders.reserve(categoryIds.size());
  for (std::size_t i = 0; i < categoryIds.size(); ++i) {
    const Member& member = members[i];
    // A category absent from the local table falls back to the given source. Its links are unknown
    // then, so the membership test below is skipped and every channel of that source counts.
    ChannelOrder order{member.known ? member.sourceId : fallbackSourceId, categoryIds[i], {}};
    std::unordered_set<std::string> taken;
    for (const LocalChannel& channel : channels) {
      if (channel.sourceId != order.sourceId) continue;
      if (member.known && !member.channelIds.contains(channel.id)) continue;
      std::string ref = stableChannelRef(channel.sourceLocalRef);
      // The first occurrence of a reference fixes its position: x, y, x gives x, y.
      if (taken.insert(ref).second) order.channelRefs.push_back(std::move(ref));
    }
    // Checked after repeats are gone. One category over the limit fails the whole call, so the
    // caller never gets a truncated order.
    if (order.channelRefs.size() > kMaxChannelOrderRefsPerCategory) {
      throw StateError(kTooManyChannelsInCategory);
    }
    orders.push_back(std::move(order));
  }
  co_return orders;
}

// The query sorts by user_order within a category, so appending row by row rebuilds the sequence.
// The numbers themselves are not kept: 3, 7 and 12 become positions 0, 1 and 2.
QCoro::Task<std::vector<ChannelOrder>> readCurrentChannelOrders(AppDatabase& database) {
  auto selecting = database.select(
      "SELECT c.source_id, l.category_id, c.source_local_ref FROM local_channel_categories l "
      "JOIN local_channels c ON c.id = l.channel_id JOIN local_categories cat ON cat.id = "
      "l.category_id WHERE cat.type = 'live' AND l.user_order IS NOT NULL ORDER BY c.source_id, "
      "l.category_id, l.user_order");
  const db::ResultSet rows = co_await selecting;
  std::vector<ChannelOrder> groups;
  std::unordered_map<std::string, std::size_t> groupOf;
  std::vector<std::unordered_set<std::string>> taken;
  std::size_t refsInAll = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string categoryId = rows[i][1].asText();
    // The index found here serves both `groups` and `taken`, which must therefore grow together.
    auto [it, fresh] = groupOf.try_emplace(categoryId, groups.size());
    if (fresh) {
      groups.push_back({rows[i][0].asText(), categoryId, {}});
      taken.emplace_back();
    }
    std::string ref = stableChannelRef(rows[i][2].asText());
    if (taken[it->second].insert(ref).second) {
      groups[it->second].channelRefs.push_back(std::move(ref));
      // Counts per category: a channel ordered in two categories adds two to the overall limit.
      ++refsInAll;
    }
  }
  if (groups.size() > kMaxChannelOrderCategories || refsInAll > kMaxChannelOrderRefsInAll) {
    throw StateError(kTooManyChannelOrders);
  }
  co_return groups;
}

// Replaces the local orders of live categories with the given ones, except for those in `pending`.
// It begins no transaction itself, so whether the clearing and the updates land together is up to
// the caller.
RemoteOrderApplication applyRemoteChannelOrdersOn(db::Connection& c,
                                                  const std::vector<ChannelOrder>& orders,
                                                  const std::set<std::string>& pending) {
  RemoteOrderApplication report;
  {
    // Clearing comes first so that a category missing from `orders`, or a channel missing from its
    // references, ends up without an order instead of keeping an old one.
    std::string clear =
        "UPDATE local_channel_categories SET user_order = NULL WHERE category_id IN (SELECT id "
        "FROM local_categories WHERE type = ?) AND user_order IS NOT NULL";
    std::vector<db::SqlValue> args{std::string("live")};
    // With two pending ids the text ends in NOT IN (?, ?). The arguments follow the markers:
    // "live" first, then the ids.
    if (!pending.empty()) {
      clear += " AND category_id NOT IN (" + placeholders(pending.size(), "?") + ")";
      for (const std::string& id : pending) args.emplace_back(id);
    }
    c.execute(clear, args);
  }
  // A temporary table lives as long as the connection, so it may be left from an earlier call;
  // hence IF NOT EXISTS here and the DELETE before each order.
  c.execute(
      "CREATE TEMP TABLE IF NOT EXISTS _remote_live_order_updates (channel_id TEXT PRIMARY KEY, "
      "user_order INTEGER NOT NULL) WITHOUT ROWID");

  db::Statement owned =
      c.prepare("SELECT 1 FROM local_categories WHERE id = ? AND source_id = ? AND type = ?");
  // The category's links first (CROSS JOIN keeps that order): without
  // statistics SQLite would walk every channel of the source instead.
  db::Statement members = c.prepare(
      "SELECT c.id, c.source_local_ref FROM local_channel_categories l CROSS JOIN local_channels "
      "c ON c.id = l.channel_id WHERE l.category_id = ? AND c.source_id = ? AND c.type = ?");
  // The IN condition limits the update to channels in the temporary table; without it the subquery
  // would set NULL on the other links.
  db::Statement update = c.prepare(
      "UPDATE local_channel_categories AS links SET user_order = (SELECT updates.user_order FROM "
      "_remote_live_order_updates AS updates WHERE updates.channel_id = links.channel_id) WHERE "
      "links.category_id = ? AND links.channel_id IN (SELECT channel_id FROM "
      "_remote_live_order_updates)");
  const std::string insertHead =
      "INSERT INTO _remote_live_order_updates (channel_id, user_order) VALUES ";
  // Full chunks share one SQL text, built once; only a shorter last chunk needs its own.
  const std::string fullInsert = insertHead + placeholders(kRemoteOrderInsertChunk, "(?, ?)");

  std::unordered_map<std::string, std::string> channelOfRef;
  std::vector<std::pair<std::string, int64_t>> pairs;
  for (const ChannelOrder& order : orders) {
    if (pending.contains(order.categoryId)) continue;
    owned.bindText(1, order.categoryId).bindText(2, order.sourceId).bindText(3, "live");
    // Kept in a bool so that the statement is reset before either path goes on.
    const bool exists = owned.step();
    owned.reset();
    if (!exists) continue;

    channelOfRef.clear();
    members.bindText(1, order.categoryId).bindText(2, order.sourceId).bindText(3, "live");
    while (members.step()) {
      // A hash cannot be turned back into a reference, so the category's own channels are hashed
      // and looked up by the result.
      channelOfRef[stableChannelRef(members.columnText(1))] = std::string(members.columnText(0));
    }
    members.reset();

    pairs.clear();
    for (std::size_t position = 0; position < order.channelRefs.size(); ++position) {
      const auto found = channelOfRef.find(order.channelRefs[position]);
      if (found != channelOfRef.end()) {
        // The position is the one in the received list, unknown references included: a, b, c with
        // b unknown stores 0 and 2. The gap does not alter the relative order.
        pairs.emplace_back(found->second, static_cast<int64_t>(position));
      }
    }
    // Such a category stays cleared and is not counted as applied.
    if (pairs.empty()) continue;

    c.execute("DELETE FROM _remote_live_order_updates");
    // Each pair binds two parameters and SQLite caps them per statement, so long orders are split.
    // If the chunk were 100, 250 pairs would go in as 100, 100 and 50.
    for (std::size_t start = 0; start < pairs.size(); start += kRemoteOrderInsertChunk) {
      const std::size_t size = std::min(kRemoteOrderInsertChunk, pairs.size() - start);
      db::Statement insert = size == kRemoteOrderInsertChunk
                                 ? c.prepare(fullInsert)
                                 : c.prepare(insertHead + placeholders(size, "(?, ?)"));
      for (std::size_t i = 0; i < size; ++i) {
        const auto& [channelId, position] = pairs[start + i];
        // SQLite numbers parameters from 1: pair 0 binds 1 and 2, pair 1 binds 3 and 4.
        insert.bindText(static_cast<int>(2 * i + 1), channelId);
        insert.bindInt(static_cast<int>(2 * i + 2), position);
      }
      insert.run();
      report.insertSizes.push_back(size);
    }
    update.bindText(1, order.categoryId);
    update.run();
    update.reset();
    ++report.ordersApplied;
  }
  return report;
}

}  // namespace ombrix
