#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/time/date_time.h"
#include "models/source_kind.h"

namespace ombrix {

// The lease of a share this account received: the source may be used until
// `expiresAt`.
struct SourceShareLease {
  std::string id;
  DateTime expiresAt;

  DateTime validUntil() const { return expiresAt; }
  // Throws TypeError for a missing or mistyped key, FormatException for a
  // date that does not parse.
  static SourceShareLease fromJson(const nlohmann::json& map);
  // {"id", "expires_at"}.
  nlohmann::ordered_json toJson() const;
  friend bool operator==(const SourceShareLease&, const SourceShareLease&) = default;
};

// A user's IPTV source as the backend records it: an Xtream Codes panel or
// an M3U playlist, its automatic-sync settings, its server-side sync
// progress and, for a source received through a share, the lease.
struct Source {
  std::string id;
  std::string userId;  // the owning account
  std::optional<SourceShareLease> share;
  std::string name;
  std::string url;
  std::optional<int64_t> autoSyncEveryDays;
  std::optional<int64_t> autoSyncLiveEveryDays;
  std::optional<int64_t> autoSyncMovieEveryDays;
  std::optional<int64_t> autoSyncSeriesEveryDays;
  bool autoSyncLiveOnStartup = false;
  bool autoSyncMovieOnStartup = false;
  bool autoSyncSeriesOnStartup = false;
  std::optional<DateTime> lastSyncedAt;
  std::optional<int64_t> catalogVersion;
  std::optional<int64_t> definitionVersion;
  std::optional<int64_t> connectionVersion;
  bool contentSyncInProgress = false;
  bool liveSyncInProgress = false;
  bool tmdbSyncInProgress = false;
  bool tmdbInitialMatchDone = false;
  bool isActive = false;
  std::optional<DateTime> createdAt;  // always set by fromJson
  std::optional<std::string> xtreamHost;
  std::optional<std::string> xtreamUsername;
  // Only in the backend's own answers: device copies never hold it.
  std::optional<std::string> xtreamPassword;
  SourceKind sourceType = SourceKind::m3u;  // any "source_type" but "xtream" reads as a playlist
  std::optional<std::string> catchupUrlMode;
  bool isReadOnly = false;
  std::optional<std::string> epgUrl;
  int64_t profileCount = 0;
  std::optional<std::string> syncPhase;
  std::optional<int64_t> syncCurrent;
  std::optional<int64_t> syncTotal;
  std::optional<DateTime> syncUpdatedAt;
  std::optional<std::string> syncErrorCode;
  std::optional<std::string> syncErrorMessage;
  std::optional<DateTime> syncFailedAt;
  int64_t sharesEnded = 0;  // read, never written

  bool isXtream() const { return sourceType == SourceKind::xtream; }

  // True when the last server-side progress report is less than 600 s
  // older than `now` (a report from the future counts as fresh).
  bool hasFreshSyncProgress(DateTime now) const { return isFreshSyncProgress(syncUpdatedAt, now); }
  static bool isFreshSyncProgress(const std::optional<DateTime>& updatedAt, DateTime now);

  // Builds a source from a backend source map. "id", "user_id", "name",
  // "url", "is_active" and "created_at" are required, and
  // "auto_sync_every_days" must be a JSON integer when present (TypeError
  // when missing or of another type; FormatException for a date that does
  // not parse); a "share" that is not an object reads as no lease; unknown
  // keys are ignored.
  static Source fromJson(const nlohmann::json& map);
  // Every key but "shares_ended", in the record's order; "share" only when
  // a lease is held; none is null.
  nlohmann::ordered_json toJson() const;
  // `toJson` without "xtream_password", and with the "password" query value
  // of an Xtream playlist address in "url" blanked: what the device stores.
  nlohmann::ordered_json toDeviceJson() const;
  friend bool operator==(const Source&, const Source&) = default;
};

// One outgoing share of a source, as the owner lists them.
struct SourceShare {
  std::string id;
  std::string recipientEmail;  // null or absent reads as ""
  DateTime expiresAt;

  static SourceShare fromJson(const nlohmann::json& map);
  friend bool operator==(const SourceShare&, const SourceShare&) = default;
};

// The values of the new-source form.
struct SourceFormData {
  std::string name;
  std::string url;
  std::optional<std::string> xtreamHost;
  std::optional<std::string> xtreamUsername;
  std::optional<std::string> xtreamPassword;
  std::optional<std::string> epgUrl;
  std::optional<int64_t> autoSyncEveryDays;

  // The backend request body: "name", "url", the Xtream keys when set,
  // "epg_url" always ("" when none), "auto_sync_every_days" when set.
  nlohmann::ordered_json toJson() const;
  friend bool operator==(const SourceFormData&, const SourceFormData&) = default;
};

// The local counts of one source.
struct SourceStats {
  int64_t movieCount = 0;
  int64_t seriesCount = 0;
  int64_t liveCount = 0;
  // What the provider reported at the last sync of each type; none without
  // a content sync state of that type.
  std::optional<int64_t> providerMovieCount;
  std::optional<int64_t> providerSeriesCount;
  std::optional<int64_t> providerLiveCount;

  int64_t totalCount() const { return movieCount + seriesCount + liveCount; }
  friend bool operator==(const SourceStats&, const SourceStats&) = default;
};

// `url` with the value of every "password" query parameter emptied when it
// reads as an Xtream playlist address (a "get.php" path with a "username"
// parameter); any other text unchanged.
std::string withoutXtreamPassword(const std::string& url);

// Takes out of a source map (the backend's form, or `toJson`'s) what only
// the provider account needs: the "xtream_password" member goes, and a
// "url" text loses its password by `withoutXtreamPassword`. What a device
// may keep of a source; any other member, and a map that is not an object,
// stays as it is.
void stripSourceCredentials(nlohmann::json& map);
void stripSourceCredentials(nlohmann::ordered_json& map);

}  // namespace ombrix
