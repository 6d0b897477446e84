#pragma once

#include <functional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include "app/kit/content_model.h"
#include "app/tracking/series_episode_checks_toggle_model.h"
#include "base/time/date_time.h"
#include "runtime/state/container.h"

namespace ombrix {

struct NotificationSettingsServices {
  state::ProviderContainer* container = nullptr;
  std::function<void(const std::string&)> push;
  // One series-freshness run (default: `refreshSeriesFreshnessIn` on the
  // container).
  std::function<QCoro::Task<DateTime>()> refreshSeriesFreshness;
};

// The notifications page ("/settings/notifications"): the automatic episode
// checks, whose switching on starts one series-freshness run at once without
// waiting for it (a failed run prints "[series-freshness] settings refresh
// skipped: " and the error, and shows nothing), and the links of "My
// activity".
//
// Thread affinity: the UI thread. Must not outlive its container.
class NotificationSettingsModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::SeriesEpisodeChecksToggleModel* episodeChecks READ episodeChecks CONSTANT)

 public:
  explicit NotificationSettingsModel(QObject* parent = nullptr);
  NotificationSettingsModel(NotificationSettingsServices services, QObject* parent = nullptr);
  ~NotificationSettingsModel() override;

  SeriesEpisodeChecksToggleModel* episodeChecks() const { return episodeChecks_; }

  // "/stats" or "/lists".
  Q_INVOKABLE void open(const QString& location);

  // Reads the switch's stored value (a model QML makes starts by itself).
  void start();
  void componentComplete() override;

 private:
  void startFreshnessRun();

  NotificationSettingsServices services_;
  SeriesEpisodeChecksToggleModel* episodeChecks_ = nullptr;
  bool started_ = false;
};

}  // namespace ombrix
