#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "core/ratings/ombrix_point.h"
#include "runtime/state/container.h"

namespace ombrix {

// The community entry of a title page: shown only while the summary cell
// has a value (a refresh keeps it); the average with one fraction digit
// when the backend allows it ("show_average_on_detail"). Its width is that
// of "5.0" in the application's locale, so it never changes.
//
// Thread affinity: the UI thread.
class OmbrixPointEntryModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qint64 tmdbId READ tmdbId WRITE setTmdbId NOTIFY keyChanged)
  Q_PROPERTY(QString type READ type WRITE setType NOTIFY keyChanged)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString averageText READ averageText NOTIFY changed)
  Q_PROPERTY(QString widthText READ widthText CONSTANT)

 public:
  explicit OmbrixPointEntryModel(QObject* parent = nullptr);
  OmbrixPointEntryModel(state::ProviderContainer* container, OmbrixPointKey key,
                        QObject* parent = nullptr);
  ~OmbrixPointEntryModel() override;

  qint64 tmdbId() const { return key_.tmdbId; }
  void setTmdbId(qint64 id);
  QString type() const { return QString::fromStdString(key_.type); }
  void setType(const QString& type);
  bool shown() const { return summary_.has_value(); }
  QString averageText() const;
  static QString widthText();

  void start();

 signals:
  void keyChanged();
  void changed();

 protected:
  void componentComplete() override;

 private:
  state::ProviderContainer* container_ = nullptr;
  OmbrixPointKey key_;
  std::optional<OmbrixPointSummary> summary_;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix
