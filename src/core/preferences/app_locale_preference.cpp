#include "core/preferences/app_locale_preference.h"

#include <QDebug>

#include "base/logging/log_categories.h"
#include "core/preferences/token_storage.h"
#include "runtime/l10n/app_locale_resolution.h"

namespace ombrix {

QCoro::Task<std::optional<AppLocale>> loadAppLocale() {
  try {
    const std::optional<std::string> stored = co_await TokenStorage::getAppLocale();
    if (!stored) co_return std::nullopt;
    co_return supportedLocaleForTag(*stored);
  } catch (const std::exception& e) {
    qCWarning(lcStartup).noquote() << "[startup] app language unavailable:" << e.what();
    co_return std::nullopt;
  }
}

}  // namespace ombrix
