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

#include "app/kit/live_channel_tiles_model.h"
#include "app/live/live_epg_grid_model.h"
#include "app/live/live_tab_rules.h"
#include "models/category_with_channels.h"
#include "models/channel.h"
#include "runtime/state/container.h"

namespace ombrix {

class LiveTabModel;

// What the feeds of the live tab use besides the cells.
struct LiveTabFeedServices {
  state::ProviderContainer* container = nullptr;
  bool tv = false;
  // Opens a channel from the feed shown in `view`: the channel, the feed's
  // channels as the zapping list, its title and the feed's category id.
  std::function<void(QObject* view, Channel channel, std::vector<Channel> channels,
                     std::string title, std::optional<std::string> categoryId)>
      openChannel;
  // Shows a failure to the user; empty: the snack bar.
  std::function<void(const QString& message)> showError;
  // The tiles' quick actions; empty: the live channel quick actions.
  std::function<void(const Channel& channel)> quickActions;
};

// The channel feed of one entry of the live tab: a category (its single
// page, the merged page of its members, or an add-on category's own
// channels) or the favourites (with their reorder), as tiles in a list or a
// grid (grid cards; in the phone layout programme cards sized by their
// extent). The tiles follow the guide's previews of the programmes on air. The list is empty: the
// waiting card while an active source syncs, else the empty state. It follows the tab's display
// mode, layout and reorder flag.
//
// Thread affinity: the UI thread.
class LiveTabFeedModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the live tab")
  Q_PROPERTY(Status status READ status NOTIFY changed)
  Q_PROPERTY(Kind kind READ kind CONSTANT)
  Q_PROPERTY(QString entryId READ entryId CONSTANT)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
  Q_PROPERTY(ombrix::LiveChannelTilesModel* tiles READ tiles NOTIFY tilesChanged)
  Q_PROPERTY(bool grid READ grid NOTIFY tilesChanged)
  // The guide grid of the feed's channels in guide mode; null otherwise.
  Q_PROPERTY(ombrix::LiveEpgGridModel* guide READ guide NOTIFY guideChanged)
  Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY columnsChanged)
  Q_PROPERTY(int columns READ columns NOTIFY columnsChanged)
  Q_PROPERTY(qreal cellHeight READ cellHeight NOTIFY tilesChanged)
  // Some channel's programme on air (its guide preview first) has artwork:
  // the tiles show it larger (never in the phone list).
  Q_PROPERTY(bool largeMedia READ largeMedia NOTIFY tilesChanged)
  Q_PROPERTY(bool waitingContent READ waitingContent NOTIFY changed)
  Q_PROPERTY(bool waitingLive READ waitingLive NOTIFY changed)
  Q_PROPERTY(QString waitingTitle READ waitingTitle NOTIFY changed)
  Q_PROPERTY(QString waitingBody READ waitingBody NOTIFY changed)
  Q_PROPERTY(QStringList waitingPills READ waitingPills NOTIFY changed)
  Q_PROPERTY(bool reordering READ reordering NOTIFY reorderChanged)
  // One map {channelId, title, logoUrl} per row of the reorder list.
  Q_PROPERTY(QVariantList reorderRows READ reorderRows NOTIFY reorderChanged)

 public:
  enum class Status { loading, failed, waiting, empty, ready };
  Q_ENUM(Status)
  enum class Kind { home, favorites, category };
  Q_ENUM(Kind)

  LiveTabFeedModel(LiveTabFeedServices services, std::string entryId,
                   std::optional<CategoryWithChannels> category, LiveTabModel* tab,
                   QObject* parent = nullptr);
  ~LiveTabFeedModel() override;

  Status status() const { return status_; }
  Kind kind() const { return kind_; }
  QString entryId() const { return QString::fromStdString(entryId_); }
  bool hasMore() const { return hasMore_; }
  LiveChannelTilesModel* tiles() const { return tiles_; }
  bool grid() const {
    return layout_ == LiveChannelTilesModel::Layout::Compact ||
           layout_ == LiveChannelTilesModel::Layout::ProgrammeCompact;
  }
  bool largeMedia() const { return largeMedia_; }
  LiveEpgGridModel* guide() const { return guide_; }
  qreal width() const { return width_; }
  void setWidth(qreal width);
  int columns() const;
  qreal cellHeight() const;
  bool waitingContent() const { return waiting_.content; }
  bool waitingLive() const { return waiting_.live; }
  QString waitingTitle() const;
  QString waitingBody() const;
  QStringList waitingPills() const;
  bool reordering() const { return working_.has_value(); }
  QVariantList reorderRows() const;
  const LiveCategoryFeedSource& source() const { return source_; }
  const std::vector<Channel>& channels() const { return channels_; }
  const std::optional<std::vector<Channel>>& workingOrder() const { return working_; }

  // A scroll position: asks for the next page when less than twice the
  // viewport remains below it.
  Q_INVOKABLE void scrolled(double remaining, double viewport);
  Q_INVOKABLE void loadMore();
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void retry();
  // Opens the channel of a tile.
  Q_INVOKABLE void open(int row);
  // A drop in the reorder list: the row at `from` ends at `to`.
  Q_INVOKABLE void moveReorderRow(int from, int to);
  // Sends the working order (the reorder mode ended); completes when sent.
  QCoro::Task<void> saveOrder();

 signals:
  void changed();
  void tilesChanged();
  void guideChanged();
  void columnsChanged();
  void reorderChanged();
  // The tile of `row` opens (a click or a key): the view makes it its
  // current tile, which keeps the focus and the place when the page shows
  // again.
  void opening(int row);

 private:
  void followCategory();
  void followFavorites();
  void showChannels(std::vector<Channel> channels, bool hasMore);
  void setStatus(Status status);
  void rebuildTiles();
  void updateArtwork();
  // Makes or drops the guide grid as the tab's display mode asks.
  void followGuideMode();
  LiveChannelTilesModel::Layout wantedLayout() const;
  void tabReorderingChanged();
  void tabSelectionChanged();
  bool phoneLayout() const;
  bool gridMode() const;

  LiveTabFeedServices services_;
  std::string entryId_;
  std::optional<CategoryWithChannels> category_;
  QPointer<LiveTabModel> tab_;
  Kind kind_;
  LiveCategoryFeedSource source_;
  Status status_ = Status::loading;
  bool hasMore_ = false;
  std::vector<Channel> channels_;
  LiveSyncWaiting waiting_;
  LiveChannelTilesModel* tiles_ = nullptr;  // child
  LiveEpgGridModel* guide_ = nullptr;       // child, in guide mode
  LiveChannelTilesModel::Layout layout_ = LiveChannelTilesModel::Layout::Row;
  state::ProviderSubscription previewSub_;
  bool largeMedia_ = false;
  qreal width_ = 0;
  bool favoritesFailed_ = false;
  std::optional<std::vector<Channel>> working_;
  state::ProviderSubscription pageSub_;
  state::ProviderSubscription listSub_;
  state::ProviderSubscription sourcesSub_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
