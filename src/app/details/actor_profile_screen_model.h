#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/kit/channel_cards_model.h"
#include "app/kit/content_model.h"
#include "models/actor_profile.h"
#include "runtime/state/container.h"

namespace ombrix {

// Namespace for the person page's view enum (QML: `ActorProfileView.Kind`).
namespace actor_profile_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(ActorProfileView)
enum class Kind { loading, failed, content };
Q_ENUM_NS(Kind)
}  // namespace actor_profile_view

// What the person page needs beside the cells.
struct ActorProfileServices {
  state::ProviderContainer* container = nullptr;
  Clock* clock = nullptr;  // null: the system clock
  // Opens a title's page (a route such as "/channel/<id>").
  std::function<void(const std::string& route)> open;
  // Leaves the page (back, else home).
  std::function<void()> leave;
  // The language of the page's texts; empty: the locale's.
  std::string language;
};

// "/actor/:personId": one person's facts and the titles of theirs the
// profile can open, films and series in a grid each (`movies`, `series`),
// from `actorProfileProvider` of (person, language). Loading and a failure
// (with a retry) keep the app bar; a person without a film or series shows
// the no-filmography text. The picture asks the 780-pixel size of the
// person's artwork.
//
// Thread affinity: the UI thread.
class ActorProfileScreenModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int personId READ personId WRITE setPersonId NOTIFY contentChanged)
  Q_PROPERTY(ombrix::actor_profile_view::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString pictureUrl READ pictureUrl NOTIFY changed)
  Q_PROPERTY(QStringList facts READ facts NOTIFY changed)
  Q_PROPERTY(bool hasMovies READ hasMovies NOTIFY changed)
  Q_PROPERTY(bool hasSeries READ hasSeries NOTIFY changed)
  Q_PROPERTY(bool noFilmography READ noFilmography NOTIFY changed)
  Q_PROPERTY(ombrix::ChannelCardsModel* movies READ movies NOTIFY cardsChanged)
  Q_PROPERTY(ombrix::ChannelCardsModel* series READ series NOTIFY cardsChanged)

 public:
  using Kind = actor_profile_view::Kind;
  explicit ActorProfileScreenModel(QObject* parent = nullptr);
  ActorProfileScreenModel(ActorProfileServices services, int personId, QObject* parent = nullptr);
  ~ActorProfileScreenModel() override;

  int personId() const { return personId_; }
  void setPersonId(int id);
  Kind kind() const { return kind_; }
  QString name() const;
  QString pictureUrl() const;
  QStringList facts() const;
  bool hasMovies() const { return movies_ && movies_->count() > 0; }
  bool hasSeries() const { return series_ && series_->count() > 0; }
  bool noFilmography() const { return kind_ == Kind::content && !hasMovies() && !hasSeries(); }
  ChannelCardsModel* movies() const { return movies_.get(); }
  ChannelCardsModel* series() const { return series_.get(); }

  // Loads the page (a model QML makes starts by itself).
  void start();
  // The error state's retry: loads the person again.
  Q_INVOKABLE void retry();
  // Back, Escape and the back buttons.
  Q_INVOKABLE void leave() {
    if (services_.leave) services_.leave();
  }

  // "/w185/" of a picture address as "/w780/".
  static std::string largePictureUrl(const std::string& url);

 signals:
  void changed();
  void cardsChanged();

 protected:
  void componentComplete() override;

 private:
  ActorProfileParams key() const;
  void subscribe();
  void show(const ActorProfile& profile);
  std::unique_ptr<ChannelCardsModel> makeCards(std::vector<Channel> items);

  ActorProfileServices services_;
  int personId_ = 0;
  Kind kind_ = Kind::loading;
  std::optional<ActorProfile> profile_;
  std::unique_ptr<ChannelCardsModel> movies_;
  std::unique_ptr<ChannelCardsModel> series_;
  state::ProviderSubscription subscription_;
};

}  // namespace ombrix
