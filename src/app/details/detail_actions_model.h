#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include "app/details/add_to_list_sheet_model.h"
#include "app/details/detail_more_actions_model.h"
#include "models/channel.h"
#include "providers/favorites_cells.h"
#include "runtime/state/container.h"

namespace ombrix {

class ChannelDetailScreenModel;
class ShareSheet;

// Whether `title` is among the favourites: by TMDB id and type (films and
// series with a TMDB id), by its id among the favourite channels, or by its
// source reference among the virtual favourites, in that order.
bool isDetailFavorite(const FavoritesList& favorites, const Channel& title);

// The title page's action buttons beside the play control: the favourite
// heart with its toggle, the add-to-list sheet, and the more-actions sheet.
// The sheets are made here and handed to the view by the request signals;
// the view closes them and the next request replaces them.
//
// Thread affinity: the UI thread.
class DetailActionsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::ChannelDetailScreenModel* page READ page WRITE setPage NOTIFY pageChanged)
  Q_PROPERTY(bool favorite READ favorite NOTIFY favoriteChanged)
  Q_PROPERTY(QString favoriteTooltip READ favoriteTooltip NOTIFY favoriteChanged)
  Q_PROPERTY(ombrix::DetailMoreActionsModel* moreActions READ moreActions NOTIFY sheetsChanged)
  Q_PROPERTY(ombrix::AddToListSheetModel* addToList READ addToList NOTIFY sheetsChanged)

 public:
  explicit DetailActionsModel(QObject* parent = nullptr);
  // Without a page: the favourite of `title` in `container`'s cells, its
  // failures shown through `pageMessage`.
  DetailActionsModel(state::ProviderContainer* container, Channel title,
                     std::function<void(const QString&, std::chrono::milliseconds)> pageMessage,
                     QObject* parent = nullptr);
  ~DetailActionsModel() override;

  ChannelDetailScreenModel* page() const;
  void setPage(ChannelDetailScreenModel* page);
  bool favorite() const { return favorite_; }
  QString favoriteTooltip() const;
  DetailMoreActionsModel* moreActions() const { return moreActions_.get(); }
  AddToListSheetModel* addToList() const { return addToList_.get(); }

  // The share sheet the more-actions sheet uses (the desktop's clipboard
  // form when none is set; tests set their own).
  void setShareSheet(ShareSheet* sheet) { shareSheet_ = sheet; }

  Q_INVOKABLE void toggleFavorite();
  Q_INVOKABLE void openMoreActions();
  Q_INVOKABLE void openAddToList();
  // The view closed a sheet.
  Q_INVOKABLE void sheetClosed();

  QCoro::Task<void> settled();

 signals:
  void pageChanged();
  void favoriteChanged();
  void sheetsChanged();
  void moreActionsRequested();
  void addToListRequested();
  void stepFinished();

 private:
  void onPage();
  void listenToFavorites();
  void readFavorite();
  void showPageMessage(const QString& message, std::chrono::milliseconds duration);
  QCoro::Task<void> sendToggle(Channel title);

  QPointer<ChannelDetailScreenModel> page_;
  state::ProviderContainer* container_ = nullptr;
  std::optional<Channel> title_;
  std::function<void(const QString&, std::chrono::milliseconds)> pageMessage_;
  state::ProviderSubscription favoritesSubscription_;
  bool favorite_ = false;
  std::unique_ptr<DetailMoreActionsModel> moreActions_;
  std::unique_ptr<AddToListSheetModel> addToList_;
  ShareSheet* shareSheet_ = nullptr;
  std::unique_ptr<ShareSheet> ownShareSheet_;
  int running_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
