#pragma once

#include <vector>

#include <QCoro/QCoroTask>

#include "data/local/tables/local_stremio_tables.h"

namespace ombrix {

class AppDatabase;

// The installed add-ons of the current profile (`local_stremio_addons`).
// Thread affinity: the database's thread; the database must outlive it.
class LocalStremioAddonRepository {
 public:
  explicit LocalStremioAddonRepository(AppDatabase& db);

  // Ordered by priority_order ascending.
  QCoro::Task<std::vector<LocalStremioAddon>> listAll();
  QCoro::Task<std::vector<LocalStremioAddon>> listEnabled();
  // Replaces every row with `addons`, in list order, in one transaction:
  // readers see the old set or the new one, never an empty table between;
  // a failing insert (a repeated id, a missing value) keeps the old set.
  QCoro::Task<void> replaceAll(std::vector<LocalStremioAddonsRowPatch> addons);

 private:
  AppDatabase& db_;
};

}  // namespace ombrix
