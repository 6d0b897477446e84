#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include <sys/types.h>

#include "runtime/platform/async_gate.h"
#include "runtime/platform/key_value_store.h"

namespace ombrix {

// A key-value store persisted as one JSON object of strings in a file of the
// application's support directory ("preferences.json" by convention).
//
// - Loaded once by `open`; a missing file is an empty store. A file that is
//   not a JSON object of strings (truncated, corrupt) also starts the store
//   empty: a warning is logged and the bad file is kept beside it as
//   "<name>.corrupt-<epoch-ms>".
// - Writes change the cache at once; persisting runs on the background pool,
//   one write at a time, and writes made while one is in flight are
//   coalesced into the next. Each file write is atomic (temp file, fsync,
//   rename) and creates the file with `mode`.
//
// Thread affinity: as `KeyValueStore`. A pending write or reload holds the
// store, so one that outlives its last owner (a write nobody awaits, started
// just before shutdown) still lands and never touches a freed store.
class FileKeyValueStore final : public KeyValueStore,
                                public std::enable_shared_from_this<FileKeyValueStore> {
 public:
  // Blocking load: call from a background thread or through `openAsync`.
  static std::shared_ptr<FileKeyValueStore> open(std::filesystem::path path, mode_t mode = 0600);
  static QCoro::Task<std::shared_ptr<FileKeyValueStore>> openAsync(std::filesystem::path path,
                                                                   mode_t mode = 0600);

  std::optional<std::string> get(const std::string& key) const override;
  std::vector<std::string> keys() const override;
  QCoro::Task<void> set(std::string key, std::string value) override;
  QCoro::Task<void> remove(std::string key) override;
  QCoro::Task<void> reload() override;

  const std::filesystem::path& path() const { return path_; }

  // Reads `path` as a JSON object of strings; a missing file gives an empty
  // map. A corrupt file is set aside (see above) and gives an empty map.
  static std::map<std::string, std::string> readFile(const std::filesystem::path& path);

 private:
  FileKeyValueStore(std::filesystem::path path, mode_t mode);
  QCoro::Task<void> persistUpTo(uint64_t version);

  const std::filesystem::path path_;
  const mode_t mode_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> values_;  // guarded by mutex_
  // The following are touched on the owning event-loop thread only.
  uint64_t version_ = 0;                 // bumped by every change of the cache
  uint64_t persistedVersion_ = 0;        // the newest version known to be on disk
  std::shared_ptr<AsyncGate> inFlight_;  // open when the running write ended
};

}  // namespace ombrix
