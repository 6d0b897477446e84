/*
 * Declares a secret store for tests that can be told to fail and whose contents and read count can
 * be inspected.
 */
#pragma once

#include "runtime/platform/secure_storage.h"

namespace ombrix {

// Secrets kept in memory (tests). `failWith` makes every call throw.
class InMemorySecureStorage final : public SecureStorage {
 public:
  QCoro::Task<std::optional<std::string>> read(std::string key) override;
  QCoro::Task<void> write(std::string key, std::string value) override;
  QCoro::Task<void> deleteKey(std::string key) override;
  QCoro::Task<std::map<std::string, std::string>> readAll() override;
  QCoro::Task<void> deleteAll() override;

  // The text becomes the exception's message; passing nullopt makes calls succeed again.
  void failWith(std::optional<std::string> error) { error_ = std::move(error); }
  // Counts read() calls only, not readAll().
  int readCount() const { return reads_; }
  // Bypasses the configured error, so contents can be checked while calls fail.
  const std::map<std::string, std::string>& values() const { return values_; }

 private:
  void check() const;
  std::map<std::string, std::string> values_;
  std::optional<std::string> error_;
  int reads_ = 0;
};

}  // namespace ombrix
