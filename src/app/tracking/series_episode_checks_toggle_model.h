#pragma once

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>

namespace ombrix {

class SnackBarHost;

// The switch "Automatic episode checks" over the stored preference
// "series_episode_checks_enabled" (absent: on). Inert until the stored
// value is read and while a change is saved. Turning it on runs `onEnabled`
// after the save (the settings page starts one freshness run there);
// turning it off only saves. A failed save says "Error" and keeps the
// previous value. Destroying the model during a save changes nothing more.
//
// Thread affinity: the UI thread.
class SeriesEpisodeChecksToggleModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  explicit SeriesEpisodeChecksToggleModel(QObject* parent = nullptr);
  SeriesEpisodeChecksToggleModel(std::function<void()> onEnabled, SnackBarHost* messenger,
                                 QObject* parent = nullptr);
  ~SeriesEpisodeChecksToggleModel() override;

  // Reads the stored value (a model QML makes starts by itself).
  void start();
  void setOnEnabled(std::function<void()> onEnabled) { onEnabled_ = std::move(onEnabled); }

  bool enabled() const { return enabled_; }
  bool busy() const { return busy_; }

  // The row's change; nothing while busy.
  Q_INVOKABLE void setEnabled(bool value);

 signals:
  void changed();
  // After the switch was turned on and saved, beside `onEnabled`.
  void turnedOn();

 protected:
  void classBegin() override {}
  void componentComplete() override { start(); }

 private:
  std::function<void()> onEnabled_;
  SnackBarHost* messenger_ = nullptr;
  bool enabled_ = true;
  bool busy_ = true;
};

}  // namespace ombrix
