#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "base/time/date_time.h"
#include "data/local/db/table.h"
#include "models/field.h"

namespace ombrix {

// A cached backend detail record of a title. Stored in `local_detail_cache`; date-times are local
// values of whole seconds.
struct LocalDetailCacheEntry {
  int64_t tmdbId = 0;
  std::string type;
  std::string payloadJson;
  DateTime fetchedAt;

  friend bool operator==(const LocalDetailCacheEntry&, const LocalDetailCacheEntry&) = default;
};

// An insert or update of `local_detail_cache`: absent fields are not written.
struct LocalDetailCacheRowPatch {
  Field<int64_t> tmdbId;
  Field<std::string> type;
  Field<std::string> payloadJson;
  Field<DateTime> fetchedAt;
  Field<int64_t> rowid;

  // The required values present; every other field absent (column defaults apply).
  static LocalDetailCacheRowPatch insert(int64_t tmdbId, std::string type, std::string payloadJson,
                                         DateTime fetchedAt) {
    LocalDetailCacheRowPatch c;
    c.tmdbId = tmdbId;
    c.type = std::move(type);
    c.payloadJson = std::move(payloadJson);
    c.fetchedAt = fetchedAt;
    return c;
  }

  friend bool operator==(const LocalDetailCacheRowPatch&,
                         const LocalDetailCacheRowPatch&) = default;
};

// The description of `local_detail_cache`.
inline constexpr auto localDetailCacheTable =
    db::tableSpec<LocalDetailCacheEntry, LocalDetailCacheRowPatch>(
        "local_detail_cache", "LocalDetailCacheEntry", "LocalDetailCacheRowPatch",
        std::make_tuple(
            db::column("tmdb_id", "tmdbId", &LocalDetailCacheEntry::tmdbId,
                       &LocalDetailCacheRowPatch::tmdbId),
            db::column("type", "type", &LocalDetailCacheEntry::type,
                       &LocalDetailCacheRowPatch::type),
            db::column("payload_json", "payloadJson", &LocalDetailCacheEntry::payloadJson,
                       &LocalDetailCacheRowPatch::payloadJson),
            db::column("fetched_at", "fetchedAt", &LocalDetailCacheEntry::fetchedAt,
                       &LocalDetailCacheRowPatch::fetchedAt)),
        std::array<std::string_view, 2>{"tmdb_id", "type"}, std::array<std::string_view, 0>{});
using LocalDetailCacheTable = std::decay_t<decltype(localDetailCacheTable)>;

}  // namespace ombrix

namespace ombrix::db {
template <>
struct TableFor<LocalDetailCacheEntry> {
  static constexpr const auto& spec = localDetailCacheTable;
};
template <>
struct TableFor<LocalDetailCacheRowPatch> {
  static constexpr const auto& spec = localDetailCacheTable;
};
}  // namespace ombrix::db
