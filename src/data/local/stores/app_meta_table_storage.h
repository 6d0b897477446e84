#pragma once

#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "data/local/repositories/local_app_meta_repository.h"
#include "data/local/stores/app_meta_storage.h"

namespace ombrix {

// The app-meta stores of the source layer (identities, guide URL, playback
// and live-format options) over the local database's `local_app_meta` table.
// Writes go to the writer connection, so inside a publication transaction
// they commit or roll back with the catalogue.
class AppMetaTableStorage final : public AppMetaStorage {
 public:
  explicit AppMetaTableStorage(AppDatabase& db) : repository_(db) {}

  QCoro::Task<std::optional<std::string>> get(std::string key) override {
    return repository_.get(std::move(key));
  }
  QCoro::Task<void> put(std::string key, std::string value) override {
    std::optional<std::string> stored = std::move(value);
    return repository_.put(std::move(key), std::move(stored));
  }

 private:
  LocalAppMetaRepository repository_;
};

}  // namespace ombrix
