/*
 * Adapts the file-backed key-value store to the secret storage interface. Reads are answered from
 * the store's cache, while writes and deletions complete once the store has persisted them.
 */
#include "runtime/platform/file_secure_storage.h"

#include <sys/stat.h>

namespace ombrix {

FileSecureStorage::FileSecureStorage(const std::filesystem::path& path)
    : store_(FileKeyValueStore::open(path, 0600)) {
  // Tighten a file that was restored or created with a looser mode.
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) ::chmod(path.c_str(), 0600);
}

QCoro::Task<std::optional<std::string>> FileSecureStorage::read(std::string key) {
  co_return store_->get(key);
}

QCoro::Task<void> FileSecureStorage::write(std::string key, std::string value) {
  co_await store_->set(key, std::move(value));
}

QCoro::Task<void> FileSecureStorage::deleteKey(std::string key) { co_await store_->remove(key); }

QCoro::Task<std::map<std::string, std::string>> FileSecureStorage::readAll() {
  std::map<std::string, std::string> all;
  for (const auto& key : store_->keys()) {
    if (auto v = store_->get(key)) all.emplace(key, std::move(*v));
  }
  co_return all;
}

QCoro::Task<void> FileSecureStorage::deleteAll() {
  // keys() returns a copy, so removing entries does not disturb the loop. Each removal is awaited
  // before the next, and one that throws leaves the remaining keys in place.
  for (const auto& key : store_->keys()) co_await store_->remove(key);
}

}  // namespace ombrix
