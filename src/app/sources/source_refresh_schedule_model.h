#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "app/sources/source_refresh_schedule_rules.h"
#include "core/sources/source.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;
class SharedCompletion;

struct SourceRefreshScheduleServices {
  state::ProviderContainer* container = nullptr;  // outlives the screen
  // Replaces the toast shown now with `message` for 4 s.
  std::function<void(const QString&)> showToast;
};

// "/settings/sources/:sourceId/refresh-schedule": the source's automatic
// refresh (on or off, and how often per content type, or at every app
// start) and this device's background-sync switch for it. Every change is
// shown at once, saved alone, and put back when the backend refuses it.
//
// Thread affinity: the UI thread.
class SourceRefreshScheduleModel : public SourceContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::SourceRefreshScheduleModel::View view READ view NOTIFY changed)
  Q_PROPERTY(bool scheduleOn READ scheduleOn NOTIFY changed)
  Q_PROPERTY(bool xtream READ xtream NOTIFY changed)
  // {kind, label, subtitle, value, busy} per frequency row.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool backgroundSync READ backgroundSync NOTIFY changed)
  // The frequency dialog: {days, label, checked} rows, empty when closed.
  Q_PROPERTY(QVariantList choiceRows READ choiceRows NOTIFY dialogChanged)
  // The custom frequency dialog.
  Q_PROPERTY(bool customOpen READ customOpen NOTIFY dialogChanged)
  Q_PROPERTY(QString customPrefill READ customPrefill NOTIFY dialogChanged)
  Q_PROPERTY(QString customError READ customError NOTIFY dialogChanged)

 public:
  // The source is loading, failed to load, or shown.
  enum class View { Loading, Error, Content };
  Q_ENUM(View)

  explicit SourceRefreshScheduleModel(QObject* parent = nullptr);
  SourceRefreshScheduleModel(SourceRefreshScheduleServices services, QString sourceId,
                             QObject* parent = nullptr);
  ~SourceRefreshScheduleModel() override;

  View view() const;
  bool scheduleOn() const { return copy_ && hasRefreshSchedule(*copy_); }
  bool xtream() const { return copy_ && copy_->isXtream(); }
  QVariantList rows() const;
  bool saving() const { return saving_; }
  bool busy() const { return saving_ || !inFlight_.empty(); }
  bool backgroundSync() const { return backgroundSync_; }
  QVariantList choiceRows() const;
  bool customOpen() const { return customOpen_; }
  QString customPrefill() const { return customPrefill_; }
  QString customError() const { return customError_; }
  const std::optional<Source>& workingCopy() const { return copy_; }

  // The schedule switch.
  Q_INVOKABLE void setEnabled(bool enabled);
  QCoro::Task<void> switchSchedule(bool enabled);
  // A frequency row ("catalogue", "live", "movie", "series").
  Q_INVOKABLE void changeFrequency(const QString& kind);
  QCoro::Task<void> changeKind(RefreshKind kind);
  // The background-sync switch.
  Q_INVOKABLE void setBackgroundSync(bool enabled);
  QCoro::Task<void> storeBackgroundSync(bool enabled);
  // The frequency dialog's choice (-1: "Other…"), or its dismissal.
  Q_INVOKABLE void pickFrequency(int days);
  Q_INVOKABLE void dismissFrequency();
  // The custom dialog's Save with the typed text (refused out of range), or Cancel.
  Q_INVOKABLE void saveCustom(const QString& text);
  Q_INVOKABLE void cancelCustom();

  // Starts the screen without a scene (tests).
  void start();

  void componentComplete() override;

 signals:
  void changed();
  void dialogChanged();

 private:
  QCoro::Task<std::optional<int64_t>> pick(int64_t current);
  QCoro::Task<std::optional<int64_t>> pickCustom(int64_t current);
  QCoro::Task<std::shared_ptr<SourceActions>> actions();
  QCoro::Task<void> loadBackgroundSync();
  void onSources();
  void showSaveError();

  SourceRefreshScheduleServices services_;
  bool started_ = false;
  bool failed_ = false;
  std::optional<Source> copy_;
  bool saving_ = false;
  bool backgroundSync_ = false;
  bool savingBackgroundSync_ = false;
  std::set<RefreshKind> inFlight_;
  std::optional<int64_t> choiceCurrent_;
  bool customOpen_ = false;
  QString customPrefill_;
  QString customError_;
  std::shared_ptr<SharedCompletion> dialogDone_;
  std::shared_ptr<std::optional<int64_t>> dialogAnswer_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
