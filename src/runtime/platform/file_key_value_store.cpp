/*
 * Keeps string pairs in a cache guarded by a mutex and mirrors them to a JSON file. A change
 * updates the cache, raises version_ and awaits persistUpTo, which writes whole snapshots on a
 * background thread until the persisted version has caught up. Reloading goes through the same
 * path first, so the file holds this store's own changes before it replaces the cache.
 */
#include "runtime/platform/file_key_value_store.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include <QLoggingCategory>
#include <nlohmann/json.hpp>

#include "base/async/async.h"
#include "runtime/platform/atomic_file.h"

namespace ombrix {

Q_LOGGING_CATEGORY(lcKeyValueStore, "ombrix.platform.store")

namespace {

// Copies rather than moves, so the bad file stays in place until a later write replaces it. A
// failed copy only changes the logged text.
void setAside(const std::filesystem::path& path, const std::string& why) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  auto copy = path;
  copy += ".corrupt-" + std::to_string(ms);
  std::error_code ec;
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, ec);
  qCWarning(lcKeyValueStore).noquote() << QString::fromStdString(
      "[store] " + path.filename().string() + " is unreadable (" + why + "); starting empty" +
      (ec ? std::string(", and it could not be copied aside")
          : ", a copy is kept as " + copy.filename().string()));
}

}  // namespace

std::map<std::string, std::string> FileKeyValueStore::readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  // A file of zero bytes counts as an empty store, with no warning and no copy.
  if (text.empty()) return {};

  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    setAside(path, doc.is_discarded() ? "not valid JSON" : "not a JSON object");
    return {};
  }
  std::map<std::string, std::string> values;
  for (auto& [key, value] : doc.items()) {
    // One wrong value rejects the whole file: {"a":"1","b":2} loads as empty, without "a".
    if (!value.is_string()) {
      setAside(path, "a value is not a string");
      return {};
    }
    values.emplace(key, value.get<std::string>());
  }
  return values;
}

FileKeyValueStore::FileKeyValueStore(std::filesystem::path path, mode_t mode)
    : path_(std::move(path)), mode_(mode) {}

std::shared_ptr<FileKeyValueStore> FileKeyValueStore::open(std::filesystem::path path,
                                                           mode_t mode) {
  // The constructor is private, which rules out make_shared. Shared ownership is needed because
  // persistUpTo and reload call shared_from_this.
  std::shared_ptr<FileKeyValueStore> store(new FileKeyValueStore(std::move(path), mode));
  store->values_ = readFile(store->path_);
  return store;
}

QCoro::Task<std::shared_ptr<FileKeyValueStore>> FileKeyValueStore::openAsync(
    std::filesystem::path path, mode_t mode) {
  auto load = [path = std::move(path), mode] { return open(path, mode); };
  co_return co_await runInBackground(std::move(load));
}

std::optional<std::string> FileKeyValueStore::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> FileKeyValueStore::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [k, v] : values_) out.push_back(k);
  return out;
}

QCoro::Task<void> FileKeyValueStore::set(std::string key, std::string value) {
  {
    std::lock_guard lock(mutex_);
    // try_emplace gets a copy of the value, so it is still intact for the comparison and the move
    // below.
    auto [it, inserted] = values_.try_emplace(key, value);
    if (!inserted) {
      if (it->second == value) co_return;
      it->second = std::move(value);
    }
  }
  // The lock is released before this await, since holding it across a suspension would block
  // readers for the whole write.
  co_await persistUpTo(++version_);
}

QCoro::Task<void> FileKeyValueStore::remove(std::string key) {
  {
    std::lock_guard lock(mutex_);
    if (values_.erase(key) == 0) co_return;
  }
  co_await persistUpTo(++version_);
}

// Say version 1 is being written when changes 2 and 3 arrive. Both wait at its gate; the first to
// resume writes a snapshot marked 3, and the other returns once that has landed, so three changes
// cost two writes.
QCoro::Task<void> FileKeyValueStore::persistUpTo(uint64_t version) {
  const auto self = shared_from_this();
  while (persistedVersion_ < version) {
    if (inFlight_ && !inFlight_->isOpen()) {
      // A write is running; ours joins the next one (coalescing every change
      // made meanwhile) unless the running one already covers it.
      co_await waitFor(inFlight_);
      continue;
    }
    auto gate = std::make_shared<AsyncGate>();
    inFlight_ = gate;
    std::string text;
    // Taken with no suspension before the snapshot, so the text holds every change up to this
    // number. Later changes raise version_ but not this copy, and so stay due.
    const uint64_t writing = version_;
    {
      std::lock_guard lock(mutex_);
      text = nlohmann::json(values_).dump(1);
    }
    try {
      // Named, not a temporary inside the co_await: GCC 12 mishandles
      // temporaries with captures there.
      auto write = [path = path_, mode = mode_, text = std::move(text)] {
        writeFileAtomically(path, text, mode);
      };
      co_await runInBackground(std::move(write));
    } catch (...) {
      // Waiters must be released on failure too, or they would hang. They find the version still
      // unpersisted and try a write themselves, while the error goes to this caller.
      gate->open();
      throw;
    }
    persistedVersion_ = std::max(persistedVersion_, writing);
    // Opened only after the version is recorded, so that resumed waiters see what this write
    // covered.
    gate->open();
  }
}

QCoro::Task<void> FileKeyValueStore::reload() {
  const auto self = shared_from_this();
  for (;;) {
    // If this is 4 and a set during the read makes it 5, the result is dropped and the loop
    // persists 5 before reading again.
    const uint64_t before = version_;
    co_await persistUpTo(before);
    auto read = [path = path_] { return readFile(path); };
    auto fresh = co_await runInBackground(std::move(read));
    // A change made here while the file was read would be lost by taking
    // the file as it is: land it first and read again.
    if (version_ != before) continue;
    std::lock_guard lock(mutex_);
    values_ = std::move(fresh);
    co_return;
  }
}

}  // namespace ombrix
