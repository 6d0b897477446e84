/*
 * Serves secrets from a plain map, with each operation calling check() first so that a configured
 * error is thrown before anything is changed. The throw happens inside the coroutine and reaches
 * the caller on awaiting.
 */
#include "runtime/platform/in_memory_secure_storage.h"

#include <stdexcept>

namespace ombrix {

void InMemorySecureStorage::check() const {
  if (error_) throw std::runtime_error(*error_);
}

QCoro::Task<std::optional<std::string>> InMemorySecureStorage::read(std::string key) {
  // Counted before the check, so failed reads are included.
  ++reads_;
  check();
  auto it = values_.find(key);
  co_return it == values_.end() ? std::nullopt : std::optional(it->second);
}

QCoro::Task<void> InMemorySecureStorage::write(std::string key, std::string value) {
  check();
  values_[std::move(key)] = std::move(value);
  co_return;
}

QCoro::Task<void> InMemorySecureStorage::deleteKey(std::string key) {
  check();
  values_.erase(key);
  co_return;
}

QCoro::Task<std::map<std::string, std::string>> InMemorySecureStorage::readAll() {
  check();
  // A copy, named as such: GCC 12 moves from a member named bare in co_return.
  std::map<std::string, std::string> copy = values_;
  co_return copy;
}

QCoro::Task<void> InMemorySecureStorage::deleteAll() {
  check();
  values_.clear();
  co_return;
}

}  // namespace ombrix
