/*
 * Runs the actions of the notifications page: navigation goes through a push callback, and a
 * freshness refresh is launched as a detached coroutine whose errors end in the debug log.
 * Services come from the constructor or, when no container was given, from the surrounding content
 * in componentComplete(). The switch model calls back into startFreshnessRun(), which looks the
 * services up at that moment, so they may be filled in after construction.
 */
#include "app/settings/notification_settings_model.h"

#include <QDebug>

#include "app/kit/app_context.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "base/errors/describe_exception.h"
#include "base/logging/log_categories.h"
#include "providers/series_freshness_cells.h"
#include "runtime/logging/log_redaction.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

namespace {

// Takes the callable by value so it lives in this coroutine's frame until the run ends: a
// coroutine lambda keeps its captures in the closure object, which must outlast each suspension.
// Calling it inside the try also catches a throw made before a task exists.
QCoro::Task<void> runReportingFailure(std::function<QCoro::Task<DateTime>()> refresh) {
  try {
    auto running = refresh();
    co_await std::move(running);
  } catch (...) {
    qCDebug(lcSeriesFreshness).noquote()
        << QString::fromStdString("[series-freshness] settings refresh skipped: " +
                                  redactLogText(describeException(std::current_exception())));
  }
}

}  // namespace

NotificationSettingsModel::NotificationSettingsModel(QObject* parent)
    : ContentModel(parent),
      episodeChecks_(
          new SeriesEpisodeChecksToggleModel([this] { startFreshnessRun(); }, nullptr, this)) {}

NotificationSettingsModel::NotificationSettingsModel(NotificationSettingsServices services,
                                                     QObject* parent)
    : NotificationSettingsModel(parent) {
  services_ = std::move(services);
}

NotificationSettingsModel::~NotificationSettingsModel() = default;

void NotificationSettingsModel::open(const QString& location) {
  if (services_.push) services_.push(location.toStdString());
}

void NotificationSettingsModel::componentComplete() {
  if (content() && !services_.container) {
    services_.container = &content()->container();
    Router* router = &content()->appRouter().router();
    services_.push = [router](const std::string& location) { router->push(location); };
  }
  start();
}

void NotificationSettingsModel::start() {
  if (started_) return;
  started_ = true;
  episodeChecks_->start();
}

void NotificationSettingsModel::startFreshnessRun() {
  std::function<QCoro::Task<DateTime>()> refresh = services_.refreshSeriesFreshness;
  // An injected refresh takes precedence over the container; with neither, the call does nothing.
  if (!refresh) {
    state::ProviderContainer* container = services_.container;
    if (!container) return;
    // The run belongs to the container, not to the page: it goes on when
    // the page closes.
    refresh = [handle = state::ContainerHandle::of(*container)]() -> QCoro::Task<DateTime> {
      auto running = refreshSeriesFreshnessIn(handle.get());
      co_return co_await std::move(running);
    };
  }
  detach(runReportingFailure(std::move(refresh)), "series-freshness");
}

}  // namespace ombrix
