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

// A provider category of one source and content type. Stored in `local_categories`; date-times are
// local values of whole seconds.
struct LocalCategory {
  std::string id;
  std::string sourceId;
  std::string name;
  std::string type;
  int64_t displayOrder = 0;

  friend bool operator==(const LocalCategory&, const LocalCategory&) = default;
};

// An insert or update of `local_categories`: absent fields are not written.
struct LocalCategoriesRowPatch {
  Field<std::string> id;
  Field<std::string> sourceId;
  Field<std::string> name;
  Field<std::string> type;
  Field<int64_t> displayOrder;
  Field<int64_t> rowid;

  // The required values present; every other field absent (column defaults apply).
  static LocalCategoriesRowPatch insert(std::string id, std::string sourceId, std::string name,
                                        std::string type) {
    LocalCategoriesRowPatch c;
    c.id = std::move(id);
    c.sourceId = std::move(sourceId);
    c.name = std::move(name);
    c.type = std::move(type);
    return c;
  }

  friend bool operator==(const LocalCategoriesRowPatch&, const LocalCategoriesRowPatch&) = default;
};

// The description of `local_categories`.
inline constexpr auto localCategoriesTable = db::tableSpec<LocalCategory, LocalCategoriesRowPatch>(
    "local_categories", "LocalCategory", "LocalCategoriesRowPatch",
    std::make_tuple(
        db::column("id", "id", &LocalCategory::id, &LocalCategoriesRowPatch::id),
        db::column("source_id", "sourceId", &LocalCategory::sourceId,
                   &LocalCategoriesRowPatch::sourceId),
        db::column("name", "name", &LocalCategory::name, &LocalCategoriesRowPatch::name),
        db::column("type", "type", &LocalCategory::type, &LocalCategoriesRowPatch::type),
        db::column("display_order", "displayOrder", &LocalCategory::displayOrder,
                   &LocalCategoriesRowPatch::displayOrder, "0")),
    std::array<std::string_view, 1>{"id"}, std::array<std::string_view, 0>{});
using LocalCategoriesTable = std::decay_t<decltype(localCategoriesTable)>;

// A link between a catalogue item and a category. Stored in `local_channel_categories`; date-times
// are local values of whole seconds.
struct LocalChannelCategory {
  std::string channelId;
  std::string categoryId;
  std::optional<int64_t> userOrder;

  friend bool operator==(const LocalChannelCategory&, const LocalChannelCategory&) = default;
};

// An insert or update of `local_channel_categories`: absent fields are not written.
struct LocalChannelCategoriesRowPatch {
  Field<std::string> channelId;
  Field<std::string> categoryId;
  Field<int64_t> userOrder;
  Field<int64_t> rowid;

  // The required values present; every other field absent (column defaults apply).
  static LocalChannelCategoriesRowPatch insert(std::string channelId, std::string categoryId) {
    LocalChannelCategoriesRowPatch c;
    c.channelId = std::move(channelId);
    c.categoryId = std::move(categoryId);
    return c;
  }

  friend bool operator==(const LocalChannelCategoriesRowPatch&,
                         const LocalChannelCategoriesRowPatch&) = default;
};

// The description of `local_channel_categories`.
inline constexpr auto localChannelCategoriesTable =
    db::tableSpec<LocalChannelCategory, LocalChannelCategoriesRowPatch>(
        "local_channel_categories", "LocalChannelCategory", "LocalChannelCategoriesRowPatch",
        std::make_tuple(db::column("channel_id", "channelId", &LocalChannelCategory::channelId,
                                   &LocalChannelCategoriesRowPatch::channelId),
                        db::column("category_id", "categoryId", &LocalChannelCategory::categoryId,
                                   &LocalChannelCategoriesRowPatch::categoryId),
                        db::column("user_order", "userOrder", &LocalChannelCategory::userOrder,
                                   &LocalChannelCategoriesRowPatch::userOrder)),
        std::array<std::string_view, 2>{"channel_id", "category_id"},
        std::array<std::string_view, 0>{});
using LocalChannelCategoriesTable = std::decay_t<decltype(localChannelCategoriesTable)>;

}  // namespace ombrix

namespace ombrix::db {
template <>
struct TableFor<LocalCategory> {
  static constexpr const auto& spec = localCategoriesTable;
};
template <>
struct TableFor<LocalCategoriesRowPatch> {
  static constexpr const auto& spec = localCategoriesTable;
};
template <>
struct TableFor<LocalChannelCategory> {
  static constexpr const auto& spec = localChannelCategoriesTable;
};
template <>
struct TableFor<LocalChannelCategoriesRowPatch> {
  static constexpr const auto& spec = localChannelCategoriesTable;
};
}  // namespace ombrix::db
