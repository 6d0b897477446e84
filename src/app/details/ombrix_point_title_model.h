#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "core/api/backend_client.h"
#include "core/ratings/ombrix_point.h"
#include "core/ratings/ombrix_point_routes.h"
#include "models/profile.h"
#include "runtime/state/container.h"

namespace ombrix {

// The current profile and the client its community requests go through.
struct OmbrixPointSession {
  Profile profile;
  std::shared_ptr<BackendClient> client;

  OmbrixPointRoutes routes() const { return OmbrixPointRoutes(*client, profile.id); }
};

// What the community view and the rating form share: the title they are
// about (its key, TMDB id and type, and its shown title), set from QML or
// given at construction; the state they read and write; the TV flag; and
// the session each request starts from.
//
// Thread affinity: the UI thread.
class OmbrixPointTitleModel : public ContentModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(qint64 tmdbId READ tmdbId WRITE setTmdbId NOTIFY keyChanged)
  Q_PROPERTY(QString type READ type WRITE setType NOTIFY keyChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY keyChanged)
  Q_PROPERTY(bool tv READ tv CONSTANT)

 public:
  struct Services {
    state::ProviderContainer* container = nullptr;
    std::optional<bool> tv;  // none: the platform's TV flag
  };

  qint64 tmdbId() const { return key_.tmdbId; }
  void setTmdbId(qint64 id);
  QString type() const { return QString::fromStdString(key_.type); }
  void setType(const QString& type);
  QString title() const { return title_; }
  void setTitle(const QString& title);
  bool tv() const;

 signals:
  void keyChanged();

 protected:
  explicit OmbrixPointTitleModel(QObject* parent);
  OmbrixPointTitleModel(Services services, OmbrixPointKey key, QString title, QObject* parent);

  // The current profile, then the client.
  static QCoro::Task<OmbrixPointSession> openSession(state::ProviderContainer& container);
  // The session, only while `profileId` is the current profile (a
  // StateError otherwise, also without one).
  static QCoro::Task<OmbrixPointSession> openSessionOf(state::ProviderContainer& container,
                                                       std::optional<std::string> profileId);

  Services services_;
  OmbrixPointKey key_;
  QString title_;
};

}  // namespace ombrix
