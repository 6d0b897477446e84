#include "core/player/player_channel_overlays.h"

#include <algorithm>
#include <charconv>

#include "base/async/async.h"
#include "core/live/live_saved_quality_match.h"
#include "core/player/player_controls.h"
#include "core/player/player_input.h"
#include "core/player/player_live_recovery.h"
#include "core/player/player_live_zapping.h"
#include "core/player/player_panels.h"
#include "core/player/player_progress.h"
#include "core/player/player_quality_switch.h"
#include "core/player/player_timeshift.h"
#include "core/player/player_tracks.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

bool overlaysAddonLive(const Channel& channel) {
  return channel.sourceId.starts_with("stremio-live:");
}

// Whether a list entry and the category entry at its place are one channel.
bool overlaysSameEntry(const Channel& listed, const Channel& category) {
  if (listed.id == category.id && listed.sourceId == category.sourceId) return true;
  return !category.useRawLiveName &&
         listed.effectiveLiveGroupKey() == category.effectiveLiveGroupKey();
}

// Source ids from the most preferred on.
std::vector<std::string> overlaysPriorityOrder(const SourcePriorityMap& priorities) {
  std::vector<std::pair<int64_t, std::string>> ranked;
  for (const auto& [id, priority] : priorities) ranked.emplace_back(priority, id);
  std::sort(ranked.begin(), ranked.end());
  std::vector<std::string> order;
  for (auto& [priority, id] : ranked) order.push_back(std::move(id));
  return order;
}

}  // namespace

PlayerChannelOverlays::PlayerChannelOverlays(PlayerSession& state)
    : QObject(&state),
      s_(state),
      entries_(new LiveChannelEntriesModel(
          [&state]() -> const std::vector<Channel>& { return state.liveChannels(); },
          [&state] { return state.liveChannelIndex(); }, state.clock(), this)),
      channelList_(new LiveTvChannelListState(
          entries_, [this](int index) { selectFromChannelList(index); },
          [this] {
            if (showChannelList_) toggleChannelList();
          },
          this)),
      channelRow_(new PlayerChannelRowState(
          entries_, state.clock(), [this](int index) { selectFromSwipeRow(index); },
          [this] { closeSwipeChannelRow(); }, this)) {
  connect(&state, &PlayerSession::changed, entries_, &LiveChannelEntriesModel::sync);
  addChannelListOption();
}

PlayerChannelOverlays::~PlayerChannelOverlays() = default;

bool PlayerChannelOverlays::open() const { return s_.alive(); }

void PlayerChannelOverlays::addChannelListOption() {
  if (!s_.screen().hasLiveList()) return;
  s_.facets().panels->options()->addEntry(
      {.id = QStringLiteral("channelList"),
       .order = kChannelListOptionOrder,
       .label = [] { return AppLocalizations::instance().channelList(); },
       .activate =
           [this] {
             if (!showChannelList_) toggleChannelList();
           }});
}

// ---- Typed channel numbers ----

std::optional<QString> PlayerChannelOverlays::digitFromKey(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return QString(QChar('0' + (qtKey - Qt::Key_0)));
  return std::nullopt;
}

void PlayerChannelOverlays::handleLiveNumberPadDigit(int digit) {
  if (digit < 0 || digit > 9) return;
  liveNumberPadDigits_.push_back(static_cast<char>('0' + digit));
  liveNumberPadTimer_.reset();
  s_.facets().controls->showControlsAndResetTimer();
  emit changed();
  liveNumberPadTimer_ = s_.clock().schedule(kNumberPadCommit, [this] { commitNumberPad(); });
}

void PlayerChannelOverlays::commitNumberPad() {
  liveNumberPadTimer_.reset();
  const std::string digits = std::exchange(liveNumberPadDigits_, std::string());
  if (!s_.isDisposed()) emit changed();
  uint64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size()) return;
  if (number >= 1 && number <= s_.liveChannels().size()) {
    s_.facets().liveZapping->switchToChannel(static_cast<size_t>(number - 1));
  }
}

// ---- The channel list overlay ----

void PlayerChannelOverlays::toggleChannelList() {
  s_.facets().input->cancelTouchGestures();
  showChannelList_ = !showChannelList_;
  if (showChannelList_) {
    s_.facets().controls->cancelHideTimer();
    s_.facets().controls->hideControls();
    channelList_->reset();
  }
  emit changed();
  s_.refresh();
  if (showChannelList_) detach(extendLiveCategory(), "LiveTv");
}

void PlayerChannelOverlays::selectFromChannelList(int index) {
  if (index < 0 || static_cast<size_t>(index) >= s_.liveChannels().size()) return;
  if (showChannelList_) toggleChannelList();
  s_.facets().liveZapping->switchToChannelNow(static_cast<size_t>(index));
}

// ---- The channel row ----

void PlayerChannelOverlays::toggleSwipeChannelRow() {
  s_.facets().input->cancelTouchGestures();
  showSwipeChannelRow_ = !showSwipeChannelRow_;
  if (showSwipeChannelRow_) {
    s_.facets().controls->cancelHideTimer();
    s_.facets().controls->hideControls();
    channelRow_->start(!swipeChannelRowOpenedOnce_);
    swipeChannelRowOpenedOnce_ = true;
  } else {
    channelRow_->stop();
  }
  emit changed();
  s_.refresh();
  if (showSwipeChannelRow_) {
    detach(extendLiveCategory(), "LiveTv");
  } else {
    s_.facets().controls->showControlsAndResetTimer();
  }
}

void PlayerChannelOverlays::closeSwipeChannelRow() {
  if (!showSwipeChannelRow_) return;
  toggleSwipeChannelRow();
}

bool PlayerChannelOverlays::closeSwipeRowOrChannelList() {
  if (showSwipeChannelRow_) {
    closeSwipeChannelRow();
    return true;
  }
  if (showChannelList_) {
    toggleChannelList();
    return true;
  }
  return false;
}

void PlayerChannelOverlays::selectFromSwipeRow(int index) {
  if (index < 0) return;
  detach(selectChannelFromSwipeRow(static_cast<size_t>(index)), "LiveTv");
}

QCoro::Task<void> PlayerChannelOverlays::selectChannelFromSwipeRow(size_t index) {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  auto mounted = [guard] { return guard && !guard->isDisposed(); };
  // Touch gestures stop; an index past the list selects nothing.
  s->facets().input->cancelTouchGestures();
  if (index >= s->liveChannels().size()) co_return;
  const Channel channel = s->liveChannels()[index];
  const LivePlayerServices& live = s->services().live;
  // The copies of the channel by source priority.
  std::vector<QualityVariant> variants;
  if (live.prioritisedVariants) {
    try {
      auto reading = live.prioritisedVariants(channel.id);
      variants = co_await std::move(reading);
    } catch (...) {
      variants.clear();
    }
  }
  if (!mounted()) co_return;
  PlayerChannelOverlays& self = *this;
  // A single copy switches straight away.
  if (variants.size() <= 1) {
    guard->facets().liveZapping->switchToChannel(index);
    self.closeSwipeChannelRow();
    co_return;
  }
  // The quality saved for the channel group plays; otherwise the user picks a copy.
  std::optional<QualityVariant> match;
  const std::string groupKey = channel.effectiveLiveGroupKey();
  if (!groupKey.empty() && live.overlays.savedLiveQuality) {
    try {
      auto reading = live.overlays.savedLiveQuality(groupKey);
      const std::optional<LiveQualityPreference> saved = co_await std::move(reading);
      if (saved) match = matchSavedQuality(variants, *saved);
    } catch (...) {
      match.reset();
    }
  }
  if (!mounted()) co_return;
  if (match) {
    self.applyChannelSwitchWithVariant(index, *match);
    co_return;
  }
  std::vector<std::string> order;
  if (guard->services().live.overlays.sourcePriorities) {
    try {
      auto reading = guard->services().live.overlays.sourcePriorities();
      order = overlaysPriorityOrder(co_await std::move(reading));
    } catch (...) {
      order.clear();
    }
  }
  if (!mounted()) co_return;
  guard->facets().controls->beginPlayerPanel();
  std::optional<QualityVariant> chosen;
  try {
    auto picking = guard->facets().qualitySwitch->showChannelVersionsPicker(variants, order);
    chosen = co_await std::move(picking);
  } catch (...) {
    chosen.reset();
  }
  if (!guard) co_return;
  if (chosen && mounted()) applyChannelSwitchWithVariant(index, *chosen);
  guard->facets().controls->endPlayerPanel();
}

void PlayerChannelOverlays::applyChannelSwitchWithVariant(size_t index,
                                                          const QualityVariant& variant) {
  if (index >= s_.liveChannels().size()) return;
  // What plays now, so that the variant switch compares against it.
  std::optional<std::string> playing = s_.activeChannelId();
  if ((!playing || playing->empty()) && s_.liveChannelIndex() < s_.liveChannels().size()) {
    playing = s_.liveChannels()[s_.liveChannelIndex()].id;
  }
  s_.facets().liveZapping->setLiveChannelIndex(index);
  s_.setActiveChannelId(playing);
  s_.facets().timeshift->leaveForChannelChange();
  s_.facets().liveRecovery->resetLiveRecoveryState(true);
  s_.facets().tracks->resetPreferenceFlags();
  s_.refresh();
  detach(s_.facets().qualitySwitch->switchLiveQualityVariant(variant), "LiveTv");
  if (!s_.isDisposed()) closeSwipeChannelRow();
}

// ---- Extending the list to its category ----

QCoro::Task<void> PlayerChannelOverlays::extendLiveCategory() {
  PlayerSession* s = &s_;
  QPointer<PlayerSession> guard(s);
  // Once per screen, for a category list without add-on channels.
  if (liveCategoryExtensionStarted_) co_return;
  const std::optional<std::string> categoryId = s->screen().liveCategoryId;
  if (!categoryId || categoryId->empty()) co_return;
  if (std::any_of(s->liveChannels().begin(), s->liveChannels().end(), overlaysAddonLive)) co_return;
  const LiveChannelOverlayServices& services = s->services().live.overlays;
  if (!services.categoryChannels) co_return;
  liveCategoryExtensionStarted_ = true;
  auto owning = [guard] {
    return guard && guard->alive() && guard->facets().progress->ownsPlaybackProfile();
  };
  try {
    // The category's channels, while the profile that plays still owns the screen.
    std::vector<Channel> category;
    {
      auto reading = services.categoryChannels(*categoryId);
      category = co_await std::move(reading);
    }
    if (!owning()) co_return;
    // Only a category that starts with the list as it is grows it.
    const std::vector<Channel>& list = guard->liveChannels();
    if (category.size() <= list.size()) co_return;
    for (size_t i = 0; i < list.size(); ++i) {
      if (!overlaysSameEntry(list[i], category[i])) co_return;
    }
    // The category's own list becomes the zapping list: the new entries
    // get their guide in place, the list's entries stand before them as
    // they were (no entry is moved twice).
    const size_t known = list.size();
    if (guard->services().live.overlays.attachGuide) {
      auto attaching = guard->services().live.overlays.attachGuide(std::move(category), known);
      category = co_await std::move(attaching);
      if (!owning()) co_return;
    }
    std::vector<Channel> extended = guard->liveChannels();
    if (extended.size() == known && category.size() > known) {
      std::move(extended.begin(), extended.end(), category.begin());
      extended = std::move(category);
    } else {
      extended.insert(
          extended.end(),
          std::make_move_iterator(category.begin() +
                                  static_cast<std::ptrdiff_t>(std::min(known, category.size()))),
          std::make_move_iterator(category.end()));
    }
    guard->setLiveChannels(std::move(extended));
    guard->refresh();
    if (guard->services().live.overlays.publishLiveList) {
      guard->services().live.overlays.publishLiveList(guard->liveChannels(), categoryId);
    }
  } catch (const std::exception& e) {
    if (!guard) co_return;
    liveCategoryExtensionStarted_ = false;
    guard->debug(std::string("[LiveTv] category extension failed: ") + e.what());
  } catch (...) {
    if (!guard) co_return;
    liveCategoryExtensionStarted_ = false;
    guard->debug("[LiveTv] category extension failed");
  }
}

}  // namespace ombrix
