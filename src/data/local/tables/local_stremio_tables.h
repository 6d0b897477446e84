#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "core/field.h"
#include "core/time/date_time.h"
#include "data/local/db/table.h"

namespace ombrix {

// An installed add-on of the current profile. Stored in `local_stremio_addons`; date-times are local values of whole seconds.
struct LocalStremioAddon {
  std::string id;
  std::string transportUrl;
  std::string addonId;
  std::string name;
  std::string manifestJson;
  bool isEnabled = true;
  int64_t priorityOrder = 0;
  DateTime installedAt;

  friend bool operator==(const LocalStremioAddon&, const LocalStremioAddon&) = default;
};

// An insert or update of `local_stremio_addons`: absent fields are not written.
struct LocalStremioAddonsCompanion {
  Field<std::string> id;
  Field<std::string> transportUrl;
  Field<std::string> addonId;
  Field<std::string> name;
  Field<std::string> manifestJson;
  Field<bool> isEnabled;
  Field<int64_t> priorityOrder;
  Field<DateTime> installedAt;
  Field<int64_t> rowid;

  // The required values present; every other field absent (column defaults apply).
  static LocalStremioAddonsCompanion insert(std::string id, std::string transportUrl, std::string addonId, std::string name, std::string manifestJson, DateTime installedAt) {
    LocalStremioAddonsCompanion c;
    c.id = std::move(id);
    c.transportUrl = std::move(transportUrl);
    c.addonId = std::move(addonId);
    c.name = std::move(name);
    c.manifestJson = std::move(manifestJson);
    c.installedAt = installedAt;
    return c;
  }

  friend bool operator==(const LocalStremioAddonsCompanion&, const LocalStremioAddonsCompanion&) = default;
};

// The description of `local_stremio_addons`.
inline constexpr auto localStremioAddonsTable = db::tableSpec<LocalStremioAddon, LocalStremioAddonsCompanion>(
    "local_stremio_addons", "LocalStremioAddon", "LocalStremioAddonsCompanion",
    std::make_tuple(
        db::column("id", "id", &LocalStremioAddon::id, &LocalStremioAddonsCompanion::id),
        db::column("transport_url", "transportUrl", &LocalStremioAddon::transportUrl, &LocalStremioAddonsCompanion::transportUrl),
        db::column("addon_id", "addonId", &LocalStremioAddon::addonId, &LocalStremioAddonsCompanion::addonId),
        db::column("name", "name", &LocalStremioAddon::name, &LocalStremioAddonsCompanion::name),
        db::column("manifest_json", "manifestJson", &LocalStremioAddon::manifestJson, &LocalStremioAddonsCompanion::manifestJson),
        db::column("is_enabled", "isEnabled", &LocalStremioAddon::isEnabled, &LocalStremioAddonsCompanion::isEnabled, "1", "CHECK (\"is_enabled\" IN (0, 1))"),
        db::column("priority_order", "priorityOrder", &LocalStremioAddon::priorityOrder, &LocalStremioAddonsCompanion::priorityOrder, "0"),
        db::column("installed_at", "installedAt", &LocalStremioAddon::installedAt, &LocalStremioAddonsCompanion::installedAt)),
    std::array<std::string_view, 1>{"id"},
    std::array<std::string_view, 0>{});
using LocalStremioAddonsTable = std::decay_t<decltype(localStremioAddonsTable)>;

// A cached add-on catalogue answer. Stored in `local_stremio_catalog_cache`; date-times are local values of whole seconds.
struct LocalStremioCatalogCacheEntry {
  std::string addonId;
  std::string type;
  std::string catalogId;
  std::string payloadJson;
  DateTime fetchedAt;

  friend bool operator==(const LocalStremioCatalogCacheEntry&, const LocalStremioCatalogCacheEntry&) = default;
};

// An insert or update of `local_stremio_catalog_cache`: absent fields are not written.
struct LocalStremioCatalogCacheCompanion {
  Field<std::string> addonId;
  Field<std::string> type;
  Field<std::string> catalogId;
  Field<std::string> payloadJson;
  Field<DateTime> fetchedAt;
  Field<int64_t> rowid;

  // The required values present; every other field absent (column defaults apply).
  static LocalStremioCatalogCacheCompanion insert(std::string addonId, std::string type, std::string catalogId, std::string payloadJson, DateTime fetchedAt) {
    LocalStremioCatalogCacheCompanion c;
    c.addonId = std::move(addonId);
    c.type = std::move(type);
    c.catalogId = std::move(catalogId);
    c.payloadJson = std::move(payloadJson);
    c.fetchedAt = fetchedAt;
    return c;
  }

  friend bool operator==(const LocalStremioCatalogCacheCompanion&, const LocalStremioCatalogCacheCompanion&) = default;
};

// The description of `local_stremio_catalog_cache`.
inline constexpr auto localStremioCatalogCacheTable = db::tableSpec<LocalStremioCatalogCacheEntry, LocalStremioCatalogCacheCompanion>(
    "local_stremio_catalog_cache", "LocalStremioCatalogCacheEntry", "LocalStremioCatalogCacheCompanion",
    std::make_tuple(
        db::column("addon_id", "addonId", &LocalStremioCatalogCacheEntry::addonId, &LocalStremioCatalogCacheCompanion::addonId),
        db::column("type", "type", &LocalStremioCatalogCacheEntry::type, &LocalStremioCatalogCacheCompanion::type),
        db::column("catalog_id", "catalogId", &LocalStremioCatalogCacheEntry::catalogId, &LocalStremioCatalogCacheCompanion::catalogId),
        db::column("payload_json", "payloadJson", &LocalStremioCatalogCacheEntry::payloadJson, &LocalStremioCatalogCacheCompanion::payloadJson),
        db::column("fetched_at", "fetchedAt", &LocalStremioCatalogCacheEntry::fetchedAt, &LocalStremioCatalogCacheCompanion::fetchedAt)),
    std::array<std::string_view, 3>{"addon_id", "type", "catalog_id"},
    std::array<std::string_view, 0>{});
using LocalStremioCatalogCacheTable = std::decay_t<decltype(localStremioCatalogCacheTable)>;

// A cached add-on metadata answer. Stored in `local_stremio_meta_cache`; date-times are local values of whole seconds.
struct LocalStremioMetaCacheEntry {
  std::string stremioId;
  std::string type;
  std::string payloadJson;
  DateTime fetchedAt;

  friend bool operator==(const LocalStremioMetaCacheEntry&, const LocalStremioMetaCacheEntry&) = default;
};

// An insert or update of `local_stremio_meta_cache`: absent fields are not written.
struct LocalStremioMetaCacheCompanion {
  Field<std::string> stremioId;
  Field<std::string> type;
  Field<std::string> payloadJson;
  Field<DateTime> fetchedAt;
  Field<int64_t> rowid;

  // The required values present; every other field absent (column defaults apply).
  static LocalStremioMetaCacheCompanion insert(std::string stremioId, std::string type, std::string payloadJson, DateTime fetchedAt) {
    LocalStremioMetaCacheCompanion c;
    c.stremioId = std::move(stremioId);
    c.type = std::move(type);
    c.payloadJson = std::move(payloadJson);
    c.fetchedAt = fetchedAt;
    return c;
  }

  friend bool operator==(const LocalStremioMetaCacheCompanion&, const LocalStremioMetaCacheCompanion&) = default;
};

// The description of `local_stremio_meta_cache`.
inline constexpr auto localStremioMetaCacheTable = db::tableSpec<LocalStremioMetaCacheEntry, LocalStremioMetaCacheCompanion>(
    "local_stremio_meta_cache", "LocalStremioMetaCacheEntry", "LocalStremioMetaCacheCompanion",
    std::make_tuple(
        db::column("stremio_id", "stremioId", &LocalStremioMetaCacheEntry::stremioId, &LocalStremioMetaCacheCompanion::stremioId),
        db::column("type", "type", &LocalStremioMetaCacheEntry::type, &LocalStremioMetaCacheCompanion::type),
        db::column("payload_json", "payloadJson", &LocalStremioMetaCacheEntry::payloadJson, &LocalStremioMetaCacheCompanion::payloadJson),
        db::column("fetched_at", "fetchedAt", &LocalStremioMetaCacheEntry::fetchedAt, &LocalStremioMetaCacheCompanion::fetchedAt)),
    std::array<std::string_view, 2>{"stremio_id", "type"},
    std::array<std::string_view, 0>{});
using LocalStremioMetaCacheTable = std::decay_t<decltype(localStremioMetaCacheTable)>;

}  // namespace ombrix

namespace ombrix::db {
template <>
struct TableFor<LocalStremioAddon> {
  static constexpr const auto& spec = localStremioAddonsTable;
};
template <>
struct TableFor<LocalStremioAddonsCompanion> {
  static constexpr const auto& spec = localStremioAddonsTable;
};
template <>
struct TableFor<LocalStremioCatalogCacheEntry> {
  static constexpr const auto& spec = localStremioCatalogCacheTable;
};
template <>
struct TableFor<LocalStremioCatalogCacheCompanion> {
  static constexpr const auto& spec = localStremioCatalogCacheTable;
};
template <>
struct TableFor<LocalStremioMetaCacheEntry> {
  static constexpr const auto& spec = localStremioMetaCacheTable;
};
template <>
struct TableFor<LocalStremioMetaCacheCompanion> {
  static constexpr const auto& spec = localStremioMetaCacheTable;
};
}  // namespace ombrix::db
