#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>
#include <QObject>

#include "core/live/live_tv_navigation.h"
#include "models/channel.h"

namespace ombrix {

// What the quick actions of a live channel read besides the item menu.
struct LiveChannelQuickActionsServices {
  // Counts the channel's copies and chooses one (the live quality picker);
  // without a database nothing is counted and no copy is chosen.
  LiveQualityServices quality;
  // The profile selection epoch now; empty: a profile switch goes unseen.
  std::function<int64_t()> profileSelectionEpoch;
  // Opens the item menu; empty: `showContentQuickActionsSheet`.
  std::function<QCoro::Task<std::optional<Channel>>(Channel, std::function<void()>)> showSheet;
  // Shows the catch-up programmes of the copy chosen after "Replay";
  // empty: nothing follows "Replay".
  std::function<QCoro::Task<void>(Channel)> showCatchupPrograms;
};

// Opens the quick actions of a live channel from the view `view` (a tile
// or a card of the live home): its item actions with "Change quality" when
// it has several copies (counted here first when
// `resolveUncountedQualityVariants`), and the catch-up programmes of the
// copy chosen after "Replay". Ends silently when `view` goes away, and
// before the menu opens when the profile changed while counting.
QCoro::Task<void> showLiveChannelQuickActions(QObject* view,
                                              LiveChannelQuickActionsServices services,
                                              std::optional<std::string> liveCategoryId,
                                              Channel channel,
                                              bool resolveUncountedQualityVariants = false);
// The same with the services of the host made last (the menu alone, nothing
// counted, when there is none).
QCoro::Task<void> showLiveChannelQuickActions(QObject* view,
                                              std::optional<std::string> liveCategoryId,
                                              Channel channel,
                                              bool resolveUncountedQualityVariants = false);

// Holds the services the live lists' quick actions use by default; the one
// made last serves while it lives.
//
// Thread affinity: the UI thread.
class LiveChannelQuickActionsHost {
 public:
  explicit LiveChannelQuickActionsHost(LiveChannelQuickActionsServices services);
  ~LiveChannelQuickActionsHost();
  LiveChannelQuickActionsHost(const LiveChannelQuickActionsHost&) = delete;
  LiveChannelQuickActionsHost& operator=(const LiveChannelQuickActionsHost&) = delete;

  static const LiveChannelQuickActionsHost* installed();
  const LiveChannelQuickActionsServices& services() const { return services_; }

 private:
  LiveChannelQuickActionsServices services_;
  const LiveChannelQuickActionsHost* previous_;
};

}  // namespace ombrix
