#pragma once

#include <memory>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/kit/channel_cards_model.h"
#include "app/kit/content_model.h"
#include "app/lists/custom_lists_screen_model.h"
#include "app/lists/list_page_paging.h"
#include "app/lists/list_screen_services.h"

namespace ombrix {

// "/subscriptions/:sourceListId" (SubscriptionDetailScreen.qml): a followed
// list's available entries as poster cards, then the heading with the
// count and one struck-through row ({title}) per unavailable entry. An
// entry marked available but carrying no channel counts as unavailable
// and stays out of the zapping list. More pages are read until four rows
// are held and when scrolled near the end. Unfollowing asks first; a
// success leaves, a failure shows its humanized message.
//
// Thread affinity: the UI thread.
class SubscriptionDetailModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString sourceListId READ sourceListId WRITE setSourceListId NOTIFY contentChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY contentChanged)
  Q_PROPERTY(ombrix::lists_view::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(bool hasAvailable READ hasAvailable NOTIFY changed)
  Q_PROPERTY(QVariantList unavailable READ unavailable NOTIFY changed)
  Q_PROPERTY(QString unavailableHeading READ unavailableHeading NOTIFY changed)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
  Q_PROPERTY(bool loadMoreFailed READ loadMoreFailed NOTIFY changed)
  Q_PROPERTY(QString confirmText READ confirmText NOTIFY contentChanged)
  Q_PROPERTY(bool unsubscribing READ unsubscribing NOTIFY changed)
  Q_PROPERTY(ombrix::ChannelCardsModel* cards READ cards NOTIFY servicesChanged)

 public:
  using Kind = lists_view::Kind;

  explicit SubscriptionDetailModel(QObject* parent = nullptr);
  SubscriptionDetailModel(ListScreenServices services, std::string sourceListId, QString title,
                          QObject* parent = nullptr);
  ~SubscriptionDetailModel() override;
  void componentComplete() override;
  void start();

  QString sourceListId() const { return QString::fromStdString(sourceListId_); }
  void setSourceListId(const QString& id);
  QString title() const { return title_.isEmpty() ? QStringLiteral("List") : title_; }
  void setTitle(const QString& title);
  Kind kind() const { return paging_.kind; }
  bool hasAvailable() const { return cards_ && cards_->count() > 0; }
  QVariantList unavailable() const { return unavailable_; }
  QString unavailableHeading() const;
  bool hasMore() const { return paging_.hasMore; }
  bool loadMoreFailed() const { return paging_.loadMoreFailed; }
  QString confirmText() const;
  bool unsubscribing() const { return unsubscribing_; }
  ChannelCardsModel* cards() const { return cards_.get(); }

  Q_INVOKABLE void filled(int columns);
  Q_INVOKABLE void scrolled(qreal contentHeight, qreal contentY, qreal viewportHeight);
  Q_INVOKABLE void loadMore();
  Q_INVOKABLE void retry();
  // The confirmation answered yes.
  Q_INVOKABLE void unsubscribe();

 signals:
  void changed();
  void servicesChanged();

 private:
  void show();

  ListScreenServices services_;
  std::string sourceListId_;
  QString title_;
  QVariantList unavailable_;
  ListPagePaging paging_;
  bool unsubscribing_ = false;
  std::unique_ptr<ChannelCardsModel> cards_;
  state::ProviderSubscription subscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
