/*
 * Carries a profile's preferences and channel order over to its duplicate, partly through the
 * backend and partly in the local database. prepareProfileDuplication first uploads what the
 * source still has queued, so that the backend holds its current state.
 * duplicateLocalProfileConfiguration reads the new profile's preferences from the backend, so that
 * profile must exist there by then, and fills this device's storage for it. Queued channel orders
 * live as rows in local_app_meta and are removed only while they still hold the value that was
 * read.
 */
#include "core/profiles/profile_duplication.h"

#include <QDebug>
#include <QString>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "base/logging/log_categories.h"
#include "core/api/backend_client.h"
#include "core/live/live_channel_order.h"
#include "core/preferences/token_storage.h"
#include "data/local/app_database.h"
#include "runtime/logging/log_redaction.h"

namespace ombrix {

namespace {

// A change without a value becomes an explicit JSON null, so it stays in the request: "a" set to
// "1" and "b" without a value give {"a":"1","b":null}.
nlohmann::json changesJson(const PreferenceChanges& changes) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : changes) {
    out[key] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
  }
  return out;
}

QCoro::Task<nlohmann::json> getJson(BackendClient& client, std::string path) {
  auto request = client.get(std::move(path));
  http::HttpResponse response = co_await request;
  auto decoding = BackendClient::json(std::move(response));
  co_return co_await decoding;
}

}  // namespace

QCoro::Task<void> prepareProfileDuplication(BackendClient& client, AppDatabase& database,
                                            std::string sourceProfileId) {
  const std::string base = "/profiles/" + sourceProfileId;
  auto reading = getJson(client, base + "/preferences");
  const nlohmann::json answer = co_await reading;
  // The object test must come first, because value() throws on other JSON kinds. A missing
  // "enabled" reads as null and counts as off; then neither preferences nor channel orders are
  // uploaded.
  if (!answer.is_object() || answer.value("enabled", nlohmann::json()) != true) co_return;
  auto pendingTask = TokenStorage::pendingProfilePreferences(sourceProfileId);
  const PreferenceChanges pending = co_await pendingTask;
  if (!pending.empty()) {
    http::HttpRequest patch;
    patch.method = "PATCH";
    patch.url = base + "/preferences";
    patch.json(nlohmann::json{{"changes", changesJson(pending)}});
    auto sending = client.send(std::move(patch));
    co_await sending;
    // Runs only once the send has completed; an exception there leaves the changes pending.
    // Passing the same set that was sent tells the storage exactly which changes went out.
    auto acknowledging = TokenStorage::acknowledgeProfilePreferences(sourceProfileId, pending);
    co_await acknowledging;
  }
  // With stop, a failed upload throws out of this function, so the caller learns that the backend
  // lacks part of the source's state.
  auto flushing = flushPendingProfileChannelOrders(database, client, sourceProfileId,
                                                   PendingOrderFailure::stop);
  co_await flushing;
}

QCoro::Task<std::set<std::string>> flushPendingProfileChannelOrders(AppDatabase& database,
                                                                    BackendClient& client,
                                                                    std::string profileId,
                                                                    PendingOrderFailure onFailure) {
  // The id comes from the backend: it is bound and compared as an exact
  // prefix ("_" would be a wildcard of LIKE).
  const std::string prefix = pendingChannelOrderPrefix(profileId);
  // The length test leaves out a key that is the bare prefix with nothing after it.
  auto selecting = database.select(
      "SELECT key, value FROM local_app_meta WHERE substr(key, 1, length(?1)) = ?1 AND "
      "length(key) > length(?1) ORDER BY key",
      db::args(prefix));
  const db::ResultSet rows = co_await selecting;
  std::set<std::string> stillPending;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string key = rows[i][0].asText();
    const std::optional<std::string> value = rows[i][1].optText();
    std::optional<ChannelOrder> order;
    try {
      // A null value, text that is not JSON and JSON that is not a channel order all leave the
      // order empty and are handled together below.
      if (value) order = ChannelOrder::fromJson(nlohmann::json::parse(*value));
    } catch (const std::exception&) {
    }
    if (!order) {
      // An unreadable row would block every later flush: it goes.
      qCWarning(lcChannels).noquote() << QString::fromStdString(
          "[liveChannelOrderSync] pending upload: dropped an unreadable row " + key);
      // IS also matches when the value is null, where = would match nothing and the row would come
      // back on each flush. Comparing the value spares a row that was rewritten since it was read.
      auto dropping = database.execute("DELETE FROM local_app_meta WHERE key = ?1 AND value IS ?2",
                                       db::args(key, value), db::tables("local_app_meta"));
      co_await dropping;
      continue;
    }
    // Counted as pending before the attempt, so a failed request needs no extra bookkeeping; only
    // a confirmed deletion takes the category out again.
    stillPending.insert(order->categoryId);
    try {
      auto request = client.put("/profiles/" + profileId + "/catalogue/channel-orders",
                                nlohmann::json(order->toJson()));
      co_await request;
      // Only when it still holds what was sent; a newer order stays queued.
      auto deleting = database.execute("DELETE FROM local_app_meta WHERE key = ?1 AND value = ?2",
                                       db::args(key, *value), db::tables("local_app_meta"));
      // If the user saves order B while order A is being sent, the delete finds no row holding A
      // and returns 0, so the category stays in the result and B waits for the next flush.
      if (co_await deleting == 1) stillPending.erase(order->categoryId);
    } catch (const std::exception& e) {
      // Rethrowing leaves the remaining rows queued and untouched. In the other mode the failure
      // is logged, with its text redacted, and the loop goes on to the next row.
      if (onFailure == PendingOrderFailure::stop) throw;
      qCWarning(lcChannels).noquote() << QString::fromStdString(
          "[liveChannelOrderSync] pending upload: " + redactLogText(e.what()));
    }
  }
  co_return stillPending;
}

QCoro::Task<void> duplicateLocalProfileConfiguration(BackendClient& client, AppDatabase& database,
                                                     std::string sourceProfileId,
                                                     std::string newProfileId) {
  auto reading = getJson(client, "/profiles/" + newProfileId + "/preferences");
  const nlohmann::json answer = co_await reading;
  // Checked whether or not syncing is on, and before the first local write, so a malformed answer
  // changes nothing on the device.
  if (!answer.is_object() || !answer.contains("values") || !answer["values"].is_object()) {
    throw FormatException("Invalid profile preferences response");
  }
  // Decides the source of the values: with syncing on, the backend's answer for the new profile;
  // with it off, this device's snapshot of the source profile.
  const bool enabled = answer.value("enabled", nlohmann::json()) == true;
  PreferenceChanges values;
  if (enabled) {
    for (const auto& [key, value] : answer["values"].items()) {
      // Entries that are not strings or whose key is not profile-scoped are skipped without an
      // error.
      if (value.is_string() && TokenStorage::isProfileScopedKey(key)) {
        values[key] = value.get<std::string>();
      }
    }
  } else {
    auto snapshotTask = TokenStorage::profilePreferenceSnapshot(sourceProfileId);
    const PreferenceMap snapshot = co_await snapshotTask;
    for (const auto& [key, value] : snapshot) values[key] = value;
  }
  auto applying = TokenStorage::applyRemoteProfilePreferences(newProfileId, values);
  co_await applying;
  // Set after the values are stored, so if applying them throws, the new profile's sync flag is
  // not touched.
  auto flagging = TokenStorage::setProfilePreferenceSyncEnabled(newProfileId, enabled);
  co_await flagging;
  auto copying = copyDeviceChannelOrder(database, sourceProfileId, newProfileId);
  co_await copying;
}

QCoro::Task<void> copyDeviceChannelOrder(AppDatabase& database, std::string sourceProfileId,
                                         std::string newProfileId) {
  AppDatabase* db = &database;
  // The ids are captured by value, so the closures do not refer to this function's parameters; the
  // database is captured by pointer and must outlive the work.
  auto work = [db, sourceProfileId, newProfileId]() -> QCoro::Task<void> {
    auto transaction =
        db->transaction([sourceProfileId, newProfileId](db::Transaction& tx) -> QCoro::Task<void> {
          auto reading = tx.select("SELECT value FROM local_app_meta WHERE key = ?",
                                   db::args("last_channel_state_profile"));
          const db::ResultSet applied = co_await reading;
          // The meta row names the profile whose order currently sits in local_channel_categories.
          // No row, a null value or another id all mean that the source's order must be read from
          // the per-profile table instead.
          const bool sourceApplied = !applied.empty() && applied[0][0].optText() == sourceProfileId;
          // Removes earlier rows of the new profile first, so running the copy again replaces them
          // instead of adding to them. Being in the same transaction as the insert, the two take
          // effect together.
          auto clearing =
              tx.execute("DELETE FROM local_channel_profile_order WHERE profile_id = ?",
                         db::args(newProfileId), db::tables("local_channel_profile_order"));
          co_await clearing;
          if (sourceApplied) {
            // Only channels with a position of their own are copied; the rest get no row for the
            // new profile.
            auto inserting = tx.execute(
                "INSERT INTO local_channel_profile_order (profile_id, channel_id, category_id, "
                "user_order) SELECT ?, channel_id, category_id, user_order FROM "
                "local_channel_categories WHERE user_order IS NOT NULL",
                db::args(newProfileId), db::tables("local_channel_profile_order"));
            co_await inserting;
          } else {
            // The first placeholder is the new id written into each copied row, the second the
            // source id that selects them. A source without rows leaves the new profile without a
            // stored order.
            auto inserting = tx.execute(
                "INSERT INTO local_channel_profile_order (profile_id, channel_id, category_id, "
                "user_order) SELECT ?, channel_id, category_id, user_order FROM "
                "local_channel_profile_order WHERE profile_id = ?",
                db::args(newProfileId, sourceProfileId), db::tables("local_channel_profile_order"));
            co_await inserting;
          }
        });
    co_await transaction;
  };
  // The whole transaction runs while the catalogue write mutex is held, so other writers that take
  // this mutex cannot change the channel tables between the check of the applied profile and the
  // copy.
  auto protecting = database.catalogueWriteMutex().protect(std::move(work));
  co_await protecting;
}

}  // namespace ombrix
