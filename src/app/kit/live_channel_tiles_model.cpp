/*
 * Turns a list of channels into tile rows for a view and answers the view's key, pointer and focus
 * events. `recompute` derives the texts and shown previews from the channels, the guide and the
 * time; channel updates, guide changes and clock ticks all go through it and then signal the rows
 * to repaint. The channels, texts and previews are parallel vectors indexed by row, so a change of
 * the channels must be followed by `recompute` before a view reads data again. `updateClock` then
 * starts or stops the timer to match the new texts.
 */
#include "app/kit/live_channel_tiles_model.h"

#include <algorithm>

#include <QGuiApplication>
#include "app/kit/live_channel_quick_actions.h"

#include "base/async/async.h"
#include "providers/epg_preview_cells.h"
#include "providers/epg_refresh_cells.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/state/container_handle.h"

namespace ombrix {

LiveChannelTilesModel::LiveChannelTilesModel(Layout layout, Services services, QObject* parent)
    : QAbstractListModel(parent),
      layout_(layout),
      services_(std::move(services)),
      tv_(PlatformUtils::isTVCached()) {
  // The listener captures `this` and the destructor removes it through the same raw pointer, so
  // the notifier must outlive the model.
  if (services_.guidePreviews) {
    previewListener_ = services_.guidePreviews->addListener([this] { previewsChanged(); });
  }
}

LiveChannelTilesModel::~LiveChannelTilesModel() {
  if (services_.guidePreviews) services_.guidePreviews->removeListener(previewListener_);
}

// With artwork, text scale 1 and a 300 px cell the media is min(72, 100) = 72, and 72 + 24 = 96
// exceeds 84, so the extent is 104. A 180 px cell gives 60 + 24 = 84 and an extent of 92. Text
// scales below 1 do not lower the 84 px minimum.
double LiveChannelTilesModel::programmeGridExtent(bool hasArtwork, double textScale,
                                                  double tvCellWidth) {
  const double media = std::min(hasArtwork ? 72.0 : 58.0, std::max(0.0, tvCellWidth) / 3);
  return std::max(media + 24, 84 * std::max(1.0, textScale)) + 8;
}

// At text scale 1 with small media this is 52 + 46 + 16.8 + 39 + 14 = 167.8 px; large media gives
// 211.8.
double LiveChannelTilesModel::compactProgrammeExtent(bool largeMedia, double textScale) {
  const double scale = std::max(0.0, textScale);
  return (largeMedia ? 96.0 : 52.0) + 46 + 12 * scale * 1.4 + 15 * scale * 2.6 + 10 * scale * 1.4;
}

void LiveChannelTilesModel::setChannels(std::vector<Channel> channels) {
  beginResetModel();
  channels_ = std::move(channels);
  // A key held on a row of the old list must not open the quick actions of whichever channel takes
  // that row.
  hold_.reset();
  recompute();
  endResetModel();
  emit countChanged();
  updateClock();
}

void LiveChannelTilesModel::updateChannels(std::vector<Channel> channels) {
  const size_t held = channels_.size();
  // With a, b shown, the list a, b, c keeps both tiles and inserts row 2, while b, a, c or a alone
  // resets. An empty model also resets, so `held` is at least 1 past this check.
  bool prefix = held > 0 && channels.size() >= held;
  for (size_t i = 0; prefix && i < held; ++i) prefix = channels[i].id == channels_[i].id;
  if (!prefix) {
    setChannels(std::move(channels));
    return;
  }
  const size_t total = channels.size();
  // Qt needs the insertion announced before the data changes, with an inclusive last row: going
  // from 2 to 5 channels announces rows 2 to 4.
  if (total > held) beginInsertRows({}, static_cast<int>(held), static_cast<int>(total) - 1);
  channels_ = std::move(channels);
  recompute();
  if (total > held) {
    endInsertRows();
    emit countChanged();
  }
  // Equal ids do not mean equal content, so the tiles already shown are repainted too.
  emit dataChanged(index(0), index(static_cast<int>(held) - 1));
  updateClock();
}

void LiveChannelTilesModel::recompute() {
  // One time serves all tiles, so they agree on which programme is on air.
  const DateTime now = clock().now();
  // A notifier given in the services takes precedence over the previews followed from a container.
  // The shared pointer keeps the map alive through the loop.
  const std::shared_ptr<const EpgPreviewMap> previews =
      services_.guidePreviews ? services_.guidePreviews->state() : followedPreviews_;
  texts_.clear();
  texts_.reserve(channels_.size());
  shownPreviews_.assign(channels_.size(), nullptr);
  for (size_t i = 0; i < channels_.size(); ++i) {
    const Channel& c = channels_[i];
    const bool loading = services_.guideLoading && services_.guideLoading(c.sourceId);
    EpgProgramRef preview =
        previews && !previews->empty() ? _newCurrentPreview(c, *previews, now) : nullptr;
    if (!preview) {
      texts_.push_back(liveChannelTileTexts(c, now, loading, services_.languageCode));
      continue;
    }
    // The preview's programme goes onto a copy. `channels_` keeps the original, which is what
    // activation and the quick actions receive.
    const ChannelRef shown =
        withEpgPreviewProgram(std::make_shared<const Channel>(c), preview, now);
    texts_.push_back(liveChannelTileTexts(*shown, now, loading, services_.languageCode));
    shownPreviews_[i] = std::move(preview);
  }
}

void LiveChannelTilesModel::previewsChanged() {
  // Copied first, because `recompute` overwrites the vector.
  const std::vector<EpgProgramRef> before = shownPreviews_;
  recompute();
  // Only the tiles whose shown programme changed repaint.
  for (size_t i = 0; i < shownPreviews_.size(); ++i) {
    const EpgProgramRef& now = shownPreviews_[i];
    const EpgProgramRef was = i < before.size() ? before[i] : nullptr;
    // A new object with the same schedule counts as unchanged. Gaining or losing a preview
    // repaints the tile.
    if (was == now || (was && now && was->hasSameScheduleData(*now))) continue;
    const QModelIndex at = index(static_cast<int>(i));
    emit dataChanged(at, at);
  }
  // A preview can bring a tile its first programme or take away its last, which changes whether
  // the clock is needed.
  updateClock();
}

void LiveChannelTilesModel::refreshGuideState() {
  recompute();
  if (!channels_.empty()) emit dataChanged(index(0), index(count() - 1));
}

void LiveChannelTilesModel::followGuide(state::ProviderContainer& container) {
  if (!services_.guidePreviews) {
    // Reading the state here gives the refresh at the end previews to show without waiting for a
    // change.
    followedPreviews_ = container.read(epgPreviewProvider);
    previewSub_ = container.listen(epgPreviewProvider,
                                   [this](const std::shared_ptr<const EpgPreviewMap>& previews) {
                                     followedPreviews_ = previews;
                                     previewsChanged();
                                   });
  }
  const state::ContainerHandle handle = state::ContainerHandle::of(container);
  // Replaces a `guideLoading` given in the services. The handle is tested at each call because the
  // container may be gone by then.
  services_.guideLoading = [handle](const std::string& sourceId) {
    return handle.isAlive() && handle.get().read(epgRefreshProvider).isLoading(sourceId);
  };
  guideRefreshes_ =
      container.listen(epgRefreshProvider, [this](const EpgRefreshState&) { refreshGuideState(); });
  refreshGuideState();
}

void LiveChannelTilesModel::setTickersEnabled(bool enabled) {
  if (tickersEnabled_ == enabled) return;
  tickersEnabled_ = enabled;
  emit tickersEnabledChanged();
  updateClock();
}

// Runs the timer only while it is wanted. A running timer is kept rather than restarted, since
// frequent updates would otherwise keep pushing the next tick back.
void LiveChannelTilesModel::updateClock() {
  bool wanted = false;
  if (tickersEnabled_) {
    for (const LiveChannelTileTexts& t : texts_) wanted = wanted || t.clockRuns;
  }
  if (!wanted) {
    clockTimer_.reset();
    return;
  }
  if (clockTimer_) return;
  clockTimer_ = clock().schedule(
      kClockPeriod,
      [this] {
        recompute();
        if (!channels_.empty()) {
          // Naming the roles lets views leave the other parts of each tile alone on a tick.
          emit dataChanged(index(0), index(count() - 1),
                           {ProgrammeLineRole, ProgressRole, StartTimeRole, EndTimeRole,
                            HasCurrentProgrammeRole, AccessibleLabelRole, ProgrammeImageUrlRole});
        }
      },
      true);
}

// Shared by taps, key-down outside TV and short presses on TV. A row outside the list is ignored.
void LiveChannelTilesModel::activate(int row) {
  if (row < 0 || row >= count() || !services_.activate) return;
  services_.activate(row, channels_[static_cast<size_t>(row)]);
}

void LiveChannelTilesModel::openQuickActions(int row) {
  if (row < 0 || row >= count()) return;
  const Channel& channel = channels_[static_cast<size_t>(row)];
  if (services_.quickActions) {
    services_.quickActions(channel);
    return;
  }
  // The model itself is passed as the view, so the detached flow stops at its next check once the
  // model is destroyed.
  detach(showLiveChannelQuickActions(this, liveCategoryId_, channel), "live");
}

bool LiveChannelTilesModel::keyPressed(int row, int qtKey, int modifiers, bool isRepeat) {
  if (tv_ && isCardSelectKey(qtKey)) {
    // Auto-repeat is swallowed without a new press, which would otherwise start the hold again.
    if (!isRepeat) hold_.press(clock(), row, qtKey, [this](int held) { openQuickActions(held); });
    return true;
  }
  if (!tv_ && isCardSelectKey(qtKey)) {
    if (!isRepeat) activate(row);
    return true;
  }
  if (arrowKeyPressed(row, qtKey)) return true;
  const bool shiftF10 = qtKey == Qt::Key_F10 && (modifiers & Qt::ShiftModifier) != 0;
  if ((qtKey == Qt::Key_Menu || shiftF10) && !isRepeat) {
    openQuickActions(row);
    return true;
  }
  return false;
}

bool LiveChannelTilesModel::keyReleased(int row, int qtKey, bool isRepeat) {
  if (!tv_ || !isCardSelectKey(qtKey)) return false;
  // A 200 ms press activates here; after 700 ms the quick actions have already opened at 550 ms
  // and the release only consumes the key.
  if (!isRepeat && hold_.release(row, qtKey)) activate(row);
  return true;
}

// The first match wins: a move callback, then a held up or down, then the "previous" callback,
// then a held "next". With `horizontalMove` set, `returnOnPrevious` and `holdNext` are therefore
// never reached. In right-to-left text Left is "next", so it calls `horizontalMove(row, true)`.
// False leaves the key to the normal focus move.
bool LiveChannelTilesModel::arrowKeyPressed(int row, int qtKey) {
  const Qt::LayoutDirection direction =
      services_.layoutDirection.value_or(QGuiApplication::layoutDirection());
  const int next = direction == Qt::RightToLeft ? Qt::Key_Left : Qt::Key_Right;
  const int previous = direction == Qt::RightToLeft ? Qt::Key_Right : Qt::Key_Left;
  const auto holds = [row](const std::function<bool(int)>& hold) { return hold && hold(row); };
  if ((qtKey == Qt::Key_Left || qtKey == Qt::Key_Right) && services_.horizontalMove) {
    services_.horizontalMove(row, qtKey == next);
    return true;
  }
  if ((qtKey == Qt::Key_Up || qtKey == Qt::Key_Down) && services_.verticalMove) {
    services_.verticalMove(row, qtKey == Qt::Key_Down);
    return true;
  }
  if ((qtKey == Qt::Key_Up && holds(services_.holdUp)) ||
      (qtKey == Qt::Key_Down && holds(services_.holdDown))) {
    return true;
  }
  if (qtKey == previous && services_.returnOnPrevious) {
    services_.returnOnPrevious(row);
    return true;
  }
  return qtKey == next && holds(services_.holdNext);
}

void LiveChannelTilesModel::tapped(int row) { activate(row); }

void LiveChannelTilesModel::secondaryClicked(int row) {
  // On TV the quick actions open from the long press instead.
  if (!tv_) openQuickActions(row);
}

void LiveChannelTilesModel::focusGained(int row) {
  if (services_.focused && row >= 0 && row < count()) services_.focused(row);
}

// Without this a hold begun on a tile could still open its quick actions after the focus had moved
// on.
void LiveChannelTilesModel::focusLost(int row) { hold_.cancelFor(row); }

int LiveChannelTilesModel::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invisible root has rows.
  return parent.isValid() ? 0 : count();
}

QVariant LiveChannelTilesModel::data(const QModelIndex& index, int role) const {
  // `texts_` has one entry per channel, so `count()` also bounds the access below.
  if (!index.isValid() || index.row() >= count()) return {};
  const LiveChannelTileTexts& t = texts_[static_cast<size_t>(index.row())];
  switch (role) {
    case TitleRole:
      return t.title;
    case ProgrammeLineRole:
      return t.programmeLine;
    case QualityPillRole:
      return t.qualityPill;
    case StartTimeRole:
      return t.startTime;
    case EndTimeRole:
      return t.endTime;
    case HasCurrentProgrammeRole:
      return t.hasCurrentProgramme;
    case ProgressRole:
      return t.progress;
    case GuideLoadingRole:
      return t.guideLoading;
    case AccessibleLabelRole:
      return t.accessibleLabel;
    case LogoUrlRole:
      return t.logoUrl;
    case ProgrammeImageUrlRole:
      return t.programmeImageUrl;
    default:
      return {};
  }
}

// Delegates bind to these names. A new role needs an entry here as well as in the enum and in
// `data`.
QHash<int, QByteArray> LiveChannelTilesModel::roleNames() const {
  return {{TitleRole, "title"},
          {ProgrammeLineRole, "programmeLine"},
          {QualityPillRole, "qualityPill"},
          {StartTimeRole, "startTime"},
          {EndTimeRole, "endTime"},
          {HasCurrentProgrammeRole, "hasCurrentProgramme"},
          {ProgressRole, "progress"},
          {GuideLoadingRole, "guideLoading"},
          {AccessibleLabelRole, "accessibleLabel"},
          {LogoUrlRole, "logoUrl"},
          {ProgrammeImageUrlRole, "programmeImageUrl"}};
}

}  // namespace ombrix
