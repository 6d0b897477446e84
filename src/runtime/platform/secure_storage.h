#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

namespace ombrix {

// Storage for secrets (tokens, passwords): string values under string keys.
// Values are never logged. Every call may fail with an exception (the keyring
// was locked, the service went away, the disk is full).
//
// Thread affinity: called and awaited on a thread with a Qt event loop;
// blocking work runs on the background pool.
class SecureStorage {
 public:
  virtual ~SecureStorage() = default;

  virtual QCoro::Task<std::optional<std::string>> read(std::string key) = 0;
  virtual QCoro::Task<void> write(std::string key, std::string value) = 0;
  virtual QCoro::Task<void> deleteKey(std::string key) = 0;
  virtual QCoro::Task<bool> containsKey(std::string key);
  virtual QCoro::Task<std::map<std::string, std::string>> readAll() = 0;
  virtual QCoro::Task<void> deleteAll() = 0;

  // Picks the backend once per call: the Secret Service (libsecret) when one
  // answers on the session bus, else a private file (mode 0600) named
  // "secrets.json" in `supportDirectory`; the fallback is logged once.
  static QCoro::Task<std::shared_ptr<SecureStorage>> probe(std::filesystem::path supportDirectory);
};

}  // namespace ombrix
