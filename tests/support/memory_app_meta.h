#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include <QCoro/QCoroTask>

#include "data/local/stores/app_meta_storage.h"

namespace ombrix::test {

// The app-meta table in memory: `rows` from key to value. With `failReads`
// every read throws, as a locked database does; `failWrites` the same for
// every write.
class MemoryAppMeta : public AppMetaStorage {
 public:
  QCoro::Task<std::optional<std::string>> get(std::string key) override {
    if (failReads) throw std::runtime_error("database is locked");
    const auto it = rows.find(key);
    co_return it == rows.end() ? std::nullopt : std::optional(it->second);
  }
  QCoro::Task<void> put(std::string key, std::string value) override {
    if (failWrites) throw std::runtime_error("database is locked");
    rows[key] = std::move(value);
    co_return;
  }

  std::map<std::string, std::string> rows;
  bool failReads = false;
  bool failWrites = false;
};

}  // namespace ombrix::test
