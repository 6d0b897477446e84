#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

namespace ombrix {

// One collapsible card of the outside-services page: the service's name, its
// status line (with the attention mark), the header's two colours and
// whether it is expanded. A tracker card carries an identity made of the
// service and the current profile: a new identity collapses the card and
// its section starts anew.
//
// Thread affinity: the UI thread.
class ExternalServiceCard : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the outside-services page")
  Q_PROPERTY(Service service READ service CONSTANT)
  Q_PROPERTY(QString targetId READ targetId CONSTANT)
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QColor startColor READ startColor CONSTANT)
  Q_PROPERTY(QColor endColor READ endColor CONSTANT)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(bool needsAttention READ needsAttention NOTIFY changed)
  Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
  Q_PROPERTY(QString identity READ identity NOTIFY identityChanged)

 public:
  enum class Service { trakt, simkl, seenr, tmdb, subtitles };
  Q_ENUM(Service)

  explicit ExternalServiceCard(Service service, QObject* parent = nullptr);

  Service service() const { return service_; }
  QString targetId() const;
  QString name() const;
  QColor startColor() const;
  QColor endColor() const;
  QString statusText() const { return statusText_; }
  bool needsAttention() const { return needsAttention_; }
  bool expanded() const { return expanded_; }
  // "trakt-<profile id>" and the like for the trackers, empty otherwise.
  QString identity() const { return identity_; }
  bool isTracker() const {
    return service_ == Service::trakt || service_ == Service::simkl || service_ == Service::seenr;
  }

  void setStatus(const QString& text, bool needsAttention);
  // A tracker card follows the current profile: another profile replaces
  // the card's state (collapsed).
  void setProfileId(const QString& profileId);

  Q_INVOKABLE void toggle();

 signals:
  void changed();
  void identityChanged();

 private:
  Service service_;
  QString statusText_;
  bool needsAttention_ = false;
  bool expanded_ = false;
  QString identity_;
};

// The layout rules the services' views share (QML: `ServiceLayout`).
class ServiceLayout : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  // Whether decorative icons (the header's faint service icon, the rows'
  // trailing icons) are shown at the text scale `textScale`: large text
  // (1.4 and more) leaves them out.
  Q_INVOKABLE static bool showsIconsAt(qreal textScale) { return textScale < 1.4; }
};

}  // namespace ombrix
