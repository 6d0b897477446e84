/*
 * Keeps one profile's hidden flags, renames and custom positions on the shared catalogue rows,
 * reading and rewriting them through SQL. The two reads and `applyStates` match channels with one
 * shared key expression, while `synchronize` stages its states in a temporary table and updates
 * the rows by joining to it. Within `synchronize` the profile swap has to come first, because it
 * clears the very renames and flags that the states then fill in. Both writes pass a closure that
 * owns its data to one database batch, together with the tables it touches.
 */
#include "data/local/repositories/local_channel_user_state_repository.h"

#include <map>
#include <utility>

#include "data/local/app_database.h"

namespace ombrix {

namespace {

// NULLIF turns an empty text into NULL so that COALESCE moves on: with group key '', search name
// 'news' and cleaned name 'news hd' the key is 'news'. `writeStagedStates` spells out the same
// expression with table-qualified columns, so the two must change together.
constexpr const char* kChannelKeySql =
    "COALESCE(NULLIF(live_group_key,''), NULLIF(search_name,''), cleaned_name)";

// An absent rename clears the column, while an empty string is still bound as text.
db::SqlValue renameValue(const std::optional<std::string>& rename) {
  return rename ? db::SqlValue(*rename) : db::SqlValue();
}

// Loads the states into a keyed scratch table, the last state of a channel
// winning as it would when written one after the other.
void stageStates(db::Connection& c, const std::vector<ChannelUserState>& states) {
  c.execute(
      "CREATE TEMP TABLE IF NOT EXISTS _channel_user_states (source_id TEXT NOT NULL, "
      "channel_key TEXT NOT NULL, rename TEXT, is_hidden INTEGER NOT NULL, "
      "PRIMARY KEY (source_id, channel_key)) WITHOUT ROWID");
  // The table belongs to the connection and may already exist, so it is emptied before the new
  // states go in.
  c.execute("DELETE FROM _channel_user_states");
  db::Statement insert = c.prepare(
      "INSERT OR REPLACE INTO _channel_user_states (source_id, channel_key, rename, is_hidden) "
      "VALUES (?, ?, ?, ?)");
  for (const ChannelUserState& s : states) {
    insert.bindText(1, s.sourceId).bindText(2, s.channelKey);
    // The statement is reused for each state, so the null is bound explicitly and no rename
    // carries over from the state before.
    if (s.rename) {
      insert.bindText(3, *s.rename);
    } else {
      insert.bindNull(3);
    }
    insert.bindInt(4, s.isHidden ? 1 : 0);
    insert.run();
  }
}

// Writes the staged states on the rows they differ from; the rows changed.
int64_t writeStagedStates(db::Connection& c) {
  // `IS NOT` compares NULL as a value: NULL against 'A' counts as different and NULL against NULL
  // as equal, where `!=` would yield NULL and skip the row. Leaving out equal rows makes the
  // returned count mean real changes. One state can change several rows, as all copies of a
  // channel share its key.
  return c.execute(std::string("UPDATE local_channels SET user_rename = s.rename, is_hidden = "
                               "s.is_hidden FROM _channel_user_states AS s WHERE "
                               "local_channels.source_id = s.source_id AND ") +
                   "COALESCE(NULLIF(local_channels.live_group_key,''), "
                   "NULLIF(local_channels.search_name,''), local_channels.cleaned_name) = "
                   "s.channel_key AND (local_channels.user_rename IS NOT s.rename OR "
                   "local_channels.is_hidden != s.is_hidden)");
}

void swapProfiles(db::Connection& c, const LocalChannelUserStateRepository::ProfileSwap& swap) {
  if (swap.previousProfileId) {
    const std::vector<db::SqlValue> previous{*swap.previousProfileId};
    // Removing the old snapshot first keeps positions that have since been cleared from surviving
    // beside the new ones.
    c.execute("DELETE FROM local_channel_profile_order WHERE profile_id = ?", previous);
    c.execute(
        "INSERT INTO local_channel_profile_order (profile_id, channel_id, category_id, "
        "user_order) SELECT ?, channel_id, category_id, user_order FROM local_channel_categories "
        "WHERE user_order IS NOT NULL",
        previous);
  }
  // Must follow the save above, which reads these values, and precede the restore below, which
  // touches only pairs with a saved position. Without it the other pairs would keep the previous
  // profile's order.
  c.execute("UPDATE local_channel_categories SET user_order = NULL WHERE user_order IS NOT NULL");
  // The same id is bound twice: once for the subquery that fetches the position, once for the
  // filter on pairs that have one.
  const std::vector<db::SqlValue> current{swap.currentProfileId, swap.currentProfileId};
  c.execute(
      "UPDATE local_channel_categories SET user_order = (SELECT p.user_order FROM "
      "local_channel_profile_order p WHERE p.profile_id = ? AND p.channel_id = "
      "local_channel_categories.channel_id AND p.category_id = "
      "local_channel_categories.category_id) WHERE (channel_id, category_id) IN (SELECT "
      "channel_id, category_id FROM local_channel_profile_order WHERE profile_id = ?)",
      current);
  c.execute(
      "UPDATE local_channels SET is_hidden = 0, user_rename = NULL WHERE is_hidden != 0 OR "
      "user_rename IS NOT NULL");
  c.execute(
      "INSERT INTO local_app_meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET "
      "value = excluded.value",
      std::vector<db::SqlValue>{LocalChannelUserStateRepository::kLastProfileKey,
                                swap.currentProfileId});
}

// Covers both the swap and the state writes, and is passed whichever of them runs.
const db::TableSet& touchedTables() {
  static const db::TableSet tables{"local_channels", "local_channel_categories",
                                   "local_channel_profile_order", "local_app_meta"};
  return tables;
}

}  // namespace

QCoro::Task<bool> LocalChannelUserStateRepository::isHidden(std::string sourceId,
                                                            std::string channelKey) {
  auto selecting = db_.select(std::string("SELECT is_hidden FROM local_channels WHERE source_id = "
                                          "? AND ") +
                                  kChannelKeySql + " = ? LIMIT 1",
                              db::args(std::move(sourceId), std::move(channelKey)));
  const db::ResultSet rows = co_await std::move(selecting);
  // A NULL flag, or a number other than 1, reads as not hidden.
  co_return rows.size() > 0 && !rows[0][0].isNull() && rows[0][0].asInt() == 1;
}

QCoro::Task<std::optional<std::string>> LocalChannelUserStateRepository::renameOf(
    std::string sourceId, std::string channelKey) {
  auto selecting = db_.select(std::string("SELECT user_rename FROM local_channels WHERE "
                                          "source_id = ? AND ") +
                                  kChannelKeySql + " = ? LIMIT 1",
                              db::args(std::move(sourceId), std::move(channelKey)));
  const db::ResultSet rows = co_await std::move(selecting);
  // A missing channel and a channel without a rename give the same answer.
  if (rows.size() == 0 || rows[0][0].isNull()) co_return std::nullopt;
  co_return rows[0][0].asText();
}

QCoro::Task<void> LocalChannelUserStateRepository::applyStates(
    std::vector<ChannelUserState> states) {
  auto writing = db_.batch(
      [states = std::move(states)](db::Connection& c) {
        db::Statement update =
            c.prepare(std::string("UPDATE local_channels SET user_rename = ?, is_hidden = ? WHERE "
                                  "source_id = ? AND ") +
                      kChannelKeySql + " = ?");
        // When a key occurs twice the later state wins. Matching rows are written even if their
        // values are already equal, unlike in `synchronize`, and a key without rows changes
        // nothing.
        for (const ChannelUserState& s : states) {
          update.bind(1, renameValue(s.rename))
              .bindInt(2, s.isHidden ? 1 : 0)
              .bindText(3, s.sourceId)
              .bindText(4, s.channelKey);
          update.run();
        }
        return 0;
      },
      db::TableSet{"local_channels"});
  co_await std::move(writing);
}

QCoro::Task<std::optional<std::string>> LocalChannelUserStateRepository::lastProfile() {
  auto selecting =
      db_.select("SELECT value FROM local_app_meta WHERE key = ?", db::args(kLastProfileKey));
  const db::ResultSet rows = co_await std::move(selecting);
  if (rows.size() == 0 || rows[0][0].isNull()) co_return std::nullopt;
  co_return rows[0][0].asText();
}

QCoro::Task<bool> LocalChannelUserStateRepository::synchronize(
    std::optional<ProfileSwap> swap, std::vector<ChannelUserState> states) {
  auto writing = db_.batch(
      [swap = std::move(swap), states = std::move(states)](db::Connection& c) {
        bool changed = false;
        // A swap reports a change even if it leaves the rows as they were.
        if (swap) {
          swapProfiles(c, *swap);
          changed = true;
        }
        if (!states.empty()) {
          stageStates(c, states);
          // The comparison sees the rows after the swap: a rename 'A' that the swap just cleared
          // differs from a staged 'A' and is written back.
          if (writeStagedStates(c) > 0) changed = true;
          c.execute("DROP TABLE IF EXISTS _channel_user_states");
        }
        return changed;
      },
      touchedTables());
  co_return co_await std::move(writing);
}

}  // namespace ombrix
