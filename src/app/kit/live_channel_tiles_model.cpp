#include "app/kit/live_channel_tiles_model.h"

#include "app/kit/live_channel_quick_actions.h"
#include "base/async/async.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

bool isSelectKey(int key) {
  return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

LiveChannelTilesModel::LiveChannelTilesModel(Layout layout, Services services, QObject* parent)
    : QAbstractListModel(parent),
      layout_(layout),
      services_(std::move(services)),
      tv_(PlatformUtils::isTVCached()) {}

LiveChannelTilesModel::~LiveChannelTilesModel() = default;

void LiveChannelTilesModel::setChannels(std::vector<Channel> channels) {
  beginResetModel();
  channels_ = std::move(channels);
  resetHold();
  recompute();
  endResetModel();
  emit countChanged();
  updateClock();
}

void LiveChannelTilesModel::recompute() {
  const DateTime now = clock().now();
  texts_.clear();
  texts_.reserve(channels_.size());
  for (const Channel& c : channels_) {
    const bool loading = services_.guideLoading && services_.guideLoading(c.sourceId);
    texts_.push_back(liveChannelTileTexts(c, now, loading, services_.languageCode));
  }
}

void LiveChannelTilesModel::refreshGuideState() {
  recompute();
  if (!channels_.empty()) emit dataChanged(index(0), index(count() - 1));
}

void LiveChannelTilesModel::setTickersEnabled(bool enabled) {
  if (tickersEnabled_ == enabled) return;
  tickersEnabled_ = enabled;
  emit tickersEnabledChanged();
  updateClock();
}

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
          emit dataChanged(index(0), index(count() - 1),
                           {ProgrammeLineRole, ProgressRole, StartTimeRole, EndTimeRole,
                            HasCurrentProgrammeRole, AccessibleLabelRole, ProgrammeImageUrlRole});
        }
      },
      true);
}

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
  detach(showLiveChannelQuickActions(this, liveCategoryId_, channel), "live");
}

void LiveChannelTilesModel::resetHold() {
  heldRow_ = -1;
  heldKey_ = 0;
  holdFired_ = false;
  holdTimer_.reset();
}

bool LiveChannelTilesModel::keyPressed(int row, int qtKey, int modifiers, bool isRepeat) {
  if (tv_ && isSelectKey(qtKey)) {
    if (isRepeat || heldKey_ != 0) return true;
    heldRow_ = row;
    heldKey_ = qtKey;
    holdFired_ = false;
    holdTimer_ = clock().schedule(kLongPress, [this] {
      if (heldKey_ == 0) return;
      holdFired_ = true;
      openQuickActions(heldRow_);
    });
    return true;
  }
  if (!tv_ && isSelectKey(qtKey)) {
    if (!isRepeat) activate(row);
    return true;
  }
  const bool shiftF10 = qtKey == Qt::Key_F10 && (modifiers & Qt::ShiftModifier) != 0;
  if ((qtKey == Qt::Key_Menu || shiftF10) && !isRepeat) {
    openQuickActions(row);
    return true;
  }
  return false;
}

bool LiveChannelTilesModel::keyReleased(int row, int qtKey, bool isRepeat) {
  if (!tv_ || !isSelectKey(qtKey)) return false;
  if (isRepeat || qtKey != heldKey_) return true;
  const bool fired = holdFired_;
  const int held = heldRow_;
  resetHold();
  if (!fired && held == row) activate(row);
  return true;
}

void LiveChannelTilesModel::tapped(int row) { activate(row); }

void LiveChannelTilesModel::secondaryClicked(int row) {
  if (!tv_) openQuickActions(row);
}

void LiveChannelTilesModel::focusLost(int row) {
  if (row == heldRow_) resetHold();
}

int LiveChannelTilesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant LiveChannelTilesModel::data(const QModelIndex& index, int role) const {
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
