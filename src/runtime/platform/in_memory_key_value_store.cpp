/*
 * Imitates a cached store over a file with two maps: values_ is what readers see, backing_ is what
 * would be on disk. Writes change both, setBehindCache changes only the second, and reload copies
 * it over the first. After set("a", "1") and setBehindCache("a", "2"), get still gives "1" until a
 * reload makes it "2".
 */
#include "runtime/platform/in_memory_key_value_store.h"

#include <stdexcept>

namespace ombrix {

InMemoryKeyValueStore::InMemoryKeyValueStore(std::map<std::string, std::string> initial)
    : values_(initial), backing_(std::move(initial)) {}

std::optional<std::string> InMemoryKeyValueStore::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> InMemoryKeyValueStore::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [k, v] : values_) out.push_back(k);
  return out;
}

QCoro::Task<void> InMemoryKeyValueStore::set(std::string key, std::string value) {
  // Thrown inside a coroutine, so the caller meets it when awaiting the task.
  if (failWrites_) throw std::runtime_error("preference store write failed");
  std::lock_guard lock(mutex_);
  values_[key] = value;
  backing_[key] = std::move(value);
  co_return;
}

QCoro::Task<void> InMemoryKeyValueStore::remove(std::string key) {
  if (failWrites_) throw std::runtime_error("preference store write failed");
  std::lock_guard lock(mutex_);
  values_.erase(key);
  backing_.erase(key);
  co_return;
}

QCoro::Task<void> InMemoryKeyValueStore::reload() {
  std::lock_guard lock(mutex_);
  values_ = backing_;
  co_return;
}

void InMemoryKeyValueStore::setBehindCache(const std::string& key, std::string value) {
  std::lock_guard lock(mutex_);
  backing_[key] = std::move(value);
}

std::map<std::string, std::string> InMemoryKeyValueStore::snapshot() const {
  std::lock_guard lock(mutex_);
  return values_;
}

}  // namespace ombrix
