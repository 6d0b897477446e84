/*
 * Describes three tables for add-on data at compile time: the installed add-ons, cached catalogue
 * answers and cached metadata answers. Each has a row struct, a patch struct with an insert()
 * helper, and a constexpr spec that joins the two column by column; TableFor maps both structs to
 * their spec. The add-on table keeps settings with column defaults, while the two caches hold a
 * text payload under a composite key together with its fetch time. No constraint ties the cache
 * tables to the add-on table, so removing an add-on row does not by itself remove cached answers.
 */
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

// An installed add-on of the current profile. Stored in `local_stremio_addons`; date-times are
// local values of whole seconds.
struct LocalStremioAddon {
  // The key of the installed entry, distinct from addonId. Only this column is unique, so two rows
  // may share an addonId or a transportUrl as long as their ids differ.
  std::string id;
  std::string transportUrl;
  std::string addonId;
  std::string name;
  // Held as plain text. The table does not check that it is valid JSON, so a reader has to be
  // ready for a parse failure.
  std::string manifestJson;
  // The in-memory initialiser and the column default 1 agree, so an add-on starts enabled either
  // way. Change them together, or a row built in code and one filled in by the database would
  // differ.
  bool isEnabled = true;
  // Not unique, and 0 by default. Add-ons inserted without a priority all share 0, so a query that
  // sorts by this column needs a second criterion for a stable order.
  int64_t priorityOrder = 0;
  // Has no column default, unlike the creation time of a channel, so the writer supplies it.
  DateTime installedAt;

  friend bool operator==(const LocalStremioAddon&, const LocalStremioAddon&) = default;
};

// An insert or update of `local_stremio_addons`: absent fields are not written.
struct LocalStremioAddonsRowPatch {
  Field<std::string> id;
  Field<std::string> transportUrl;
  Field<std::string> addonId;
  Field<std::string> name;
  Field<std::string> manifestJson;
  // Absent and false are different here: absent leaves the stored flag alone on update, whereas
  // false disables the add-on.
  Field<bool> isEnabled;
  Field<int64_t> priorityOrder;
  Field<DateTime> installedAt;
  Field<int64_t> rowid;

  // The required values present; every other field absent (column defaults apply).
  static LocalStremioAddonsRowPatch insert(std::string id, std::string transportUrl,
                                           std::string addonId, std::string name,
                                           std::string manifestJson, DateTime installedAt) {
    // isEnabled and priorityOrder are left absent on purpose of the defaults: the new row gets 1
    // and 0 from the database.
    LocalStremioAddonsRowPatch c;
    // Five string parameters come in a row, id and addonId among them, so an exchange of the two
    // would compile and store each under the wrong column.
    c.id = std::move(id);
    c.transportUrl = std::move(transportUrl);
    c.addonId = std::move(addonId);
    c.name = std::move(name);
    c.manifestJson = std::move(manifestJson);
    c.installedAt = installedAt;
    return c;
  }

  friend bool operator==(const LocalStremioAddonsRowPatch&,
                         const LocalStremioAddonsRowPatch&) = default;
};

// The description of `local_stremio_addons`.
inline constexpr auto localStremioAddonsTable =
    db::tableSpec<LocalStremioAddon, LocalStremioAddonsRowPatch>(
        "local_stremio_addons", "LocalStremioAddon", "LocalStremioAddonsRowPatch",
        std::make_tuple(
            db::column("id", "id", &LocalStremioAddon::id, &LocalStremioAddonsRowPatch::id),
            db::column("transport_url", "transportUrl", &LocalStremioAddon::transportUrl,
                       &LocalStremioAddonsRowPatch::transportUrl),
            db::column("addon_id", "addonId", &LocalStremioAddon::addonId,
                       &LocalStremioAddonsRowPatch::addonId),
            db::column("name", "name", &LocalStremioAddon::name, &LocalStremioAddonsRowPatch::name),
            db::column("manifest_json", "manifestJson", &LocalStremioAddon::manifestJson,
                       &LocalStremioAddonsRowPatch::manifestJson),
            db::column("is_enabled", "isEnabled", &LocalStremioAddon::isEnabled,
                       &LocalStremioAddonsRowPatch::isEnabled, "1",
                       "CHECK (\"is_enabled\" IN (0, 1))"),
            db::column("priority_order", "priorityOrder", &LocalStremioAddon::priorityOrder,
                       &LocalStremioAddonsRowPatch::priorityOrder, "0"),
            db::column("installed_at", "installedAt", &LocalStremioAddon::installedAt,
                       &LocalStremioAddonsRowPatch::installedAt)),
        std::array<std::string_view, 1>{"id"}, std::array<std::string_view, 0>{});
using LocalStremioAddonsTable = std::decay_t<decltype(localStremioAddonsTable)>;

// A cached add-on catalogue answer. Stored in `local_stremio_catalog_cache`; date-times are local
// values of whole seconds.
struct LocalStremioCatalogCacheEntry {
  // First part of a three-column key. Add-on "a" can cache catalogue "top" for type "x" and again
  // for type "y" as two rows; repeating all three values means replacing the existing row.
  std::string addonId;
  std::string type;
  std::string catalogId;
  // Text stored as given, with no JSON check at table level.
  std::string payloadJson;
  // The only sign of age in the row. There is no expiry column, so whoever reads the cache
  // compares this time with its own limit, and a refresh must write it along with the new payload.
  DateTime fetchedAt;

  friend bool operator==(const LocalStremioCatalogCacheEntry&,
                         const LocalStremioCatalogCacheEntry&) = default;
};

// An insert or update of `local_stremio_catalog_cache`: absent fields are not written.
struct LocalStremioCatalogCacheRowPatch {
  Field<std::string> addonId;
  Field<std::string> type;
  Field<std::string> catalogId;
  Field<std::string> payloadJson;
  Field<DateTime> fetchedAt;
  // Outside the column tuple, and the one field that insert() below leaves absent.
  Field<int64_t> rowid;

  // The required values present; every other field absent (column defaults apply).
  static LocalStremioCatalogCacheRowPatch insert(std::string addonId, std::string type,
                                                 std::string catalogId, std::string payloadJson,
                                                 DateTime fetchedAt) {
    // Every mapped column is set here because none of them has a default to fall back on.
    LocalStremioCatalogCacheRowPatch c;
    c.addonId = std::move(addonId);
    c.type = std::move(type);
    c.catalogId = std::move(catalogId);
    c.payloadJson = std::move(payloadJson);
    c.fetchedAt = fetchedAt;
    return c;
  }

  friend bool operator==(const LocalStremioCatalogCacheRowPatch&,
                         const LocalStremioCatalogCacheRowPatch&) = default;
};

// The description of `local_stremio_catalog_cache`.
inline constexpr auto localStremioCatalogCacheTable =
    db::tableSpec<LocalStremioCatalogCacheEntry, LocalStremioCatalogCacheRowPatch>(
        "local_stremio_catalog_cache", "LocalStremioCatalogCacheEntry",
        "LocalStremioCatalogCacheRowPatch",
        std::make_tuple(
            db::column("addon_id", "addonId", &LocalStremioCatalogCacheEntry::addonId,
                       &LocalStremioCatalogCacheRowPatch::addonId),
            db::column("type", "type", &LocalStremioCatalogCacheEntry::type,
                       &LocalStremioCatalogCacheRowPatch::type),
            db::column("catalog_id", "catalogId", &LocalStremioCatalogCacheEntry::catalogId,
                       &LocalStremioCatalogCacheRowPatch::catalogId),
            db::column("payload_json", "payloadJson", &LocalStremioCatalogCacheEntry::payloadJson,
                       &LocalStremioCatalogCacheRowPatch::payloadJson),
            db::column("fetched_at", "fetchedAt", &LocalStremioCatalogCacheEntry::fetchedAt,
                       &LocalStremioCatalogCacheRowPatch::fetchedAt)),
        std::array<std::string_view, 3>{"addon_id", "type", "catalog_id"},
        std::array<std::string_view, 0>{});
using LocalStremioCatalogCacheTable = std::decay_t<decltype(localStremioCatalogCacheTable)>;

// A cached add-on metadata answer. Stored in `local_stremio_meta_cache`; date-times are local
// values of whole seconds.
struct LocalStremioMetaCacheEntry {
  // Forms the key together with type. No add-on is part of it, so there is one cached answer per
  // id and type, and an answer from another add-on for the same pair competes for the same row.
  std::string stremioId;
  std::string type;
  std::string payloadJson;
  // Required, as in the catalogue cache, so a cached answer cannot be stored without a time to
  // judge it by.
  DateTime fetchedAt;

  friend bool operator==(const LocalStremioMetaCacheEntry&,
                         const LocalStremioMetaCacheEntry&) = default;
};

// An insert or update of `local_stremio_meta_cache`: absent fields are not written.
struct LocalStremioMetaCacheRowPatch {
  Field<std::string> stremioId;
  Field<std::string> type;
  Field<std::string> payloadJson;
  Field<DateTime> fetchedAt;
  Field<int64_t> rowid;

  // The required values present; every other field absent (column defaults apply).
  static LocalStremioMetaCacheRowPatch insert(std::string stremioId, std::string type,
                                              std::string payloadJson, DateTime fetchedAt) {
    // Sets all four mapped columns, so a patch from here can create a complete row without relying
    // on defaults.
    LocalStremioMetaCacheRowPatch c;
    c.stremioId = std::move(stremioId);
    c.type = std::move(type);
    c.payloadJson = std::move(payloadJson);
    c.fetchedAt = fetchedAt;
    return c;
  }

  friend bool operator==(const LocalStremioMetaCacheRowPatch&,
                         const LocalStremioMetaCacheRowPatch&) = default;
};

// The description of `local_stremio_meta_cache`.
inline constexpr auto localStremioMetaCacheTable =
    db::tableSpec<LocalStremioMetaCacheEntry, LocalStremioMetaCacheRowPatch>(
        "local_stremio_meta_cache", "LocalStremioMetaCacheEntry", "LocalStremioMetaCacheRowPatch",
        std::make_tuple(
            db::column("stremio_id", "stremioId", &LocalStremioMetaCacheEntry::stremioId,
                       &LocalStremioMetaCacheRowPatch::stremioId),
            db::column("type", "type", &LocalStremioMetaCacheEntry::type,
                       &LocalStremioMetaCacheRowPatch::type),
            db::column("payload_json", "payloadJson", &LocalStremioMetaCacheEntry::payloadJson,
                       &LocalStremioMetaCacheRowPatch::payloadJson),
            db::column("fetched_at", "fetchedAt", &LocalStremioMetaCacheEntry::fetchedAt,
                       &LocalStremioMetaCacheRowPatch::fetchedAt)),
        std::array<std::string_view, 2>{"stremio_id", "type"}, std::array<std::string_view, 0>{});
using LocalStremioMetaCacheTable = std::decay_t<decltype(localStremioMetaCacheTable)>;

}  // namespace ombrix

namespace ombrix::db {
// Six specialisations follow, two for each table. A struct without one would get whatever the
// primary TableFor template provides, so a new table needs its own pair.
template <>
struct TableFor<LocalStremioAddon> {
  static constexpr const auto& spec = localStremioAddonsTable;
};
template <>
struct TableFor<LocalStremioAddonsRowPatch> {
  static constexpr const auto& spec = localStremioAddonsTable;
};
// Catalogue and metadata cache types look alike, so check that row, patch and spec all belong to
// the same table when copying a pair.
template <>
struct TableFor<LocalStremioCatalogCacheEntry> {
  static constexpr const auto& spec = localStremioCatalogCacheTable;
};
template <>
struct TableFor<LocalStremioCatalogCacheRowPatch> {
  static constexpr const auto& spec = localStremioCatalogCacheTable;
};
template <>
struct TableFor<LocalStremioMetaCacheEntry> {
  static constexpr const auto& spec = localStremioMetaCacheTable;
};
template <>
struct TableFor<LocalStremioMetaCacheRowPatch> {
  // Refers to the inline constexpr spec without copying it, as the other five do.
  static constexpr const auto& spec = localStremioMetaCacheTable;
};
}  // namespace ombrix::db
