/*
 * Runs the quick actions of a live channel as one coroutine: an optional count of the channel's
 * copies, the item menu, then the choice of a copy and its catch-up programmes when the menu
 * returns a channel. The view can go away during a wait, so it is checked again before the flow
 * goes on to the next step. The overload without services takes them from the host made last,
 * which is found through one static pointer shared by the hosts.
 */
#include "app/kit/live_channel_quick_actions.h"

#include <exception>
#include <utility>

#include <QPointer>

#include "app/kit/content_quick_actions_model.h"
#include "base/async/async.h"
#include "core/player/play_launcher.h"

namespace ombrix {

namespace {

// Returns the pointer by reference, so a host installs or removes itself by assigning to the call.
const LiveChannelQuickActionsHost*& installedLiveQuickActionsHost() {
  static const LiveChannelQuickActionsHost* host = nullptr;
  return host;
}

// "Change quality": the picker asks even with a saved quality and keeps
// the pick for the channel's group; nothing plays.
QCoro::Task<void> chooseLiveQuality(LaunchContext context, LiveQualityServices services,
                                    std::optional<std::string> liveCategoryId, Channel channel,
                                    bool uncounted) {
  LiveQualityOptions options;
  options.forceShowPicker = true;
  options.resolveUncountedQualityVariants = uncounted;
  auto choosing =
      resolveLiveQualityChannel(std::move(context), std::move(services), std::move(liveCategoryId),
                                std::move(channel), std::move(options));
  co_await std::move(choosing);
}

}  // namespace

QCoro::Task<void> showLiveChannelQuickActions(QObject* view,
                                              LiveChannelQuickActionsServices services,
                                              std::optional<std::string> liveCategoryId,
                                              Channel channel,
                                              bool resolveUncountedQualityVariants) {
  LaunchContext context;
  context.view = view;
  const bool choosable = services.quality.database != nullptr;
  // Add-on channels, channels that use their raw live name and channels without a group key never
  // qualify, even when the caller asks. The flag stays set after a successful count and is passed
  // on to the quality picker.
  const bool uncounted = resolveUncountedQualityVariants &&
                         !channel.sourceId.starts_with(PlayLauncher::kAddonLivePrefix) &&
                         !channel.useRawLiveName && channel.liveGroupKey &&
                         !channel.liveGroupKey->empty();
  if (uncounted && choosable && channel.qualityVariantCount <= 1) {
    // Capturing `services` by reference works because it is a parameter held in this coroutine's
    // frame. Without the callback both reads give 0, so the comparison below finds no switch.
    const auto epoch = [&services] {
      return services.profileSelectionEpoch ? services.profileSelectionEpoch() : int64_t{0};
    };
    // Read before the wait, so that a switch during the count shows as a difference: 4 before and
    // 5 after ends the flow without a menu.
    const int64_t before = epoch();
    int64_t count = 0;
    try {
      auto counting = readLiveQualityVariantCount(services.quality, liveCategoryId, channel);
      count = co_await std::move(counting);
    } catch (const std::exception&) {
      // The menu opens with the count the channel had.
      count = 0;
    }
    // A count below 2 leaves the channel as it came. One that arrives with 1 copy and is counted
    // at 3 gets "Change quality" below.
    if (count >= 2) channel = channel.copyWith({.qualityVariantCount = count});
    if (!context.mounted() || epoch() != before) co_return;
  }

  std::function<void()> changeQuality;
  if (choosable && channel.qualityVariantCount >= 2) {
    // Everything is captured by value because the menu runs this later, and the detached choice is
    // not awaited here, so it may go on after this flow has ended.
    changeQuality = [context, quality = services.quality, liveCategoryId, channel, uncounted] {
      if (!context.mounted()) return;
      detach(chooseLiveQuality(context, quality, liveCategoryId, channel, uncounted),
             "live quick actions");
    };
  }
  std::optional<Channel> replay;
  {
    auto showing = services.showSheet
                       ? services.showSheet(channel, std::move(changeQuality))
                       : showContentQuickActionsSheet(channel, std::move(changeQuality));
    replay = co_await std::move(showing);
  }
  if (!replay || !context.mounted()) co_return;
  // An uncounted channel is resolved even when its count failed or stayed at 1. No channel from
  // the resolver ends the flow before the programmes.
  if (choosable && (replay->qualityVariantCount > 1 || uncounted)) {
    LiveQualityOptions options;
    options.resolveUncountedQualityVariants = uncounted;
    auto resolving =
        resolveLiveQualityChannel(context, services.quality, liveCategoryId, *replay, options);
    replay = co_await std::move(resolving);
    if (!replay || !context.mounted()) co_return;
  }
  if (!services.showCatchupPrograms) co_return;
  auto showing = services.showCatchupPrograms(std::move(*replay));
  co_await std::move(showing);
}

QCoro::Task<void> showLiveChannelQuickActions(QObject* view,
                                              std::optional<std::string> liveCategoryId,
                                              Channel channel,
                                              bool resolveUncountedQualityVariants) {
  // The services are copied out of the host before the first wait, so the flow does not depend on
  // the host living as long as the menu.
  const LiveChannelQuickActionsHost* host = LiveChannelQuickActionsHost::installed();
  auto showing = showLiveChannelQuickActions(
      view, host ? host->services() : LiveChannelQuickActionsServices{}, std::move(liveCategoryId),
      std::move(channel), resolveUncountedQualityVariants);
  co_await std::move(showing);
}

LiveChannelQuickActionsHost::LiveChannelQuickActionsHost(LiveChannelQuickActionsServices services)
    : services_(std::move(services)), previous_(installedLiveQuickActionsHost()) {
  installedLiveQuickActionsHost() = this;
}

LiveChannelQuickActionsHost::~LiveChannelQuickActionsHost() {
  if (installedLiveQuickActionsHost() == this) installedLiveQuickActionsHost() = previous_;
}

const LiveChannelQuickActionsHost* LiveChannelQuickActionsHost::installed() {
  return installedLiveQuickActionsHost();
}

}  // namespace ombrix
