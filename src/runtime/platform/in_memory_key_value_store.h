#pragma once

#include <map>
#include <mutex>

#include "runtime/platform/key_value_store.h"

namespace ombrix {

// A store that keeps its values in memory only (tests, and a last resort when
// no file can be written). `failWrites` makes every write throw after
// changing nothing, to exercise failure paths.
class InMemoryKeyValueStore final : public KeyValueStore {
 public:
  InMemoryKeyValueStore() = default;
  explicit InMemoryKeyValueStore(std::map<std::string, std::string> initial);

  std::optional<std::string> get(const std::string& key) const override;
  std::vector<std::string> keys() const override;
  QCoro::Task<void> set(std::string key, std::string value) override;
  QCoro::Task<void> remove(std::string key) override;
  QCoro::Task<void> reload() override;

  // What another process would have written: visible after `reload`.
  void setBehindCache(const std::string& key, std::string value);
  void failWrites(bool fail) { failWrites_ = fail; }
  std::map<std::string, std::string> snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> values_;   // guarded by mutex_
  std::map<std::string, std::string> backing_;  // guarded by mutex_
  bool failWrites_ = false;
};

}  // namespace ombrix
