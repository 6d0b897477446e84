#pragma once

#include "runtime/platform/secure_storage.h"

namespace ombrix {

// Secrets in the desktop's Secret Service (GNOME Keyring, KWallet…) through
// libsecret: items of the schema "com.ombrix.ombrix" in the default
// collection, told apart by the attribute "key". The blocking libsecret calls
// run on the background pool.
class LibsecretSecureStorage final : public SecureStorage {
 public:
  QCoro::Task<std::optional<std::string>> read(std::string key) override;
  QCoro::Task<void> write(std::string key, std::string value) override;
  QCoro::Task<void> deleteKey(std::string key) override;
  QCoro::Task<std::map<std::string, std::string>> readAll() override;
  QCoro::Task<void> deleteAll() override;

  // Blocking: whether a Secret Service answers on the session bus. On false,
  // `why` holds the reason (never a value).
  static bool serviceAnswers(std::string& why);
};

}  // namespace ombrix
