/*
 * Shows the version line and counts taps on it, starting a backend request at the sixth and
 * pushing the debug route from the tenth on. The request runs as a detached coroutine that can
 * outlast this object, so the two share the alive_ flag, which the destructor clears. The
 * container and push callback come from the constructor or, failing that, from the content in
 * componentComplete().
 */
#include "app/settings/version_easter_egg.h"

#include <nlohmann/json.hpp>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "core/api/backend_client.h"
#include "providers/api_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/app_info.h"

namespace ombrix {

VersionEasterEgg::VersionEasterEgg(QObject* parent) : ContentModel(parent) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &VersionEasterEgg::changed);
}

VersionEasterEgg::VersionEasterEgg(state::ProviderContainer& container,
                                   std::function<void(const std::string&)> push, QObject* parent)
    : VersionEasterEgg(parent) {
  container_ = &container;
  push_ = std::move(push);
}

VersionEasterEgg::~VersionEasterEgg() { *alive_ = false; }

void VersionEasterEgg::componentComplete() {
  // A container given to the constructor wins over the content's, and its push callback is then
  // kept as well.
  if (!content() || container_) return;
  container_ = &content()->container();
  Router* router = &content()->appRouter().router();
  push_ = [router](const std::string& location) { router->push(location); };
}

QString VersionEasterEgg::text() const {
  return AppLocalizations::instance().version() + QLatin1Char(' ') + AppInfo::version() +
         QStringLiteral(" (") + AppInfo::buildNumber() + QLatin1Char(')');
}

void VersionEasterEgg::tap() {
  ++tapCount_;
  // The count is not reset anywhere, so it equals six once in the object's life.
  if (tapCount_ == 6 && !achievementSent_ && container_) {
    achievementSent_ = true;
    detach(unlock(), "settings");
  }
  // Taps 10, 11, 12 and so on each push the route again.
  if (tapCount_ >= 10 && push_) push_("/debug");
}

QCoro::Task<void> VersionEasterEgg::unlock() {
  // This copy lives in the coroutine frame, so the flag stays readable after the object is gone.
  std::shared_ptr<bool> alive = alive_;
  bool accepted = false;
  // Reading the client is inside the block too, so a failure there also ends in settled instead of
  // escaping from the task.
  try {
    std::shared_ptr<BackendClient> client = container_->read(backendClientProvider);
    auto sending = client->post("/achievements/unlock", nlohmann::json{{"key", "mad_clicker"}});
    co_await std::move(sending);
    accepted = true;
  } catch (...) {
    // A refused unlock shows nothing.
  }
  // After the suspension no member may be touched before this check, and the signal below needs a
  // living object.
  if (!*alive) co_return;
  if (accepted)
    SnackBarHost::instance().show(QStringLiteral("Achievement unlocked! Check Discord."));
  emit settled();
}

}  // namespace ombrix
