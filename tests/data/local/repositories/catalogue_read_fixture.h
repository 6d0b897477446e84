/*
 * Gives read tests an open database to fill directly with items, categories and links, without
 * staging or publishing, and reduces result rows to their ids for comparison. The helpers wait for
 * each write, so a query that follows sees it.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../local_db_test_support.h"
#include "data/local/app_database.h"

namespace ombrix::test {

// A fresh local database with helpers that write catalogue rows directly.
class CatalogueFixture {
 public:
  CatalogueFixture() : db(fixture.open()) {}
  // Closes while the folder still exists: the members go after this body, `db` first and then
  // `fixture`.
  ~CatalogueFixture() { await(db->close()); }

  // The source reference is derived from the id, so distinct ids can't clash on it. No search name
  // is set.
  static LocalChannelsRowPatch item(const std::string& id, const std::string& source,
                                    const std::string& type, const std::string& name,
                                    int64_t order) {
    auto c = LocalChannelsRowPatch::insert(id, source, "ref-" + id, type, name, name, order);
    return c;
  }
  void insert(std::vector<LocalChannelsRowPatch> rows) {
    await(db->localChannels().insertAll(std::move(rows)));
  }
  void link(const std::string& channelId, const std::string& categoryId,
            std::optional<int64_t> userOrder = std::nullopt) {
    await(
        db->execute("INSERT INTO local_channel_categories (channel_id, category_id, user_order) "
                    "VALUES (?, ?, ?)",
                    db::args(channelId, categoryId, db::SqlValue(userOrder))));
  }
  // The id doubles as the category's name.
  void category(const std::string& id, const std::string& source, const std::string& type) {
    await(db->localCategories().insert(LocalCategoriesRowPatch::insert(id, source, id, type)));
  }

  LocalDbFixture fixture;
  std::unique_ptr<AppDatabase> db;
};

template <typename T>
std::vector<std::string> idsOf(const std::vector<T>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) {
    // Rows that wrap an item are read through `channel`, others directly. The branch not taken
    // isn't compiled for that type, so a row needs just one of the two shapes.
    if constexpr (requires { r.channel.id; }) {
      out.push_back(r.channel.id);
    } else {
      out.push_back(r.id);
    }
  }
  return out;
}

}  // namespace ombrix::test
