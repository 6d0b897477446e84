#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "runtime/l10n/app_locale.h"

namespace ombrix {

// The saved application language (preference "app_locale"); none means
// "follow the device". Never fails: an unreadable preference prints
// "[startup] app language unavailable: …" and gives none.
QCoro::Task<std::optional<AppLocale>> loadAppLocale();

}  // namespace ombrix
