#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

namespace ombrix {

// The application's key-value preference store: string values under string
// keys, held in an in-memory cache that is loaded once. A write changes the
// cache at once (readers see it immediately) and the returned task completes
// when the change is on disk; it throws when persisting failed.
//
// Thread affinity: reads may come from any thread; writes and `reload` are
// started and awaited on a thread with a Qt event loop (the UI thread).
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;

  virtual std::optional<std::string> get(const std::string& key) const = 0;
  virtual bool contains(const std::string& key) const { return get(key).has_value(); }
  // Every key, in no particular order.
  virtual std::vector<std::string> keys() const = 0;

  virtual QCoro::Task<void> set(std::string key, std::string value) = 0;
  virtual QCoro::Task<void> remove(std::string key) = 0;
  // Re-reads the persisted store (values another process may have written),
  // after this process's own pending writes have landed.
  virtual QCoro::Task<void> reload() = 0;
};

}  // namespace ombrix
