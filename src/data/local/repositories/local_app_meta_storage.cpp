/*
 * Forwards the storage interface to the app-meta repository; its `put` always stores a text, so
 * NULL is never written through it.
 */
#include "data/local/repositories/local_app_meta_storage.h"

namespace ombrix {

QCoro::Task<std::optional<std::string>> LocalAppMetaStorage::get(std::string key) {
  auto task = repository_.get(std::move(key));
  co_return co_await std::move(task);
}

QCoro::Task<void> LocalAppMetaStorage::put(std::string key, std::string value) {
  std::optional<std::string> stored = std::move(value);
  auto task = repository_.put(std::move(key), std::move(stored));
  co_await std::move(task);
}

}  // namespace ombrix
