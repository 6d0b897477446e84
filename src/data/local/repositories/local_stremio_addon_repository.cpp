/*
 * Lists the stored add-ons by priority and swaps the whole set in one batch. The reads sort by
 * priority_order as the caller's rows supplied it; replaceAll does not derive it from list
 * positions.
 */
#include "data/local/repositories/local_stremio_addon_repository.h"

#include "data/local/app_database.h"

namespace ombrix {

LocalStremioAddonRepository::LocalStremioAddonRepository(AppDatabase& db) : db_(db) {}

QCoro::Task<std::vector<LocalStremioAddon>> LocalStremioAddonRepository::listAll() {
  auto task = db_.localStremioAddons().select({}, {}, "priority_order ASC");
  co_return co_await std::move(task);
}

QCoro::Task<std::vector<LocalStremioAddon>> LocalStremioAddonRepository::listEnabled() {
  auto task = db_.localStremioAddons().select("is_enabled = 1", {}, "priority_order ASC");
  co_return co_await std::move(task);
}

QCoro::Task<void> LocalStremioAddonRepository::replaceAll(
    std::vector<LocalStremioAddonsRowPatch> addons) {
  const auto& spec = localStremioAddonsTable;
  // Refuses the whole list before anything is deleted.
  for (const auto& addon : addons) db::validateIntegrity(spec, addon, true);
  // The job owns the list, because it runs after this function has handed it over. Deleting first
  // lets a new row reuse the id of an old one, and an empty list simply clears the table.
  auto job = [&spec, addons = std::move(addons)](db::Connection& c) {
    c.execute("DELETE FROM " + db::quoted(spec.name));
    for (const auto& addon : addons) {
      // Names and values come from the same column list, so the bound values line up with the
      // generated statement.
      const auto columns = db::companionToColumns(spec, addon);
      db::SqlArgs values;
      values.reserve(columns.size());
      for (const auto& [name, value] : columns) values.push_back(value);
      c.execute(db::insertSql(spec.name, columns, db::InsertMode::insert), values);
    }
  };
  auto task = db_.batch(std::move(job), db_.localStremioAddons().tableSet());
  co_await std::move(task);
}

}  // namespace ombrix
