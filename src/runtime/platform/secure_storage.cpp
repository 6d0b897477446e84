/*
 * Picks the backend for secrets at run time. The check blocks, so `probe` runs it on the
 * background pool, then returns either the Secret Service store or the file store.
 */
#include "runtime/platform/secure_storage.h"

#include <QLoggingCategory>

#include "base/async/async.h"
#include "runtime/platform/file_secure_storage.h"
#include "runtime/platform/libsecret_secure_storage.h"

namespace ombrix {

Q_LOGGING_CATEGORY(lcSecureStorage, "ombrix.platform.secure")

QCoro::Task<bool> SecureStorage::containsKey(std::string key) {
  // Reads the value itself, so it can fail in the same ways as `read`. An empty string that is
  // present counts as contained.
  co_return (co_await read(std::move(key))).has_value();
}

QCoro::Task<std::shared_ptr<SecureStorage>> SecureStorage::probe(
    std::filesystem::path supportDirectory) {
  auto choose = [dir = std::move(supportDirectory)]() -> std::shared_ptr<SecureStorage> {
    std::string why;
    if (LibsecretSecureStorage::serviceAnswers(why)) {
      return std::make_shared<LibsecretSecureStorage>();
    }
    // The flag is shared by every probe in the process: later probes repeat the check but not the
    // warning.
    static std::once_flag told;
    std::call_once(told, [&] {
      qCWarning(lcSecureStorage).noquote()
          << QString::fromStdString("[secure-storage] no Secret Service answered (" + why +
                                    "); secrets are kept in a file readable only by this user");
    });
    return std::make_shared<FileSecureStorage>(dir / "secrets.json");
  };
  co_return co_await runInBackground(std::move(choose));
}

}  // namespace ombrix
