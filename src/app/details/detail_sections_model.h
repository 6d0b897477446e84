#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "app/kit/channel_cards_model.h"
#include "models/cast_member.h"
#include "models/channel.h"
#include "models/detail_key.h"
#include "models/tmdb_video.h"
#include "runtime/state/container.h"

namespace ombrix {

class ChannelDetailScreenModel;

// Where the title page's related rows lead.
struct DetailSectionsServices {
  state::ProviderContainer* container = nullptr;
  std::function<void(const std::string& route)> navigate;
  // Opens a video link (the desktop's handler); a secondary click first
  // forgets the remembered video application.
  std::function<void(const std::string& url)> launchVideo;
  std::function<void(const std::string& url)> resetAndLaunchVideo;
  // TV: arrow up from a row returns the focus to the hero actions (empty:
  // the model asks its view, `focusUpRequested`).
  std::function<void()> focusUp;
  bool tv = false;
  std::string language = "en";
};

// The route of a similar title: none for "coming_soon_" ids, "/detail/…"
// for a "tmdb:" item with a TMDB id, else "/channel/<id>".
std::optional<std::string> similarTitleRoute(const Channel& item);
// The route of a collection part: "/detail/…" with a TMDB id, else "/channel/<id>".
std::string collectionPartRoute(const Channel& part);

// The rows under a film's or series' page: videos, cast, the collection
// and similar titles, each from its cell (by TMDB key when the page has
// one, else by catalogue id). A row with nothing to show is absent; the
// collection and similar rows show a placeholder while they load, the
// similar row only once the title's versions have loaded. Live channels
// have no rows; titles without a TMDB id have only the similar row.
//
// Videos are maps {name, type, thumbnail}; cast members {name, subtitle,
// director, image}.
//
// Thread affinity: the UI thread.
class DetailSectionsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::ChannelDetailScreenModel* page READ page WRITE setPage NOTIFY pageChanged)
  Q_PROPERTY(QVariantList videos READ videos NOTIFY changed)
  Q_PROPERTY(QVariantList cast READ cast NOTIFY changed)
  Q_PROPERTY(bool collectionShown READ collectionShown NOTIFY changed)
  Q_PROPERTY(bool collectionLoading READ collectionLoading NOTIFY changed)
  Q_PROPERTY(QString collectionTitle READ collectionTitle NOTIFY changed)
  Q_PROPERTY(bool similarShown READ similarShown NOTIFY changed)
  Q_PROPERTY(bool similarLoading READ similarLoading NOTIFY changed)
  Q_PROPERTY(ombrix::ChannelCardsModel* collectionCards READ collectionCards NOTIFY changed)
  Q_PROPERTY(ombrix::ChannelCardsModel* similarCards READ similarCards NOTIFY changed)

 public:
  explicit DetailSectionsModel(QObject* parent = nullptr);
  DetailSectionsModel(DetailSectionsServices services, QObject* parent = nullptr);
  ~DetailSectionsModel() override;

  ChannelDetailScreenModel* page() const;
  void setPage(ChannelDetailScreenModel* page);
  // Shows the rows of a title (the page calls it with its content).
  void setTitle(std::string channelId, std::optional<DetailKey> key, bool live);

  QVariantList videos() const { return videos_; }
  QVariantList cast() const { return cast_; }
  bool collectionShown() const { return collectionCards_ && collectionCards_->count() > 0; }
  bool collectionLoading() const { return collectionLoading_; }
  QString collectionTitle() const { return collectionTitle_; }
  bool similarShown() const { return similarCards_ && similarCards_->count() > 0; }
  bool similarLoading() const { return similarLoading_; }
  ChannelCardsModel* collectionCards() const { return collectionCards_.get(); }
  ChannelCardsModel* similarCards() const { return similarCards_.get(); }

  Q_INVOKABLE void openVideo(int index, bool secondary);
  Q_INVOKABLE void openCastMember(int index);
  // TV: arrow up on a row's card.
  Q_INVOKABLE void focusUp();

 signals:
  void pageChanged();
  void changed();
  // TV: the page returns the focus to its hero actions.
  void focusUpRequested();

 private:
  void wireServices();
  void onPage();
  void read();
  void navigate(const std::string& route);

  DetailSectionsServices services_;
  QPointer<ChannelDetailScreenModel> page_;
  std::string channelId_;
  std::optional<DetailKey> key_;
  bool live_ = false;
  bool titleSet_ = false;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::vector<TmdbVideo> videoItems_;
  std::vector<CastMember> members_;
  QVariantList videos_;
  QVariantList cast_;
  bool collectionLoading_ = false;
  QString collectionTitle_;
  bool similarLoading_ = false;
  bool similarWatched_ = false;
  std::unique_ptr<ChannelCardsModel> collectionCards_;
  std::unique_ptr<ChannelCardsModel> similarCards_;
  // What each row was last given (id, name, image of every item).
  std::vector<std::string> collectionKeys_;
  std::vector<std::string> similarKeys_;
};

}  // namespace ombrix
