#include "app/live/live_epg_grid_model.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLocale>
#include <QPointer>
#include <QQuickWindow>
#include <QVariantMap>

#include "app/kit/live_channel_quick_actions.h"
#include "app/live/programme_details_model.h"
#include "base/async/async.h"
#include "providers/epg_guide_cells.h"
#include "providers/epg_refresh_cells.h"
#include "runtime/focus/key_names.h"
#include "runtime/focus/tv_focusable.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_skeleton_format.h"
#include "runtime/platform/platform_settings.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

constexpr double kGuideMinuteMs = 60000;
constexpr double kGuideHourMs = 3600000;
constexpr double kGuideNowLeadMs = 20 * kGuideMinuteMs;
constexpr double kGuideBackLeadMs = 10 * kGuideMinuteMs;
constexpr double kGuideStepMs = 30 * kGuideMinuteMs;
constexpr auto kGuideTick = std::chrono::seconds(60);
constexpr auto kGuideHold = std::chrono::milliseconds(550);
constexpr auto kGuideFlingFrame = std::chrono::milliseconds(16);
constexpr double kGuideFlingDrag = 0.08;
constexpr int kGuideRowsAbove = 3;
constexpr int kGuideRowsBelow = 4;
constexpr int kGuideLoadMoreRows = 5;

double msOf(const DateTime& t) { return static_cast<double>(t.millisecondsSinceEpoch()); }

DateTime utcAt(double ms) {
  return DateTime::fromMillisecondsSinceEpoch(static_cast<int64_t>(std::llround(ms)), true);
}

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

// A programme's times as the guide shows them, from its two times of day.
QString guideTimeText(const QString& start, const QString& end) {
  return start + QStringLiteral(" – ") + end;
}

QString guideTimeText(const QLocale& locale, bool h24, const EpgProgram& p) {
  return guideTimeText(programmeTimeOfDay(locale, p.startTime, h24),
                       programmeTimeOfDay(locale, p.endTime, h24));
}

QString guideTimeText(const EpgProgram& p) {
  return guideTimeText(QLocale(AppLocalizations::instance().localeName()),
                       PlatformSettings::instance().use24HourFormat(), p);
}

// Whether two stored lists hold the same programmes (by id, times, title).
bool sameGuideRow(const std::vector<EpgProgram>& a, const std::vector<EpgProgram>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const EpgProgram& x, const EpgProgram& y) {
                      return x.id == y.id && x.startTime == y.startTime && x.endTime == y.endTime &&
                             x.title == y.title;
                    });
}

}  // namespace

std::vector<LiveEpgGridSlot> liveEpgGridSlots(const std::vector<EpgProgram>& programs) {
  std::vector<LiveEpgGridSlot> out;
  out.reserve(programs.size());
  for (size_t i = 0; i < programs.size(); ++i) {
    DateTime end = programs[i].endTime;
    if (i + 1 < programs.size() && programs[i + 1].startTime < end) end = programs[i + 1].startTime;
    if (!(programs[i].startTime < end)) continue;
    out.push_back({programs[i], end});
  }
  return out;
}

std::vector<EpgProgram> liveEpgGridEmbeddedPrograms(const Channel& channel) {
  std::vector<EpgProgram> out;
  if (!channel.epg) return out;
  std::set<std::tuple<std::string, std::string, int64_t>> seen;
  auto take = [&](const EpgProgram& p) {
    if (!(p.startTime < p.endTime)) return;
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
          refreshState_ = state;
          cellsChanged();
        },
        true);
  }
}

LiveEpgGridModel::~LiveEpgGridModel() {
  *alive_ = false;
  disconnect(artworkSync_);
  disconnect(artworkSwap_);
}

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
  rowChanged(selection_.row);
  emit activeChanged();
}

double LiveEpgGridModel::spanMs() const {
  return pixelsPerMinute_ > 0 ? timeWidth_ / pixelsPerMinute_ * kGuideMinuteMs : 0;
}

double LiveEpgGridModel::spanMinutes() const { return spanMs() / kGuideMinuteMs; }

DateTime LiveEpgGridModel::windowStart() const { return utcAt(startMs_); }

DateTime LiveEpgGridModel::windowEnd() const {
  return DateTime::fromMillisecondsSinceEpoch(
      windowStart().millisecondsSinceEpoch() + std::llround(spanMs()), true);
}

double LiveEpgGridModel::x(double ms) const {
  return (ms - startMs_) / kGuideMinuteMs * pixelsPerMinute_;
}

double LiveEpgGridModel::timeX(double px) const {
  return rtl_ ? timeWidth_ - px : px - channelColumnWidth_;
}

void LiveEpgGridModel::layout(double width, double height, double textScale) {
  compact_ = width < 600;
  channelColumnWidth_ = compact_ ? 92 : 170;
  timeWidth_ = std::max(1.0, width - channelColumnWidth_);
  rowHeight_ = 84 * textScale;
  textScale_ = textScale;
  height_ = height;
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
    firstVisibleRow_ = std::max(0, first);
    followData();
  }
  if (hasMore_ && services_.loadMore && std::max(0.0, maxExtent - offset) < 5 * rowHeight_) {
    services_.loadMore();
  }
}

void LiveEpgGridModel::setFocused(bool focused) {
  if (focused == hasFocus_) return;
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

void LiveEpgGridModel::tick() {
  if (!active_) return;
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

double LiveEpgGridModel::clampStart(double x) const {
  const double nowStart = msOf(now_) - kGuideNowLeadMs;
  const double span = spanMs();
  const std::optional<EpgCoverage> covered = coverage();
  if (!covered) return tv_ ? std::max(x, nowStart) : x;
  const double lower = tv_ ? nowStart : std::min(msOf(covered->start), nowStart);
  double upper = std::max(msOf(covered->end), msOf(now_) + span) - span;
  upper = std::max(upper, lower);
  return std::clamp(x, lower, upper);
}

bool LiveEpgGridModel::moveTo(double x) {
  const double target = clampStart(x);
  if (std::abs(target - startMs_) < 1) return false;
  setStart(target);
  return true;
}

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

void LiveEpgGridModel::updateCatalogue() {
  channelKeys_ = EpgGuideChannels::fromChannels(channels_);
  rowsOfKey_.clear();
  for (size_t row = 0; row < channels_.size(); ++row) {
    const Channel& c = channels_[row];
    rowsOfKey_[LocalEpgRepository::batchKey(c.sourceId, c.tvgId.value_or(""))].push_back(
        static_cast<int>(row));
  }
  fallbackCoverage_ = coverageOfFallbacks(channels_);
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

void LiveEpgGridModel::followData() {
  if (pixelsPerMinute_ == 0) return;
  const int count = static_cast<int>(channels_.size());
  const int first = std::clamp(firstVisibleRow_ - kGuideRowsAbove, 0, count);
  const int fit = static_cast<int>(std::ceil(height_ / rowHeight_));
  const int last = std::clamp(firstVisibleRow_ + fit + kGuideRowsBelow, first, count);
  const std::vector<Channel> near(channels_.begin() + first, channels_.begin() + last);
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
  if (!programsLoading_) *programsTaken_ = true;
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
      if (!before || before->count(entry.first) == 0) compare(entry.first);
    }
  }
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  for (const int row : changed) {
    emit dataChanged(index(row), index(row), {CellsRole, RowStateRole, FocusedTitleRole});
  }
}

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

LiveEpgGridModel::RowState LiveEpgGridModel::rowState(int row) const {
  const DateTime start = windowStart();
  const DateTime end = windowEnd();
  for (const LiveEpgGridSlot& slot : slotsOf(row)) {
    if (slot.program.startTime < end && start < slot.end) return RowState::programmes;
  }
  if (programsFailed_) return RowState::retry;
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

void LiveEpgGridModel::vertical(int delta) {
  if (channels_.empty()) return;
  ++generation_;
  const int old = selection_.row;
  setSelection(
      {std::clamp(old + delta, 0, static_cast<int>(channels_.size()) - 1), selection_.time});
  revealRow();
  if (hasMore_ && selection_.row >= static_cast<int>(channels_.size()) - kGuideLoadMoreRows &&
      services_.loadMore) {
    services_.loadMore();
  }
  notifySelection();
}

void LiveEpgGridModel::setSelection(Selection selection) {
  if (selection == selection_) return;
  const int old = selection_.row;
  selection_ = selection;
  rowChanged(old);
  if (selection_.row != old) rowChanged(selection_.row);
  emit selectionMoved();
}

void LiveEpgGridModel::revealRow() {
  if (!scrollKnown_) return;
  const double top = selection_.row * rowHeight_ + topPadding_;
  if (top >= scrollOffset_ && top + rowHeight_ <= scrollOffset_ + viewportHeight_) return;
  scrollTarget_ = std::clamp(top - viewportHeight_ / 2 + rowHeight_ / 2, 0.0, maxExtent_);
  emit revealRequested();
}

void LiveEpgGridModel::revealAfterLayout() {
  if (!tv_) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (active_ && !channels_.empty() && hasFocus_ && tv_) revealRow();
      },
      Qt::QueuedConnection);
}

QCoro::Task<void> LiveEpgGridModel::horizontal(int delta) {
  if (channels_.empty()) co_return;
  if (delta < 0) ++generation_;
  const DateTime now = clock_.now().toUtc();
  const double nowMs = msOf(now);
  const Channel channel = channels_[static_cast<size_t>(selection_.row)];
  const std::vector<LiveEpgGridSlot> rowSlots = slotsFor(channel);
  const double anchor = selection_.time;
  const auto current = std::find_if(rowSlots.begin(), rowSlots.end(),
                                    [&](const auto& s) { return s.contains(anchor); });
  const bool onAir = current != rowSlots.end() && current->contains(nowMs);
  if (tv_ && delta < 0 && (anchor <= nowMs || onAir)) {
    now_ = now;
    startMs_ = nowMs - kGuideNowLeadMs;
    userMoved_ = false;
    setSelection({selection_.row, nowMs});
    emit windowChanged();
    followData();
    cellsChanged();
    notifySelection();
    if (services_.leaveGrid) services_.leaveGrid();
    co_return;
  }
  std::optional<LiveEpgGridSlot> candidate;
  if (delta > 0) {
    for (const LiveEpgGridSlot& s : rowSlots) {
      if (msOf(s.program.startTime) > anchor) {
        candidate = s;
        break;
      }
    }
  } else {
    for (auto it = rowSlots.rbegin(); it != rowSlots.rend(); ++it) {
      if (msOf(it->end) <= anchor && (!tv_ || it->end.isAfter(now))) {
        candidate = *it;
        break;
      }
    }
  }
  if (tv_ && delta > 0 && !candidate) {
    if (!channel.tvgId || channel.tvgId->empty() || !services_.container) co_return;
    const NextEpgGuideProgramKey key{utcAt(anchor), channel.sourceId, *channel.tvgId};
    const int64_t asked = revision();
    if (!nextRequest_ || !(nextRequest_->key == key) || nextRequest_->revision != asked) {
      nextRequest_ = NextRequest{key, asked};
      nextWatch_ = services_.container->listen(nextEpgGuideProgramProvider(key),
                                               [](const state::AsyncValue<EpgProgramRef>&) {});
    }
    const Selection noted = selection_;
    const int generation = generation_;
    const std::shared_ptr<bool> alive = alive_;
    EpgProgramRef found;
    try {
      auto lookup = services_.container->read(nextEpgGuideProgramProvider(key).future());
      found = co_await std::move(lookup);
    } catch (...) {
      found = nullptr;
    }
    if (!*alive || !found || generation != generation_ || !hasFocus_ || !active_ ||
        !(noted == selection_) || channels_.size() <= static_cast<size_t>(selection_.row) ||
        channels_[static_cast<size_t>(selection_.row)].id != channel.id || revision() != asked) {
      co_return;
    }
    pendingProgram_ = *found;
    candidate = LiveEpgGridSlot{*found, found->endTime};
    cellsChanged();
  }
  double target = candidate ? msOf(candidate->program.startTime) : anchor + delta * kGuideStepMs;
  if (tv_) target = std::max(target, nowMs);
  const double startBefore = startMs_;
  setSelection({selection_.row, target});
  userMoved_ = true;
  if (target < startMs_ || target >= msOf(windowEnd())) {
    moveTo(delta < 0 ? target - kGuideBackLeadMs : target - spanMs() / 2);
  }
  cellsChanged();
  if (delta < 0 && !candidate && startMs_ == startBefore && target < startMs_ &&
      services_.leaveGrid) {
    services_.leaveGrid();
  }
  notifySelection();
}

int64_t LiveEpgGridModel::revision() const {
  return services_.container ? services_.container->read(liveEpgRefreshProvider) : 0;
}

void LiveEpgGridModel::notifySelection() {
  if (channels_.empty()) return;
  const Channel& channel = channels_[static_cast<size_t>(selection_.row)];
  std::optional<EpgProgram> programme;
  for (const LiveEpgGridSlot& s : slotsFor(channel)) {
    if (s.contains(selection_.time)) {
      programme = s.program;
      break;
    }
  }
  Notified record{selection_.row, channel.id, std::nullopt, std::nullopt};
  if (programme) {
    record.programId = programme->id;
    record.programStart = programme->startTime.millisecondsSinceEpoch();
  }
  if (lastNotified_ && *lastNotified_ == record) return;
  lastNotified_ = record;
  if (services_.selectionChanged) services_.selectionChanged(selection_.row, channel, programme);
}

bool LiveEpgGridModel::keyEvent(int qtKey, int modifiers, bool autoRepeat, bool released) {
  const QKeyEvent event(released ? QEvent::KeyRelease : QEvent::KeyPress, qtKey,
                        Qt::KeyboardModifiers(QFlag(modifiers)), QString(), autoRepeat);
  const TvKey tvKey = TvKey::fromEvent(event, released);
  const KeyPhase phase = tvKey.phase == TvKey::Phase::down     ? KeyPhase::down
                         : tvKey.phase == TvKey::Phase::repeat ? KeyPhase::repeat
                                                               : KeyPhase::up;
  return key(qtKey, phase, (modifiers & Qt::ShiftModifier) != 0);
}

bool LiveEpgGridModel::key(int qtKey, KeyPhase phase, bool shift) {
  if (!active_ || channels_.empty()) return false;
  const LogicalKey name = logicalKey(qtKey, tv_);
  if (isSelectKey(name) || name == LogicalKey::space) {
    if (phase == KeyPhase::down && !heldKey_) {
      suppressTaps_ = false;
      heldKey_ = qtKey;
      holdFired_ = false;
      holdTimer_ = clock_.schedule(kGuideHold, [this] { holdFired(); });
    } else if (phase == KeyPhase::up && heldKey_ == qtKey) {
      heldKey_.reset();
      holdTimer_.reset();
      if (!holdFired_) {
        const Channel channel = channels_[static_cast<size_t>(selection_.row)];
        const std::vector<LiveEpgGridSlot> rowSlots = slotsFor(channel);
        const auto slot = std::find_if(rowSlots.begin(), rowSlots.end(),
                                       [&](const auto& s) { return s.contains(selection_.time); });
        if (slot == rowSlots.end()) {
          if (services_.openChannel) services_.openChannel(channel);
        } else {
          openProgram(channel, *slot);
        }
      }
    }
    return true;
  }
  if (phase == KeyPhase::up) return false;
  if (phase == KeyPhase::down &&
      (name == LogicalKey::contextMenu || (name == LogicalKey::f10 && shift))) {
    openQuickActions(channels_[static_cast<size_t>(selection_.row)]);
    return true;
  }
  switch (name) {
    case LogicalKey::arrowDown:
      vertical(1);
      return true;
    case LogicalKey::arrowUp:
      vertical(-1);
      return true;
    case LogicalKey::arrowRight:
    case LogicalKey::arrowLeft: {
      const bool next = (name == LogicalKey::arrowRight) != rtl_;
      detach(horizontal(next ? 1 : -1), "guide_grid");
      return true;
    }
    case LogicalKey::escape:
    case LogicalKey::goBack:
      if (!services_.leaveGrid) return false;
      services_.leaveGrid();
      return true;
    default:
      return false;
  }
}

void LiveEpgGridModel::holdFired() {
  if (!active_ || !hasFocus_ || channels_.empty()) return;
  holdFired_ = true;
  heldKey_.reset();
  openQuickActions(channels_[static_cast<size_t>(selection_.row)]);
}

void LiveEpgGridModel::cancelHold() {
  holdTimer_.reset();
  heldKey_.reset();
}

void LiveEpgGridModel::openProgram(const Channel& channel, const LiveEpgGridSlot& slot) {
  if (suppressTaps_) return;
  const DateTime now = clock_.now().toUtc();
  if (slot.contains(msOf(now))) {
    if (services_.openChannel) services_.openChannel(channel);
    return;
  }
  if (services_.openProgramme) {
    detach(services_.openProgramme(channel, now, slot.program), "guide_grid");
    return;
  }
  detach(showLiveProgramDetails(this, services_.liveCategoryId, channel, now, slot.program),
         "guide_grid");
}

void LiveEpgGridModel::openQuickActions(const Channel& channel) {
  const double nowMs = msOf(clock_.now());
  std::optional<EpgProgram> onAir;
  for (const LiveEpgGridSlot& s : slotsFor(channel)) {
    if (s.contains(nowMs)) onAir = s.program;
  }
  Channel handed = channel;
  const bool embedded = channel.epg && channel.epg->currentProgram && onAir &&
                        channel.epg->currentProgram->hasSameScheduleData(*onAir);
  if (onAir && !embedded) {
    ChannelEpg epg;
    epg.currentProgram = onAir;
    if (channel.epg) {
      epg.pastPrograms = channel.epg->pastPrograms;
      epg.futurePrograms = channel.epg->futurePrograms;
    }
    handed = channel.copyWith({.epg = std::move(epg)});
  }
  if (services_.channelActions) {
    services_.channelActions(handed);
    return;
  }
  detach(showLiveChannelQuickActions(this, services_.liveCategoryId, handed), "guide_grid");
}

void LiveEpgGridModel::pressed() {
  stopFling();
  suppressTaps_ = false;
  pinched_ = false;
}

void LiveEpgGridModel::pinchTo(double scale, double px) {
  const double ppm = std::clamp(scale, timeWidth_ / 360, timeWidth_ / 45);
  pixelsPerMinute_ = ppm;
  setStart(clampStart(pinchFocalMs_ - timeX(px) / ppm * kGuideMinuteMs));
}

void LiveEpgGridModel::pinchStarted(double px) {
  if (pixelsPerMinute_ == 0) return;
  stopFling();
  pinchStartPixelsPerMinute_ = pixelsPerMinute_;
  pinchFocalMs_ = startMs_ + timeX(px) / pixelsPerMinute_ * kGuideMinuteMs;
  pinching_ = pinched_ = suppressTaps_ = true;
  emit pinchingChanged();
}

void LiveEpgGridModel::pinchUpdated(double scale, double px) {
  if (!pinching_) return;
  pinchTo(pinchStartPixelsPerMinute_ * scale, px);
}

void LiveEpgGridModel::pinchFinished() {
  if (!pinching_) return;
  pinching_ = false;
  emit pinchingChanged();
}

bool LiveEpgGridModel::wheel(double dx, double dy, bool zoom, double px) {
  if (pixelsPerMinute_ == 0) return false;
  if (zoom && dy != 0) {
    stopFling();
    pinchFocalMs_ = startMs_ + timeX(px) / pixelsPerMinute_ * kGuideMinuteMs;
    pinchTo(pixelsPerMinute_ * std::pow(1.0015, dy), px);
    return true;
  }
  if (dx == 0) return false;
  stopFling();
  moveTo(startMs_ + dx * (rtl_ ? -1 : 1) / pixelsPerMinute_ * kGuideMinuteMs);
  return true;
}

void LiveEpgGridModel::dragStarted() {
  stopFling();
  suppressTaps_ = true;
}

void LiveEpgGridModel::dragUpdated(double dx) {
  if (pinching_ || pixelsPerMinute_ == 0) return;
  moveTo(startMs_ - dx * (rtl_ ? -1 : 1) / pixelsPerMinute_ * kGuideMinuteMs);
}

void LiveEpgGridModel::dragEnded(double velocityX) {
  if (pinching_ || pinched_ || pixelsPerMinute_ == 0) return;
  startFling(-velocityX * (rtl_ ? -1 : 1) / pixelsPerMinute_ * kGuideMinuteMs);
}

void LiveEpgGridModel::startFling(double velocity) {
  stopFling();
  // Below one pixel per second the fling is over.
  const double tolerance = kGuideMinuteMs / pixelsPerMinute_;
  if (std::abs(velocity) < tolerance) return;
  flingFrom_ = startMs_;
  flingVelocity_ = velocity;
  flingStart_ = clock_.monotonic();
  fling_ = clock_.schedule(
      kGuideFlingFrame,
      [this, tolerance] {
        const double t = std::chrono::duration<double>(clock_.monotonic() - flingStart_).count();
        const double decay = std::pow(kGuideFlingDrag, t);
        const double position =
            flingFrom_ + flingVelocity_ * (decay - 1) / std::log(kGuideFlingDrag);
        const bool moved = moveTo(position);
        if (std::abs(flingVelocity_ * decay) < tolerance || !moved) stopFling();
      },
      true);
}

void LiveEpgGridModel::stopFling() {
  if (!fling_) return;
  // The timer may be the caller: let it go once its callback returned.
  std::shared_ptr<ClockTimer> ended(std::move(fling_));
  QMetaObject::invokeMethod(
      this, [ended] {}, Qt::QueuedConnection);
}

void LiveEpgGridModel::tapChannel(int row) {
  if (suppressTaps_ || row < 0 || row >= static_cast<int>(channels_.size())) return;
  if (services_.openChannel) services_.openChannel(channels_[static_cast<size_t>(row)]);
}

void LiveEpgGridModel::longPressChannel(int row) {
  if (suppressTaps_ || row < 0 || row >= static_cast<int>(channels_.size())) return;
  openQuickActions(channels_[static_cast<size_t>(row)]);
}

void LiveEpgGridModel::tapCell(int row, int slot) {
  if (row < 0 || row >= static_cast<int>(channels_.size())) return;
  const Channel& channel = channels_[static_cast<size_t>(row)];
  const std::vector<LiveEpgGridSlot> rowSlots = slotsFor(channel);
  if (slot < 0 || slot >= static_cast<int>(rowSlots.size())) return;
  openProgram(channel, rowSlots[static_cast<size_t>(slot)]);
}

void LiveEpgGridModel::longPressCell(int row) { longPressChannel(row); }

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

void LiveEpgGridModel::firstFrameShown() {
  disconnect(artworkSync_);
  disconnect(artworkSwap_);
  if (artworkShown_) return;
  artworkShown_ = true;
  emit artworkShownChanged();
}

void LiveEpgGridModel::cellsChanged() {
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

LiveEpgGridCellList LiveEpgGridModel::cellsOf(int row) const {
  LiveEpgGridCellList out;
  if (pixelsPerMinute_ == 0) return out;
  const Channel& channel = channels_[static_cast<size_t>(row)];
  const DateTime start = windowStart();
  const DateTime end = windowEnd();
  const double nowMs = msOf(now_);
  const bool focused = rowFocused(row);
  const std::vector<LiveEpgGridSlot> rowSlots = slotsFor(channel);
  const QLocale locale(AppLocalizations::instance().localeName());
  const bool h24 = PlatformSettings::instance().use24HourFormat();
  keepInstantTexts(locale, h24);
  const std::string channelKey = channel.sourceId + "|" + channel.id + "|";
  const QString channelName = QString::fromStdString(channel.name);
  for (size_t i = 0; i < rowSlots.size(); ++i) {
    const LiveEpgGridSlot& slot = rowSlots[i];
    if (!(slot.program.startTime < end && start < slot.end)) continue;
    const EpgProgram& p = slot.program;
    const double left = std::max(x(msOf(p.startTime)), 0.0);
    const double right = std::min(x(msOf(slot.end)), timeWidth_);
    const double width = std::max(right - left - 3, 0.0);
    const bool artwork =
        (msOf(slot.end) - msOf(p.startTime)) / kGuideMinuteMs * pixelsPerMinute_ >= 160 &&
        p.iconUrl && !p.iconUrl->empty();
    LiveEpgGridCellData& cell = out.emplace_back();
    cell.slot = static_cast<int>(i);
    cell.key = QString::fromStdString(channelKey + p.id + "|" +
                                      std::to_string(p.startTime.millisecondsSinceEpoch()));
    cell.x = rtl_ ? timeWidth_ - left - 1 - width : left + 1;
    cell.width = width;
    cell.title = QString::fromStdString(p.title);
    cell.timeText =
        guideTimeText(timeOfDay(locale, h24, p.startTime), timeOfDay(locale, h24, p.endTime));
    cell.onAir = slot.contains(nowMs);
    cell.selected = focused && slot.contains(selection_.time);
    if (artwork) cell.artworkUrl = QString::fromStdString(*p.iconUrl);
    cell.showTitle = width >= 28;
    cell.showTime = width >= 90;
    cell.padding = width >= 60 ? 9 : 4;
    cell.tooltip = cell.title + QLatin1Char('\n') + cell.timeText;
    cell.accessibleLabel = channelName + QStringLiteral(", ") + cell.title + QStringLiteral(", ") +
                           dateLabel(p.startTime) + QStringLiteral(", ") + cell.timeText;
  }
  return out;
}

void LiveEpgGridModel::keepInstantTexts(const QLocale& locale, bool h24) const {
  if (instantTextsLocale_ == locale.name() && instantTextsH24_ == h24 &&
      instantTexts_.size() <= 4096) {
    return;
  }
  instantTexts_.clear();
  instantTextsLocale_ = locale.name();
  instantTextsH24_ = h24;
}

const QString& LiveEpgGridModel::timeOfDay(const QLocale& locale, bool h24,
                                           const DateTime& at) const {
  QString& text = instantTexts_[at.millisecondsSinceEpoch()].timeOfDay;
  if (text.isEmpty()) text = programmeTimeOfDay(locale, at, h24);
  return text;
}

const QString& LiveEpgGridModel::dateLabel(const DateTime& at) const {
  QString& label = instantTexts_[at.millisecondsSinceEpoch()].date;
  if (label.isEmpty()) {
    label = formatDateSkeleton(AppLocalizations::instance().catalogue(), at.toLocal(), "yMMMd");
  }
  return label;
}

QVariantMap LiveEpgGridModel::focusedTitle(int row) const {
  if (!tv_ || !rowFocused(row) || timeWidth_ <= 24 || pixelsPerMinute_ == 0) return {};
  const DateTime start = windowStart();
  const DateTime end = windowEnd();
  for (const LiveEpgGridSlot& slot : slotsOf(row)) {
    if (!(slot.program.startTime < end && start < slot.end) || !slot.contains(selection_.time)) {
      continue;
    }
    const double left = std::max(x(msOf(slot.program.startTime)), 0.0);
    const double right = std::min(x(msOf(slot.end)), timeWidth_);
    if (right <= left) return {};
    const double available = std::max(right - left - 3, 0.0);
    QFont font;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(13 * textScale_))));
    font.setWeight(QFont::DemiBold);
    const QString title = QString::fromStdString(slot.program.title);
    const double w = QFontMetricsF(font).horizontalAdvance(title);
    if (available >= 28 && w <= available - (available >= 60 ? 18 : 8)) return {};
    const double width = std::min(timeWidth_ - 2, std::max(w + 24, 180.0));
    const double at = std::min(left + 1, timeWidth_ - width - 1);
    return QVariantMap{{"x", rtl_ ? timeWidth_ - at - width : at},
                       {"width", width},
                       {"title", title},
                       {"timeText", guideTimeText(slot.program)}};
  }
  return {};
}

}  // namespace ombrix
