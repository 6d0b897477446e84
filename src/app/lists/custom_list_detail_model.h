#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/kit/channel_cards_model.h"
#include "app/kit/content_model.h"
#include "app/lists/custom_lists_screen_model.h"
#include "app/lists/list_actions_model.h"
#include "app/lists/list_page_paging.h"
#include "app/lists/list_screen_services.h"
#include "models/custom_list.h"

namespace ombrix {

// "/lists/:listId" (CustomListDetailScreen.qml): one own list's items as a
// poster grid growing page by page, and its actions. The record is the
// list of that id in the lists cell (none before they load): its name is
// the title (else the route's), and reorder and more show only with a
// record that is not read-only; share shows unless read-only. Share uses
// the record's token, else shares the list first; the dialog shows the
// web link (`shareLink`) and its QR code. The grid asks for more pages
// until it holds four rows, and when scrolled within two viewports of its
// end, never after a failed page until Retry.
//
// Thread affinity: the UI thread.
class CustomListDetailModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString listId READ listId WRITE setListId NOTIFY contentChanged)
  Q_PROPERTY(QString routeTitle READ routeTitle WRITE setRouteTitle NOTIFY contentChanged)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool readOnly READ readOnly NOTIFY changed)
  Q_PROPERTY(bool showReorder READ showReorder NOTIFY changed)
  Q_PROPERTY(bool showShare READ showShare NOTIFY changed)
  Q_PROPERTY(bool showMore READ showMore NOTIFY changed)
  Q_PROPERTY(ombrix::lists_view::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
  Q_PROPERTY(bool loadMoreFailed READ loadMoreFailed NOTIFY changed)
  Q_PROPERTY(ombrix::ChannelCardsModel* cards READ cards NOTIFY servicesChanged)
  Q_PROPERTY(ombrix::ListActionsModel* actions READ actions NOTIFY servicesChanged)
  Q_PROPERTY(QString shareLink READ shareLink NOTIFY shareChanged)
  Q_PROPERTY(bool sharing READ sharing NOTIFY shareChanged)
  Q_PROPERTY(bool revoking READ revoking NOTIFY shareChanged)
  Q_PROPERTY(QString shareGlyph READ shareGlyph CONSTANT)
  Q_PROPERTY(QString reorderGlyph READ reorderGlyph CONSTANT)
  Q_PROPERTY(QString moreGlyph READ moreGlyph CONSTANT)
  Q_PROPERTY(QString copyGlyph READ copyGlyph CONSTANT)
  Q_PROPERTY(QString errorGlyph READ errorGlyph CONSTANT)

 public:
  using Kind = lists_view::Kind;

  explicit CustomListDetailModel(QObject* parent = nullptr);
  CustomListDetailModel(ListScreenServices services, std::string listId, QString routeTitle,
                        QObject* parent = nullptr);
  ~CustomListDetailModel() override;
  void componentComplete() override;
  void start();

  QString listId() const { return QString::fromStdString(listId_); }
  void setListId(const QString& id);
  QString routeTitle() const { return routeTitle_; }
  void setRouteTitle(const QString& title);
  QString title() const;
  bool readOnly() const { return record_ && record_->readOnly; }
  bool showReorder() const { return record_ && !record_->readOnly && reorderSupported_; }
  bool showShare() const { return !readOnly(); }
  bool showMore() const { return record_ && !record_->readOnly; }
  Kind kind() const { return paging_.kind; }
  bool hasMore() const { return paging_.hasMore; }
  bool loadMoreFailed() const { return paging_.loadMoreFailed; }
  ChannelCardsModel* cards() const { return cards_.get(); }
  ListActionsModel* actions() const { return actions_.get(); }
  QString shareLink() const { return shareLink_; }
  bool sharing() const { return sharing_; }
  bool revoking() const { return revoking_; }
  static QString shareGlyph();
  static QString reorderGlyph() { return CustomListsScreenModel::reorderGlyph(); }
  static QString moreGlyph();
  static QString copyGlyph();
  static QString errorGlyph();

  // The fill rule, after a frame with `columns` columns.
  Q_INVOKABLE void filled(int columns);
  Q_INVOKABLE void scrolled(qreal contentHeight, qreal contentY, qreal viewportHeight);
  Q_INVOKABLE void loadMore();
  Q_INVOKABLE void retry();
  Q_INVOKABLE void share();
  Q_INVOKABLE void copyLink();
  Q_INVOKABLE void revokeShare();
  // The share dialog closed.
  Q_INVOKABLE void shareClosed() { shareOpen_ = false; }
  Q_INVOKABLE void openMenu();
  Q_INVOKABLE void reorder();

 signals:
  void changed();
  void servicesChanged();
  void shareChanged();
  void shareDialogRequested();
  void shareDialogCloseRequested();
  void reorderRequested(const QString& listId, const QString& title);

 private:
  void show();
  void showShareDialog(const std::string& token);
  void leaveAfterDelete();

  ListScreenServices services_;
  std::string listId_;
  QString routeTitle_;
  std::optional<CustomList> record_;
  bool reorderSupported_ = false;
  ListPagePaging paging_;
  QString shareLink_;
  bool sharing_ = false;
  bool revoking_ = false;
  bool shareOpen_ = false;
  std::unique_ptr<ChannelCardsModel> cards_;
  std::unique_ptr<ListActionsModel> actions_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
