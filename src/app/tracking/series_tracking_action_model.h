#pragma once

#include <cstdint>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "core/series_freshness/series_freshness_records.h"
#include "runtime/state/container.h"

namespace ombrix {

class SnackBarHost;

// What the tracking entry needs beside the cells.
struct SeriesTrackingServices {
  state::ProviderContainer* container = nullptr;
  // Where its messages go; null: the application's messenger.
  SnackBarHost* messenger = nullptr;
};

// The more-actions entry that stops or resumes following a series: shown
// for a series with a TMDB id once its preference loaded, when tracking
// covers the series or the user stopped it. A tap switches the label at
// once and shows progress until the backend answers; a stop then offers
// "Undo" for 4 s, a resume says so for 2 s; a refused change puts the label
// back and says it failed. Destroying the model (the sheet closed) lets a
// request finish without any further change or message.
//
// Thread affinity: the UI thread.
class SeriesTrackingActionModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString itemType READ itemType WRITE setItemType NOTIFY inputChanged)
  Q_PROPERTY(qint64 tmdbId READ tmdbId WRITE setTmdbId NOTIFY inputChanged)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(bool ignored READ ignored NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString label READ label NOTIFY changed)
  Q_PROPERTY(QString glyph READ glyph NOTIFY changed)

 public:
  static constexpr Millis kResumedDuration{2000};

  explicit SeriesTrackingActionModel(QObject* parent = nullptr);
  SeriesTrackingActionModel(SeriesTrackingServices services, QString itemType, qint64 tmdbId,
                            QObject* parent = nullptr);
  ~SeriesTrackingActionModel() override;

  // Listens to the preference (a model QML makes starts by itself).
  void start();

  QString itemType() const { return itemType_; }
  void setItemType(const QString& type);
  qint64 tmdbId() const { return tmdbId_; }
  void setTmdbId(qint64 id);
  bool shown() const;
  // The displayed state: the user's last choice, else the preference's.
  bool ignored() const;
  bool busy() const { return busy_; }
  QString label() const;
  QString glyph() const;

  // The entry's tap: the opposite of the displayed state.
  Q_INVOKABLE void toggle();
  void setIgnored(bool ignored);

 signals:
  void inputChanged();
  void changed();

 protected:
  void componentComplete() override;

 private:
  std::optional<int64_t> seriesId() const;
  void listen();

  SeriesTrackingServices services_;
  QString itemType_;
  qint64 tmdbId_ = 0;
  bool started_ = false;
  std::optional<SeriesTrackingPreference> preference_;
  std::optional<bool> localIgnored_;
  bool busy_ = false;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix
