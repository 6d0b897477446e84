#include "app/kit/live_channel_quick_actions.h"

namespace ombrix {

// TODO(quick-actions sheet): wrap the item quick-actions sheet here (count
// the copies, offer "Change quality", open the catch-up programmes after
// "Replay"); until the sheet exists the inputs that open it do nothing.
QCoro::Task<void> showLiveChannelQuickActions(QObject* view,
                                              std::optional<std::string> liveCategoryId,
                                              Channel channel,
                                              bool resolveUncountedQualityVariants) {
  (void)view;
  (void)liveCategoryId;
  (void)channel;
  (void)resolveUncountedQualityVariants;
  co_return;
}

}  // namespace ombrix
