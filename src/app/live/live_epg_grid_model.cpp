/*
 * Drives a guide grid whose rows are channels and whose horizontal axis is a time window starting
 * at startMs_ and spanning timeWidth_ at pixelsPerMinute_. While that scale is 0, before layout(),
 * there are no cells, ruler labels or programme requests. Layout, scrolling, channel changes,
 * ticks and time moves can lead to followData(), which requests programmes around the visible rows
 * and hours; takePrograms() receives the answer and reports the rows that differ. The view then
 * reads data(), which recomputes a row from the stored programmes, the channel's own ones, the
 * refresh state and a pending programme. Positions are computed left to right and mirrored last
 * for right-to-left layouts.
 */
#include "app/live/live_epg_grid_model.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPointer>
#include <QQuickWindow>
#include <QVariantMap>

#include "app/live/live_epg_grid_time.h"
#include "app/live/programme_details_model.h"
#include "base/async/async.h"
#include "providers/epg_guide_cells.h"
#include "providers/epg_refresh_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_skeleton_format.h"
#include "runtime/platform/platform_settings.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

using live_epg_grid::kGuideMinuteMs;
using live_epg_grid::kGuideNowLeadMs;
using live_epg_grid::msOf;
using live_epg_grid::utcAt;

namespace {

constexpr double kGuideHourMs = 3600000;
constexpr auto kGuideTick = std::chrono::seconds(60);
// Extra rows requested beyond the visible ones, so that a short scroll finds its programmes
// already there.
constexpr int kGuideRowsAbove = 3;
constexpr int kGuideRowsBelow = 4;

// The time range of the embedded programmes of channels without a tvgId, which have no guide key
// to look up. Empty when those channels bring no programmes.
std::optional<EpgCoverage> coverageOfFallbacks(const std::vector<Channel>& channels) {
  std::optional<EpgCoverage> out;
  for (const Channel& channel : channels) {
    if (channel.tvgId && !channel.tvgId->empty()) continue;
    for (const EpgProgram& p : liveEpgGridEmbeddedPrograms(channel)) {
      if (!out) {
        out = EpgCoverage{p.startTime.toUtc(), p.endTime.toUtc()};
        continue;
      }
      if (p.startTime < out->start) out->start = p.startTime.toUtc();
      if (out->end < p.endTime) out->end = p.endTime.toUtc();
    }
  }
  return out;
}

// Whether two stored lists hold the same programmes (by id, times, title).
bool sameGuideRow(const std::vector<EpgProgram>& a, const std::vector<EpgProgram>& b) {
  // The four-iterator form also compares the lengths, so a list that merely gained or lost
  // programmes at its end counts as different.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const EpgProgram& x, const EpgProgram& y) {
                      return x.id == y.id && x.startTime == y.startTime && x.endTime == y.endTime &&
                             x.title == y.title;
                    });
}

}  // namespace

// Turns programmes sorted by start into slots that do not overlap, by ending each at the start of
// the next. 20:00-21:00 followed by one at 20:45 becomes 20:00-20:45.
std::vector<LiveEpgGridSlot> liveEpgGridSlots(const std::vector<EpgProgram>& programs) {
  std::vector<LiveEpgGridSlot> out;
  out.reserve(programs.size());
  for (size_t i = 0; i < programs.size(); ++i) {
    DateTime end = programs[i].endTime;
    if (i + 1 < programs.size() && programs[i + 1].startTime < end) end = programs[i + 1].startTime;
    // Drops slots left without length. Of two programmes with the same start, the earlier in the
    // list ends where it begins and disappears, and the later one is shown.
    if (!(programs[i].startTime < end)) continue;
    out.push_back({programs[i], end});
  }
  return out;
}

// Collects a channel's own past, current and future programmes into one list sorted by start, as
// liveEpgGridSlots() needs it.
std::vector<EpgProgram> liveEpgGridEmbeddedPrograms(const Channel& channel) {
  std::vector<EpgProgram> out;
  if (!channel.epg) return out;
  std::set<std::tuple<std::string, std::string, int64_t>> seen;
  auto take = [&](const EpgProgram& p) {
    if (!(p.startTime < p.endTime)) return;
    // The current programme may also be listed as past or future; the first copy taken wins. The
    // start is part of the identity, so a repeat under the same id stays.
    if (!seen.emplace(p.sourceId, p.id, p.startTime.millisecondsSinceEpoch()).second) return;
    out.push_back(p);
  };
  for (const EpgProgram& p : channel.epg->pastPrograms) take(p);
  if (channel.epg->currentProgram) take(*channel.epg->currentProgram);
  for (const EpgProgram& p : channel.epg->futurePrograms) take(p);
  std::stable_sort(out.begin(), out.end(), [](const EpgProgram& a, const EpgProgram& b) {
    return a.startTime < b.startTime;
  });
  return out;
}

// Minutes between ruler labels for the visible span. The initial spans of 90, 120 and 180 minutes
// all give 30; both limits, 70 and 210, still belong to 30.
int liveEpgGridRulerStep(double spanMinutes) {
  if (spanMinutes > 210) return 60;
  if (spanMinutes < 70) return 15;
  return 30;
}

LiveEpgGridModel::LiveEpgGridModel(LiveEpgGridServices services, QObject* parent)
    : QAbstractListModel(parent),
      services_(std::move(services)),
      clock_(services_.clock ? *services_.clock : Clock::system()),
      tv_(services_.tv.value_or(PlatformUtils::isTVCached())) {
  now_ = clock_.now().toUtc();
  startMs_ = msOf(now_) - kGuideNowLeadMs;
  selection_ = {0, msOf(now_)};
  tickTimer_ = clock_.schedule(
      kGuideTick, [this] { tick(); }, true);
  // With nothing to read, the rows show their channels' own programmes.
  if (!services_.container) *programsTaken_ = true;
  if (services_.container) {
    refreshWatch_ = services_.container->listen(
        epgRefreshProvider,
        [this](const EpgRefreshState& state) {
          // Row state and the choice of programmes both read refreshState_, so it is stored before
          // the rows are reported as changed.
          refreshState_ = state;
          cellsChanged();
        },
        true);
  }
}

LiveEpgGridModel::~LiveEpgGridModel() {
  *alive_ = false;
  // These connections have the window as their context object, so Qt does not cut them when the
  // model goes; that has to happen here.
  disconnect(artworkSync_);
  disconnect(artworkSwap_);
}

// Replaces the channels and keeps the selection on the same channel id, wherever it now sits. If
// that id is gone, or there was none, the selection goes to initialRow clamped to the list. With
// an empty list the selection is left as it was.
void LiveEpgGridModel::setChannels(std::vector<Channel> channels, bool hasMore, int initialRow) {
  std::optional<std::string> selectedId;
  if (selection_.row >= 0 && selection_.row < static_cast<int>(channels_.size())) {
    selectedId = channels_[static_cast<size_t>(selection_.row)].id;
  }
  beginResetModel();
  channels_ = std::move(channels);
  hasMore_ = hasMore;
  initialRow_ = initialRow;
  endResetModel();
  // Rebuilds rowsOfKey_ before followData() below, so that arriving programmes are matched to the
  // new row numbers and not the old ones.
  updateCatalogue();
  if (!channels_.empty()) {
    const int last = static_cast<int>(channels_.size()) - 1;
    int row = std::clamp(initialRow_, 0, last);
    for (size_t i = 0; selectedId && i < channels_.size(); ++i) {
      if (channels_[i].id == *selectedId) row = static_cast<int>(i);
    }
    const bool moved = row != selection_.row;
    selection_.row = row;
    emit selectionMoved();
    if (moved && hasFocus_) revealAfterLayout();
  }
  emit channelsChanged();
  followData();
  if (hasFocus_ && active_) notifySelection();
}

void LiveEpgGridModel::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (!active_) {
    ++generation_;
    stopFling();
    cancelHold();
  } else if (tv_ && services_.leaveGrid) {
    emit focusRequested();
  }
  // rowFocused() depends on active_, so the selected row looks different after either change.
  rowChanged(selection_.row);
  emit activeChanged();
}

// The visible time follows from width and scale: 540 px at 3 px per minute are 180 minutes. It is
// 0 before the first layout.
double LiveEpgGridModel::spanMs() const {
  return pixelsPerMinute_ > 0 ? timeWidth_ / pixelsPerMinute_ * kGuideMinuteMs : 0;
}

double LiveEpgGridModel::spanMinutes() const { return spanMs() / kGuideMinuteMs; }

DateTime LiveEpgGridModel::windowStart() const { return utcAt(startMs_); }

// Adds the rounded span to the whole-millisecond start, so the window keeps the same length
// whatever fraction startMs_ carries.
DateTime LiveEpgGridModel::windowEnd() const {
  return DateTime::fromMillisecondsSinceEpoch(
      windowStart().millisecondsSinceEpoch() + std::llround(spanMs()), true);
}

// Pixels from the window's start, negative for earlier times and not mirrored. Callers clip the
// result and flip it for right-to-left.
double LiveEpgGridModel::x(double ms) const {
  return (ms - startMs_) / kGuideMinuteMs * pixelsPerMinute_;
}

// The inverse direction starts from a position in the whole grid. With a 170 px channel column and
// 540 px of time, 260 gives 90 left to right; right to left the column is on the right, so 450
// gives 90.
double LiveEpgGridModel::timeX(double px) const {
  return rtl_ ? timeWidth_ - px : px - channelColumnWidth_;
}

void LiveEpgGridModel::layout(double width, double height, double textScale) {
  compact_ = width < 600;
  channelColumnWidth_ = compact_ ? 92 : 170;
  // At least one pixel, because the scale derived from it must not be 0, the mark for "not laid
  // out".
  timeWidth_ = std::max(1.0, width - channelColumnWidth_);
  rowHeight_ = 84 * textScale;
  textScale_ = textScale;
  height_ = height;
  // The scale is chosen once. Later width changes keep it and show more or less time: at 3 px per
  // minute, growing from 540 to 840 px widens the window from 180 to 280 minutes.
  if (pixelsPerMinute_ == 0) {
    pixelsPerMinute_ = timeWidth_ / (tv_ ? 120 : compact_ ? 90 : 180);
  }
  emit layoutChanged();
  emit windowChanged();
  followData();
  cellsChanged();
}

void LiveEpgGridModel::scrolled(double offset, double maxExtent, double viewportHeight) {
  scrollKnown_ = true;
  scrollOffset_ = offset;
  maxExtent_ = maxExtent;
  viewportHeight_ = viewportHeight;
  const int first = rowHeight_ > 0 ? static_cast<int>(std::floor(offset / rowHeight_)) : 0;
  if (first != firstVisibleRow_) {
    // Overscroll above the top gives a negative row, which is held at 0.
    firstVisibleRow_ = std::max(0, first);
    followData();
  }
  // Asks for more channels when less than five rows remain below. This runs on each scroll report
  // in that range, so loadMore can be called repeatedly.
  if (hasMore_ && services_.loadMore && std::max(0.0, maxExtent - offset) < 5 * rowHeight_) {
    services_.loadMore();
  }
}

void LiveEpgGridModel::setFocused(bool focused) {
  if (focused == hasFocus_) return;
  // Set before rowChanged(), since the view may read the row back during the signal and
  // rowFocused() must already give the new answer.
  hasFocus_ = focused;
  if (focused) {
    rowChanged(selection_.row);
    notifySelection();
    revealAfterLayout();
  } else {
    ++generation_;
    cancelHold();
    rowChanged(selection_.row);
  }
}

void LiveEpgGridModel::setRightToLeft(bool rtl) {
  if (rtl == rtl_) return;
  rtl_ = rtl;
  cellsChanged();
  emit windowChanged();
}

// Advances the current time while the grid is active. Until the user moves the window, its start
// and the selected time go along; afterwards only what depends on now_ changes, such as the on-air
// marks.
void LiveEpgGridModel::tick() {
  if (!active_) return;
  // Local-time texts are formatted anew after a tick, which also keeps the cache from collecting
  // instants that have scrolled away.
  instantTexts_.clear();
  now_ = clock_.now().toUtc();
  if (!userMoved_) {
    startMs_ = msOf(now_) - kGuideNowLeadMs;
    selection_.time = msOf(now_);
    followData();
  }
  emit windowChanged();
  cellsChanged();
}

// Limits a window start to the known programmes. On TV it cannot go before the lead ahead of now;
// elsewhere it may go back to the start of the coverage. Without coverage, only the TV limit
// applies.
double LiveEpgGridModel::clampStart(double x) const {
  const double nowStart = msOf(now_) - kGuideNowLeadMs;
  const double span = spanMs();
  const std::optional<EpgCoverage> covered = coverage();
  if (!covered) return tv_ ? std::max(x, nowStart) : x;
  const double lower = tv_ ? nowStart : std::min(msOf(covered->start), nowStart);
  // The window may end at the end of the coverage, but a window starting now is allowed even if
  // the coverage is shorter. At 20:00 with a two-hour span, coverage to 23:00 allows a start up to
  // 21:00, and coverage to 21:00 one up to 20:00.
  double upper = std::max(msOf(covered->end), msOf(now_) + span) - span;
  // std::clamp requires that the lower bound does not exceed the upper one.
  upper = std::max(upper, lower);
  return std::clamp(x, lower, upper);
}

// False means the window is already at the target, to within a millisecond, for instance because
// it stands at a limit.
bool LiveEpgGridModel::moveTo(double x) {
  const double target = clampStart(x);
  if (std::abs(target - startMs_) < 1) return false;
  setStart(target);
  return true;
}

// Does not clamp; moveTo() does so first. Setting userMoved_ stops tick() from pulling the window
// back to now.
void LiveEpgGridModel::setStart(double ms) {
  startMs_ = ms;
  userMoved_ = true;
  emit windowChanged();
  followData();
  cellsChanged();
}

std::optional<EpgCoverage> LiveEpgGridModel::coverage() const {
  if (storedCoverage_ && fallbackCoverage_) {
    return EpgCoverage{std::min(storedCoverage_->start, fallbackCoverage_->start),
                       std::max(storedCoverage_->end, fallbackCoverage_->end)};
  }
  return storedCoverage_ ? storedCoverage_ : fallbackCoverage_;
}

// Rebuilds what is derived from the channel list. One guide key can stand for several rows,
// because channels may share source and tvgId, so a key maps to a list of rows.
void LiveEpgGridModel::updateCatalogue() {
  channelKeys_ = EpgGuideChannels::fromChannels(channels_);
  rowsOfKey_.clear();
  for (size_t row = 0; row < channels_.size(); ++row) {
    const Channel& c = channels_[row];
    rowsOfKey_[LocalEpgRepository::batchKey(c.sourceId, c.tvgId.value_or(""))].push_back(
        static_cast<int>(row));
  }
  fallbackCoverage_ = coverageOfFallbacks(channels_);
  // The previous list's range must not limit the new one, so it is cleared before a new answer
  // arrives.
  storedCoverage_.reset();
  coverageWatch_ = {};
  if (!services_.container) return;
  coverageWatch_ = services_.container->listen(
      epgGuideCoverageProvider(channelKeys_),
      [this](const state::AsyncValue<std::optional<EpgCoverage>>& value) {
        storedCoverage_ = value.hasValue() ? *value.valueOrNull() : std::nullopt;
      },
      true);
}

// Requests programmes for the rows and hours near the viewport, and does nothing if that request
// is already the current one.
void LiveEpgGridModel::followData() {
  if (pixelsPerMinute_ == 0) return;
  const int count = static_cast<int>(channels_.size());
  const int first = std::clamp(firstVisibleRow_ - kGuideRowsAbove, 0, count);
  const int fit = static_cast<int>(std::ceil(height_ / rowHeight_));
  // The end is exclusive and never below first, so the range stays valid when the list has shrunk.
  // With 84 px rows, a height of 600 and row 10 on top, rows 7 to 21 are requested.
  const int last = std::clamp(firstVisibleRow_ + fit + kGuideRowsBelow, first, count);
  const std::vector<Channel> near(channels_.begin() + first, channels_.begin() + last);
  // Widens to full hours plus one more on either side, so small time moves keep the same request.
  // A window of 20:10-23:10 asks for 19:00-01:00.
  const double start = std::floor(startMs_ / kGuideHourMs) * kGuideHourMs - kGuideHourMs;
  const double end =
      std::ceil(static_cast<double>(windowEnd().millisecondsSinceEpoch()) / kGuideHourMs) *
          kGuideHourMs +
      kGuideHourMs;
  EpgGuideWindow window{EpgGuideChannels::fromChannels(near), utcAt(start), utcAt(end)};
  if (dataWindow_ && *dataWindow_ == window) return;
  dataWindow_ = window;
  if (!services_.container) return;
  programsWatch_ = services_.container->listen(
      epgGuideProgramsProvider(std::move(window)),
      [this](const state::AsyncValue<std::shared_ptr<const EpgGuidePrograms>>& value) {
        takePrograms(value);
      },
      true);
}

// Takes an answer, which may be loading, failed or complete. The last programmes received stay in
// use until others arrive, so the rows do not go blank during a request.
void LiveEpgGridModel::takePrograms(
    const state::AsyncValue<std::shared_ptr<const EpgGuidePrograms>>& value) {
  if (value.hasValue() && *value.valueOrNull()) lastPrograms_ = *value.valueOrNull();
  const std::shared_ptr<const EpgGuidePrograms> before = programs_;
  const bool pendingBefore = pendingProgram_.has_value();
  programs_ = value.hasValue() && *value.valueOrNull() ? *value.valueOrNull() : lastPrograms_;
  const bool stateChanged =
      programsLoading_ != value.isLoading() || programsFailed_ != value.hasError();
  programsLoading_ = value.isLoading();
  programsFailed_ = value.hasError();
  // A failed answer counts as taken too, so artwork does not wait for programmes that are not
  // coming.
  if (!programsLoading_) *programsTaken_ = true;
  // The pending programme is dropped once a finished answer covers its start time and holds its
  // guide key; from then on the stored list speaks for that row.
  if (pendingProgram_ && !programsLoading_ && lastPrograms_ && dataWindow_) {
    const EpgProgram& p = *pendingProgram_;
    if (dataWindow_->start <= p.startTime && p.startTime < dataWindow_->end &&
        lastPrograms_->count(LocalEpgRepository::batchKey(p.sourceId, p.tvgId)) > 0) {
      pendingProgram_.reset();
    }
  }
  if (stateChanged && !channels_.empty()) {
    emit dataChanged(index(0), index(static_cast<int>(channels_.size()) - 1), {RowStateRole});
  }
  // The pending programme is not in either map, so comparing them would miss its removal. If there
  // was one before, all rows are reported.
  if (pendingBefore) {
    cellsChanged();
  } else {
    rowsChangedBetween(before.get(), programs_.get());
  }
  if (hasFocus_ && active_) notifySelection();
}

void LiveEpgGridModel::rowsChangedBetween(const EpgGuidePrograms* before,
                                          const EpgGuidePrograms* after) {
  if (before == after) return;
  // Only rows whose entry differs between the maps show something new; the
  // maps hold the rows near the viewport, so they are walked, not the rows.
  std::vector<int> changed;
  // Reports the rows of a key when its list appeared, vanished or changed. Keys without a row in
  // the current channel list are skipped.
  auto compare = [&](const std::string& key) {
    const auto rows = rowsOfKey_.find(key);
    if (rows == rowsOfKey_.end()) return;
    const auto was = before ? before->find(key) : EpgGuidePrograms::const_iterator();
    const auto is = after ? after->find(key) : EpgGuidePrograms::const_iterator();
    const bool hadRow = before && was != before->end();
    const bool hasRow = after && is != after->end();
    if (hadRow && hasRow && sameGuideRow(was->second, is->second)) return;
    changed.insert(changed.end(), rows->second.begin(), rows->second.end());
  };
  if (before) {
    for (const auto& entry : *before) compare(entry.first);
  }
  if (after) {
    for (const auto& entry : *after) {
      // Keys present in both maps were compared in the first pass; only new ones remain.
      if (!before || before->count(entry.first) == 0) compare(entry.first);
    }
  }
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  for (const int row : changed) {
    emit dataChanged(index(row), index(row), {CellsRole, RowStateRole, FocusedTitleRole});
  }
}

// Chooses a row's programmes. No entry for its key means the channel's own programmes, a filled
// entry is used as it is, and an empty entry shows the channel's current programme only during a
// refresh and while it is on air.
std::vector<EpgProgram> liveEpgGridRowPrograms(const Channel& channel,
                                               const EpgGuidePrograms* programs, bool refreshing,
                                               const DateTime& now,
                                               const std::optional<EpgProgram>& pending) {
  std::vector<EpgProgram> out;
  const std::string key =
      LocalEpgRepository::batchKey(channel.sourceId, channel.tvgId.value_or(""));
  const auto found = programs ? programs->find(key) : EpgGuidePrograms::const_iterator();
  if (!programs || found == programs->end()) {
    out = liveEpgGridEmbeddedPrograms(channel);
  } else if (!found->second.empty()) {
    out = found->second;
  } else if (refreshing && channel.epg && channel.epg->currentProgram) {
    const EpgProgram& current = *channel.epg->currentProgram;
    if (!current.startTime.isAfter(now) && current.endTime.isAfter(now)) out.push_back(current);
  }
  // Appended only behind the last start, which keeps the list sorted for liveEpgGridSlots(). A
  // channel without a tvgId does not match.
  if (pending && pending->sourceId == channel.sourceId && channel.tvgId == pending->tvgId &&
      (out.empty() || out.back().startTime < pending->startTime)) {
    out.push_back(*pending);
  }
  return out;
}

std::vector<EpgProgram> LiveEpgGridModel::rawPrograms(const Channel& channel) const {
  return liveEpgGridRowPrograms(channel, programs_.get(), refreshState_.isLoading(channel.sourceId),
                                now_, pendingProgram_);
}

std::vector<LiveEpgGridSlot> LiveEpgGridModel::slotsFor(const Channel& channel) const {
  return liveEpgGridSlots(rawPrograms(channel));
}

std::vector<LiveEpgGridSlot> LiveEpgGridModel::slotsOf(int row) const {
  if (row < 0 || row >= static_cast<int>(channels_.size())) return {};
  return slotsFor(channels_[static_cast<size_t>(row)]);
}

// Visible programmes win over failure and loading, so a row with something to show keeps it. The
// row must be a channel row; data() answers for the spinner row before it gets here.
LiveEpgGridModel::RowState LiveEpgGridModel::rowState(int row) const {
  const DateTime start = windowStart();
  const DateTime end = windowEnd();
  for (const LiveEpgGridSlot& slot : slotsOf(row)) {
    if (slot.program.startTime < end && start < slot.end) return RowState::programmes;
  }
  if (programsFailed_) return RowState::retry;
  // Without guide keys in the request there is nothing to wait for, so its loading state is
  // ignored.
  const bool keyed = dataWindow_ && !dataWindow_->channels.pairs().empty();
  if ((programsLoading_ && keyed) ||
      refreshState_.isLoading(channels_[static_cast<size_t>(row)].sourceId)) {
    return RowState::loading;
  }
  return RowState::noPrograms;
}

std::vector<LiveEpgGridModel::RulerLabel> LiveEpgGridModel::rulerLabelTimes() const {
  std::vector<RulerLabel> out;
  if (pixelsPerMinute_ == 0) return out;
  const double step = liveEpgGridRulerStep(spanMinutes()) * kGuideMinuteMs;
  const double end = msOf(windowEnd());
  // Starts at the first multiple of the step at or after the window's start and leaves out its
  // end: 20:10-23:10 with a step of 30 gives 20:30 to 23:00.
  for (double t = std::ceil(startMs_ / step) * step; t < end; t += step) {
    out.push_back({x(t), utcAt(t)});
  }
  return out;
}

QVariantList LiveEpgGridModel::rulerLabels() const {
  QVariantList out;
  const QLocale locale(AppLocalizations::instance().localeName());
  const bool h24 = PlatformSettings::instance().use24HourFormat();
  for (const RulerLabel& label : rulerLabelTimes()) {
    out.push_back(QVariantMap{{"x", rtl_ ? timeWidth_ - label.x : label.x},
                              {"text", programmeTimeOfDay(locale, label.at, h24)}});
  }
  return out;
}

// Invalidates the request for the current window at the present revision. dataWindow_ stays, as
// followData() would skip an equal window anyway.
void LiveEpgGridModel::retry() {
  if (!services_.container || !dataWindow_) return;
  services_.container->invalidate(
      epgGuideProgramsAtRevisionProvider(EpgGuideRevisionWindow{revision(), *dataWindow_}));
}

void LiveEpgGridModel::refresh() {
  if (!services_.container) return;
  detach(services_.container->read(epgRefreshProvider.notifier()).refreshActiveSources(),
         "guide_grid");
}

// Holds artwork back until a frame with the programmes has been shown. Calling it with another
// window moves the wait there, and with null or a non-window it ends the current wait.
void LiveEpgGridModel::showArtworkAfterFirstFrame(QObject* target) {
  auto* window = qobject_cast<QQuickWindow*>(target);
  if (artworkShown_) return;
  disconnect(artworkSync_);
  disconnect(artworkSwap_);
  if (!window) return;
  // Both run where the window renders (its render thread, or the UI thread
  // with a render loop of its own) and touch no member: the UI thread may be
  // letting the model go meanwhile. A frame counts once its scene was taken
  // with the programmes; its swap is then told to the UI thread.
  auto synced = std::make_shared<std::atomic<bool>>(false);
  artworkSync_ = connect(
      window, &QQuickWindow::beforeSynchronizing, window,
      [taken = programsTaken_, synced] {
        if (*taken) *synced = true;
      },
      Qt::DirectConnection);
  artworkSwap_ = connect(
      window, &QQuickWindow::frameSwapped, window,
      [window, synced, model = QPointer<LiveEpgGridModel>(this)] {
        if (!*synced) return;
        QMetaObject::invokeMethod(
            window,
            [model] {
              if (model) model->firstFrameShown();
            },
            Qt::QueuedConnection);
      },
      Qt::DirectConnection);
}

// Several frames can be swapped before the first queued call runs, so later calls must find the
// work done and leave.
void LiveEpgGridModel::firstFrameShown() {
  disconnect(artworkSync_);
  disconnect(artworkSwap_);
  if (artworkShown_) return;
  artworkShown_ = true;
  emit artworkShownChanged();
}

void LiveEpgGridModel::cellsChanged() {
  // With no channels the last index would be -1, which is no valid range.
  if (channels_.empty()) return;
  emit dataChanged(index(0), index(static_cast<int>(channels_.size()) - 1),
                   {CellsRole, RowStateRole, FocusedTitleRole});
}

void LiveEpgGridModel::rowChanged(int row) {
  if (row < 0 || row >= static_cast<int>(channels_.size())) return;
  emit dataChanged(index(row), index(row), {FocusedRole, CellsRole, FocusedTitleRole});
}

bool LiveEpgGridModel::rowFocused(int row) const {
  return hasFocus_ && active_ && row == selection_.row;
}

// The extra row after the channels is the spinner, present while more channels can be loaded. A
// flat list has no children, hence 0 below a valid parent.
int LiveEpgGridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(channels_.size()) + (hasMore_ ? 1 : 0);
}

QHash<int, QByteArray> LiveEpgGridModel::roleNames() const {
  return {{SpinnerRole, "spinner"}, {TitleRole, "title"},
          {LogoUrlRole, "logoUrl"}, {AccessibleLabelRole, "accessibleLabel"},
          {FocusedRole, "focused"}, {RowStateRole, "rowState"},
          {CellsRole, "cells"},     {FocusedTitleRole, "focusedTitle"}};
}

QVariant LiveEpgGridModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  if (row < 0 || row >= rowCount()) return {};
  // The spinner row has no channel behind it, so it must be answered before channels_ is indexed.
  if (row == static_cast<int>(channels_.size()))
    return role == SpinnerRole ? QVariant(true) : QVariant();
  const Channel& channel = channels_[static_cast<size_t>(row)];
  switch (role) {
    case SpinnerRole:
      return false;
    case TitleRole:
      return QString::fromStdString(
          channel.localizedTitle(AppLocalizations::instance().languageCode()));
    case LogoUrlRole:
      return QString::fromStdString(channel.logoUrl.value_or(""));
    case AccessibleLabelRole:
      return AppLocalizations::instance().play() + QStringLiteral(": ") +
             QString::fromStdString(
                 channel.localizedTitle(AppLocalizations::instance().languageCode()));
    case FocusedRole:
      return rowFocused(row);
    case RowStateRole:
      return static_cast<int>(rowState(row));
    case CellsRole:
      return QVariant::fromValue(cellsOf(row));
    case FocusedTitleRole:
      return focusedTitle(row);
    default:
      return {};
  }
}

}  // namespace ombrix
