#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include "app/kit/live_channel_tiles_model.h"
#include "core/epg/live_epg_hydrator.h"
#include "core/live/live_display_mode.h"

namespace ombrix {

// The channels of the TV guide's selection in list or grid mode: the tiles
// (their programme layout), their columns from the width, the remote's
// moves between tiles, the way back to the sidebar at the start edge, and
// the requests for more channels (down in the last row; a scroll that ends
// near the end). The entry channel's tile is the guide's entry node.
//
// Thread affinity: the UI thread.
class TvLiveChannelsPanelModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the TV guide")
  Q_PROPERTY(ombrix::LiveChannelTilesModel* tiles READ tiles CONSTANT)
  Q_PROPERTY(bool grid READ grid NOTIFY layoutChanged)
  Q_PROPERTY(int columns READ columns NOTIFY layoutChanged)
  Q_PROPERTY(double cellHeight READ cellHeight NOTIFY layoutChanged)
  Q_PROPERTY(double startInset READ startInset NOTIFY layoutChanged)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY channelsChanged)
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY layoutChanged)
  Q_PROPERTY(QQuickItem* entryNode READ entryNode NOTIFY entryNodeChanged)

 public:
  // The insets around the tiles: top, end, bottom, and start in the grid.
  static constexpr double kTopInset = 8;
  static constexpr double kEndInset = 24;
  static constexpr double kBottomInset = 48;
  static constexpr double kGridStartInset = 12;
  // A scroll ending closer than this to the end asks for more.
  static constexpr double kLoadMoreDistance = 300;
  static constexpr double kListRowHeight = 96;

  struct Services {
    std::function<void(const Channel&)> onFocusChannel;
    std::function<void()> onReturnToSidebar;
    // Empty: nothing more is ever asked for.
    std::function<void()> onLoadMore;
    std::function<void(const Channel&)> onOpenChannel;
    // The tile's quick actions; empty: the live channel quick actions.
    std::function<void(const Channel&)> quickActions;
    Clock* clock = nullptr;
    EpgPreviewNotifier* guidePreviews = nullptr;
    // The guide refreshes the tiles follow; none: no placeholder bars.
    state::ProviderContainer* container = nullptr;
    std::string languageCode = "en";
  };

  explicit TvLiveChannelsPanelModel(Services services, QObject* parent = nullptr);
  ~TvLiveChannelsPanelModel() override;

  // A new list (another object) rebuilds the index; the same one only
  // updates the paging flag.
  void setChannels(std::shared_ptr<const std::vector<ChannelRef>> channels, bool hasMore);
  void setDisplayMode(LiveDisplayMode mode);
  void setLiveCategoryId(std::optional<std::string> id);

  LiveChannelTilesModel* tiles() const { return tiles_; }
  bool grid() const { return mode_ == LiveDisplayMode::grid; }
  int columns() const { return columnsFor(width_, grid()); }
  double cellHeight() const;
  double startInset() const { return grid() ? kGridStartInset : 0; }
  bool hasMore() const { return hasMore_; }
  double width() const { return width_; }
  void setWidth(double width);
  QQuickItem* entryNode() const;
  const std::optional<std::string>& entryChannelId() const { return entryChannelId_; }
  int count() const { return channels_ ? static_cast<int>(channels_->size()) : 0; }

  // (W − 36) / 200 rounded half away from zero, within 1 to 4, in the
  // grid; 1 otherwise.
  static int columnsFor(double width, bool grid);
  // The index `i` moves to, or none (no move): left and right stay in the
  // row of `i` (right stops at the last card); up and down move one row, down
  // onto the last card when the row below is shorter, and neither leaves the
  // first or the last row.
  std::optional<int> horizontalTarget(int i, bool forward) const;
  std::optional<int> verticalTarget(int i, bool down) const;

  void horizontalMove(int i, bool forward);
  void verticalMove(int i, bool down);
  // The list or grid stopped scrolling at `position` of `maxExtent`.
  Q_INVOKABLE void scrollEnded(double maxExtent, double position);
  // The tile item of the channel at `index` (made or going away).
  Q_INVOKABLE void registerNode(int index, QQuickItem* node);
  Q_INVOKABLE void unregisterNode(int index, QQuickItem* node);
  // The index of a channel id (-1 when not listed).
  Q_INVOKABLE int indexOf(const QString& channelId) const;

 signals:
  void layoutChanged();
  void channelsChanged();
  void entryNodeChanged();
  // The view should show the tile at `index` (aligned at the end when
  // `forward`), so that it can take focus.
  void revealRequested(int index, bool forward);

 private:
  void focusChannel(int index, bool forward);
  QQuickItem* nodeFor(const std::string& id) const;
  bool hasArtwork() const;

  Services services_;
  LiveChannelTilesModel* tiles_;  // child
  std::shared_ptr<const std::vector<ChannelRef>> channels_;
  std::unordered_map<std::string, int> indices_;
  std::map<std::string, QPointer<QQuickItem>> nodes_;
  std::optional<std::string> entryChannelId_;
  bool hasMore_ = false;
  LiveDisplayMode mode_ = LiveDisplayMode::list;
  double width_ = 0;
  int previewListener_ = -1;
};

}  // namespace ombrix
