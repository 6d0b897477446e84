#pragma once

#include <filesystem>

#include "runtime/platform/file_key_value_store.h"
#include "runtime/platform/secure_storage.h"

namespace ombrix {

// Secrets in a per-user file readable by its owner only (mode 0600), for
// systems where no Secret Service answers. The file is written atomically and
// its mode is set again on every write, so a copy restored with looser
// permissions is tightened at the next change.
class FileSecureStorage final : public SecureStorage {
 public:
  // Blocking load; see FileKeyValueStore for how a corrupt file is handled.
  explicit FileSecureStorage(const std::filesystem::path& path);

  QCoro::Task<std::optional<std::string>> read(std::string key) override;
  QCoro::Task<void> write(std::string key, std::string value) override;
  QCoro::Task<void> deleteKey(std::string key) override;
  QCoro::Task<std::map<std::string, std::string>> readAll() override;
  QCoro::Task<void> deleteAll() override;

  const std::filesystem::path& path() const { return store_->path(); }

 private:
  std::shared_ptr<FileKeyValueStore> store_;
};

}  // namespace ombrix
