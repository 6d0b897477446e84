#pragma once

#include <optional>
#include <string>

#include <QCoro/QCoroTask>

namespace ombrix {

// Access to the rows of the app-meta table (key to text), the storage of the
// per-source stores beside it. The local database's `local_app_meta` table
// provides it (AppMetaTableStorage); tests use an in-memory one.
class AppMetaStorage {
 public:
  virtual ~AppMetaStorage() = default;
  // The value of `key`, or none when the row is absent.
  virtual QCoro::Task<std::optional<std::string>> get(std::string key) = 0;
  // Inserts or replaces the row of `key`.
  virtual QCoro::Task<void> put(std::string key, std::string value) = 0;
};

}  // namespace ombrix
