/*
 * Presents one channel list as a single column or a grid and moves the remote's focus through it.
 * setChannels rebuilds the id lookup, and the view's items register under the channel id, so an
 * item is still found when its channel changes position. Key moves arrive through the tile
 * callbacks, are turned into a target index from the column count, and end in focusChannel. At the
 * left edge and in the last row they go to the host instead, as a return to the sidebar or a
 * request for more channels.
 */
#include "app/live/tv_live_channels_panel_model.h"

#include <algorithm>
#include <cmath>

#include "runtime/focus/focus_traversal.h"
#include "runtime/focus/focus_utilities.h"

namespace ombrix {

TvLiveChannelsPanelModel::TvLiveChannelsPanelModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  LiveChannelTilesModel::Services tiles;
  tiles.clock = services_.clock;
  tiles.guidePreviews = services_.guidePreviews;
  tiles.languageCode = services_.languageCode;
  tiles.quickActions = services_.quickActions;
  tiles.activate = [this](int, const Channel& channel) {
    if (services_.onOpenChannel) services_.onOpenChannel(channel);
  };
  tiles.focused = [this](int row) {
    // A row can be reported when the list is null or shorter, so it is checked before indexing.
    if (!channels_ || row < 0 || row >= count()) return;
    if (services_.onFocusChannel) services_.onFocusChannel(*(*channels_)[static_cast<size_t>(row)]);
  };
  tiles.horizontalMove = [this](int row, bool next) { horizontalMove(row, next); };
  tiles.verticalMove = [this](int row, bool down) { verticalMove(row, down); };
  tiles_ =
      new LiveChannelTilesModel(LiveChannelTilesModel::Layout::Programme, std::move(tiles), this);
  if (services_.container) tiles_->followGuide(*services_.container);
  if (services_.guidePreviews) {
    // Only the grid's tile height follows the previews (their artwork).
    previewListener_ = services_.guidePreviews->addListener([this] {
      if (grid()) emit layoutChanged();
    });
  }
}

TvLiveChannelsPanelModel::~TvLiveChannelsPanelModel() {
  // The listener captures this and has to go before the model does; guidePreviews must therefore
  // outlive the model.
  if (services_.guidePreviews) services_.guidePreviews->removeListener(previewListener_);
}

void TvLiveChannelsPanelModel::setChannels(std::shared_ptr<const std::vector<ChannelRef>> channels,
                                           bool hasMore) {
  const bool moreChanged = hasMore != hasMore_;
  hasMore_ = hasMore;
  // Identity decides, not content: the same list object with a new hasMore emits the signal but
  // leaves the tiles, nodes and entry channel alone.
  if (channels == channels_) {
    if (moreChanged) emit channelsChanged();
    return;
  }
  channels_ = std::move(channels);
  indices_.clear();
  std::vector<Channel> shown;
  if (channels_) {
    shown.reserve(channels_->size());
    for (size_t i = 0; i < channels_->size(); ++i) {
      const ChannelRef& c = (*channels_)[i];
      // emplace keeps the first position when an id occurs twice, so indexOf returns the earlier
      // one.
      indices_.emplace(c->id, static_cast<int>(i));
      shown.push_back(*c);
    }
  }
  const std::optional<std::string> entryBefore = entryChannelId_;
  // The entry channel survives a list change while its id is still listed; otherwise the first
  // channel takes over, or none for an empty list.
  if (!entryChannelId_ || !indices_.contains(*entryChannelId_)) {
    entryChannelId_ = count() > 0 ? std::optional((*channels_)[0]->id) : std::nullopt;
  }
  // Relies on indices_ already describing the new list; items of channels that left are forgotten.
  std::erase_if(nodes_, [this](const auto& entry) { return !indices_.contains(entry.first); });
  tiles_->updateChannels(std::move(shown));
  emit channelsChanged();
  if (entryBefore != entryChannelId_) emit entryNodeChanged();
}

void TvLiveChannelsPanelModel::setDisplayMode(LiveDisplayMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  emit layoutChanged();
}

void TvLiveChannelsPanelModel::setLiveCategoryId(std::optional<std::string> id) {
  tiles_->setLiveCategoryId(std::move(id));
}

void TvLiveChannelsPanelModel::setWidth(double width) {
  if (width == width_) return;
  width_ = width;
  emit layoutChanged();
}

int TvLiveChannelsPanelModel::columnsFor(double width, bool grid) {
  if (!grid) return 1;
  // Width 500 gives 2.32, so 2 columns; width 1000 gives 4.82, rounded to 5 and clamped to 4;
  // width 100 rounds to 0 and becomes 1.
  const double raw = std::round((width - 36) / 200);
  return static_cast<int>(std::clamp(raw, 1.0, 4.0));
}

bool TvLiveChannelsPanelModel::hasArtwork() const {
  if (!grid() || !channels_ || !services_.guidePreviews || !services_.guidePreviews->state())
    return false;
  const DateTime now = (services_.clock ? *services_.clock : Clock::system()).now();
  return hasCurrentProgrammeArtwork(*channels_, *services_.guidePreviews->state(), now);
}

double TvLiveChannelsPanelModel::cellHeight() const {
  if (!grid()) return kListRowHeight;
  // Takes off the same 36 as columnsFor, so a width of 836 with 4 columns gives cells 200 wide.
  const double cellWidth = (width_ - 36) / std::max(1, columns());
  return LiveChannelTilesModel::programmeGridExtent(hasArtwork(), 1, cellWidth);
}

QQuickItem* TvLiveChannelsPanelModel::nodeFor(const std::string& id) const {
  const auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : it->second.data();
}

QQuickItem* TvLiveChannelsPanelModel::entryNode() const {
  return entryChannelId_ ? nodeFor(*entryChannelId_) : nullptr;
}

void TvLiveChannelsPanelModel::registerNode(int index, QQuickItem* node) {
  if (!channels_ || index < 0 || index >= count()) return;
  const std::string& id = (*channels_)[static_cast<size_t>(index)]->id;
  nodes_[id] = node;
  if (entryChannelId_ == id) emit entryNodeChanged();
}

void TvLiveChannelsPanelModel::unregisterNode(int index, QQuickItem* node) {
  Q_UNUSED(index);
  for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
    // Searches by item because the index may mean another channel by now. An item already replaced
    // under its id matches nothing, so its successor stays registered.
    if (it->second != node) continue;
    // Copied because erase destroys the key that is still compared below.
    const std::string id = it->first;
    nodes_.erase(it);
    if (entryChannelId_ == id) emit entryNodeChanged();
    return;
  }
}

int TvLiveChannelsPanelModel::indexOf(const QString& channelId) const {
  const auto it = indices_.find(channelId.toStdString());
  return it == indices_.end() ? -1 : it->second;
}

std::optional<int> TvLiveChannelsPanelModel::horizontalTarget(int i, bool forward) const {
  const int c = columns();
  const int n = count();
  if (forward) {
    // With 3 columns and 8 channels, index 2 stops at the row's end and index 7 at the list's end.
    if (i % c == c - 1 || i >= n - 1) return std::nullopt;
    return i + 1;
  }
  if (i % c == 0) return std::nullopt;
  return i - 1;
}

std::optional<int> TvLiveChannelsPanelModel::verticalTarget(int i, bool down) const {
  const int c = columns();
  const int n = count();
  if (n == 0) return std::nullopt;
  if (!down && i < c) return std::nullopt;
  if (down && i / c == (n - 1) / c) return std::nullopt;
  // The clamp serves a short last row: with 3 columns and 8 channels, down from index 5 gives 8
  // and lands on 7.
  return std::clamp(down ? i + c : i - c, 0, n - 1);
}

void TvLiveChannelsPanelModel::horizontalMove(int i, bool forward) {
  // With one column each index is leftmost, so every move back leaves for the sidebar.
  if (!forward && i % columns() == 0) {
    if (services_.onReturnToSidebar) services_.onReturnToSidebar();
    return;
  }
  if (const auto target = horizontalTarget(i, forward)) focusChannel(*target, forward);
}

void TvLiveChannelsPanelModel::verticalMove(int i, bool down) {
  const int c = columns();
  const int n = count();
  // Down in the last row moves no focus; it asks for more only while hasMore_ is set.
  if (down && n > 0 && i / c == (n - 1) / c) {
    if (hasMore_ && services_.onLoadMore) services_.onLoadMore();
    return;
  }
  if (const auto target = verticalTarget(i, down)) focusChannel(*target, down);
}

void TvLiveChannelsPanelModel::focusChannel(int index, bool forward) {
  if (!channels_ || index < 0 || index >= count()) return;
  QQuickItem* node = nodeFor((*channels_)[static_cast<size_t>(index)]->id);
  // Without a registered, laid-out item the move is dropped and focus stays where it was.
  if (!node || !hasLaidOutTvFocusTarget(node)) return;
  emit revealRequested(index, forward);
  focus::focusItem(node, Qt::TabFocusReason);
}

void TvLiveChannelsPanelModel::scrollEnded(double maxExtent, double position) {
  if (!services_.onLoadMore || !hasMore_) return;
  // A position beyond the extent counts as 0 remaining, not as a negative distance.
  const double remaining = std::max(0.0, maxExtent - position);
  if (remaining < kLoadMoreDistance) services_.onLoadMore();
}

}  // namespace ombrix
